// Conversion of enhanced metafiles into PDF content: the records are played
// in file order against a reference device context, and what the PDF needs
// of its state is mirrored and written through a TPDFCanvas.
#pragma once

#include "pdf/PDFCanvas.h"
#include "pdf/PDFImage.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFTypes.h"
#include "platform/gdi/GdiDC.h"
#include "platform/gdi/Metafile.h"

#include <cstdint>
#include <memory>
#include <vector>

// A pen as the PDF draws it: the width in metafile units times the scale.
struct TPDFPen {
    std::uint32_t lopnStyle = PS_SOLID;
    double lopnWidth = 1;
    std::uint32_t lopnColor = 0;
};

struct TExtRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TEMWParser {
public:
    TEMWParser(TPDFCanvas *ACanvas, TPDFEMFParseOptions *EMFOptions, TPDFImages *Images, int Resolution,
               TPDFStringList *Content);
    ~TEMWParser();
    TEMWParser(const TEMWParser &) = delete;
    TEMWParser &operator=(const TEMWParser &) = delete;

    // The metafile stays the caller's and must outlive the run.
    void LoadMetaFile(const TMetafile &MF);
    // The bounds' right and bottom edge in canvas device units, plus 1.
    TEmfSize GetMax();
    void Execute();

private:
    // ---- fields
    TPDFStringList *FContent;
    int MapMode = MM_TEXT;
    TPDFCanvas *FCanvas;
    double CalX = 1, CalY = 1;
    double FontScale = 1;
    TMetafile Meta;                       // the empty scratch metafile
    std::unique_ptr<TGdiDC> MetaCanvas;   // the reference context
    TGdiDC *DC = nullptr;
    TEmfPoint CurVal;
    bool PolyFIllMode = true;
    bool BGMode = true;
    COLORREF TextColor = 0, BGColor = 0xFFFFFF;
    TVertJust VertMode = vjUp;
    THorJust HorMode = hjLeft;
    bool UpdatePos = false;
    bool Clipping = false;
    bool CCW = true;
    TPDFPen CPen;
    LOGBRUSH CBrush;
    LOGFONTA CFont;
    COLORREF CurFill = 0;
    TExtRect ClipRect;
    bool isCR = false;
    bool FInText = false;
    bool FInPath = false;
    const TMetafile *MFH = nullptr;
    int SBM = 0;
    bool IsNullBrush = false;
    int CurRec = 0;
    bool FCha = true;
    bool NT = true;
    XFORM XF;
    std::vector<XFORM> TransfStack;
    int StackSize = 0;
    double XOff = 0, YOff = 0;
    double XScale = 1, YScale = 1;
    int WOX = 0, WOY = 0, WEX = 1, WEY = 1;
    int VOX = 0, VOY = 0, VEX = 1, VEY = 1;
    int VXNum = 1, VYNum = 1, VXDenom = 1, VYDenom = 1;
    int WXNum = 1, WYNum = 1, WXDenom = 1, WYDenom = 1;
    int HandlesCount = 0;
    bool WNG = false;
    std::vector<HGDIOBJ> HandleTable;
    bool ViewPortScaleUsed = false, WindowScaleUsed = false;
    TPDFEMFParseOptions *FEMFOptions;
    TPDFImages *FImages;
    int ROP2 = R2_COPYPEN;
    int FResolution;

    // Path construction never goes straight into the content: a bracket's
    // path (FPathBuf) and the figure of one drawing record (FFigBuf) are
    // built on scratch canvases and copied in front of their painting or
    // clip operator, so that no colour, width or dash operator lands inside
    // a path.
    TPDFEngine FPathEngine;
    std::unique_ptr<TPDFCanvas> FPathBuf;
    std::unique_ptr<TPDFCanvas> FFigBuf;

    // ---- frame
    void InitExecute();
    void ExecuteRecord(const TEmfRecord &Rec);
    double GX(bool Map, double X);
    double GY(bool Map, double Y);
    double MapX(double X);
    double MapY(double Y);
    double FX();
    double FY();
    void SetCurFont();
    void SetInText(bool Value);
    void SetInPath(bool Value);
    void PFillAndStroke();
    void PStroke();
    void SetBrushColor(bool Check);
    void SetFontColor();
    void SetPenColor();
    void SetBGColor();
    // The canvas that takes path construction now: the bracket's path or the record's figure.
    TPDFCanvas *PathCanvas();
    // Moves the bracket's path into the figure (false when there is none).
    bool TakePath();
    // Writes the figure into the content; false when it was empty.
    bool FlushFigure();
    void DropFigure();
    // The canvas dash of a pen style.
    void WriteDash(std::uint32_t Style);
    // After a "Q": pen colour, width and fill colour again.
    void RewriteAfterRestore();
    void TakeTransform(const XFORM &X);
    void MirrorPen(HGDIOBJ Obj);
    void MirrorBrush(HGDIOBJ Obj);
    void MirrorFont(HGDIOBJ Obj, bool CompareEscapement);
    void MirrorTextAlign(std::uint32_t Align);
    void PutHandle(std::uint32_t Index, HGDIOBJ Obj);
    // The extent and scale records of the window (Window) or the viewport.
    void SetExtents(const TEmfRecord &Rec, bool Window);
    void ScaleExtents(const TEmfRecord &Rec, bool Window);

