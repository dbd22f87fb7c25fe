// A page's display list as a placeable Windows metafile: 96 units an inch,
// objects in the lowest free slot, text in Windows-1252.
#pragma once

#include "platform/gdi/PageDisplayList.h"

#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> PageToWmf(const TPageDisplayList &Page);

// UTF-16 to Windows-1252, one byte a character ('?' for what it cannot
// hold); Units[i] tells which character unit i belongs to.
std::string Utf16ToCp1252(const std::u16string &Text, std::vector<size_t> *Units = nullptr);
