// The pictures the writer takes: a device-independent bitmap (platform/gdi)
// and a JPEG picture. Plain data, rows top-down.
#pragma once

#include "PDFTypes.h"
#include "platform/gdi/PDFBitmap.h"

#include <cstdint>
#include <vector>

// A JPEG picture in its file form.
class TPDFJPEGImage : public TPDFGraphic {
public:
    TPDFJPEGImage() = default;
    // Reads the frame header; raises EPDFError when the data are no JPEG.
    explicit TPDFJPEGImage(std::vector<std::uint8_t> Data);
    // Compresses a bitmap as baseline JPEG at Quality (1..100).
    static TPDFJPEGImage FromBitmap(const TPDFBitmap &Bitmap, int Quality, bool Grayscale = false);
    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    int Components() const { return FComponents; }
    bool Grayscale() const { return FComponents == 1; }
    bool Progressive() const { return FProgressive; }
    const std::vector<std::uint8_t> &Data() const { return FData; }
    // Decodes into a 24-bit bitmap (CMYK and other spaces converted to RGB).
    TPDFBitmap ToBitmap() const;

private:
    std::vector<std::uint8_t> FData;
    int FWidth = 0;
    int FHeight = 0;
    int FComponents = 0;
    bool FProgressive = false;
};

// Reads a BMP file image (every header field and size checked against the data).
TPDFBitmap LoadBMP(const std::vector<std::uint8_t> &Data);
