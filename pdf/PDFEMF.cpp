/*
 * Turns the records of an enhanced metafile into drawing on a PDF canvas. TEMWParser keeps a GDI
 * device context (DC) beside the canvas and mirrors its pen, brush, font, mapping and transform
 * into fields. GX and GY read those fields to turn logical coordinates into canvas units.
 * LoadMetaFile must come before GetMax and Execute. Execute resets the state, enumerates the
 * records and sends each to ExecuteRecord. Shapes go first into buffer canvases (FPathBuf inside a
 * BeginPath bracket, FFigBuf otherwise) and reach the real canvas only when painted, and fill and
 * stroke colours are written only when CurFill or CPen show a change.
 */
#include "pdf/PDFEMF.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiFont.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// Used only by DoAngleArc to turn degrees into radians.
constexpr double Pi = 3.14159265358979323846;

// Record numbers.
enum : std::uint32_t {
    // Only these record types are dispatched by ExecuteRecord; any other type falls to its default
    // branch and produces nothing.
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ANGLEARC = 41,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_POLYDRAW = 56,
    EMR_SETARCDIRECTION = 57,
    EMR_SETMITERLIMIT = 58,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_FILLRGN = 71,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_MASKBLT = 78,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_POLYDRAW16 = 92,
    EMR_EXTCREATEPEN = 95,
    EMR_SMALLTEXTOUT = 108,
    EMR_ALPHABLEND = 114,
    EMR_TRANSPARENTBLT = 116,
    EMR_SETTEXTJUSTIFICATION = 120,
};

// A palette index (0x01000000 | index) of the system's default palette as a colour.
COLORREF ResolvePalette(COLORREF c)
{
    // A palette reference has 1 in the top byte and zero middle bytes, and only indices 0 to 19
    // are looked up. Anything else, including an index of 20 or more, is returned unchanged.
    if ((c >> 24) == 1 && (c & 0x00FFFF00) == 0 && (c & 0xFF) < 20) {
        const TPDFPaletteEntry e = DefaultPaletteEntry(int(c & 0xFF));
        // Packs red into the low byte and blue into bits 16 to 23, the usual COLORREF layout, so
        // the result compares directly with plain colours in CurFill.
        return COLORREF(e.Red) | COLORREF(e.Green) << 8 | COLORREF(e.Blue) << 16;
    }
    return c;
}

// The top byte is masked off so palette flags never reach TColor; a colour that was not resolved,
// such as 0x01000020, becomes 0x000020.
TPDFColor PDFColor(COLORREF c) { return ColorToPDFColor(TColor(c & 0xFFFFFF)); }

bool SameFace(const LOGFONTA &A, const LOGFONTA &B)
{
    // Compares at most the 32 characters of the face field and stops at the first NUL, so bytes
    // after the terminator don't matter.
    return std::strncmp(A.lfFaceName, B.lfFaceName, 32) == 0;
}

} // namespace

// ---------------------------------------------------------------- construction

TEMWParser::TEMWParser(TPDFCanvas *ACanvas, TPDFEMFParseOptions *EMFOptions, TPDFImages *Images, int Resolution,
                       TPDFStringList *Content)
    : FContent(Content), FCanvas(ACanvas), MetaCanvas(std::make_unique<TGdiDC>()), FEMFOptions(EMFOptions),
      FImages(Images), FResolution(Resolution)
{
    // DC always points at the owned MetaCanvas. CalX and CalY assume 96 dpi until LoadMetaFile
    // reads the real values; with Resolution 72 both are 0.75.
    DC = MetaCanvas.get();
    CalX = CalY = Resolution / 96.0;
}

TEMWParser::~TEMWParser() = default;

void TEMWParser::LoadMetaFile(const TMetafile &MF)
{
    // Only the address is kept, so MF must stay alive through GetMax and Execute.
    MFH = &MF;
    // Metafile device pixels to canvas device units.
    const double dx = MF.DpiX(), dy = MF.DpiY();
    // A DPI that is not finite or not positive falls back to 96. With FResolution 300 and DpiX
    // 600, CalX is 0.5, so one metafile pixel becomes half a canvas unit.
    CalX = FResolution / (std::isfinite(dx) && dx > 0 ? dx : 96.0);
    CalY = FResolution / (std::isfinite(dy) && dy > 0 ? dy : 96.0);
}

TEmfSize TEMWParser::GetMax()
{
    // A parser with no metafile, or an empty one, reports a zero size.
    if (!MFH || MFH->Empty())
        return {0, 0};
    const TEnhMetaHeader &h = MFH->Header();
    // The product is capped below INT_MAX before rounding so the added 1 cannot overflow; the
    // result is one past the last covered unit. With Right 99 and CalX 0.75, 74.25 rounds to 74
    // and the width is 75.
    auto edge = [](double v) { return PDFRound(std::min(v, 2147483646.0)) + 1; };
    return {edge(h.rclBounds.Right * CalX), edge(h.rclBounds.Bottom * CalY)};
}

// ---------------------------------------------------------------- the run

void TEMWParser::Execute()
{
    if (!MFH || MFH->Empty())
        return;
    const TEnhMetaHeader &h = MFH->Header();
    // One slot per handle from the header, all starting at -1 (empty). Slot 0 is never filled or
    // deleted: DoDeleteObject rejects it and the cleanup loop starts at 1.
    HandlesCount = h.nHandles;
    HandleTable.assign(std::size_t(HandlesCount), -1);

    DC->Reset();
    // Advanced mode lets the context accept world transforms. NT records whether SetWorldTransform
    // succeeded; when it is false, every transform record is tracked in XF and TransfStack by the
    // parser itself.
    DC->SetGraphicsMode(GM_ADVANCED);
    NT = DC->SetWorldTransform(XFORM());
    // CFont starts as the context's own font, so the first selected font is compared against what
    // the DC really holds.
    CFont = LogFontToAnsi(DC->CurrentFont());
    XScale = YScale = 1;
    XOff = YOff = 0;
    XF = XFORM();
    TransfStack.clear();
    StackSize = 0;

    // The canvas text state is reset here and again at the end, so one metafile's scaling and
    // spacing never carry into later drawing on the same canvas.
    FCanvas->SetHorizontalScaling(100);
    FCanvas->SetCharacterSpacing(0);
    FCanvas->SetWordSpacing(0);
    FCanvas->SetLineCap(FEMFOptions->LineCap);
    FCanvas->SetLineJoin(FEMFOptions->LineJoin);

    // rclFrame is in hundredths of a millimetre and is turned into device pixels through szlDevice
    // over szlMillimeters. With Left 2540, a 1920-pixel device and 508 mm, 2540*1920/50800 gives
    // 96. Zero millimetres skip the clip, which avoids a division by zero.
    if (FEMFOptions->UseFrame && h.szlMillimeters.cx > 0 && h.szlMillimeters.cy > 0) {
        auto conv = [](int v, int dev, int mm) { return PDFRound(double(v) * dev / (double(mm) * 100)); };
        const int l = conv(h.rclFrame.Left, h.szlDevice.cx, h.szlMillimeters.cx);
        const int t = conv(h.rclFrame.Top, h.szlDevice.cy, h.szlMillimeters.cy);
        const int r = conv(h.rclFrame.Right, h.szlDevice.cx, h.szlMillimeters.cx);
        const int b = conv(h.rclFrame.Bottom, h.szlDevice.cy, h.szlMillimeters.cy);
        // NewPath before and after keeps the frame rectangle from being painted. No GStateSave is
        // written, so the clip stays in force for the whole of this run's output.
        FCanvas->NewPath();
        FCanvas->Rectangle(l * CalX, t * CalY, r * CalX, b * CalY);
        FCanvas->Clip();
        FCanvas->NewPath();
    }

    // Resets every mirrored field after the DC setup above, so each run starts from the same
    // defaults.
    InitExecute();
    MFH->Enumerate([this](const TEmfRecord &Rec) {
        ++CurRec;
        // Errors of these two families are swallowed and the next record is read; any other
        // exception leaves Execute at once.
        try {
            ExecuteRecord(Rec);
        } catch (const std::runtime_error &) {
            // a damaged or unsupported record costs only its own output
        } catch (const std::logic_error &) {
        }
        // A figure built outside a path bracket but left unpainted by its record is discarded
        // here, so it cannot join the next record's output. FPathBuf is kept, so a path bracket
        // can span many records.
        DropFigure();
        return true;
    });

    // Releases both buffers, deletes every GDI object the records created (slot 0 excepted) and
    // empties the transform stack, so a second Execute starts clean.
    FPathBuf.reset();
    FFigBuf.reset();
    for (std::size_t i = 1; i < HandleTable.size(); ++i)
        if (HandleTable[i] != -1)
            DC->DeleteObject(HandleTable[i]);
    HandleTable.clear();
    TransfStack.clear();
    StackSize = 0;

    FCanvas->TextFromBaseLine(false);
    FCanvas->SetHorizontalScaling(100);
    FCanvas->SetCharacterSpacing(0);
    FCanvas->SetWordSpacing(0);
}

void TEMWParser::InitExecute()
{
    // BGMode true is opaque and PolyFIllMode true is ALTERNATE (even-odd), matching the setters
    // further down. CCW true means counterclockwise arcs; FCha true forces the first text to
    // select its font.
    BGMode = true;
    PolyFIllMode = true;
    VertMode = vjUp;
    HorMode = hjLeft;
    UpdatePos = false;
    Clipping = false;
    FInPath = false;
    FInText = false;
    CCW = true;
    CurRec = 0;
    XScale = YScale = FontScale = 1;
    FCha = true;
    MapMode = MM_TEXT;
    IsNullBrush = false;
    XOff = YOff = 0;
    CurVal = {0, 0};
    WOX = WOY = VOX = VOY = 0;
    WEX = WEY = VEX = VEY = 1;
    VXNum = VYNum = VXDenom = VYDenom = 1;
    WXNum = WYNum = WXDenom = WYDenom = 1;
    ViewPortScaleUsed = WindowScaleUsed = false;
    // CurFill 0 stands for the black fill a fresh canvas has, while CBrush below starts white like
    // the context's brush, so the first brush selection differs and is written.
    CurFill = 0;
    BGColor = 0xFFFFFF;
    TextColor = 0;
    isCR = false;
    ROP2 = R2_COPYPEN;
    SBM = 0;
    // The PDF's line width is not known until a pen is selected.
    CPen = TPDFPen();
    CPen.lopnWidth = -1;
    CBrush = LOGBRUSH();
    CBrush.lbColor = 0xFFFFFF;
}