    void DoSetWindowExtEx(const TEmfRecord &Rec);
    void DoSetWindowOrgEx(const TEmfRecord &Rec);
    void DoSetViewPortExtEx(const TEmfRecord &Rec);
    void DoSetViewPortOrgEx(const TEmfRecord &Rec);
    void DoSetMapMode(const TEmfRecord &Rec);
    void DoScaleViewPortEx(const TEmfRecord &Rec);
    void DoScaleWindowEx(const TEmfRecord &Rec);
    void DoSaveDC(const TEmfRecord &Rec);
    void DoRestoreDC(const TEmfRecord &Rec);
    void DoSetWorldTransform(const TEmfRecord &Rec);
    void DoModifyWorldTransform(const TEmfRecord &Rec);
    void DoSelectObject(const TEmfRecord &Rec);
    void DoCreatePen(const TEmfRecord &Rec);
    void DoExtCreatePen(const TEmfRecord &Rec);
    void DoCreateBrushInDirect(const TEmfRecord &Rec);
    void DoCreateFontInDirectW(const TEmfRecord &Rec);
    void DoDeleteObject(const TEmfRecord &Rec);

    // ---- drawing records
    // Point lists of the point-list records, 32- or 16-bit, checked against the record.
    std::vector<TEmfPoint> ReadPoints(const TEmfRecord &Rec, std::size_t Offset, std::uint32_t Count, bool Small);
    void PolyBezier(const TEmfRecord &Rec, bool Small);
    void PolyBezierTo(const TEmfRecord &Rec, bool Small);
    void Polygon(const TEmfRecord &Rec, bool Small);
    void PolyLine(const TEmfRecord &Rec, bool Small);
    void PolyLineTo(const TEmfRecord &Rec, bool Small);
    // Several polylines, or with Polygons several closed polygons filled as one path.
    void PolyPoly(const TEmfRecord &Rec, bool Small, bool Polygons);
    void PolyDraw(const TEmfRecord &Rec, bool Small);
    void PaintShape();
    // Bounds, start and end of an arc, chord or pie record on the device, in
    // the order of the arc direction.
    struct TArcArgs {
        double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
    };
    TArcArgs ArcArgs(const TEmfRecord &Rec);
    // Closes the active clip ("Q") and writes again what it undid; the
    // intersect-rectangle record writes colours before the width.
    void CloseClip(bool ColoursFirst);
    // Region rectangles (device pixels) of region data at Offset with Size bytes.
    std::vector<TEmfRect> RegionRects(const TEmfRecord &Rec, std::size_t Offset, std::uint32_t Size);

