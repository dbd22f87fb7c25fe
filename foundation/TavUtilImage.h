// Colours, small bitmaps, picture formats, stock icons and rectangle helpers.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

#include "Dialogs.h"
#include "platform/rtl/Classes.h"

class QPainter;

// ---------------------------------------------------------------- colours

// TColor (0x00BBGGRR, or a system colour with the high byte 0xFF) comes from the runtime.

constexpr TColor clSystemColor = TColor(0xFF000000u);
constexpr TColor SysColor(int index) { return TColor(0xFF000000u | uint32_t(index & 0xFF)); }

// System colour indices, numbered as the classic desktop numbers them.
enum TSysColorIndex {
    COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24, COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28, COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30
};

constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysColor(COLOR_MENUBAR);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor RGB(int r, int g, int b)
{
    return TColor(uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) { return int(uint32_t(c) & 0xFF); }
constexpr int GetGValue(TColor c) { return int((uint32_t(c) >> 8) & 0xFF); }
constexpr int GetBValue(TColor c) { return int((uint32_t(c) >> 16) & 0xFF); }
constexpr bool IsSystemColor(TColor c) { return (uint32_t(c) & 0xFF000000u) == 0xFF000000u; }

// The current value of a system colour index, from the application's palette
// (the classic defaults while no GUI application runs).
TColor GetSysColor(int index);
// A system colour replaced by its current value; any other colour unchanged.
TColor GetRealColor(TColor Color);
TColor ColorToRGB(TColor Color);  // the same

QColor ColorToQColor(TColor Color);          // system colours resolved; clNone gives an invalid QColor
TColor QColorToColor(const QColor &Color);

// Bytes in memory order blue, green, red.
struct TRGBTriple {
    uint8_t rgbtBlue = 0;
    uint8_t rgbtGreen = 0;
    uint8_t rgbtRed = 0;
};

void ColorToRGBTriple(TColor AColor, TRGBTriple &RGBTriple);
TRGBTriple ColorToRGBTriple(TColor AColor);
TColor RGBTripleToColor(const TRGBTriple &Triple);
bool SameRGBTriple(const TRGBTriple &Value1, const TRGBTriple &Value2);

struct TCMYKfloat {
    double C = 0;
    double M = 0;
    double Y = 0;
    double K = 0;
};
TRGBTriple CMYKtoRGB(const TCMYKfloat &CMYK);

// Per channel Color1Percent % of Color1 and the rest of Color2; raises
// EConvertError for a percentage outside 0..100.
TColor MixColor(TColor Color1, TColor Color2, int Color1Percent);
int ColorToGrayInt(TColor Color);   // 96..223
TColor ColorToGray(TColor Color);
TColor InvertColor(TColor Color);
TColor InvertColorUnique(TColor Color);
// Luminance times the factor (at most 1), hue and saturation kept.
TColor ColorLuminaceChange(TColor Color, double LuminaceChange);

// Background colour of an input control: clWindow when enabled, clBtnFace when not.
TColor EnabledColor(bool Enabled);

// ---------------------------------------------------------------- bitmaps and pictures

using TBitmap = QImage;
using TPicture = QImage;

enum TImageFormat { ifNone, ifBMP, ifJPG, ifWMF, ifEMF, ifPNG, ifGIF };
enum TTransparentModeEx { tmPixelTopLeft, tmPixelBottomLeft, tmColor, tmNone };

// Bitmaps processed pixel by pixel are switched to 24 bits per pixel first.
void ImageTo24Bit(TBitmap &ABitmap);

void ImageToColorscale(TBitmap &ABitmap, TColor NewColor, TColor AMixColor, TColor IgnoreColor);
void ImageLight(TBitmap &ABitmap, int Value);
void ImageDark(TBitmap &ABitmap, int Value);

bool FitImage(int OrgHeight, int OrgWidth, int MaxHeight, int MaxWidth,
              int &resHeight, int &resWidth, bool Min, bool Max);
bool FitImage(const TPicture &aPicture, int MaxHeight, int MaxWidth,
              int &resHeight, int &resWidth, bool Min, bool Max);

void GraphicToBitmap(const QImage &AGraphic, TBitmap &ABitmap);
void GraphicToBitmap(const QPixmap &AGraphic, TBitmap &ABitmap);
void GraphicToBitmap(const QIcon &AGraphic, TBitmap &ABitmap);
// False (and an empty bitmap) when the file cannot be read as a picture.
bool FileToBitmap(const QString &FileName, TBitmap &ABitmap);
bool PictureIsEmpty(const TPicture *Picture);
bool PictureIsEmpty(const TPicture &Picture);

void TileSkin(const QImage &Source, TBitmap &Dest, int StartLeft, int StartTop, int ClHeight, int ClWidth,
              int BorderLeft, int BorderRight, int BorderTop, int BorderBottom, TColor BackColor);

// Rectangles with exclusive right and bottom edges.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    bool operator==(const TRect &) const = default;
};
inline TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }

// Bounding rectangle of the pixels that differ from Color (ColorIsBgColor) or
// equal it; false when there is none (Result then holds width, height, 0, 0).
bool GetFilledArea(const TBitmap &Bmp, TColor Color, bool ColorIsBgColor, TRect &Result);
// Dest becomes a 24-bit copy of the part of Src that differs from the
// background colour; a picture of background only is copied whole.
void ImageCrop(const TBitmap &Src, TBitmap &Dest, TColor BackgroundColor);
void ImageCrop(const TBitmap &Src, TBitmap &Dest, const TRect &FilledArea);


QString ImageFormatToNiceStr(TImageFormat ImageFormat, bool ShortName);
QString GetImageExt(TImageFormat ImageFormat);

// A list of equally sized pictures addressed by index.
class TImageList {
public:
    TImageList(int Width = 16, int Height = 16) : m_width(Width), m_height(Height) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return int(m_images.size()); }
    int Add(const QIcon &Image);
    QIcon Icon(int Index) const;
    void Draw(QPainter &Canvas, int X, int Y, int Index) const;
    void Clear() { m_images.clear(); }

private:
    int m_width;
    int m_height;
    QList<QIcon> m_images;
};

// ---------------------------------------------------------------- rectangles and points

int RectWidth(const TRect &R);
int RectHeight(const TRect &R);
bool RectInRect(const TRect &InnerRect, const TRect &OuterRect);
void RectShrink(TRect &R, int ToShrink);
bool PointInRect(const QPoint &P, const TRect &R);