void TEMWParser::ExecuteRecord(const TEmfRecord &Rec)
{
    const std::uint32_t type = Rec.Type();
    const bool isText = type == EMR_EXTTEXTOUTA || type == EMR_EXTTEXTOUTW || type == EMR_SMALLTEXTOUT;
    // Text records inside a path bracket are skipped completely, before any change to text mode.
    if (FInPath && isText)
        return;
    // While text is being written, only these state, object and text records keep text mode; any
    // other record leaves it, which puts the brush colour back as the fill.
    if (FInText) {
        switch (type) {
        case EMR_SETBKMODE:
        case EMR_SETTEXTALIGN:
        case EMR_SETTEXTCOLOR:
        case EMR_SETBKCOLOR:
        case EMR_MOVETOEX:
        case EMR_SAVEDC:
        case EMR_RESTOREDC:
        case EMR_SELECTOBJECT:
        case EMR_CREATEPEN:
        case EMR_CREATEBRUSHINDIRECT:
        case EMR_DELETEOBJECT:
        case EMR_BITBLT:
        case EMR_EXTCREATEFONTINDIRECTW:
        case EMR_EXTTEXTOUTA:
        case EMR_EXTTEXTOUTW:
        case EMR_SMALLTEXTOUT: break;
        default: SetInText(false);
        }
    }
    // Entering text mode changes nothing on the canvas by itself; text and brush share the PDF
    // fill colour, and leaving text mode restores the brush colour.
    if (isText && !FInText)
        SetInText(true);

    switch (type) {
    case EMR_POLYBEZIER: DoPolyBezier(Rec); break;
    case EMR_POLYGON: DoPolygon(Rec); break;
    case EMR_POLYLINE: DoPolyLine(Rec); break;
    case EMR_POLYBEZIERTO: DoPolyBezierTo(Rec); break;
    case EMR_POLYLINETO: DoPolyLineTo(Rec); break;
    case EMR_POLYPOLYLINE: DoPolyPolyLine(Rec); break;
    case EMR_POLYPOLYGON: DoPolyPolyGon(Rec); break;
    case EMR_SETWINDOWEXTEX: DoSetWindowExtEx(Rec); break;
    case EMR_SETWINDOWORGEX: DoSetWindowOrgEx(Rec); break;
    case EMR_SETVIEWPORTEXTEX: DoSetViewPortExtEx(Rec); break;
    case EMR_SETVIEWPORTORGEX: DoSetViewPortOrgEx(Rec); break;
    case EMR_SETPIXELV: DoSetPixelV(Rec); break;
    case EMR_SETMAPMODE: DoSetMapMode(Rec); break;
    case EMR_SETBKMODE: DoSetBKMode(Rec); break;
    case EMR_SETPOLYFILLMODE: DoSetPolyFillMode(Rec); break;
    case EMR_SETROP2: DoSetROP2(Rec); break;
    case EMR_SETSTRETCHBLTMODE: DoSetStretchBltMode(Rec); break;
    case EMR_SETTEXTALIGN: DoSetTextAlign(Rec); break;
    case EMR_SETTEXTCOLOR: DoSetTextColor(Rec); break;
    case EMR_SETBKCOLOR: DoSetBKColor(Rec); break;
    case EMR_MOVETOEX: DoMoveToEx(Rec); break;
    case EMR_EXCLUDECLIPRECT: DoExcludeClipRect(Rec); break;
    case EMR_INTERSECTCLIPRECT: DoInterSectClipRect(Rec); break;
    case EMR_SCALEVIEWPORTEXTEX: DoScaleViewPortEx(Rec); break;
    case EMR_SCALEWINDOWEXTEX: DoScaleWindowEx(Rec); break;
    case EMR_SAVEDC: DoSaveDC(Rec); break;
    case EMR_RESTOREDC: DoRestoreDC(Rec); break;
    case EMR_SETWORLDTRANSFORM: DoSetWorldTransform(Rec); break;
    case EMR_MODIFYWORLDTRANSFORM: DoModifyWorldTransform(Rec); break;
    case EMR_SELECTOBJECT: DoSelectObject(Rec); break;
    case EMR_CREATEPEN: DoCreatePen(Rec); break;
    case EMR_CREATEBRUSHINDIRECT: DoCreateBrushInDirect(Rec); break;
    case EMR_DELETEOBJECT: DoDeleteObject(Rec); break;
    case EMR_ANGLEARC: DoAngleArc(Rec); break;
    case EMR_ELLIPSE: DoEllipse(Rec); break;
    case EMR_RECTANGLE: DoRectangle(Rec); break;
    case EMR_ROUNDRECT: DoRoundRect(Rec); break;
    case EMR_ARC: DoArc(Rec); break;
    case EMR_CHORD: DoChord(Rec); break;
    case EMR_PIE: DoPie(Rec); break;
    case EMR_LINETO: DoLineTo(Rec); break;
    case EMR_ARCTO: DoArcTo(Rec); break;
    case EMR_POLYDRAW: DoPolyDraw(Rec); break;
    case EMR_SETARCDIRECTION: DoSetArcDirection(Rec); break;
    case EMR_SETMITERLIMIT: DoSetMiterLimit(Rec); break;
    case EMR_BEGINPATH: DoBeginPath(Rec); break;
    case EMR_ENDPATH: DoEndPath(Rec); break;
    case EMR_CLOSEFIGURE: DoCloseFigure(Rec); break;
    case EMR_FILLPATH: DoFillPath(Rec); break;
    case EMR_STROKEANDFILLPATH: DoStrokeAndFillPath(Rec); break;
    case EMR_STROKEPATH: DoStrokePath(Rec); break;
    case EMR_SELECTCLIPPATH: DoSelectClipPath(Rec); break;
    case EMR_ABORTPATH: DoAbortPath(Rec); break;
    case EMR_FILLRGN: DoFillRGN(Rec); break;
    case EMR_EXTSELECTCLIPRGN: DoExtSelectClipRGN(Rec); break;
    case EMR_BITBLT: DoBitBlt(Rec); break;
    case EMR_STRETCHBLT: DoStretchBlt(Rec); break;
    case EMR_MASKBLT: DoMaskBlt(Rec); break;
    case EMR_SETDIBITSTODEVICE: DoSetDibitsToDevice(Rec); break;
    case EMR_STRETCHDIBITS: DoStretchDiBits(Rec); break;
    case EMR_EXTCREATEFONTINDIRECTW: DoCreateFontInDirectW(Rec); break;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: DoExtTextOut(Rec); break;
    case EMR_POLYBEZIER16: DoPolyBezier16(Rec); break;
    case EMR_POLYGON16: DoPolygon16(Rec); break;
    case EMR_POLYLINE16: DoPolyLine16(Rec); break;
    case EMR_POLYBEZIERTO16: DoPolyBezierTo16(Rec); break;
    case EMR_POLYLINETO16: DoPolyLineTo16(Rec); break;
    case EMR_POLYPOLYLINE16: DoPolyPolyLine16(Rec); break;
    case EMR_POLYPOLYGON16: DoPolyPolygon16(Rec); break;
    case EMR_POLYDRAW16: DoPolyDraw16(Rec); break;
    case EMR_EXTCREATEPEN: DoExtCreatePen(Rec); break;
    case EMR_SMALLTEXTOUT: DoSmallTextOut(Rec); break;
    case EMR_ALPHABLEND: DoAlphaBlend(Rec); break;
    case EMR_TRANSPARENTBLT: DoTransparentBLT(Rec); break;
    case EMR_SETTEXTJUSTIFICATION: DoSetTextJustification(Rec); break;
    default: break;
    }
}

// ---------------------------------------------------------------- coordinates

double TEMWParser::MapX(double X)
{
    // The window scale is undone first, then window origin and extents map to the viewport.
    // Extents count only in isotropic and anisotropic modes; other modes shift by origins alone.
    // With WOX 100, WEX 1000, VEX 500, VOX 0, X 300 gives (300-100)*500/1000 = 100.
    if (WindowScaleUsed)
        X = X * WXDenom / WXNum;
    double b;
    if (MapMode == MM_ISOTROPIC || MapMode == MM_ANISOTROPIC)
        b = (X - WOX) * VEX / WEX + VOX;
    else
        b = X - WOX + VOX;
    // The viewport scale factors are applied last, after the viewport origin.
    if (ViewPortScaleUsed)
        b = b * VXNum / VXDenom;
    return b;
}

double TEMWParser::MapY(double Y)
{
    if (WindowScaleUsed)
        Y = Y * WYDenom / WYNum;
    double b;
    if (MapMode == MM_ISOTROPIC || MapMode == MM_ANISOTROPIC)
        b = (Y - WOY) * VEY / WEY + VOY;
    else
        b = Y - WOY + VOY;
    if (ViewPortScaleUsed)
        b = b * VYNum / VYDenom;
    return b;
}

// Map false is for values already in device pixels, such as region rectangles, which only get
// CalX. Otherwise only the diagonal scale and the offset of the world transform enter. With X 10,
// MM_TEXT and zero origins, XScale 2, CalX 0.75, XOff 3: 10*2*0.75+3 = 18.
double TEMWParser::GX(bool Map, double X)
{
    return Map ? MapX(X) * XScale * CalX + XOff : X * CalX;
}

double TEMWParser::GY(bool Map, double Y)
{
    return Map ? MapY(Y) * YScale * CalY + YOff : Y * CalY;
}

double TEMWParser::FX()
{
    // A size factor without origins, used for pen widths, round corners and font sizes. MM_TEXT
    // gives 1; VEX 500 over WEX 1000 gives 0.5. WEX and WEY never become zero, because SetExtents
    // rejects zero.
    return MapMode == MM_TEXT ? 1 : std::fabs(double(VEX) / WEX);
}

double TEMWParser::FY()
{
    return MapMode == MM_TEXT ? 1 : std::fabs(double(VEY) / WEY);
}

