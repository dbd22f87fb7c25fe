// Image XObjects: bitmaps and JPEG pictures written as flate, JPEG or fax data.
#pragma once

#include "PDFEngine.h"
#include "PDFGraphics.h"

#include <memory>
#include <string>
#include <vector>

class TPDFImages;

enum TImageCompressionType { itcFlate, itcJpeg, itcCCITT3, itcCCITT32d, itcCCITT4 };

class TPDFImage : public TPDFObject {
public:
    TPDFImage(TPDFEngine *Engine, TPDFImages *AOwner);
    void Load(const TPDFGraphic &Image, TImageCompressionType Compression);
    void Save() override;

    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    bool IsMask() const { return FIsMask; }
    // One bit per pixel or grey: pages list /ImageB for it, else /ImageC.
    bool IsGrayOrBW() const { return FBitPerPixel == 1 || FGrayScale; }
    int GetMaskIndex() const { return FMaskIndex; }

private:
    friend class TPDFImages;

    int FBitPerPixel = 8;
    bool FBWInvert = false;
    TImageCompressionType FCompression = itcFlate;
    std::unique_ptr<TPDFMemoryStream> FData;
    bool FGrayScale = false;
    int FHeight = 0;
    bool FIsMask = false;
    bool FLoaded = false;
    int FMaskIndex = -1;
    int FWidth = 0;
    TPDFImages *FOwner;
};

// Owns the image objects; their index in the engine's image list identifies them.
class TPDFImages : public TPDFManager {
public:
    explicit TPDFImages(TPDFEngine *Engine);
    ~TPDFImages() override;

    int AddImage(const TPDFGraphic &Image, TImageCompressionType Compression);
    // A file starting with "BM" is read as bitmap, any other as JPEG.
    int AddImage(const std::string &FileName, TImageCompressionType Compression);
    // TransparentColor -1: the bitmap's own (its bottom-left pixel).
    int AddImageAsMask(const TPDFGraphic &Image, TPDFColorRef TransparentColor);
    int AddImageWithMask(const TPDFGraphic &Image, TImageCompressionType Compression, int MaskIndex);
    int AddImageWithTransparency(const TPDFGraphic &Image, TImageCompressionType Compression,
                                 TPDFColorRef TransparentColor);

    void Clear() override;
    int GetCount() override;
    void Save() override {} // images are written when added
    TPDFImage *GetImage(int Index) const;

    int FJPEGQuality = 80;

private:
    int AddLoaded(const TPDFGraphic &Image, TImageCompressionType Compression, int MaskIndex);
    int Append(std::unique_ptr<TPDFImage> Image);
    std::vector<std::unique_ptr<TPDFImage>> FImages;
};
