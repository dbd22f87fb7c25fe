// The rectangle of metafile records: inclusive on all four sides.
#pragma once

#include <cstdint>

struct TEmfRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