// ---------------------------------------------------------------- mapping records

void TEMWParser::DoSetMapMode(const TEmfRecord &Rec)
{
    // The font size depends on FY, which depends on the mode, so FCha makes the next text select
    // its font again.
    const int mode = Rec.I32(8);
    DC->SetMapMode(mode);
    MapMode = mode;
    FCha = true;
}

void TEMWParser::SetExtents(const TEmfRecord &Rec, bool Window)
{
    const int x = Rec.I32(8), y = Rec.I32(12);
    if (x == 0 || y == 0)
        return; // GDI refuses empty extents
    if (Window) {
        DC->SetWindowExtEx(x, y);
        WEX = x, WEY = y;
    } else {
        DC->SetViewportExtEx(x, y);
        VEX = x, VEY = y;
    }
    // In isotropic mode the context adjusts the viewport extents to keep the aspect ratio, so the
    // stored values are read back rather than taken from the record.
    if (MapMode == MM_ISOTROPIC) {
        const TEmfSize v = DC->GetViewportExtEx();
        VEX = v.cx, VEY = v.cy;
    }
}

void TEMWParser::ScaleExtents(const TEmfRecord &Rec, bool Window)
{
    // A zero numerator or denominator drops the record, so the divisions in MapX and MapY never
    // divide by zero.
    const int xn = Rec.I32(8), xd = Rec.I32(12), yn = Rec.I32(16), yd = Rec.I32(20);
    if (!xn || !xd || !yn || !yd)
        return;
    if (Window) {
        DC->ScaleWindowExtEx(xn, xd, yn, yd);
        WindowScaleUsed = true;
        WXNum = xn, WXDenom = xd, WYNum = yn, WYDenom = yd;
    } else {
        DC->ScaleViewportExtEx(xn, xd, yn, yd);
        ViewPortScaleUsed = true;
        VXNum = xn, VXDenom = xd, VYNum = yn, VYDenom = yd;
    }
}

void TEMWParser::DoSetWindowExtEx(const TEmfRecord &Rec) { SetExtents(Rec, true); }
void TEMWParser::DoSetViewPortExtEx(const TEmfRecord &Rec) { SetExtents(Rec, false); }
void TEMWParser::DoScaleWindowEx(const TEmfRecord &Rec) { ScaleExtents(Rec, true); }
void TEMWParser::DoScaleViewPortEx(const TEmfRecord &Rec) { ScaleExtents(Rec, false); }

void TEMWParser::DoSetWindowOrgEx(const TEmfRecord &Rec)
{
    const int x = Rec.I32(8), y = Rec.I32(12);
    DC->SetWindowOrgEx(x, y);
    WOX = x, WOY = y;
}

void TEMWParser::DoSetViewPortOrgEx(const TEmfRecord &Rec)
{
    const int x = Rec.I32(8), y = Rec.I32(12);
    DC->SetViewportOrgEx(x, y);
    VOX = x, VOY = y;
}

// ---------------------------------------------------------------- world transform

namespace {

// Six 32-bit floats in the order eM11, eM12, eM21, eM22, eDx, eDy, starting at Offset.
XFORM ReadXForm(const TEmfRecord &Rec, std::size_t Offset)
{
    XFORM x;
    x.eM11 = Rec.F32(Offset);
    x.eM12 = Rec.F32(Offset + 4);
    x.eM21 = Rec.F32(Offset + 8);
    x.eM22 = Rec.F32(Offset + 12);
    x.eDx = Rec.F32(Offset + 16);
    x.eDy = Rec.F32(Offset + 20);
    return x;
}

} // namespace

void TEMWParser::TakeTransform(const XFORM &X)
{
    // Only the diagonal and the translation are kept. The offsets are turned into canvas units
    // here, because GX and GY add them after scaling.
    XScale = X.eM11;
    YScale = X.eM22;
    XOff = CalX * X.eDx;
    YOff = CalY * X.eDy;
}

void TEMWParser::DoSetWorldTransform(const TEmfRecord &Rec)
{
    const XFORM x = ReadXForm(Rec, 8);
    // When the context accepts transforms it holds the state; otherwise XF does, so that SaveDC
    // and RestoreDC can stack it.
    if (NT)
        DC->SetWorldTransform(x);
    else
        XF = x;
    TakeTransform(x);
}

void TEMWParser::DoModifyWorldTransform(const TEmfRecord &Rec)
{
    const XFORM x = ReadXForm(Rec, 8);
    // The mode follows the 24-byte XFORM that starts at offset 8.
    const int mode = Rec.I32(32);
    // The context composes the matrix itself; a refused call leaves every field as it was, and on
    // success the result is read back.
    if (NT) {
        if (!DC->ModifyWorldTransform(x, mode))
            return;
        TakeTransform(DC->GetWorldTransform());
        return;
    }
    switch (mode) {
    case MWT_IDENTITY: XF = XFORM(); break;
    // Left multiply puts the record's matrix first, right multiply puts it last; an unknown mode
    // drops the record.
    case MWT_LEFTMULTIPLY: XF = MultiplyXForm(x, XF); break;
    case MWT_RIGHTMULTIPLY: XF = MultiplyXForm(XF, x); break;
    case MWT_SET: XF = x; break;
    default: return;
    }
    TakeTransform(XF);
}

// ---------------------------------------------------------------- saved states

void TEMWParser::DoSaveDC(const TEmfRecord &)
{
    if (!DC->SaveDC())
        return; // too deep: GDI refuses, and so does the restore that matches
    // Without NT, the saved transform goes on the parser's own stack, and StackSize always equals
    // its size.
    if (!NT) {
        TransfStack.push_back(XF);
        StackSize = int(TransfStack.size());
    }
}

void TEMWParser::DoRestoreDC(const TEmfRecord &Rec)
{
    const int n = Rec.I32(8);
    // The context is restored first, but the clip is closed whatever the result, because the open
    // clip always belongs to the canvas.
    const bool restored = DC->RestoreDC(n);
    const bool closed = Clipping;
    // Text mode is left before the Q, which restores the colours and width of the matching q;
    // RewriteAfterRestore writes the mirrored values again afterwards.
    if (closed) {
        SetInText(false);
        FCanvas->GStateRestore();
        Clipping = false;
    }
    if (NT) {
        TakeTransform(DC->GetWorldTransform());
    } else {
        // A negative n counts back from the top: with 3 saved states, n -1 takes TransfStack[2]
        // and leaves 2. A positive n is absolute: n 2 takes TransfStack[1] and leaves 1. A
        // positive n equal to or above StackSize, and n 0, change nothing. The long long cast
        // keeps the negation of INT_MIN from overflowing.
        if (n < 0) {
            if (-(long long)n <= StackSize) {
                XF = TransfStack[std::size_t(StackSize + n)];
                TransfStack.resize(std::size_t(StackSize + n));
            } else {
                // A relative depth beyond the stack empties it but keeps XF as it was.
                TransfStack.clear();
            }
        } else if (n >= 1 && n < StackSize) {
            XF = TransfStack[std::size_t(n - 1)];
            TransfStack.resize(std::size_t(n - 1));
        }
        StackSize = int(TransfStack.size());
        TakeTransform(XF);
    }
    // When the context refused the restore its state is unchanged, so only the canvas needs its
    // values written again.
    if (!restored) {
        if (closed)
            RewriteAfterRestore();
        return;
    }

    // After a successful restore each mirrored field is read back from the context, so the
    // parser's fields match the restored state again.
    MapMode = DC->GetMapMode();
    SBM = DC->GetStretchBltMode();
    BGMode = DC->GetBkMode() != TRANSPARENT;
    TextColor = DC->GetTextColor();
    if (FInText)
        SetFontColor();
    ROP2 = DC->GetROP2();
    BGColor = DC->GetBkColor();
    PolyFIllMode = DC->GetPolyFillMode() == ALTERNATE;
    const TEmfSize ve = DC->GetViewportExtEx(), we = DC->GetWindowExtEx();
    const TEmfPoint vo = DC->GetViewportOrgEx(), wo = DC->GetWindowOrgEx();
    // Extents are taken only in the modes where MapX uses them; origins are taken in every mode.
    if (MapMode == MM_ISOTROPIC || MapMode == MM_ANISOTROPIC) {
        VEX = ve.cx, VEY = ve.cy, WEX = we.cx, WEY = we.cy;
    }
    VOX = vo.x, VOY = vo.y, WOX = wo.x, WOY = wo.y;
    MirrorPen(DC->CurrentPenHandle());
    MirrorBrush(DC->CurrentBrushHandle());
    IsNullBrush = DC->CurrentBrush().lbStyle == BS_NULL;
    // With false, a font that matches in everything but rotation just takes the context's
    // escapement and orientation.
    MirrorFont(DC->CurrentFontHandle(), false);
    MirrorTextAlign(DC->GetTextAlign());
    CCW = DC->GetArcDirection() != AD_CLOCKWISE;
    if (closed)
        RewriteAfterRestore();
}

void TEMWParser::RewriteAfterRestore()
{
    // "Q" brought back the colours and width of the "q": the mirror must
    // hold again before the next stroke or fill.
    if (CPen.lopnWidth >= 0)
        FCanvas->SetLineWidth(CalX * CPen.lopnWidth);
    SetPenColor();
    WriteDash(CPen.lopnStyle);
    if (FInText) {
        FCanvas->SetColorFill(PDFColor(TextColor));
        CurFill = TextColor;
    } else {
        SetBrushColor(false);
    }
    // Text font and size belong to the graphics state that Q restored, so the font is selected
    // again before the next text.
    FCha = true;
}

// ---------------------------------------------------------------- objects

void TEMWParser::PutHandle(std::uint32_t Index, HGDIOBJ Obj)
{
    // A slot that is used again has its old object deleted first. A failed creation leaves the
    // slot empty (-1), which DoSelectObject then ignores.
    if (HandleTable[Index] != -1)
        DC->DeleteObject(HandleTable[Index]);
    HandleTable[Index] = Obj ? Obj : -1;
}

