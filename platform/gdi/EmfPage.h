// A page's display list as an enhanced metafile: transparent text on its
// baseline, then only fonts, pens, brushes, lines, rectangles, clipped text
// with its advances and 24-bit pictures.
#pragma once

#include "platform/gdi/PageDisplayList.h"

#include <cstdint>
#include <vector>

std::vector<uint8_t> PageToEmf(const TPageDisplayList &Page);
