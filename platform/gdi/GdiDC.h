// A reference device context without a device: the GDI state that metafile
// records change and that their converter reads back (objects, mapping,
// world transform, modes, saved states) and text metrics through the font
// service. Nothing is drawn.
#pragma once

#include "platform/gdi/GdiFont.h"
#include "platform/gdi/Metafile.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

using COLORREF = std::uint32_t; // 0x00BBGGRR
using HGDIOBJ = std::int32_t;   // 0: no object

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

constexpr int MWT_IDENTITY = 1;
constexpr int MWT_LEFTMULTIPLY = 2;
constexpr int MWT_RIGHTMULTIPLY = 3;
constexpr int MWT_SET = 4;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
constexpr int R2_COPYPEN = 13;
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;
constexpr int BLACKONWHITE = 1;

// Object types.
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_FONT = 6;

// Pen and brush styles.
constexpr std::uint32_t PS_SOLID = 0;
constexpr std::uint32_t PS_DASH = 1;
constexpr std::uint32_t PS_DOT = 2;
constexpr std::uint32_t PS_DASHDOT = 3;
constexpr std::uint32_t PS_DASHDOTDOT = 4;
constexpr std::uint32_t PS_NULL = 5;
constexpr std::uint32_t PS_INSIDEFRAME = 6;
constexpr std::uint32_t PS_STYLE_MASK = 15;
constexpr std::uint32_t BS_SOLID = 0;
constexpr std::uint32_t BS_NULL = 1;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;
constexpr int STOCK_LAST = 19;

// Deepest SaveDC nesting and largest object table a context keeps.
constexpr int MaxSavedDCs = 1024;
constexpr int MaxGdiObjects = 65536;

struct LOGPEN {
    std::uint32_t lopnStyle = PS_SOLID;
    TEmfPoint lopnWidth;
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    std::uint32_t lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    std::uint32_t lbHatch = 0;
};

// A font description; the face name wide (LOGFONTW) or in the ANSI code page,
// Windows-1252 (LOGFONTA).
template <class Char> struct TLogFontOf {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 400;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 1;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    Char lfFaceName[32] = {};
};
using LOGFONTW = TLogFontOf<char16_t>;
using LOGFONTA = TLogFontOf<char>;

struct XFORM {
    float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

// The affine product A x B (A applied first).
XFORM MultiplyXForm(const XFORM &A, const XFORM &B);

// The face name of a wide description as UTF-8 and as Windows-1252 ("?" for
// characters outside it).
std::string FaceNameUtf8(const LOGFONTW &Font);
LOGFONTA LogFontToAnsi(const LOGFONTW &Font);
LOGFONTW LogFontToWide(const LOGFONTA &Font);

class TGdiDC {
public:
    TGdiDC();
    ~TGdiDC();
    TGdiDC(const TGdiDC &) = delete;
    TGdiDC &operator=(const TGdiDC &) = delete;

    // Back to the state of a new context (stock objects selected, MM_TEXT,
    // no saved states); created objects stay.
    void Reset();

    // ---- objects
    HGDIOBJ GetStockObject(int Index) const;
    HGDIOBJ CreatePenIndirect(const LOGPEN &Pen);
    HGDIOBJ CreateBrushIndirect(const LOGBRUSH &Brush);
    HGDIOBJ CreateFontIndirectW(const LOGFONTW &Font);
    // False for stock objects and unknown handles. A selected object stays
    // in use by the context until something else is selected.
    bool DeleteObject(HGDIOBJ Obj);
    // The previously selected object of that type, 0 when Obj is unusable.
    HGDIOBJ SelectObject(HGDIOBJ Obj);
    int GetObjectType(HGDIOBJ Obj) const;
    bool GetPen(HGDIOBJ Obj, LOGPEN &Pen) const;
    bool GetBrush(HGDIOBJ Obj, LOGBRUSH &Brush) const;
    bool GetFont(HGDIOBJ Obj, LOGFONTW &Font) const;
    // Number of created objects alive (stock objects not counted).
    int ObjectCount() const;

    const LOGPEN &CurrentPen() const { return S.Pen; }
    const LOGBRUSH &CurrentBrush() const { return S.Brush; }
    const LOGFONTW &CurrentFont() const { return S.Font; }
    HGDIOBJ CurrentPenHandle() const { return S.PenH; }
    HGDIOBJ CurrentBrushHandle() const { return S.BrushH; }
    HGDIOBJ CurrentFontHandle() const { return S.FontH; }