void TEMWParser::DoCreatePen(const TEmfRecord &Rec)
{
    // The fields are read before the index is checked, so a short record throws even for an index
    // out of range; such an index only drops the record. Only the x of the width point is used
    // later.
    const std::uint32_t ih = Rec.U32(8);
    LOGPEN p;
    p.lopnStyle = Rec.U32(12);
    p.lopnWidth = Rec.Point(16);
    p.lopnColor = Rec.U32(24);
    if (ih >= std::uint32_t(HandlesCount))
        return;
    PutHandle(ih, DC->CreatePenIndirect(p));
}

void TEMWParser::DoExtCreatePen(const TEmfRecord &Rec)
{
    const std::uint32_t ih = Rec.U32(8);
    // EXTLOGPEN after the bitmap offsets: style, width, brush style, colour.
    LOGPEN p;
    // The mask keeps the line style and drops the end cap, join and pen type bits.
    p.lopnStyle = Rec.U32(28) & PS_STYLE_MASK;
    p.lopnWidth = {Rec.I32(32), 0};
    p.lopnColor = Rec.U32(40);
    if (ih >= std::uint32_t(HandlesCount))
        return;
    PutHandle(ih, DC->CreatePenIndirect(p));
}

void TEMWParser::DoCreateBrushInDirect(const TEmfRecord &Rec)
{
    const std::uint32_t ih = Rec.U32(8);
    LOGBRUSH b;
    b.lbStyle = Rec.U32(12);
    b.lbColor = Rec.U32(16);
    b.lbHatch = Rec.U32(20);
    if (ih >= std::uint32_t(HandlesCount))
        return;
    // A solid brush has no hatch, so any hatch value in the record is cleared.
    if (b.lbStyle == BS_SOLID)
        b.lbHatch = 0;
    PutHandle(ih, DC->CreateBrushIndirect(b));
}

void TEMWParser::DoCreateFontInDirectW(const TEmfRecord &Rec)
{
    const std::uint32_t ih = Rec.U32(8);
    LOGFONTW f;
    f.lfHeight = Rec.I32(12);
    f.lfWidth = Rec.I32(16);
    f.lfEscapement = Rec.I32(20);
    f.lfOrientation = Rec.I32(24);
    f.lfWeight = Rec.I32(28);
    f.lfItalic = Rec.U8(32);
    f.lfUnderline = Rec.U8(33);
    f.lfStrikeOut = Rec.U8(34);
    f.lfCharSet = Rec.U8(35);
    f.lfOutPrecision = Rec.U8(36);
    f.lfClipPrecision = Rec.U8(37);
    f.lfQuality = Rec.U8(38);
    f.lfPitchAndFamily = Rec.U8(39);
    // The face name may end with the record (a short LOGFONTW).
    for (std::size_t i = 0; i < 32 && Rec.Has(40 + 2 * i, 2); ++i)
        f.lfFaceName[i] = Rec.U16(40 + 2 * i);
    // The last slot is set to NUL, so the name is terminated even when all 32 characters came from
    // the record.
    f.lfFaceName[31] = 0;
    if (ih >= std::uint32_t(HandlesCount))
        return;
    PutHandle(ih, DC->CreateFontIndirectW(f));
}

void TEMWParser::DoDeleteObject(const TEmfRecord &Rec)
{
    const std::uint32_t ih = Rec.U32(8);
    // Slot 0 and indices past the table are ignored; deleting an empty slot just leaves it empty.
    if (ih >= std::uint32_t(HandlesCount) || ih == 0)
        return;
    if (HandleTable[ih] != -1)
        DC->DeleteObject(HandleTable[ih]);
    HandleTable[ih] = -1;
}

void TEMWParser::MirrorPen(HGDIOBJ Obj)
{
    LOGPEN p;
    // A handle the context cannot read as a pen leaves the mirror unchanged. Colour, style and
    // width are each written only when they differ from CPen, so CPen always describes what the
    // canvas holds.
    if (!DC->GetPen(Obj, p))
        return;
    if (p.lopnColor != CPen.lopnColor) {
        CPen.lopnColor = p.lopnColor;
        SetPenColor();
    }
    std::uint32_t style = p.lopnStyle & PS_STYLE_MASK;
    // Styled pens wider than one unit are mirrored as solid lines.
    if (p.lopnWidth.x > 1)
        style = PS_SOLID;
    if (style != CPen.lopnStyle) {
        CPen.lopnStyle = style;
        WriteDash(style);
    }
    // Width 0 counts as one unit. The width keeps FX and the world scale, and CalX is applied when
    // it is written: width 3, FX 0.5, XScale 2 gives w 3, and with CalX 0.75 the canvas gets 2.25.
    // The -1 set by InitExecute makes the first pen always write.
    const double w = p.lopnWidth.x ? FX() * p.lopnWidth.x * std::fabs(XScale) : FX() * std::fabs(XScale);
    if (w != CPen.lopnWidth) {
        CPen.lopnWidth = w;
        FCanvas->SetLineWidth(CalX * w);
    }
}

void TEMWParser::MirrorBrush(HGDIOBJ Obj)
{
    LOGBRUSH b;
    if (!DC->GetBrush(Obj, b))
        return;
    IsNullBrush = false;
    // The mirrored brush starts as the context's white one while the PDF's
    // fill is still black: the colour is written whenever it is not the
    // current fill, not only when the brush changes.
    CBrush.lbColor = b.lbColor;
    if (!FInText)
        SetBrushColor(true);
    // Style and hatch follow the colour; only BS_NULL changes the painting, through IsNullBrush.
    CBrush.lbStyle = b.lbStyle;
    CBrush.lbHatch = b.lbHatch;
    if (b.lbStyle == BS_NULL)
        IsNullBrush = true;
}

void TEMWParser::MirrorFont(HGDIOBJ Obj, bool CompareEscapement)
{
    LOGFONTW w;
    if (!DC->GetFont(Obj, w))
        return;
    LOGFONTA a = LogFontToAnsi(w);
    // A face name without an ANSI spelling comes back from the context.
    if (std::strchr(a.lfFaceName + (a.lfFaceName[0] ? 1 : 0), '?')) {
        const std::string face = DC->GetTextFace();
        std::memset(a.lfFaceName, 0, sizeof a.lfFaceName);
        std::strncpy(a.lfFaceName, face.c_str(), 31);
    }
    // Width, escapement and orientation do not count as a change of font; any other difference
    // makes the next text select the font again.
    const bool changed = !SameFace(a, CFont) || a.lfWeight != CFont.lfWeight || a.lfItalic != CFont.lfItalic
        || a.lfUnderline != CFont.lfUnderline || a.lfStrikeOut != CFont.lfStrikeOut || a.lfCharSet != CFont.lfCharSet
        || a.lfHeight != CFont.lfHeight;
    if (changed) {
        CFont = a;
        FCha = true;
    } else if (CompareEscapement
               && (a.lfEscapement != CFont.lfEscapement || a.lfOrientation != CFont.lfOrientation)) {
        CFont = a;
    } else if (!CompareEscapement) {
        CFont.lfEscapement = a.lfEscapement;
        CFont.lfOrientation = a.lfOrientation;
    }
}

void TEMWParser::DoSelectObject(const TEmfRecord &Rec)
{
    const std::uint32_t ih = Rec.U32(8);
    // A set high bit means a stock object whose number is in the low 31 bits; the mirror then
    // takes fixed colours instead of reading the object.
    if (ih & 0x80000000u) {
        const int index = int(ih & 0x7FFFFFFFu);
        DC->SelectObject(DC->GetStockObject(index));
        // In text mode the fill holds the text colour, so the brush colour is written later, when
        // SetInText(false) runs.
        auto brush = [&](COLORREF c, bool null) {
            CBrush.lbColor = c;
            IsNullBrush = null;
            if (!FInText)
                SetBrushColor(true);
        };
        auto pen = [&](COLORREF c, double gray) {
            // a solid pen: the style of a null or dashed pen before must not stay
            if (CPen.lopnStyle != PS_SOLID) {
                CPen.lopnStyle = PS_SOLID;
                WriteDash(PS_SOLID);
            }
            CPen.lopnColor = c;
            // Stock pens write their grey straight away; the COLORREF is still stored so later
            // comparisons and SetPenColor see the same colour.
            FCanvas->SetColorStroke(GrayToPDFColor(gray));
            // A stock pen counts as one unit wide, scaled like a zero-width pen in MirrorPen.
            CPen.lopnWidth = FX() * std::fabs(XScale);
            FCanvas->SetLineWidth(CalX * CPen.lopnWidth);
        };
        switch (index) {
        case WHITE_BRUSH: brush(0xFFFFFF, false); break;
        case LTGRAY_BRUSH: brush(0xAAAAAA, false); break;
        case GRAY_BRUSH: brush(0x808080, false); break;
        case DKGRAY_BRUSH: brush(0x666666, false); break;
        case BLACK_BRUSH: brush(0, false); break;
        case NULL_BRUSH: brush(0xFFFFFF, true); break;
        case WHITE_PEN: pen(0xFFFFFF, 1); break;
        case BLACK_PEN: pen(0, 0); break;
        // A null pen only changes the style; PStroke then draws a hairline or nothing, depending
        // on ROP2.
        case NULL_PEN: CPen.lopnStyle = PS_NULL; break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
            // Only the face of the mirrored font changes; its size, weight and other fields stay.
            std::memset(CFont.lfFaceName, 0, sizeof CFont.lfFaceName);
            std::strcpy(CFont.lfFaceName, "Arial");
            FCha = true;
            break;
        default: break;
        }
        return;
    }
    // An index past the table, an empty slot or a selection the context refuses drops the record;
    // otherwise the mirror is updated by the object's type.
    if (ih >= std::uint32_t(HandlesCount))
        return;
    const HGDIOBJ h = HandleTable[ih];
    if (h == -1 || !DC->SelectObject(h))
        return;
    switch (DC->GetObjectType(h)) {
    case OBJ_PEN: MirrorPen(h); break;
    case OBJ_BRUSH: MirrorBrush(h); break;
    case OBJ_FONT: MirrorFont(h, true); break;
    default: break;
    }
}

