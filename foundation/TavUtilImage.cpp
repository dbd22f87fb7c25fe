/*
 * Colour and bitmap helpers. TColor values are resolved through a table of system colours, which
 * reads the application palette when a GUI exists and classic desktop values otherwise, so every
 * colour function first passes its input through GetRealColor. Pixel operations work on 24-bit RGB
 * images: each converts the bitmap with ImageTo24Bit before walking it with forEachPixel, which
 * relies on three bytes per pixel. Further parts compute fitted image sizes, tile skins with fixed
 * borders, find and crop the non-background area, name picture formats, keep a list of icons and
 * measure rectangles.
 */
#include "TavUtilImage.h"

#include "HSLUtils.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// ---------------------------------------------------------------- system colours

namespace {

// One system colour: the palette group and role it maps to, and the value used when there is no
// GUI or the role is NoRole.
struct SysColorDef {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;  // NoRole: always the classic value
    TColor classic;
};

// Index -> palette role, with the classic desktop value for use without a GUI.
const SysColorDef kSysColors[31] = {
    {QPalette::Active, QPalette::Button, RGB(212, 208, 200)},        // scroll bar
    {QPalette::Active, QPalette::Dark, RGB(58, 110, 165)},           // desktop
    {QPalette::Active, QPalette::Highlight, RGB(10, 36, 106)},       // active caption
    {QPalette::Inactive, QPalette::Mid, RGB(128, 128, 128)},         // inactive caption
    {QPalette::Active, QPalette::Window, RGB(212, 208, 200)},        // menu
    {QPalette::Active, QPalette::Base, RGB(255, 255, 255)},          // window
    {QPalette::Active, QPalette::Shadow, RGB(0, 0, 0)},              // window frame
    {QPalette::Active, QPalette::WindowText, RGB(0, 0, 0)},          // menu text
    {QPalette::Active, QPalette::Text, RGB(0, 0, 0)},                // window text
    {QPalette::Active, QPalette::HighlightedText, RGB(255, 255, 255)},  // caption text
    {QPalette::Active, QPalette::Window, RGB(212, 208, 200)},        // active border
    {QPalette::Inactive, QPalette::Window, RGB(212, 208, 200)},      // inactive border
    {QPalette::Active, QPalette::Dark, RGB(128, 128, 128)},          // application work space
    {QPalette::Active, QPalette::Highlight, RGB(10, 36, 106)},       // highlight
    {QPalette::Active, QPalette::HighlightedText, RGB(255, 255, 255)},  // highlight text
    {QPalette::Active, QPalette::Button, RGB(212, 208, 200)},        // button face
    {QPalette::Active, QPalette::Dark, RGB(128, 128, 128)},          // button shadow
    {QPalette::Disabled, QPalette::Text, RGB(128, 128, 128)},        // grey text
    {QPalette::Active, QPalette::ButtonText, RGB(0, 0, 0)},          // button text
    {QPalette::Inactive, QPalette::WindowText, RGB(212, 208, 200)},  // inactive caption text
    {QPalette::Active, QPalette::Light, RGB(255, 255, 255)},         // button highlight
    {QPalette::Active, QPalette::Shadow, RGB(64, 64, 64)},           // 3D dark shadow
    {QPalette::Active, QPalette::Midlight, RGB(212, 208, 200)},      // 3D light
    {QPalette::Active, QPalette::ToolTipText, RGB(0, 0, 0)},         // info text
    {QPalette::Active, QPalette::ToolTipBase, RGB(255, 255, 225)},   // info background
    {QPalette::Active, QPalette::NoRole, RGB(181, 181, 181)},        // (unused index)
    {QPalette::Active, QPalette::Link, RGB(0, 0, 128)},              // hot light
    {QPalette::Active, QPalette::Highlight, RGB(166, 202, 240)},     // gradient active caption
    {QPalette::Inactive, QPalette::Mid, RGB(192, 192, 192)},         // gradient inactive caption
    {QPalette::Active, QPalette::Highlight, RGB(49, 106, 197)},      // menu highlight
    {QPalette::Active, QPalette::Window, RGB(212, 208, 200)},        // menu bar
};

// std::nearbyint in the default rounding mode sends halves to the even neighbour: 127.5 gives 128,
// 2.5 gives 2.
int roundHalfEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

TColor GetSysColor(int index)
{
    // Indexes outside the 31 table entries give black.
    if (index < 0 || index >= int(std::size(kSysColors)))
        return clBlack;
    const SysColorDef &d = kSysColors[index];
    // Without a running GUI application, and for the NoRole entry, the fixed classic value is
    // returned.
    if (!qGuiApp || d.role == QPalette::NoRole)
        return d.classic;
    return QColorToColor(QGuiApplication::palette().color(d.group, d.role));
}

TColor GetRealColor(TColor Color)
{
    // A system colour is looked up by its low byte, which is its table index.
    return IsSystemColor(Color) ? GetSysColor(Color & 0xFF) : Color;
}

TColor ColorToRGB(TColor Color)
{
    return GetRealColor(Color);
}

QColor ColorToQColor(TColor Color)
{
    // clNone and an invalid QColor map to each other, so "no colour" survives a round trip.
    if (Color == clNone)
        return QColor();
    const TColor c = GetRealColor(Color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor QColorToColor(const QColor &Color)
{
    if (!Color.isValid())
        return clNone;
    const QColor c = Color.toRgb();
    return RGB(c.red(), c.green(), c.blue());
}

// ---------------------------------------------------------------- RGB triples

void ColorToRGBTriple(TColor AColor, TRGBTriple &RGBTriple)
{
    const TColor c = GetRealColor(AColor);
    RGBTriple.rgbtRed = uint8_t(GetRValue(c));
    RGBTriple.rgbtGreen = uint8_t(GetGValue(c));
    RGBTriple.rgbtBlue = uint8_t(GetBValue(c));
}

TRGBTriple ColorToRGBTriple(TColor AColor)
{
    TRGBTriple t;
    ColorToRGBTriple(AColor, t);
    return t;
}

TColor RGBTripleToColor(const TRGBTriple &Triple)
{
    return RGB(Triple.rgbtRed, Triple.rgbtGreen, Triple.rgbtBlue);
}

bool SameRGBTriple(const TRGBTriple &Value1, const TRGBTriple &Value2)
{
    return Value1.rgbtRed == Value2.rgbtRed && Value1.rgbtGreen == Value2.rgbtGreen
           && Value1.rgbtBlue == Value2.rgbtBlue;
}

TRGBTriple CMYKtoRGB(const TCMYKfloat &CMYK)
{
    // Each channel is 255 × (1 − (ink + K)); e.g. C 0.2 and K 0.3 give 255 × 0.5 = 127.5, rounded
    // to 128. A sum of 1 or more gives 0, and a negative sum is clamped to 255.
    auto part = [](double sum) -> uint8_t {
        if (sum >= 1)
            return 0;
        return uint8_t(std::clamp(roundHalfEven(255 * (1 - sum)), 0, 255));
    };
    TRGBTriple t;
    t.rgbtRed = part(CMYK.C + CMYK.K);
    t.rgbtGreen = part(CMYK.M + CMYK.K);
    t.rgbtBlue = part(CMYK.Y + CMYK.K);
    return t;
}

// ---------------------------------------------------------------- colour arithmetic

TColor MixColor(TColor Color1, TColor Color2, int Color1Percent)
{
    // Percentages outside 0 to 100 raise EConvertError.
    if (Color1Percent < 0 || Color1Percent > 100)
        throw EConvertError(QStringLiteral("Color1Percent %1 muss zwischen 0 und 100 liegen!").arg(Color1Percent));
    const TColor c1 = GetRealColor(Color1);
    const TColor c2 = GetRealColor(Color2);
    const double p = Color1Percent / 100.0;
    // Per channel p·a + (1 − p)·b; e.g. 50 % of 255 with 0 gives 127.5, rounded to 128.
    auto mix = [p](int a, int b) { return std::clamp(roundHalfEven(p * a + (1 - p) * b), 0, 255); };
    return RGB(mix(GetRValue(c1), GetRValue(c2)), mix(GetGValue(c1), GetGValue(c2)),
               mix(GetBValue(c1), GetBValue(c2)));
}

int ColorToGrayInt(TColor Color)
{
    const TColor c = GetRealColor(Color);
    // Maps the channel average into 96 to 223: black gives 0 / 2 + 96 = 96, white gives 255 / 2 +
    // 96 = 223.
    return ((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3) / 2 + 96;
}

TColor ColorToGray(TColor Color)
{
    const int g = ColorToGrayInt(Color);
    return RGB(g, g, g);
}

TColor InvertColor(TColor Color)
{
    const TColor c = GetRealColor(Color);
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

TColor InvertColorUnique(TColor Color)
{
    return InvertColor(Color);
}

TColor ColorLuminaceChange(TColor Color, double LuminaceChange)
{
    double h, s, l;
    RGBtoHSL(GetRealColor(Color), h, s, l);
    // The lightness is multiplied and capped at 1.0; a factor of 0.5 halves it, while hue and
    // saturation stay.
    return HSLtoRGB(h, s, std::min(l * LuminaceChange, 1.0));
}

// ---------------------------------------------------------------- control colours

TColor EnabledColor(bool Enabled)
{
    // Returns system colours, which are resolved only when a colour function later passes them
    // through GetRealColor.
    return Enabled ? clWindow : clBtnFace;
}

// ---------------------------------------------------------------- bitmaps

void ImageTo24Bit(TBitmap &ABitmap)
{
    // Every pixel loop below needs Format_RGB888; a null bitmap is left alone.
    if (!ABitmap.isNull() && ABitmap.format() != QImage::Format_RGB888)
        ABitmap.convertTo(QImage::Format_RGB888);
}

namespace {

// Calls f(r, g, b) for every pixel of a 24-bit bitmap; bytes are red, green, blue.
template <typename F>
void forEachPixel(TBitmap &bmp, F f)
{
    // Each line is fetched by scanLine, so line padding is never walked as pixels.
    for (int y = 0; y < bmp.height(); ++y) {
        uchar *p = bmp.scanLine(y);
        for (int x = 0; x < bmp.width(); ++x, p += 3)
            f(p[0], p[1], p[2]);
    }
}

} // namespace

// Every pixel keeps its own lightness and takes the hue and saturation of NewColor; with AMixColor
// set, the result is blended 50 % with it.
void ImageToColorscale(TBitmap &ABitmap, TColor NewColor, TColor AMixColor, TColor IgnoreColor)
{
    ImageTo24Bit(ABitmap);
    double h, s, l;
    RGBtoHSL(GetRealColor(NewColor), h, s, l);
    const bool mix = AMixColor != clNone;
    const TColor mixWith = mix ? GetRealColor(AMixColor) : clBlack;
    const bool ignore = IgnoreColor != clNone;
    const TColor ignored = ignore ? GetRealColor(IgnoreColor) : clBlack;
    forEachPixel(ABitmap, [&](uchar &r, uchar &g, uchar &b) {
        // The test uses the pixel's original value, and only exact matches are skipped.
        if (ignore && RGB(r, g, b) == ignored)
            return;
        double ph, ps, pl;
        RGBtoHSL(r, g, b, ph, ps, pl);
        TColor c = HSLtoRGB(h, s, pl);
        if (mix)
            c = MixColor(c, mixWith, 50);
        r = uchar(GetRValue(c));
        g = uchar(GetGValue(c));
        b = uchar(GetBValue(c));
    });
}

void ImageLight(TBitmap &ABitmap, int Value)
{
    ImageTo24Bit(ABitmap);
    // The conversion to 24 bits happens even when Value is below 1 and nothing else changes.
    if (Value < 1)
        return;
    forEachPixel(ABitmap, [Value](uchar &r, uchar &g, uchar &b) {
        // Channels saturate at 255 rather than wrapping.
        r = uchar(std::min(255, r + Value));
        g = uchar(std::min(255, g + Value));
        b = uchar(std::min(255, b + Value));
    });
}

void ImageDark(TBitmap &ABitmap, int Value)
{
    ImageTo24Bit(ABitmap);
    if (Value < 1)
        return;
    forEachPixel(ABitmap, [Value](uchar &r, uchar &g, uchar &b) {
        // Channels stop at 0 rather than wrapping.
        r = uchar(std::max(0, r - Value));
        g = uchar(std::max(0, g - Value));
        b = uchar(std::max(0, b - Value));
    });
}

bool FitImage(int OrgHeight, int OrgWidth, int MaxHeight, int MaxWidth,
              int &resHeight, int &resWidth, bool Min, bool Max)
{
    // Any zero size returns false and leaves both results untouched.
    if (OrgHeight == 0 || OrgWidth == 0 || MaxHeight == 0 || MaxWidth == 0)
        return false;
    // Single precision, as the sizes were always computed.
    const float orgH = float(OrgHeight), orgW = float(OrgWidth);
    const float maxH = float(MaxHeight), maxW = float(MaxWidth);
    const float ratio = orgW / orgH;
    float w = orgW, h = orgH;
    // With Min the image is shrunk to fit inside the box, keeping its ratio. Example: height 400,
    // width 800 into 300 × 300: w1 = 300 and h1 = 300 / 2 = 150, which fits, so the result is 300
    // wide and 150 high.
    const float w1 = std::min(orgW, maxW);
    const float h1 = orgW <= maxW ? orgH : maxW / ratio;
    if (Min) {
        if (h1 <= maxH) {
            w = w1;
            h = h1;
        } else {
            w = ratio * maxH;
            h = maxH;
        }
    }
    // With Max the image is enlarged to touch the box; the width-filling case is tested last and
    // wins when both fit. Example: height 100, width 200 into 300 × 300: at height 300 the width
    // would be 600, too wide; at width 300 the height is 150, so the result is 300 × 150. With
    // neither flag the original size is returned.
    if (Max) {
        const float wAtMaxH = ratio * maxH;
        if (wAtMaxH <= maxW && orgW <= wAtMaxH) {
            w = wAtMaxH;
            h = maxH;
        }
        const float hAtMaxW = maxW / ratio;
        if (hAtMaxW <= maxH && orgH <= hAtMaxW) {
            w = maxW;
            h = hAtMaxW;
        }
    }
    resWidth = int(std::nearbyint(w));
    resHeight = int(std::nearbyint(h));
    return true;
}

bool FitImage(const TPicture &aPicture, int MaxHeight, int MaxWidth,
              int &resHeight, int &resWidth, bool Min, bool Max)
{
    return FitImage(aPicture.height(), aPicture.width(), MaxHeight, MaxWidth, resHeight, resWidth, Min, Max);
}

void GraphicToBitmap(const QImage &AGraphic, TBitmap &ABitmap)
{
    // copy() gives the bitmap its own pixel data, detached from the source.
    ABitmap = AGraphic.copy();
}

void GraphicToBitmap(const QPixmap &AGraphic, TBitmap &ABitmap)
{
    ABitmap = AGraphic.isNull() ? QImage() : AGraphic.toImage();
}

void GraphicToBitmap(const QIcon &AGraphic, TBitmap &ABitmap)
{
    const QList<QSize> sizes = AGraphic.availableSizes();
    if (AGraphic.isNull() || sizes.isEmpty()) {
        ABitmap = QImage();
        return;
    }
    // The first listed size is used, and transparent parts are painted onto white in an opaque
    // format.
    const QSize size = sizes.first();
    ABitmap = QImage(size, QImage::Format_RGB32);
    ABitmap.fill(Qt::white);
    QPainter p(&ABitmap);
    AGraphic.paint(&p, QRect(QPoint(0, 0), size));
}

bool FileToBitmap(const QString &FileName, TBitmap &ABitmap)
{
    QFile f;
    if (!OpenFileRead(f, FileName)) {
        ABitmap = QImage();
        return false;
    }
    QImage img = QImageReader(&f).read();
    // The first read has moved the file position, so it is reset before the second attempt by
    // extension.
    if (img.isNull() && f.seek(0)) {
        // Formats without a signature (TGA) are known by their extension only.
        const QByteArray ext = ExtractFileExt(FileName).mid(1).toLower().toLatin1();
        if (!ext.isEmpty())
            img = QImageReader(&f, ext).read();
    }
    if (img.isNull()) {
        ABitmap = QImage();
        return false;
    }
    GraphicToBitmap(img, ABitmap);
    return true;
}

bool PictureIsEmpty(const TPicture *Picture)
{
    // A null pointer and a zero width or height all count as empty.
    return !Picture || Picture->isNull() || Picture->width() == 0 || Picture->height() == 0;
}

bool PictureIsEmpty(const TPicture &Picture)
{
    return PictureIsEmpty(&Picture);
}

void TileSkin(const QImage &Source, TBitmap &Dest, int StartLeft, int StartTop, int ClHeight, int ClWidth,
              int BorderLeft, int BorderRight, int BorderTop, int BorderBottom, TColor BackColor)
{
    if (ClWidth <= 0 || ClHeight <= 0) {
        Dest = QImage();
        return;
    }
    // An existing Dest of the right size is reused and only changed to the needed format;
    // otherwise a new white image is made.
    const QImage::Format fmt = Source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (Dest.size() != QSize(ClWidth, ClHeight) || Dest.isNull()) {
        Dest = QImage(ClWidth, ClHeight, fmt);
        Dest.fill(Qt::white);
    } else if (Dest.format() != fmt) {
        Dest.convertTo(fmt);
    }
    QPainter p(&Dest);
    // Source mode copies pixels with their alpha instead of blending them over the old content.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(StartLeft, StartTop), QPoint(ClWidth - 1, ClHeight - 1)), ColorToQColor(BackColor));
    if (Source.isNull())
        return;

    const int sw = Source.width(), sh = Source.height();
    const int midW = sw - BorderLeft - BorderRight;
    const int midH = sh - BorderTop - BorderBottom;
    const int destMidW = ClWidth - BorderLeft - BorderRight;
    const int destMidH = ClHeight - BorderTop - BorderBottom;
    // One tile more than whole fits, so the middle is covered; the overshoot is clipped or
    // overdrawn by the borders. Example: source width 30 with borders 10 and 10 gives midW 10;
    // ClWidth 45 gives destMidW 25 and three tiles at x 10, 20 and 30, and the right border drawn
    // at 35 covers the rest.
    const int across = midW > 0 ? destMidW / midW + 1 : 0;
    const int down = midH > 0 ? destMidH / midH + 1 : 0;
    auto piece = [&](int dx, int dy, int sx, int sy, int w, int h) {
        if (w > 0 && h > 0)
            p.drawImage(QPoint(dx, dy), Source, QRect(sx, sy, w, h));
    };

    // Order matters: middle tiles first, then edges, then the four corners, each drawing over
    // overlap left by the one before.
    if (midW > 0 && midH > 0)
        for (int j = 0; j < down; ++j)
            for (int i = 0; i < across; ++i)
                piece(BorderLeft + i * midW, BorderTop + j * midH, BorderLeft, BorderTop, midW, midH);
    if (midH > 0)
        for (int j = 0; j < down; ++j) {
            piece(0, BorderTop + j * midH, 0, BorderTop, BorderLeft, midH);
            piece(ClWidth - BorderRight, BorderTop + j * midH, sw - BorderRight, BorderTop, BorderRight, midH);
        }
    if (midW > 0)
        for (int i = 0; i < across; ++i) {
            piece(BorderLeft + i * midW, 0, BorderLeft, 0, midW, BorderTop);
            piece(BorderLeft + i * midW, ClHeight - BorderBottom, BorderLeft, sh - BorderBottom, midW, BorderBottom);
        }
    piece(0, 0, 0, 0, BorderLeft, BorderTop);
    piece(ClWidth - BorderRight, 0, sw - BorderRight, 0, BorderRight, BorderTop);
    piece(0, ClHeight - BorderBottom, 0, sh - BorderBottom, BorderLeft, BorderBottom);
    piece(ClWidth - BorderRight, ClHeight - BorderBottom, sw - BorderRight, sh - BorderBottom, BorderRight, BorderBottom);
}

bool GetFilledArea(const TBitmap &Bmp, TColor Color, bool ColorIsBgColor, TRect &Result)
{
    const int w = Bmp.width(), h = Bmp.height();
    // The box starts inverted so the first qualifying pixel sets all four edges; Right and Bottom
    // are one past the last pixel.
    Result = Rect(w, h, 0, 0);
    if (Bmp.isNull())
        return false;
    const QImage img = Bmp.convertToFormat(QImage::Format_RGB32);
    const TColor c = GetRealColor(Color);
    const QRgb target = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Alpha is masked off, so only RGB decides a match.
            const bool same = (line[x] & 0xFFFFFF) == target;
            // With ColorIsBgColor true the box bounds the pixels that differ from Color, and
            // otherwise the pixels equal to it.
            if (same == ColorIsBgColor)
                continue;
            any = true;
            Result.Left = std::min(Result.Left, x);
            Result.Right = std::max(Result.Right, x + 1);
            Result.Top = std::min(Result.Top, y);
            Result.Bottom = std::max(Result.Bottom, y + 1);
        }
    }
    return any;
}

void ImageCrop(const TBitmap &Src, TBitmap &Dest, TColor BackgroundColor)
{
    TRect area;
    // A bitmap that is all background keeps its full size.
    if (!GetFilledArea(Src, BackgroundColor, true, area))
        area = Rect(0, 0, Src.width(), Src.height());
    ImageCrop(Src, Dest, area);
}

void ImageCrop(const TBitmap &Src, TBitmap &Dest, const TRect &FilledArea)
{
    // The area is clipped to the source; an area lying wholly outside gives a null result, and the
    // copy is always made 24-bit.
    const QRect area = FilledArea.toQRect().intersected(Src.rect());
    if (area.isEmpty()) {
        Dest = QImage();
        return;
    }
    Dest = Src.copy(area).convertToFormat(QImage::Format_RGB888);
}

// ---------------------------------------------------------------- picture formats

QString ImageFormatToNiceStr(TImageFormat ImageFormat, bool ShortName)
{
    switch (ImageFormat) {
    case ifBMP: return ShortName ? QStringLiteral("BMP") : QStringLiteral("Bitmap (*.bmp)");
    case ifJPG: return ShortName ? QStringLiteral("JPEG") : QStringLiteral("JPEG (*.jpg)");
    case ifWMF: return ShortName ? QStringLiteral("WMF") : QStringLiteral("Windows Metafile (*.wmf)");
    case ifEMF: return ShortName ? QStringLiteral("EMF") : QStringLiteral("Enhanced Metafile (*.emf)");
    case ifPNG: return ShortName ? QStringLiteral("PNG") : QStringLiteral("Portable Network Graphics (*.png)");
    case ifGIF: return ShortName ? QStringLiteral("GIF") : QStringLiteral("Graphics Interchange Format (*.gif)");
    // ifNone falls through to an empty string.
    case ifNone: break;
    }
    return QString();
}

QString GetImageExt(TImageFormat ImageFormat)
{
    switch (ImageFormat) {
    case ifBMP: return QStringLiteral(".bmp");
    case ifJPG: return QStringLiteral(".jpg");
    case ifWMF: return QStringLiteral(".wmf");
    case ifEMF: return QStringLiteral(".emf");
    case ifPNG: return QStringLiteral(".png");
    case ifGIF: return QStringLiteral(".gif");
    // ifNone falls through to an empty string.
    case ifNone: break;
    }
    return QString();
}

// ---------------------------------------------------------------- image list

int TImageList::Add(const QIcon &Image)
{
    m_images.append(Image);
    // Returns the new icon's index, which equals Count() before the call.
    return int(m_images.size()) - 1;
}

QIcon TImageList::Icon(int Index) const
{
    // Out-of-range indexes give a null icon.
    return Index >= 0 && Index < Count() ? m_images.at(Index) : QIcon();
}

void TImageList::Draw(QPainter &Canvas, int X, int Y, int Index) const
{
    if (Index < 0 || Index >= Count())
        return;
    // The icon is painted scaled to the list's width and height; out-of-range indexes draw
    // nothing.
    m_images.at(Index).paint(&Canvas, QRect(X, Y, m_width, m_height));
}

// ---------------------------------------------------------------- rectangles

int RectWidth(const TRect &R)
{
    // The absolute value makes a reversed rectangle report a positive width.
    return std::abs(R.Right - R.Left);
}

int RectHeight(const TRect &R)
{
    return std::abs(R.Bottom - R.Top);
}

bool RectInRect(const TRect &InnerRect, const TRect &OuterRect)
{
    // The edges are inclusive, so a rectangle lies within itself.
    return InnerRect.Left >= OuterRect.Left && InnerRect.Right <= OuterRect.Right
           && InnerRect.Top >= OuterRect.Top && InnerRect.Bottom <= OuterRect.Bottom;
}

void RectShrink(TRect &R, int ToShrink)
{
    // A negative amount grows the rectangle instead.
    R.Left += ToShrink;
    R.Top += ToShrink;
    R.Right -= ToShrink;
    R.Bottom -= ToShrink;
}

bool PointInRect(const QPoint &P, const TRect &R)
{
    // Points on the Right and Bottom edges count as inside.
    return P.x() >= R.Left && P.x() <= R.Right && P.y() >= R.Top && P.y() <= R.Bottom;
}
