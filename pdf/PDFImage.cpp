/*
 * Turns bitmaps and JPEG pictures into PDF image XObjects and keeps them in TPDFImages. Each Add
 * method ends in Append, which writes the object at once through Save, puts its pointer in the
 * engine's Resources.Images and returns its position in FImages. Save then drops the encoded data,
 * so an image is written once and only its size and flags stay. AddLoaded checks the CCITT
 * preconditions before Load encodes the data into a memory stream. A transparency mask is a
 * separate 1-bit image flagged FIsMask; the picture using it holds its index, which Save turns
 * into a /Mask reference through the owner.
 */
#include "PDFImage.h"

#include "PDFCCITT.h"
#include "PDFMisc.h"
#include "PDFStream.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Integer luma with weights summing to 1000: white gives 255000 and black 0, and only the order of
// two results is used.
int Luminance(const TPDFPaletteEntry &e) { return 299 * e.Red + 587 * e.Green + 114 * e.Blue; }

} // namespace

TPDFImage::TPDFImage(TPDFEngine *Engine, TPDFImages *AOwner) : TPDFObject(Engine), FOwner(AOwner) {}

void TPDFImage::Load(const TPDFGraphic &Image, TImageCompressionType Compression)
{
    // One of the two casts has to succeed; any other TPDFGraphic is refused.
    const auto *bmp = dynamic_cast<const TPDFBitmap *>(&Image);
    const auto *jpg = dynamic_cast<const TPDFJPEGImage *>(&Image);
    if (!bmp && !jpg)
        throw EPDFError("Not valid image.");
    FCompression = Compression;
    FBWInvert = false;
    // Only a 1-bit bitmap not bound for JPEG can reach the CCITT path, so only then is the palette
    // order examined.
    if (bmp && bmp->GetPixelFormat() == pf1bit && Compression != itcJpeg) {
        // Black at index 1: the coder sees index 1 as white, the reader must flip.
        const auto &p = bmp->Palette;
        // A palette shorter than two entries counts each missing colour as a default entry.
        const TPDFPaletteEntry c0 = p.size() > 0 ? p[0] : TPDFPaletteEntry{};
        const TPDFPaletteEntry c1 = p.size() > 1 ? p[1] : TPDFPaletteEntry{};
        // Example: a palette of white then black gives 255000 then 0, so FBWInvert is true and
        // Save adds /BlackIs1.
        FBWInvert = Luminance(c1) < Luminance(c0);
    }
    FWidth = Image.GetWidth();
    FHeight = Image.GetHeight();
    auto data = std::make_unique<TPDFMemoryStream>();
    switch (Compression) {
    case itcFlate: {
        // Both sources become a 24-bit bitmap whose rows hold blue, green, red. The loop swaps
        // each pixel to red, green, blue, so bytes B0 G0 R0 B1 G1 R1 become R0 G0 B0 R1 G1 B1, and
        // each row is deflated as soon as it is built.
        const TPDFBitmap rgb = bmp ? bmp->To24Bit() : jpg->ToBitmap();
        TPDFFlateWriter z(*data);
        std::vector<std::uint8_t> row(std::size_t(FWidth) * 3);
        for (int y = 0; y < FHeight; ++y) {
            const std::uint8_t *s = rgb.ScanLine(y);
            for (int x = 0; x < FWidth; ++x) {
                row[std::size_t(x) * 3] = s[x * 3 + 2];
                row[std::size_t(x) * 3 + 1] = s[x * 3 + 1];
                row[std::size_t(x) * 3 + 2] = s[x * 3];
            }
            z.Write(row.data(), row.size());
        }
        z.Finish();
        FBitPerPixel = 8;
        FGrayScale = false;
        break;
    }
    case itcJpeg: {
        // Without an owner the quality falls back to 80.
        const int quality = FOwner ? FOwner->FJPEGQuality : 80;
        TPDFJPEGImage j;
        // Grey and three-component JPEG data are copied untouched, with no second lossy pass;
        // other component counts are decoded and re-encoded.
        if (jpg && (jpg->Components() == 1 || jpg->Components() == 3))
            j = *jpg;
        else if (jpg) // CMYK and the like: readers differ on them, write RGB
            j = TPDFJPEGImage::FromBitmap(jpg->ToBitmap(), quality);
        else
            j = TPDFJPEGImage::FromBitmap(*bmp, quality);
        data->Write(j.Data().data(), j.Data().size());
        FGrayScale = j.Grayscale();
        FBitPerPixel = 8;
        break;
    }
    case itcCCITT3:
    case itcCCITT32d:
    case itcCCITT4: {
        if (!bmp)
            throw EPDFError("CCITT compression work only for bitmap");
        // The fax variant chosen here is matched by the /K value that Save writes.
        SaveBMPtoCCITT(*bmp, *data,
                       Compression == itcCCITT3 ? CCITT31D : Compression == itcCCITT32d ? CCITT32D : CCITT42D);
        FBitPerPixel = 1;
        FGrayScale = true;
        break;
    }
    }
    // FLoaded is set only after encoding succeeded; after a throw the image stays unloaded and
    // Save writes nothing.
    FData = std::move(data);
    FLoaded = true;
}