void TEMWParser::MirrorTextAlign(std::uint32_t Align)
{
    // TA_RIGHT is 2 and TA_CENTER 6; a value of 4 alone leaves HorMode as it was. TA_BOTTOM is 8
    // and TA_BASELINE 24; 16 alone leaves VertMode. For example, 26 gives hjRight and vjCenter
    // without updating the position.
    switch (Align & 6) {
    case 0: HorMode = hjLeft; break;
    case 2: HorMode = hjRight; break;
    case 6: HorMode = hjCenter; break;
    default: break;
    }
    switch (Align & 24) {
    case 0: VertMode = vjUp; break;
    case 8: VertMode = vjDown; break;
    case 24: VertMode = vjCenter; break;
    default: break;
    }
    UpdatePos = (Align & 1) != 0;
}

// ---------------------------------------------------------------- colours and painting

void TEMWParser::SetBrushColor(bool Check)
{
    // The compared and stored colour is the resolved one. Check false always writes, which callers
    // use after a Q has changed the canvas fill behind CurFill.
    const COLORREF c = ResolvePalette(CBrush.lbColor);
    if (Check && c == CurFill)
        return;
    CurFill = c;
    FCanvas->SetColorFill(PDFColor(c));
}

void TEMWParser::SetFontColor()
{
    // Written when the text colour is not the current fill, or while a font selection is pending.
    if (TextColor != CurFill || FCha) {
        FCanvas->SetColorFill(PDFColor(TextColor));
        CurFill = TextColor;
    }
}

void TEMWParser::SetPenColor()
{
    // No stroke colour is tracked, so every call writes the stroke colour.
    FCanvas->SetColorStroke(PDFColor(ResolvePalette(CPen.lopnColor)));
}

void TEMWParser::SetBGColor()
{
    // Written only when the background differs from the current fill, and then kept as CurFill.
    if (BGColor != CurFill) {
        FCanvas->SetColorFill(PDFColor(BGColor));
        CurFill = BGColor;
    }
}

void TEMWParser::SetInText(bool Value)
{
    if (Value == FInText)
        return;
    FInText = Value;
    // Text was painted in the fill colour, so leaving text mode puts the brush colour back when it
    // differs.
    if (!Value)
        SetBrushColor(true);
}

void TEMWParser::SetInPath(bool Value) { FInPath = Value; }

// ---------------------------------------------------------------- path and figure buffers

namespace {

// A canvas of the target's geometry whose lines are later copied into the target.
class TPathBufferCanvas : public TPDFCanvas {
public:
    // The buffer takes the target's device-to-page factor and size in device units, so coordinates
    // convert exactly as on the target. Start counts the lines the fresh content already holds,
    // and only the lines after it are copied.
    TPathBufferCanvas(TPDFEngine *Engine, TPDFCanvas &Target) : TPDFCanvas(Engine, nullptr)
    {
        FD2P = Target.D2P();
        FHeight = PDFRound(Target.GetHeight() / FD2P);
        FWidth = PDFRound(Target.GetWidth() / FD2P);
        Start = Content().GetCount();
    }
    void Save() override {}
    bool Empty() const { return Content().GetCount() <= Start; }
    int Start = 0;
};

// The cast holds because FPathBuf and FFigBuf are only ever created by PathCanvas as
// TPathBufferCanvas.
TPathBufferCanvas &Buf(const std::unique_ptr<TPDFCanvas> &C) { return static_cast<TPathBufferCanvas &>(*C); }

} // namespace

TPDFCanvas *TEMWParser::PathCanvas()
{
    // The buffer follows FInPath and is created on first use; callers that need the figure buffer
    // during a bracket clear FInPath around the call.
    std::unique_ptr<TPDFCanvas> &b = FInPath ? FPathBuf : FFigBuf;
    if (!b)
        b = std::make_unique<TPathBufferCanvas>(&FPathEngine, *FCanvas);
    return b.get();
}

// The path buffer is consumed: its lines after Start are appended to the figure buffer, creating
// it if needed. The result tells whether the path had any lines at all.
bool TEMWParser::TakePath()
{
    if (!FPathBuf)
        return false;
    std::unique_ptr<TPDFCanvas> path = std::move(FPathBuf);
    const bool inPath = FInPath;
    FInPath = false;
    TPDFCanvas *fig = PathCanvas();
    FInPath = inPath;
    const TPDFStringList &lines = path->Content();
    for (int i = Buf(path).Start; i < lines.GetCount(); ++i)
        fig->AppendAction(lines.Get(i));
    return !Buf(path).Empty();
}

// An empty figure buffer is released and nothing is copied, so callers paint only when this
// returns true.
bool TEMWParser::FlushFigure()
{
    if (!FFigBuf)
        return false;
    std::unique_ptr<TPDFCanvas> fig = std::move(FFigBuf);
    if (Buf(fig).Empty())
        return false;
    // Path operators may not stand inside a text object, so any open one is closed before the
    // lines are copied.
    FCanvas->EndText();
    FCanvas->ExtToIntX(0); // the canvas holds drawing now
    const TPDFStringList &lines = fig->Content();
    for (int i = Buf(fig).Start; i < lines.GetCount(); ++i)
        FCanvas->AppendAction(lines.Get(i));
    return true;
}

void TEMWParser::DropFigure() { FFigBuf.reset(); }

void TEMWParser::WriteDash(std::uint32_t Style)
{
    // Dash arrays are in canvas units; other styles, such as PS_NULL, leave the current dash as it
    // is.
    switch (Style) {
    case PS_SOLID:
    case PS_INSIDEFRAME: FCanvas->NoDash(); break;
    case PS_DASH: FCanvas->SetDash("[4 4] 0"); break;
    case PS_DOT: FCanvas->SetDash("[1 1] 0"); break;
    case PS_DASHDOT: FCanvas->SetDash("[4 1 1 1] 0"); break;
    case PS_DASHDOTDOT: FCanvas->SetDash("[4 1 1 1 1 1] 0"); break;
    default: break;
    }
}

// ---------------------------------------------------------------- painting

void TEMWParser::PFillAndStroke()
{
    // Both null: the figure is discarded. Null brush: stroke only. Otherwise the figure is filled,
    // and stroked unless the pen is null. PolyFIllMode true picks the even-odd operators, and
    // nothing is painted when the figure is empty.
    const bool nullPen = CPen.lopnStyle == PS_NULL;
    if (IsNullBrush && nullPen) {
        DropFigure();
        FCanvas->NewPath();
    } else if (IsNullBrush) {
        PStroke();
    } else if (FlushFigure()) {
        if (nullPen)
            PolyFIllMode ? FCanvas->EoFill() : FCanvas->Fill();
        else
            PolyFIllMode ? FCanvas->EoFillAndStroke() : FCanvas->FillAndStroke();
    }
}

void TEMWParser::PStroke()
{
    // With a null pen, ROP2 R2_COPYPEN still draws a hairline, while any other ROP2 discards the
    // figure.
    if (CPen.lopnStyle != PS_NULL) {
        if (FlushFigure())
            FCanvas->Stroke();
    } else if (ROP2 == R2_COPYPEN) {
        // a hairline; the pen's width holds again afterwards
        FCanvas->SetLineWidth(0.0001);
        if (FlushFigure())
            FCanvas->Stroke();
        if (CPen.lopnWidth >= 0)
            FCanvas->SetLineWidth(CalX * CPen.lopnWidth);
    } else {
        DropFigure();
        FCanvas->NewPath();
    }
}

void TEMWParser::PaintShape()
{
    // A zero width also counts as no pen. With neither pen nor brush the lines are still copied
    // and the path then ended unpainted. A fill without a pen always uses the nonzero rule, since
    // these shapes have a single contour.
    const bool pen = CPen.lopnWidth != 0 && CPen.lopnStyle != PS_NULL;
    if (!pen && IsNullBrush) {
        FlushFigure();
        FCanvas->NewPath();
        return;
    }
    if (!FlushFigure())
        return;
    if (pen)
        IsNullBrush ? FCanvas->Stroke() : FCanvas->FillAndStroke();
    else
        FCanvas->Fill();
}

// ---------------------------------------------------------------- drawing records

std::vector<TEmfPoint> TEMWParser::ReadPoints(const TEmfRecord &Rec, std::size_t Offset, std::uint32_t Count,
                                              bool Small)
{
    // The array is checked against the record before reading: POINTS take 4 bytes and POINTL 8.
    // Callers read the points before testing the count, so a count past the record throws even
    // where they would return early.
    Rec.CheckArray(Offset, Count, Small ? 4 : 8);
    std::vector<TEmfPoint> p(Count);
    for (std::uint32_t i = 0; i < Count; ++i)
        p[i] = Small ? Rec.Point16(Offset + 4 * std::size_t(i)) : Rec.Point(Offset + 8 * std::size_t(i));
    return p;
}

std::vector<TEmfRect> TEMWParser::RegionRects(const TEmfRecord &Rec, std::size_t Offset, std::uint32_t Size)
{
    // The region data starts with a 32-byte header whose rectangle count is at +8, followed by
    // 16-byte rectangles. The product is taken in 64 bits so a huge count cannot wrap: Size 64
    // allows at most 2 rectangles.
    Rec.Check(Offset, Size);
    if (Size < 32)
        throw EEmfRangeError("EMF region header out of range");
    const std::uint32_t count = Rec.U32(Offset + 8);
    if (std::uint64_t(count) * 16 > Size - 32)
        throw EEmfRangeError("EMF region rectangles out of range");
    std::vector<TEmfRect> r(count);
    for (std::uint32_t i = 0; i < count; ++i)
        r[i] = Rec.Rect(Offset + 32 + 16 * std::size_t(i));
    return r;
}

void TEMWParser::DoBeginPath(const TEmfRecord &)
{
    // a new bracket discards a path not yet used
    FPathBuf.reset();
    SetInPath(true);
    FCanvas->NewPath();
    // The bracket starts at the current position, so a first LineTo inside it has a point to start
    // from.
    PathCanvas()->MoveTo(GX(true, CurVal.x), GY(true, CurVal.y));
}

// Only ends the bracket; the buffered path waits for a fill, stroke or clip record.
void TEMWParser::DoEndPath(const TEmfRecord &) { SetInPath(false); }

void TEMWParser::DoAbortPath(const TEmfRecord &)
{
    FPathBuf.reset();
    FCanvas->NewPath();
    SetInPath(false);
}

void TEMWParser::DoCloseFigure(const TEmfRecord &)
{
    // Outside a bracket, or before anything was drawn, the record has no effect.
    if (FInPath && FPathBuf)
        FPathBuf->ClosePath();
}

