// One printed page as a list of drawing items in 96-dpi pixels: what the
// report lays out once and every back-end (screen, printer, page pictures,
// metafiles) draws the same way.
#pragma once

#include "platform/gdi/EmfWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// Every page, picture and metafile of the reports is laid out at 96 dpi.
constexpr int PageDpi = 96;

// Millimetres to page pixels: round(mm × 96 / 25.4).
inline int32_t MMToPagePixels(double MM)
{
    return int32_t(std::lround(MM * PageDpi / 25.4));
}
// Points to the pixel size of a font: round(pt × 96 / 72).
inline int32_t PointsToPagePixels(double Points)
{
    return int32_t(std::lround(Points * PageDpi / 72));
}

// Right and bottom are exclusive.
struct TDlRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TDlRect &) const = default;
};

struct TDlFont {
    std::string FaceName = "Arial"; // UTF-8
    int32_t PixelSize = 13;         // em height in page pixels
    int32_t Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    bool operator==(const TDlFont &) const = default;
};

struct TDlFillRect {
    TDlRect Rect;
    TColorRef Color = 0;
};

// A line of Width pixels (at least 1) from (X1, Y1) to (X2, Y2).
struct TDlLine {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t Width = 1;
    TColorRef Color = 0;
};

// A run of text on one baseline. Advances: one whole pixel a UTF-16 unit, 0
// for the low half of a surrogate pair, each the difference of the rounded
// running sums, so they add up to the run's rounded width.
struct TDlText {
    int32_t X = 0, Y = 0; // left end of the baseline
    std::u16string Text;
    std::vector<int32_t> Advances;
    TDlFont Font;
    TColorRef Color = 0;
    TDlRect Clip; // the text is cut at this rectangle
};

// A 24-bit picture shown stretched into Box.
struct TDlPicture {
    TDlRect Box;
    TEmfBitmap Bitmap;
};

using TDlItem = std::variant<TDlFillRect, TDlLine, TDlText, TDlPicture>;

struct TPageDisplayList {
    int32_t Width = 0;  // pixels
    int32_t Height = 0;
    std::vector<TDlItem> Items;
};

// A UTF-8 name as UTF-16 (bad bytes become '?').
std::u16string Utf8ToUtf16(const std::string &Text);

// The advances of a run from its units' running widths in fractional pixels
// (Positions[i]: left edge of unit i; one more entry for the run's end).
std::vector<int32_t> RoundedAdvances(const std::vector<double> &Positions);