    // ---- mapping
    int SetMapMode(int Mode);
    int GetMapMode() const { return S.MapMode; }
    // Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC; isotropic
    // mapping then shrinks the viewport so both axes scale alike.
    bool SetWindowExtEx(int X, int Y);
    bool SetWindowOrgEx(int X, int Y);
    bool SetViewportExtEx(int X, int Y);
    bool SetViewportOrgEx(int X, int Y);
    bool ScaleWindowExtEx(int XNum, int XDenom, int YNum, int YDenom);
    bool ScaleViewportExtEx(int XNum, int XDenom, int YNum, int YDenom);
    TEmfSize GetWindowExtEx() const { return S.WindowExt; }
    TEmfPoint GetWindowOrgEx() const { return S.WindowOrg; }
    TEmfSize GetViewportExtEx() const { return S.ViewportExt; }
    TEmfPoint GetViewportOrgEx() const { return S.ViewportOrg; }

    // ---- world transform (always accepted)
    int SetGraphicsMode(int Mode);
    int GetGraphicsMode() const { return S.GraphicsMode; }
    bool SetWorldTransform(const XFORM &X);
    bool ModifyWorldTransform(const XFORM &X, int Mode);
    XFORM GetWorldTransform() const { return S.Transform; }

    // ---- modes
    int SetBkMode(int Mode);
    int GetBkMode() const { return S.BkMode; }
    int SetPolyFillMode(int Mode);
    int GetPolyFillMode() const { return S.PolyFillMode; }
    int SetROP2(int Mode);
    int GetROP2() const { return S.ROP2; }
    int SetStretchBltMode(int Mode);
    int GetStretchBltMode() const { return S.StretchBltMode; }
    std::uint32_t SetTextAlign(std::uint32_t Align);
    std::uint32_t GetTextAlign() const { return S.TextAlign; }
    COLORREF SetTextColor(COLORREF Color);
    COLORREF GetTextColor() const { return S.TextColor; }
    COLORREF SetBkColor(COLORREF Color);
    COLORREF GetBkColor() const { return S.BkColor; }
    int SetArcDirection(int Direction);
    int GetArcDirection() const { return S.ArcDirection; }

    // ---- saved states
    // The new depth, or 0 when MaxSavedDCs states are saved already.
    int SaveDC();
    // N < 0: that many levels back; N > 0: the state N (counted from 1).
    bool RestoreDC(int N);
    int SavedCount() const { return int(FSaved.size()); }

    // ---- text (metafile logical units)
    // The face of the selected font, opened at its height; nullptr when no
    // font is installed at all.
    TFontFace *CurrentFace();
    // The family name the selected font resolves to.
    std::string GetTextFace();
    bool GetTextMetrics(TTextMetric &Metric);
    bool GetTextExtentPoint32W(const char16_t *Text, int Len, TEmfSize &Size);
    bool GetTextExtentPoint32A(const char *Text, int Len, TEmfSize &Size);

private:
    struct TState {
        HGDIOBJ PenH = 0, BrushH = 0, FontH = 0;
        LOGPEN Pen;
        LOGBRUSH Brush;
        LOGFONTW Font;
        int MapMode = MM_TEXT;
        TEmfSize WindowExt{1, 1}, ViewportExt{1, 1};
        TEmfPoint WindowOrg, ViewportOrg;
        int GraphicsMode = GM_COMPATIBLE;
        XFORM Transform;
        int BkMode = OPAQUE;
        int PolyFillMode = ALTERNATE;
        int ROP2 = R2_COPYPEN;
        int StretchBltMode = BLACKONWHITE;
        std::uint32_t TextAlign = 0;
        COLORREF TextColor = 0;
        COLORREF BkColor = 0xFFFFFF;
        int ArcDirection = AD_COUNTERCLOCKWISE;
    };
    struct TObject {
        int Type = 0;
        LOGPEN Pen;
        LOGBRUSH Brush;
        LOGFONTW Font;
    };

    HGDIOBJ Add(const TObject &Obj);
    const TObject *Find(HGDIOBJ Obj) const;
    template <class T> bool Get(HGDIOBJ Obj, int Type, T TObject::*Member, T &Out) const;
    void AdjustIsotropic();
    // Extents change only in the two scalable mapping modes.
    bool SetExt(TEmfSize &Ext, int X, int Y);
    bool ScaleExt(TEmfSize &Ext, int XNum, int XDenom, int YNum, int YDenom);

    TState S;
    std::vector<TState> FSaved;
    std::map<HGDIOBJ, TObject> FObjects; // stock objects first
    HGDIOBJ FNext = 1;
    int FStockCount = 0;
    // The face of the selected font, opened on first use.
    std::unique_ptr<TFontFace> FFace;
    LOGFONTW FFaceFont;
    bool FFaceValid = false;
};