void TEMWParser::DoFillPath(const TEmfRecord &)
{
    // The bracket ends first. A null brush fills nothing, and the figure and canvas path are
    // always cleared afterwards, so no part of this path leaks into later records.
    SetInPath(false);
    if (TakePath() && !IsNullBrush && FlushFigure())
        PolyFIllMode ? FCanvas->EoFill() : FCanvas->Fill();
    DropFigure();
    FCanvas->NewPath();
}

void TEMWParser::DoStrokeAndFillPath(const TEmfRecord &)
{
    SetInPath(false);
    // The combined paint follows the same pen and brush rules as a polygon outside a bracket.
    if (TakePath())
        PFillAndStroke();
    DropFigure();
    FCanvas->NewPath();
}

void TEMWParser::DoStrokePath(const TEmfRecord &)
{
    SetInPath(false);
    // Stroking follows PStroke's rules, so a null pen still gives a hairline under R2_COPYPEN.
    if (TakePath())
        PStroke();
    DropFigure();
    FCanvas->NewPath();
}

void TEMWParser::DoMoveToEx(const TEmfRecord &Rec)
{
    const TEmfPoint p = Rec.Point(8);
    CurVal = p;
    // Outside a bracket only the current position moves; inside, a new subpath starts there and
    // text mode ends.
    if (FInPath) {
        SetInText(false);
        PathCanvas()->MoveTo(GX(true, p.x), GY(true, p.y));
    }
}

void TEMWParser::DoLineTo(const TEmfRecord &Rec)
{
    const TEmfPoint p = Rec.Point(8);
    TPDFCanvas *c = PathCanvas();
    // Outside a bracket the segment from the current position is its own figure and is stroked at
    // once.
    if (!FInPath)
        c->MoveTo(GX(true, CurVal.x), GY(true, CurVal.y));
    c->LineTo(GX(true, p.x), GY(true, p.y));
    CurVal = p;
    if (!FInPath)
        PStroke();
}

namespace {

// Lines through N points: the first is moved to (or drawn to when MoveFirst
// is false); Close draws back to the first. At gives a point's page position.
template <typename ToPage>
void linePath(TPDFCanvas &C, const TEmfPoint *P, std::size_t N, ToPage At, bool MoveFirst = true, bool Close = false)
{
    for (std::size_t i = 0; i < N; ++i) {
        const auto [x, y] = At(P[i]);
        if (i == 0 && MoveFirst)
            C.MoveTo(x, y);
        else
            C.LineTo(x, y);
    }
    if (Close && N > 0) {
        const auto [x, y] = At(P[0]);
        C.LineTo(x, y);
    }
}

// Bezier segments of three points each; an incomplete last one is left out.
template <typename ToPage>
void curvePath(TPDFCanvas &C, const TEmfPoint *P, std::size_t N, ToPage At)
{
    for (std::size_t i = 0; i + 2 < N; i += 3) {
        const auto [x1, y1] = At(P[i]);
        const auto [x2, y2] = At(P[i + 1]);
        const auto [x3, y3] = At(P[i + 2]);
        C.Curveto(x1, y1, x2, y2, x3, y3);
    }
}

}  // namespace

void TEMWParser::PolyBezier(const TEmfRecord &Rec, bool Small)
{
    // The count follows the 16-byte bounds rectangle and the points start at 28. Fewer than 4
    // points draw nothing. With 7 points, p0 is moved to and p1 to p3 and p4 to p6 become curves.
    const std::uint32_t n = Rec.U32(24);
    const std::vector<TEmfPoint> p = ReadPoints(Rec, 28, n, Small);
    if (n < 4)
        return;
    const auto at = [this](const TEmfPoint &q) { return std::pair{GX(true, q.x), GY(true, q.y)}; };
    TPDFCanvas *c = PathCanvas();
    linePath(*c, p.data(), 1, at);
    curvePath(*c, p.data() + 1, p.size() - 1, at);
    if (!FInPath)
        PStroke();
}

void TEMWParser::PolyBezierTo(const TEmfRecord &Rec, bool Small)
{
    const std::uint32_t n = Rec.U32(24);
    const std::vector<TEmfPoint> p = ReadPoints(Rec, 28, n, Small);
    if (n < 3)
        return;
    const auto at = [this](const TEmfPoint &q) { return std::pair{GX(true, q.x), GY(true, q.y)}; };
    TPDFCanvas *c = PathCanvas();
    // Outside a bracket the curves start at the current position; inside, they go on from the
    // buffered path's last point.
    if (!FInPath)
        linePath(*c, &CurVal, 1, at);
    curvePath(*c, p.data(), p.size(), at);
    // The last point of the last whole curve: with 7 points, 7/3*3-1 gives 5, and point 6 is
    // dropped. At least 3 points make the index at least 2.
    CurVal = p[p.size() / 3 * 3 - 1];
    if (!FInPath)
        PStroke();
}

void TEMWParser::PolyLine(const TEmfRecord &Rec, bool Small)
{
    const std::uint32_t n = Rec.U32(24);
    const std::vector<TEmfPoint> p = ReadPoints(Rec, 28, n, Small);
    if (n == 0)
        return;
    // Ends any canvas path still pending, so the stroke covers only this polyline.
    if (!FInPath)
        FCanvas->NewPath();
    linePath(*PathCanvas(), p.data(), p.size(),
             [this](const TEmfPoint &q) { return std::pair{GX(true, q.x), GY(true, q.y)}; });
    if (!FInPath)
        PStroke();
}

void TEMWParser::PolyLineTo(const TEmfRecord &Rec, bool Small)
{
    const std::uint32_t n = Rec.U32(24);
    const std::vector<TEmfPoint> p = ReadPoints(Rec, 28, n, Small);
    if (n == 0)
        return;
    const auto at = [this](const TEmfPoint &q) { return std::pair{GX(true, q.x), GY(true, q.y)}; };
    TPDFCanvas *c = PathCanvas();
    if (!FInPath) {
        FCanvas->NewPath();
        // Moves to the current position first; every record point is then drawn to with a line,
        // and the last one becomes the new position.
        linePath(*c, &CurVal, 1, at);
    }
    linePath(*c, p.data(), p.size(), at, false);
    CurVal = p.back();
    if (!FInPath)
        PStroke();
}

void TEMWParser::PolyPoly(const TEmfRecord &Rec, bool Small, bool Polygons)
{
    // The figure count is at 24 and the total of points at 28, followed by one count per figure
    // and then all the points.
    const std::uint32_t figures = Rec.U32(24), total = Rec.U32(28);
    Rec.CheckArray(32, figures, 4);
    const std::vector<TEmfPoint> p = ReadPoints(Rec, 32 + 4 * std::size_t(figures), total, Small);
    std::vector<std::uint32_t> counts(figures);
    std::uint64_t sum = 0;
    for (std::uint32_t f = 0; f < figures; ++f)
        sum += counts[f] = Rec.U32(32 + 4 * std::size_t(f));
    // Counts above the total throw; counts below it leave the remaining points unused. With counts
    // {4, 3} and total 7, figure one uses points 0 to 3 and figure two points 4 to 6.
    if (sum > total)
        throw EEmfRangeError("EMF figure counts exceed the points");
    // One path for all figures, so that the fill mode decides about holes.
    if (!FInPath)
        FCanvas->NewPath();
    TPDFCanvas *c = PathCanvas();
    std::size_t k = 0;
    for (std::uint32_t n : counts) {
        linePath(*c, p.data() + k, n, [this](const TEmfPoint &q) { return std::pair{GX(true, q.x), GY(true, q.y)}; },
                 true, Polygons);
        k += n;
    }
    if (FInPath)
        return;
    // Polygons are closed by linePath and filled; polylines are only stroked.
    if (Polygons)
        PFillAndStroke();
    else
        PStroke();
}

void TEMWParser::PolyDraw(const TEmfRecord &Rec, bool Small)
{
    const std::uint32_t n = Rec.U32(24);
    const std::vector<TEmfPoint> p = ReadPoints(Rec, 28, n, Small);
    // The type bytes follow the last point and are checked against the record by Bytes.
    const std::size_t typesAt = 28 + std::size_t(n) * (Small ? 4 : 8);
    const std::uint8_t *types = Rec.Bytes(typesAt, n);
    if (!FInPath)
        FCanvas->NewPath();
    TPDFCanvas *c = PathCanvas();
    auto g = [&](const TEmfPoint &q, double &x, double &y) { x = GX(true, q.x), y = GY(true, q.y); };
    double x, y;
    // Drawing starts at the current position, which is also where the first subpath starts for a
    // close.
    g(CurVal, x, y);
    c->MoveTo(x, y);
    TEmfPoint start = CurVal;
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t t = types[i];
        // Only a type of exactly 6 moves; 7 has bit 2 set and is handled below as a line that
        // closes its figure.
        if (t == 6) {
            g(p[i], x, y);
            c->MoveTo(x, y);
            start = CurVal = p[i];
            ++i;
        } else if (t & 2) {
            g(p[i], x, y);
            c->LineTo(x, y);
            CurVal = p[i];
            if (t & 1) {
                g(start, x, y);
                c->LineTo(x, y);
                CurVal = start;
            }
            ++i;
        } else if (t & 4) {
            // A curve needs three points; with fewer left, the rest of the record is ignored.
            if (i + 2 >= n)
                break;
            double x1, y1, x2, y2;
            g(p[i], x1, y1);
            g(p[i + 1], x2, y2);
            g(p[i + 2], x, y);
            c->Curveto(x1, y1, x2, y2, x, y);
            CurVal = p[i + 2];
            // The close flag of a curve is read from its third point's type.
            if (types[i + 2] & 1) {
                g(start, x, y);
                c->LineTo(x, y);
                CurVal = start;
            }
            i += 3;
        } else {
            // Types with none of these bits set are skipped one point at a time.
            ++i;
        }
    }
    if (!FInPath)
        PStroke();
}

