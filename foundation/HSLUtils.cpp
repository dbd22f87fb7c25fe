/*
 * Converts colours between RGB and HSL, with hue as a fraction of a full turn. RGBtoHSL scales the
 * channels to [0, 1] and takes lightness from the largest and smallest; HSLtoRGB builds two levels
 * m1 and m2 from S and L and samples hue a third of a turn apart for red, green and blue, rounding
 * each back to a byte.
 */
#include "HSLUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves go to the even neighbour.
int channel(double v)
{
    return std::clamp(int(std::nearbyint(255.0 * v)), 0, 255);
}

double hueToColourValue(double h, double m1, double m2)
{
    // Wraps only once, enough for H in [0, 1) shifted by a third of a turn.
    if (h < 0)
        h += 1;
    else if (h > 1)
        h -= 1;
    if (6 * h < 1)
        return m1 + (m2 - m1) * h * 6;
    if (2 * h < 1)
        return m2;
    if (3 * h < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    return m1;
}

} // namespace

void RGBtoHSL(TColor RGB, double &H, double &S, double &L)
{
    RGBtoHSL(uint8_t(GetRValue(RGB)), uint8_t(GetGValue(RGB)), uint8_t(GetBValue(RGB)), H, S, L);
}

void RGBtoHSL(uint8_t cR, uint8_t cG, uint8_t cB, double &H, double &S, double &L)
{
    const double r = cR / 255.0;
    const double g = cG / 255.0;
    const double b = cB / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    L = (mx + mn) / 2;
    if (mx == mn) {
        H = 0;
        S = 0;
        return;
    }
    const double d = mx - mn;
    // Pure red (255, 0, 0): L = 0.5, d = 1, S = 1 / (2 - 1 - 0) = 1, and H = (0 - 0) / 1 = 0.
    S = L < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    // When g is not the maximum, b must be, which gives the 4 sector.
    if (r == mx)
        H = (g - b) / d;
    else if (g != mx)
        H = 4 + (r - g) / d;
    else
        H = 2 + (b - r) / d;
    H /= 6;
    if (H < 0)
        H += 1;
}

TColor HSLtoRGB(double H, double S, double L)
{
    L = std::clamp(L, 0.0, 1.0);
    if (S == 0) {
        const int v = channel(L);
        return RGB(v, v, v);
    }
    // H = 0, S = 1, L = 0.5 gives m2 = 1, m1 = 0; red samples h = 1/3 and gets m2, green h = 0
    // gets 0, blue h = 2/3 gets m1, so the result is (255, 0, 0).
    const double m2 = L <= 0.5 ? L * (1 + S) : L + S - L * S;
    const double m1 = 2 * L - m2;
    return RGB(channel(hueToColourValue(H + 1.0 / 3.0, m1, m2)),
               channel(hueToColourValue(H, m1, m2)),
               channel(hueToColourValue(H - 1.0 / 3.0, m1, m2)));
}