    void DoAbortPath(const TEmfRecord &Rec);
    void DoAngleArc(const TEmfRecord &Rec);
    void DoArc(const TEmfRecord &Rec);
    void DoArcTo(const TEmfRecord &Rec);
    void DoBeginPath(const TEmfRecord &Rec);
    void DoChord(const TEmfRecord &Rec);
    void DoCloseFigure(const TEmfRecord &Rec);
    void DoEllipse(const TEmfRecord &Rec);
    void DoEndPath(const TEmfRecord &Rec);
    void DoExcludeClipRect(const TEmfRecord &Rec);
    void DoExtSelectClipRGN(const TEmfRecord &Rec);
    void DoFillPath(const TEmfRecord &Rec);
    void DoFillRGN(const TEmfRecord &Rec);
    void DoInterSectClipRect(const TEmfRecord &Rec);
    void DoLineTo(const TEmfRecord &Rec);
    void DoMoveToEx(const TEmfRecord &Rec);
    void DoPie(const TEmfRecord &Rec);
    void DoPolyBezier(const TEmfRecord &Rec);
    void DoPolyBezier16(const TEmfRecord &Rec);
    void DoPolyBezierTo(const TEmfRecord &Rec);
    void DoPolyBezierTo16(const TEmfRecord &Rec);
    void DoPolyDraw(const TEmfRecord &Rec);
    void DoPolyDraw16(const TEmfRecord &Rec);
    void DoPolygon(const TEmfRecord &Rec);
    void DoPolygon16(const TEmfRecord &Rec);
    void DoPolyLine(const TEmfRecord &Rec);
    void DoPolyLine16(const TEmfRecord &Rec);
    void DoPolyLineTo(const TEmfRecord &Rec);
    void DoPolyLineTo16(const TEmfRecord &Rec);
    void DoPolyPolyGon(const TEmfRecord &Rec);
    void DoPolyPolygon16(const TEmfRecord &Rec);
    void DoPolyPolyLine(const TEmfRecord &Rec);
    void DoPolyPolyLine16(const TEmfRecord &Rec);
    void DoRectangle(const TEmfRecord &Rec);
    void DoRoundRect(const TEmfRecord &Rec);
    void DoSelectClipPath(const TEmfRecord &Rec);
    void DoSetArcDirection(const TEmfRecord &Rec);
    void DoSetBKColor(const TEmfRecord &Rec);
    void DoSetBKMode(const TEmfRecord &Rec);
    void DoSetMiterLimit(const TEmfRecord &Rec);
    void DoSetPixelV(const TEmfRecord &Rec);
    void DoSetPolyFillMode(const TEmfRecord &Rec);
    void DoSetROP2(const TEmfRecord &Rec);
    void DoSetStretchBltMode(const TEmfRecord &Rec);
    void DoSetTextAlign(const TEmfRecord &Rec);
    void DoSetTextColor(const TEmfRecord &Rec);
    void DoSetTextJustification(const TEmfRecord &Rec);
    void DoStrokeAndFillPath(const TEmfRecord &Rec);
    void DoStrokePath(const TEmfRecord &Rec);

    // --- text records
    void DoExtTextOut(const TEmfRecord &Rec);
    void DoSmallTextOut(const TEmfRecord &Rec);
    struct TTextRecord; // the locals of one text record and its steps
    // A rectangle of the record (logical units) on the canvas.
    void TextRectangle(const TEmfRect &R);
    // Closes an active clip before a text record's own ("Q" and the mirror
    // written again); true when there was one.
    bool CloseClipForText();
    // After the text record: the rectangle clip again, or none.
    void ReopenClip();
    // Canvas device units of one logical unit along the text and across it.
    double TextUnitX();
    double TextUnitY();
    // Height of "Wg" in the selected font, logical units.
    double TextHeightWg();
    // Width of glyph numbers in the selected font, logical units.
    bool GlyphExtent(const std::u16string &Glyphs, std::int32_t &Width);
    // --- end of text records

    // --- bitmap records
    void DoBitBlt(const TEmfRecord &Rec);
    void DoStretchBlt(const TEmfRecord &Rec);
    void DoMaskBlt(const TEmfRecord &Rec);
    void DoSetDibitsToDevice(const TEmfRecord &Rec);
    void DoStretchDiBits(const TEmfRecord &Rec);
    void DoAlphaBlend(const TEmfRecord &Rec);
    void DoTransparentBLT(const TEmfRecord &Rec);
    // The DIB of a bitmap record: header block and bits found through four
    // offset and size fields, all checked against the record.
    struct TRecordDib;
    // Adds a bitmap to FImages: CCITT for one bit a pixel, else JPEG or flate
    // as the options say. Returns the image index.
    int AddBitmap(const TPDFBitmap &Bitmap);
    // Draws the source rectangle of the DIB into a fresh W x H bitmap with a
    // raster operation, mirrors it as asked and adds it. One-bit DIBs give a
    // one-bit image only with OneBit; a JPEG shown whole keeps its data.
    int AddDib(const TRecordDib &Src, int W, int H, int XSrc, int YSrc, int WSrc, int HSrc, std::uint32_t Rop,
               bool OneBit, bool FlipX = false, bool FlipY = false);
    // The image over the record's bounds; Extra 1 includes their right and
    // bottom edge.
    void ShowAtBounds(const TEmfRecord &Rec, int Index, int Extra);
    // Fills the destination rectangle (logical units) with the fill colour.
    void FillDestination(int X, int Y, int W, int H);
    // A stretching record without a source: its destination (at offset 24)
    // takes the fill colour, an empty one ends the path.
    void FillDestinationOrEndPath(const TEmfRecord &Rec);
    // The blit records' common body: the DIB into the record's bounds, or
    // without one the brush over the destination. OwnSourceSize: the source
    // rectangle's size follows the destination's fields.
    void Blit(const TEmfRecord &Rec, bool OwnSourceSize, std::uint32_t Rop);
    // Runs Body outside text mode, returning to it afterwards.
    template <class Body> void OutsideText(Body &&B);
    // --- end of bitmap records
};