void TEMWParser::Polygon(const TEmfRecord &Rec, bool Small)
{
    const std::uint32_t n = Rec.U32(24);
    const std::vector<TEmfPoint> p = ReadPoints(Rec, 28, n, Small);
    if (n == 0)
        return;
    if (!FInPath)
        FCanvas->NewPath();
    TPDFCanvas *c = PathCanvas();
    linePath(*c, p.data(), p.size(), [this](const TEmfPoint &q) { return std::pair{GX(true, q.x), GY(true, q.y)}; });
    // The polygon is closed and painted only outside a bracket; inside one it stays open in the
    // buffered path.
    if (!FInPath) {
        c->ClosePath();
        PFillAndStroke();
    }
}

void TEMWParser::DoPolyBezier(const TEmfRecord &Rec) { PolyBezier(Rec, false); }
void TEMWParser::DoPolyBezier16(const TEmfRecord &Rec) { PolyBezier(Rec, true); }
void TEMWParser::DoPolyBezierTo(const TEmfRecord &Rec) { PolyBezierTo(Rec, false); }
void TEMWParser::DoPolyBezierTo16(const TEmfRecord &Rec) { PolyBezierTo(Rec, true); }
void TEMWParser::DoPolyLine(const TEmfRecord &Rec) { PolyLine(Rec, false); }
void TEMWParser::DoPolyLine16(const TEmfRecord &Rec) { PolyLine(Rec, true); }
void TEMWParser::DoPolyLineTo(const TEmfRecord &Rec) { PolyLineTo(Rec, false); }
void TEMWParser::DoPolyLineTo16(const TEmfRecord &Rec) { PolyLineTo(Rec, true); }
void TEMWParser::DoPolyPolyLine(const TEmfRecord &Rec) { PolyPoly(Rec, false, false); }
void TEMWParser::DoPolyPolyLine16(const TEmfRecord &Rec) { PolyPoly(Rec, true, false); }
void TEMWParser::DoPolyPolyGon(const TEmfRecord &Rec) { PolyPoly(Rec, false, true); }
void TEMWParser::DoPolyPolygon16(const TEmfRecord &Rec) { PolyPoly(Rec, true, true); }
void TEMWParser::DoPolygon(const TEmfRecord &Rec) { Polygon(Rec, false); }
void TEMWParser::DoPolygon16(const TEmfRecord &Rec) { Polygon(Rec, true); }
void TEMWParser::DoPolyDraw(const TEmfRecord &Rec) { PolyDraw(Rec, false); }

void TEMWParser::DoPolyDraw16(const TEmfRecord &Rec)
{
    PolyDraw(Rec, true);
    // Leaves round caps in force for the rest of the run; Execute sets the cap from the options
    // again at its next start.
    FCanvas->SetLineCap(lcRound);
}

void TEMWParser::DoRectangle(const TEmfRecord &Rec)
{
    const TEmfRect b = Rec.Rect(8);
    // An empty rectangle draws nothing; outside a bracket it still ends any pending canvas path.
    if (b.Left == b.Right || b.Top == b.Bottom) {
        if (!FInPath)
            FCanvas->NewPath();
        return;
    }
    PathCanvas()->Rectangle(GX(true, b.Left), GY(true, b.Top), GX(true, b.Right), GY(true, b.Bottom));
    if (!FInPath)
        PaintShape();
}

void TEMWParser::DoEllipse(const TEmfRecord &Rec)
{
    const TEmfRect b = Rec.Rect(8);
    PathCanvas()->Ellipse(GX(true, b.Left), GY(true, b.Top), GX(true, b.Right), GY(true, b.Bottom));
    if (!FInPath)
        PaintShape();
}

void TEMWParser::DoRoundRect(const TEmfRecord &Rec)
{
    const TEmfRect b = Rec.Rect(8);
    const int w = Rec.I32(24), h = Rec.I32(28);
    // The corner is a size: scaled, never shifted by an origin.
    PathCanvas()->RoundRect(PDFRound(GX(true, b.Left)), PDFRound(GY(true, b.Top)), PDFRound(GX(true, b.Right)),
                            PDFRound(GY(true, b.Bottom)), PDFRound(std::fabs(w * FX() * XScale * CalX)),
                            PDFRound(std::fabs(h * FY() * YScale * CalY)));
    if (!FInPath)
        PaintShape();
}

TEMWParser::TArcArgs TEMWParser::ArcArgs(const TEmfRecord &Rec)
{
    // When arcs run clockwise, the start and end radial points are exchanged before they reach the
    // canvas.
    const TEmfRect b = Rec.Rect(8);
    TEmfPoint s = Rec.Point(24), e = Rec.Point(32);
    if (!CCW)
        std::swap(s, e);
    return {GX(true, b.Left), GY(true, b.Top), GX(true, b.Right), GY(true, b.Bottom),
            GX(true, s.x),    GY(true, s.y),   GX(true, e.x),     GY(true, e.y)};
}

void TEMWParser::DoArc(const TEmfRecord &Rec)
{
    const TArcArgs a = ArcArgs(Rec);
    PathCanvas()->Arc(a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4);
    if (!FInPath)
        PStroke();
}

void TEMWParser::DoChord(const TEmfRecord &Rec)
{
    const TArcArgs a = ArcArgs(Rec);
    TPDFCanvas *c = PathCanvas();
    // A straight line to the point Arc returns closes the figure, so the fill covers the chord.
    const TDoublePoint p = c->Arc(a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4);
    c->LineTo(p.x, p.y);
    if (!FInPath)
        PFillAndStroke();
}

void TEMWParser::DoPie(const TEmfRecord &Rec)
{
    const TArcArgs a = ArcArgs(Rec);
    PathCanvas()->Pie(a.X1, a.Y1, a.X2, a.Y2, a.X3, a.Y3, a.X4, a.Y4);
    if (!FInPath)
        PFillAndStroke();
}

void TEMWParser::DoArcTo(const TEmfRecord &Rec)
{
    const TEmfRect b = Rec.Rect(8);
    TEmfPoint s = Rec.Point(24), e = Rec.Point(32);
    TPDFCanvas *c = PathCanvas();
    c->MoveTo(GX(true, CurVal.x), GY(true, CurVal.y));
    if (!CCW)
        std::swap(s, e);
    // Centre and radii are taken in logical units, before mapping.
    const double cx = (double(b.Left) + b.Right) / 2, cy = (double(b.Top) + b.Bottom) / 2;
    const double rx = std::fabs((double(b.Right) - b.Left) / 2), ry = std::fabs((double(b.Bottom) - b.Top) / 2);
    // Turns a radial point into the ellipse's angle, with y flipped because logical y grows
    // downwards. For the box 0,0,200,100 and the point (200,50), the angle is 0, so the start is
    // (200,50). The angles come from the points after the swap above.
    const double a0 = std::atan2(-(s.y - cy) * rx, (s.x - cx) * ry);
    const double a1 = std::atan2(-(e.y - cy) * rx, (e.x - cx) * ry);
    // ArcTo draws a line from the current position to the arc's start before drawing the arc.
    c->LineTo(GX(true, cx + rx * std::cos(a0)), GY(true, cy - ry * std::sin(a0)));
    c->Arc(GX(true, b.Left), GY(true, b.Top), GX(true, b.Right), GY(true, b.Bottom), GX(true, s.x), GY(true, s.y),
           GX(true, e.x), GY(true, e.y));
    // The end of the arc, rounded, becomes the new current position.
    CurVal = {PDFRound(cx + rx * std::cos(a1)), PDFRound(cy - ry * std::sin(a1))};
    if (!FInPath)
        PStroke();
}

void TEMWParser::DoAngleArc(const TEmfRecord &Rec)
{
    const TEmfPoint ctr = Rec.Point(8);
    // The radius is an unsigned value at 16, followed by start and sweep angles in degrees as
    // floats.
    const double r = Rec.U32(16);
    double s = Rec.F32(20);
    const double w = Rec.F32(24);
    if (!std::isfinite(s) || !std::isfinite(w))
        return;
    // Angles that are not finite drop the record; the start is reduced below 360 in magnitude.
    // With centre (100,100), r 50, start 90 and sweep 90, the line goes to (100,50) and the
    // position ends at (50,100).
    s = std::fmod(s, 360.0);
    const double x = ctr.x, y = ctr.y;
    const double sr = s * Pi / 180, er = (s + w) * Pi / 180;
    TPDFCanvas *c = PathCanvas();
    c->MoveTo(GX(true, CurVal.x), GY(true, CurVal.y));
    c->LineTo(GX(true, x + r * std::cos(sr)), GY(true, y - r * std::sin(sr)));
    // A sweep of a full turn or more draws the whole ellipse.
    if (std::fabs(w) >= 360)
        c->Ellipse(GX(true, x - r), GY(true, y - r), GX(true, x + r), GY(true, y + r));
    else
        c->Arc(GX(true, x - r), GY(true, y - r), GX(true, x + r), GY(true, y + r), s, s + w);
    CurVal = {PDFRound(x + r * std::cos(er)), PDFRound(y - r * std::sin(er))};
    if (!FInPath)
        PStroke();
}

void TEMWParser::DoSetPixelV(const TEmfRecord &Rec)
{
    const TEmfPoint p = Rec.Point(8);
    const COLORREF colour = Rec.U32(16);
    // Ends any pending canvas path. The pixel is a short stroke, drawn with its own colour and a
    // width of 1 when they differ from the pen's.
    FCanvas->NewPath();
    const bool otherColour = colour != CPen.lopnColor;
    if (otherColour)
        FCanvas->SetColorStroke(PDFColor(ResolvePalette(colour)));
    const bool otherWidth = CPen.lopnWidth != 1;
    if (otherWidth)
        FCanvas->SetLineWidth(1);
    // a pixel is a stroke of its own, apart from any bracket
    const bool inPath = FInPath;
    FInPath = false;
    TPDFCanvas *c = PathCanvas();
    const double x = GX(true, p.x), y = GY(true, p.y);
    c->MoveTo(x, y);
    c->LineTo(x + 0.01, y + 0.01);
    // PStroke follows the pen's style, so with a null pen the pixel appears only under R2_COPYPEN.
    PStroke();
    FInPath = inPath;
    // Width and colour go back to the pen's, so the mirror still describes the canvas.
    if (otherWidth && CPen.lopnWidth >= 0)
        FCanvas->SetLineWidth(CalX * CPen.lopnWidth);
    if (otherColour)
        SetPenColor();
}

