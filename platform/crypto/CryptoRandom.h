// Random bytes from libgcrypt's generator.
#pragma once

#include <cstddef>

void RandomBytes(void *Buffer, std::size_t Length);