void TPDFImage::Save()
{
    // After the first Save FData is empty, so a second call writes nothing.
    if (!FLoaded || !FData)
        return;
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /XObject");
    FEngine->SaveToStream("/Subtype /Image");
    if (!FIsMask) // the standard forbids a colour space beside /ImageMask
        FEngine->SaveToStream(FBitPerPixel == 1 || FGrayScale ? "/ColorSpace /DeviceGray" : "/ColorSpace /DeviceRGB");
    FEngine->SaveToStream("/BitsPerComponent " + IStr(FBitPerPixel));
    FEngine->SaveToStream("/Width " + IStr(FWidth));
    FEngine->SaveToStream("/Height " + IStr(FHeight));
    if (FIsMask)
        FEngine->SaveToStream("/ImageMask true");
    // The mask is looked up through the owner; GetImage throws when that index does not exist.
    if (FMaskIndex >= 0)
        FEngine->SaveToStream("/Mask " + GetRef(FOwner->GetImage(FMaskIndex)->GetID()));
    switch (FCompression) {
    case itcFlate: FEngine->SaveToStream("/Filter /FlateDecode"); break;
    case itcJpeg: FEngine->SaveToStream("/Filter /DCTDecode"); break;
    default: FEngine->SaveToStream("/Filter [/CCITTFaxDecode]"); break;
    }
    // The length is that of the encrypted bytes, since CryptStream writes the data through the
    // document's security settings.
    FEngine->SaveToStream("/Length " + std::to_string(CryptedSize(FEngine->SecurityInfo, FData->GetSize())));
    if (FCompression == itcCCITT3 || FCompression == itcCCITT32d || FCompression == itcCCITT4) {
        // As the PDF fax filter defines K: 0 is one-dimensional Group 3, a positive value mixed
        // Group 3, a negative value Group 4.
        const char *k = FCompression == itcCCITT3 ? "0" : FCompression == itcCCITT32d ? "1" : "-1";
        FEngine->SaveToStream(PDFString("/DecodeParms [<</K ") + k + " /Columns " + IStr(FWidth) + " /Rows " + IStr(FHeight)
                              + (FBWInvert ? "/BlackIs1 true" : "") + ">>]");
    }
    FEngine->StartStream();
    CryptStream(*FData);
    FEngine->CloseStream();
    // The encoded data are freed once written; the object keeps only its size and flags for the
    // page resources.
    FData.reset();
}

// ---------------------------------------------------------------- TPDFImages

TPDFImages::TPDFImages(TPDFEngine *Engine) : TPDFManager(Engine) {}

// Clear also empties the engine's image list, so it keeps no pointers to the images freed here.
TPDFImages::~TPDFImages() { Clear(); }

void TPDFImages::Clear()
{
    FEngine->Resources.Images.clear();
    FImages.clear();
}

int TPDFImages::GetCount() { return int(FImages.size()); }

TPDFImage *TPDFImages::GetImage(int Index) const
{
    if (Index < 0 || std::size_t(Index) >= FImages.size())
        throw EPDFError("Out of range");
    return FImages[std::size_t(Index)].get();
}

// The image is written before it is registered, so a throw in Save leaves both lists unchanged.
// The returned index is its position in FImages, 0 for the first image.
int TPDFImages::Append(std::unique_ptr<TPDFImage> Image)
{
    Image->Save();
    FEngine->Resources.Images.push_back(Image.get());
    FImages.push_back(std::move(Image));
    return int(FImages.size()) - 1;
}