// ---------------------------------------------------------------- clipping

void TEMWParser::CloseClip(bool ColoursFirst)
{
    // The Q ends the clip and also restores the colours and width of the matching q, so the
    // mirrored values are written again. ColoursFirst only changes whether the width comes before
    // or after the colours.
    FCanvas->GStateRestore();
    if (ColoursFirst) {
        SetPenColor();
        SetBrushColor(false);
        if (CPen.lopnWidth >= 0)
            FCanvas->SetLineWidth(CalX * CPen.lopnWidth);
    } else {
        if (CPen.lopnWidth >= 0)
            FCanvas->SetLineWidth(CalX * CPen.lopnWidth);
        SetPenColor();
        SetBrushColor(false);
    }
    WriteDash(CPen.lopnStyle);
    FCha = true;
}

void TEMWParser::DoInterSectClipRect(const TEmfRecord &Rec)
{
    const TEmfRect b = Rec.Rect(8);
    // Any clip already open is closed first, so the new rectangle is the only clip in force,
    // inside its own q.
    if (Clipping)
        CloseClip(true);
    FCanvas->GStateSave();
    Clipping = true;
    FCanvas->NewPath();
    // The rectangle is kept in canvas units; isCR marks that the open clip is a rectangle.
    ClipRect = {GX(true, b.Left), GY(true, b.Top), GX(true, b.Right), GY(true, b.Bottom)};
    FCanvas->Rectangle(ClipRect.Left, ClipRect.Top, ClipRect.Right, ClipRect.Bottom);
    isCR = true;
    FCanvas->Clip();
    FCanvas->NewPath();
}

// Excluded rectangles have no effect on the output.
void TEMWParser::DoExcludeClipRect(const TEmfRecord &) {}

void TEMWParser::DoSelectClipPath(const TEmfRecord &)
{
    // Any open clip is closed first. The buffered path becomes the clip, with W* for ALTERNATE and
    // W for winding, and NewPath then ends it without painting.
    if (Clipping)
        CloseClip(false);
    FCanvas->GStateSave();
    Clipping = true;
    SetInPath(false);
    if (TakePath() && FlushFigure()) {
        FCanvas->EndText();
        FCanvas->AppendAction(PolyFIllMode ? "W*" : "W");
    }
    isCR = false;
    FCanvas->NewPath();
}

void TEMWParser::DoExtSelectClipRGN(const TEmfRecord &Rec)
{
    // While window or viewport scaling is in use, region records are ignored completely.
    if (ViewPortScaleUsed || WindowScaleUsed)
        return;
    // The region size is at 8 and its data at 16, after the mode at 12.
    const std::uint32_t size = Rec.U32(8);
    std::vector<TEmfRect> rects;
    // The region is read before the open clip is closed, so a damaged region throws with the clip
    // still in force.
    if (size != 0)
        rects = RegionRects(Rec, 16, size);
    if (Clipping) {
        Clipping = false;
        CloseClip(false);
    }
    // A zero size or an empty region only removes the clip.
    if (size == 0 || rects.empty())
        return;
    FCanvas->GStateSave();
    FCanvas->NewPath();
    for (const TEmfRect &r : rects)
        FCanvas->Rectangle(GX(false, r.Left), GY(false, r.Top), GX(false, r.Right), GY(false, r.Bottom));
    FCanvas->Clip();
    FCanvas->NewPath();
    Clipping = true;
    isCR = false;
}

void TEMWParser::DoFillRGN(const TEmfRecord &Rec)
{
    // The region follows the bounds, its size and a brush index; the brush index is not read, and
    // the fill colour in force paints.
    const std::uint32_t size = Rec.U32(24);
    if (size == 0)
        return;
    const std::vector<TEmfRect> rects = RegionRects(Rec, 32, size);
    FCanvas->NewPath();
    for (const TEmfRect &r : rects)
        FCanvas->Rectangle(GX(false, r.Left), GY(false, r.Top), GX(false, r.Right), GY(false, r.Bottom));
    if (!IsNullBrush && !rects.empty())
        FCanvas->Fill();
    FCanvas->NewPath();
}

// ---------------------------------------------------------------- state records

void TEMWParser::DoSetBKMode(const TEmfRecord &Rec)
{
    const int v = Rec.I32(8);
    DC->SetBkMode(v);
    // Anything but TRANSPARENT counts as opaque.
    BGMode = v != TRANSPARENT;
}

void TEMWParser::DoSetPolyFillMode(const TEmfRecord &Rec)
{
    const int v = Rec.I32(8);
    DC->SetPolyFillMode(v);
    // True selects the even-odd fill and clip operators; WINDING selects nonzero.
    PolyFIllMode = v == ALTERNATE;
}

void TEMWParser::DoSetROP2(const TEmfRecord &Rec)
{
    ROP2 = Rec.I32(8);
    DC->SetROP2(ROP2);
}

void TEMWParser::DoSetStretchBltMode(const TEmfRecord &Rec)
{
    SBM = Rec.I32(8);
    DC->SetStretchBltMode(SBM);
}

void TEMWParser::DoSetTextAlign(const TEmfRecord &Rec)
{
    const std::uint32_t v = Rec.U32(8);
    DC->SetTextAlign(v);
    MirrorTextAlign(v);
}

void TEMWParser::DoSetTextColor(const TEmfRecord &Rec)
{
    TextColor = Rec.U32(8);
    DC->SetTextColor(TextColor);
    // Outside text mode the fill keeps the brush colour.
    if (FInText)
        SetFontColor();
}

void TEMWParser::DoSetBKColor(const TEmfRecord &Rec)
{
    // Only stored; SetBGColor writes it when a background is painted.
    BGColor = Rec.U32(8);
    DC->SetBkColor(BGColor);
}

void TEMWParser::DoSetArcDirection(const TEmfRecord &Rec)
{
    const int v = Rec.I32(8);
    // Any value but AD_COUNTERCLOCKWISE counts as clockwise and makes arcs swap their radial
    // points.
    CCW = v == AD_COUNTERCLOCKWISE;
    DC->SetArcDirection(v);
}

// Miter limit and text justification have no effect on the output.
void TEMWParser::DoSetMiterLimit(const TEmfRecord &) {}

void TEMWParser::DoSetTextJustification(const TEmfRecord &) {}

// ---------------------------------------------------------------- font selection

void TEMWParser::SetCurFont()
{
    // Runs only while a font change is pending, and clears the flag first.
    if (!FCha)
        return;
    FCha = false;
    TPDFFontStyles style;
    if (CFont.lfWeight >= 600)
        style.Include(TPDFFontStyle::fsBold);
    if (CFont.lfItalic)
        style.Include(TPDFFontStyle::fsItalic);
    if (CFont.lfStrikeOut)
        style.Include(TPDFFontStyle::fsStrikeOut);
    if (CFont.lfUnderline)
        style.Include(TPDFFontStyle::fsUnderline);

    // strnlen keeps the copy inside the 32-character field even without a NUL; the upper-case copy
    // is used only to compare names.
    const std::string face(CFont.lfFaceName, strnlen(CFont.lfFaceName, sizeof CFont.lfFaceName));
    std::string n;
    for (char c : face)
        n += char(std::toupper(static_cast<unsigned char>(c)));
    int charset = CFont.lfCharSet;
    bool replace = false;
    PDFString replacement;
    if (n == "HELVETICA" && charset != 0)
        replace = true;
    // WNG records that the font is Wingdings, which is always taken with the symbol character set.
    if (n == "WINGDINGS") {
        WNG = true;
        charset = SYMBOL_CHARSET;
    } else {
        WNG = false;
    }
    // A face that is not TrueType in its set is replaced by a font for that set. The system
    // default set only falls back to DEFAULT_CHARSET when the face exists there.
    if (!IsTrueType(face, charset)) {
        if (charset == SystemDefaultCharset && !IsTrueType(face, DEFAULT_CHARSET)) {
            replace = true;
            replacement = GetFontByCharset(charset);
        } else if (charset == SystemDefaultCharset) {
            charset = DEFAULT_CHARSET;
        } else {
            replace = true;
            replacement = GetFontByCharset(charset);
        }
    }

    // Points from metafile units, at the metafile's own resolution.
    const int dpi = std::max(1, PDFRound(CalY > 0 ? FResolution / CalY : 96));
    // Integer division with half added, as in MulDiv, but truncating: lfHeight -16 at 96 dpi gives
    // (1152+48)/96 = 12 points.
    auto mulDiv = [](long long a, long long b, long long c) { return double((a * b + c / 2) / c); };
    double size;
    if (CFont.lfHeight < 0) {
        size = mulDiv(std::llabs((long long)CFont.lfHeight), 72, dpi) * std::fabs(YScale);
    } else {
        // A zero or positive height uses the context's current font metrics, Height minus
        // InternalLeading, and 12 when they cannot be read.
        TTextMetric tm;
        const int em = DC->GetTextMetrics(tm) ? tm.Height - tm.InternalLeading : 12;
        size = mulDiv(std::max(0, em), 72, dpi) * std::fabs(YScale);
    }
    // The size is scaled like every other length by the viewport over window extents.
    size *= FY();

    // Names kept as they are pass character set 0; Courier and Times map to their TrueType faces,
    // then a charset font, then Arial.
    if (!replace)
        FCanvas->SetActiveFont(face, style, size, 0);
    else if (n == "COURIER")
        FCanvas->SetActiveFont("Courier New", style, size, charset);
    else if (n == "TIMES")
        FCanvas->SetActiveFont("Times New Roman", style, size, charset);
    else if (!replacement.empty())
        FCanvas->SetActiveFont(replacement, style, size, charset);
    else
        FCanvas->SetActiveFont("Arial", style, size, 0);

    double scaling = 100;
    // A set width stretches the text by the ratio to the average character width: lfWidth 10 over
    // AveCharWidth 8 gives 125 percent. Failed metrics keep 100.
    if (CFont.lfWidth != 0) {
        TTextMetric tm;
        if (DC->GetTextMetrics(tm) && tm.AveCharWidth > 0)
            scaling = 100.0 * std::abs(double(CFont.lfWidth)) / tm.AveCharWidth;
    }
    FCanvas->SetHorizontalScaling(scaling);
}
