// Hue, saturation and luminance: H in [0, 1) (a full turn), S and L in [0, 1].
#pragma once

#include "TavUtilImage.h"

#include <cstdint>

// RGB must be a plain colour (no system colour).
void RGBtoHSL(TColor RGB, double &H, double &S, double &L);
void RGBtoHSL(uint8_t cR, uint8_t cG, uint8_t cB, double &H, double &S, double &L);
TColor HSLtoRGB(double H, double S, double L);