int TPDFImages::AddImage(const TPDFGraphic &Image, TImageCompressionType Compression)
{
    return AddLoaded(Image, Compression, -1);
}

int TPDFImages::AddImage(const std::string &FileName, TImageCompressionType Compression)
{
    // Opened at its end so tellg yields the file size.
    std::ifstream f(FileName, std::ios::binary | std::ios::ate);
    if (!f)
        throw EPDFError("Cannot open file \"" + FileName + "\"");
    const std::streamoff size = f.tellg();
    // The size is checked against the bitmap limit before any memory is taken for it.
    if (size < 0 || size > TPDFBitmap::MaxBytes)
        throw EPDFError("Not valid image.");
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    f.seekg(0);
    if (size > 0 && !f.read(reinterpret_cast<char *>(data.data()), size))
        throw EPDFError("Cannot read file \"" + FileName + "\"");
    // Only the two-byte "BM" signature selects BMP; everything else, short files included, goes to
    // the JPEG reader, which rejects what it cannot parse.
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        return AddImage(LoadBMP(data), Compression);
    return AddImage(TPDFJPEGImage(std::move(data)), Compression);
}

int TPDFImages::AddImageAsMask(const TPDFGraphic &Image, TPDFColorRef TransparentColor)
{
    const auto *bmp = dynamic_cast<const TPDFBitmap *>(&Image);
    if (!bmp)
        throw EPDFError("Create Mask available only for bitmap images");
    const TPDFBitmap rgb = bmp->To24Bit();
    // -1 asks the bitmap for its own transparent colour; any other value is compared by its low 24
    // bits only, so a high byte has no effect.
    const TPDFColorRef key = TransparentColor == -1 ? rgb.TransparentColor() : (TransparentColor & 0xFFFFFF);
    // The transparent colour white, everything else black.
    TPDFBitmap mask(rgb.GetWidth(), rgb.GetHeight(), pf1bit);
    // Pixels equal to the key get palette index 1, all others 0.
    for (int y = 0; y < rgb.GetHeight(); ++y)
        for (int x = 0; x < rgb.GetWidth(); ++x)
            mask.SetPaletteIndex(x, y, rgb.GetPixel(x, y) == key ? 1 : 0);
    auto img = std::make_unique<TPDFImage>(FEngine, this);
    // The mask is always stored as Group 4 fax data.
    img->Load(mask, itcCCITT4);
    img->FIsMask = true;
    img->FBitPerPixel = 1;
    img->FGrayScale = true;
    return Append(std::move(img));
}

int TPDFImages::AddImageWithMask(const TPDFGraphic &Image, TImageCompressionType Compression, int MaskIndex)
{
    // The mask must exist already and carry the mask flag.
    if (MaskIndex < 0 || MaskIndex >= GetCount())
        throw EPDFError("Unknow Mask Image. Out of bound.");
    if (!FImages[std::size_t(MaskIndex)]->FIsMask)
        throw EPDFError("Mask Image not marked as \"Mask Image\".");
    return AddLoaded(Image, Compression, MaskIndex);
}

int TPDFImages::AddLoaded(const TPDFGraphic &Image, TImageCompressionType Compression, int MaskIndex)
{
    // CCITT needs a 1-bit bitmap; this is checked before an image object is made.
    if (Compression == itcCCITT3 || Compression == itcCCITT32d || Compression == itcCCITT4) {
        const auto *bmp = dynamic_cast<const TPDFBitmap *>(&Image);
        if (!bmp)
            throw EPDFError("CCITT compression work only for bitmap");
        if (bmp->GetPixelFormat() != pf1bit)
            throw EPDFError("Cannot compress not monochrome image via CCITT");
    }
    auto img = std::make_unique<TPDFImage>(FEngine, this);
    img->Load(Image, Compression);
    img->FIsMask = false;
    img->FMaskIndex = MaskIndex;
    return Append(std::move(img));
}

int TPDFImages::AddImageWithTransparency(const TPDFGraphic &Image, TImageCompressionType Compression,
                                         TPDFColorRef TransparentColor)
{
    // Adds two images, the mask first and then the picture referring to it; the picture's index is
    // returned.
    return AddImageWithMask(Image, Compression, AddImageAsMask(Image, TransparentColor));
}
