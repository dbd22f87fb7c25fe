// The drawing surface of the writer: every call appends one line of
// content-stream operators. Callers draw in device units (the document's
// resolution) with the origin at the top left; the canvas writes points with
// the origin at the bottom left. Pages and forms write the lines as their
// content stream.
#pragma once

#include "PDFAction.h"
#include "PDFEngine.h"
#include "PDFFont.h"
#include "PDFMisc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TPDFGState;
class TPDFImage;

using TColor = std::int32_t; // 0x00BBGGRR

enum THorJust { hjLeft, hjCenter, hjRight };
enum TVertJust { vjUp, vjCenter, vjDown };

TPDFColor GrayToPDFColor(double Gray);
// The high byte is ignored: a system colour is not resolved.
TPDFColor ColorToPDFColor(TColor Color);

// Rounds to the nearest integer, a half to the even neighbour; values past
// the integers give the nearest end, NaN gives 0.
int PDFRound(double Value);

// A link found in text (device units, the text's characters).
using TPDFUrlHook = std::function<void(int Left, int Top, int Right, int Bottom, const PDFString &Url)>;

class TPDFCanvas : public TPDFObject {
public:
    TPDFCanvas(TPDFEngine *Engine, TPDFFonts *FontManager);
    ~TPDFCanvas() override;

    // ---- size (device units)
    int GetHeight() const;
    int GetWidth() const;
    virtual void SetHeight(int Value);
    virtual void SetWidth(int Value);

    // ---- content lines
    void AppendAction(const PDFString &Action);
    void Comment(const PDFString &st);
    const TPDFStringList &Content() const { return *FContent; }
    TPDFStringList &MutableContent() { return *FContent; }

    // ---- coordinates
    double ExtToIntX(double AX);
    double ExtToIntY(double AY);
    double IntToExtX(double X);
    double IntToExtY(double Y);
    double D2P() const { return FD2P; }

    // ---- paths (device units)
    void MoveTo(double X, double Y);
    void LineTo(double X, double Y);
    void Curveto(double X1, double Y1, double X2, double Y2, double X3, double Y3);
    void Rectangle(double X1, double Y1, double X2, double Y2);
    void RectRotated(double X, double Y, double W, double H, double Angle);
    void Ellipse(double X1, double Y1, double X2, double Y2);
    void Circle(double X, double Y, double R);
    TDoublePoint Arc(double X1, double Y1, double X2, double Y2, double BegAngle, double EndAngle);
    TDoublePoint Arc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);
    void Pie(double X1, double Y1, double X2, double Y2, double BegAngle, double EndAngle);
    void Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void ClosePath();
    void NewPath();

    // ---- paths (points)
    void RawMoveTo(double X, double Y);
    void RawLineTo(double X, double Y);
    void RawCurveto(double X1, double Y1, double X2, double Y2, double X3, double Y3);
    void RawRect(double X, double Y, double W, double H);
    void RawRectRotated(double X, double Y, double W, double H, double Angle);
    void RawEllipse(double X1, double Y1, double X2, double Y2);
    void RawCircle(double X, double Y, double R);
    TDoublePoint RawArc(double X1, double Y1, double X2, double Y2, double BegAngle, double EndAngle);
    TDoublePoint RawArc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);
    void RawPie(double X1, double Y1, double X2, double Y2, double BegAngle, double EndAngle);
    void RawPie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);

    // ---- painting and clipping
    void Stroke();
    void Fill();
    void EoFill();
    void FillAndStroke();
    void EoFillAndStroke();
    void Clip();
    void EoClip();

    // ---- graphics state
    void GStateSave();
    void GStateRestore();
    void SetDash(const PDFString &DashSpec);
    void NoDash();
    void SetFlat(int FlatNess);
    void SetLineCap(TPDFLineCap LineCap);
    void SetLineJoin(TPDFLineJoin LineJoin);
    void SetLineWidth(double lw);
    void SetMiterLimit(double MiterLimit);
    void SetExtGState(TPDFGState *State);

    // ---- colours (they do not close a text object)
    void SetColorFill(const TPDFColor &Color);
    void SetColorStroke(const TPDFColor &Color);
    void SetColor(const TPDFColor &Color);

    // ---- transformations
    void RawConcat(double A, double B, double C, double D, double E, double F);
    void Translate(double XT, double YT);
    void RawTranslate(double XT, double YT);
    void Scale(double SX, double SY);
    void Rotate(double Angle);

    // ---- images: x, y the top-left corner
    void ShowImage(int ImageIndex, double x, double y, double w, double h, double angle);
    void RawShowImage(int ImageIndex, double x, double y, double w, double h, double angle);

    // ---- text object
    void BeginText();
    void EndText();

    // ---- fonts and text state
    void SetActiveFont(const PDFString &FontName, TPDFFontStyles FontStyle, double FontSize, int FontCharset = 0);
    void SetActiveFont(TPDFStdFont StdFont, double FontSize);
    double GetCurrentFontSize() const { return FCurrentFontSize; }
    void TextFromBaseLine(bool BaseLine) { FBaseLine = BaseLine; }
    TPDFFont *ReceiveFont(bool IsUnicode);
    void SetCurrentFont(bool Unicode);
    void SetCharacterSpacing(double Spacing);
    void SetIntCharacterSpacing(double Spacing);
    void SetWordSpacing(double Spacing);
    void SetHorizontalScaling(double Scale);
    void SetTextRenderingMode(int Mode);
    double GetRawTextHeight();

    // ---- positioned text (device units, Orientation in degrees counter-clockwise)
    void TextOut(double X, double Y, double Orientation, const PDFString &TextStr);
    void TextOut(double X, double Y, double Orientation, const std::u16string &Text);
    void ExtTextOut(double X, double Y, double Orientation, const PDFString &TextStr, const float *Dx);
    void ExtTextOut(double X, double Y, double Orientation, const std::u16string &Text, const float *Dx);
    void UnicodeTextOut(double X, double Y, double Orientation, const char16_t *Text, int Len);
    void ExtUnicodeTextOut(double X, double Y, double Orientation, const char16_t *Text, int Len, const float *DX);
    void ExtGlyphTextOut(double X, double Y, double Orientation, const char16_t *Text, int Len, const float *DX);

    // ---- measuring
    double RawGetTextWidth(const PDFString &Text);
    double RawGetUnicodeWidth(const char16_t *Text, int Len);
    double GetTextWidth(const PDFString &Text);
    double GetTextWidth(const std::u16string &Text);
    double GetUnicodeWidth(const char16_t *Text, int Len);
    int GetTextRowCount(int BoxWidth, const PDFString &TextStr);
    int GetTextRowCount(int BoxWidth, const std::u16string &Text);
    int GetUnicodeTextRowCount(int BoxWidth, const char16_t *Text, int Len);

    // ---- boxes
    void TextBox(TPDFRect Rect, const PDFString &Text, THorJust Hor, TVertJust Vert);
    int TextOutBox(int LTCornX, int LTCornY, int Interval, int BoxWidth, int BoxHeight, const PDFString &TextStr);
    int TextOutBox(int LTCornX, int LTCornY, int Interval, int BoxWidth, int BoxHeight, const std::u16string &Text);
    int UnicodeTextOutBox(int LTCornX, int LTCornY, int Interval, int BoxWidth, int BoxHeight, const char16_t *Text,
                          int Len);

    // Called with every link found in text at angle 0 (the page fills it when
    // it creates links automatically).
    TPDFUrlHook OnAutoUrl;

    // What the owner lists in its resources.
    const std::vector<TPDFFont *> &LinkedFonts() const { return FLinkedFont; }
    const std::vector<TPDFImage *> &LinkedImages() const { return FLinkedImages; }
    const std::vector<TPDFGState *> &LinkedExtGStates() const { return FLinkedExtGState; }
    bool TextUsed() const { return FTextUsed; }
    bool GrayUsed() const { return FGrayUsed; }
    bool ColorUsed() const { return FColorUsed; }
    int SaveCount() const { return FSaveCount; }

    TTextCTM FMatrix; // the form matrix

protected:
    // Closes the text object and every graphics level, the first one too.
    void CloseContent();
    // The resource dictionary lines of what the canvas used; ExtraXObjects
    // follow the images inside /XObject.
    std::vector<PDFString> ResourceLines(const std::vector<PDFString> &ExtraXObjects = {}) const;
    // Writes the content lines as the stream of the open object ID
    // (compressed and encrypted as the engine says).
    void SaveContentStream(int ID);
    // The next text selects its font again.
    void FontChanged() { FFontIsChanged = true; }

    double FD2P = 1;
    bool FActions = false;
    int FHeight = 0;
    int FWidth = 0;
    int FRes = 72;

private:
    void PaintPath(const char *Op);
    struct TSavedState {
        PDFString Dash;
        double CharSpace, WordSpace, HorizontalScaling;
        int Render;
    };
    struct TRunItem {
        bool Ansi;
        std::uint16_t Code;  // byte of an ANSI item, glyph number otherwise
        double Width;        // text-space advance of the font
        double Advance;      // the caller's advance
    };

    void TextShow(PDFString TextStr);
    void UnicodeTextShow(const char16_t *Text, int Len);
    void ExtTextShow(PDFString TextStr, const std::vector<float> &Dx);
    void ExtUnicodeTextShow(const char16_t *Text, int Len, const std::vector<float> &DX);
    void ExtGlyphTextShow(const char16_t *Text, int Len, const std::vector<float> &DX);
    void WriteRuns(const std::vector<TRunItem> &Items, double Tolerance);
    void PaintTextLines(double Width);
    void PositionText(double X, double Y, double Orientation);
    void RawSetTextPosition(double X, double Y, double Orientation);
    std::vector<float> TextSpaceAdvances(const float *Dx, int Count) const;
    void AutoLinks(double X, double Y, const std::string &LowBytes, const std::function<double(int, int)> &Width);
    std::u16string ToUnicode(const PDFString &Text) const;
    PDFString ToAnsi(const std::u16string &Text) const;
    // Word wrap: the lines (first and end index) a box of the width in points holds.
    std::vector<std::pair<int, int>> WrapLines(const std::u16string &Text, double BoxWidthPt, int &Next, int MaxLines);
    int BoxOut(int LTCornX, int LTCornY, int Interval, int BoxWidth, int BoxHeight, const std::u16string &Text,
               bool Unicode);
    void DrawDrawArcPiece(double cx, double cy, double rx, double ry, double Angle, double Sweep, bool First);
    TDoublePoint ArcBySweep(double cx, double cy, double rx, double ry, double a0, double Sweep);

    bool FBaseLine = false;
    int FCharset = 0;
    double FCharSpace = 0;
    bool FColorUsed = false;
    PDFString FCurrentDash = "[] 0";
    TPDFFont *FCurrentFont = nullptr;
    int FCurrentFontIndex = 0;
    PDFString FCurrentFontName;
    double FCurrentFontSize = 8;
    TPDFFontStyles FCurrentFontStyle;
    TTextCTM FF;
    bool FFontIsChanged = true;
    bool FGrayUsed = false;
    double FHorizontalScaling = 100;
    std::vector<TPDFFont *> FLinkedFont;
    std::vector<TPDFImage *> FLinkedImages;
    std::vector<TPDFGState *> FLinkedExtGState;
    bool FPathInited = false;
    double FRealAngle = 0;
    int FRender = 0;
    double FRise = 0;
    int FSaveCount = 0;
    bool FTextInited = false;
    double FTextLeading = 0;
    bool FTextUsed = false;
    bool FUnicodeUse = false;
    double FWordSpace = 0;
    double FX = 0, FY = 0;
    TDoublePoint TP;
    bool FIsTrueType = false;
    TPDFStdFont FStdFont = stdfHelvetica;
    TPDFFonts *FFonts;
    std::unique_ptr<TPDFStringList> FContent;
    std::vector<TSavedState> FSavedStates;
};

// A form XObject: a canvas written as a reusable form.
class TPDFForm : public TPDFCanvas {
public:
    TPDFForm(TPDFEngine *Engine, TPDFFonts *FontManager);
    void Save() override;
};

class TPDFForms : public TPDFManager {
public:
    explicit TPDFForms(TPDFEngine *Engine) : TPDFManager(Engine) {}
    void Add(std::unique_ptr<TPDFForm> Form) { FList.push_back(std::move(Form)); }
    TPDFForm *GetForm(int Index) const;
    void Clear() override { FList.clear(); }
    int GetCount() override { return int(FList.size()); }
    void Save() override;

private:
    std::vector<std::unique_ptr<TPDFForm>> FList;
};

// An extended graphics state: only the parameters set are written.
class TPDFGState : public TPDFObject {
public:
    using TPDFObject::TPDFObject;
    void SetAlphaFill(double Value) { FAlphaFill = Value; }
    void SetAlphaStroke(double Value) { FAlphaStroke = Value; }
    void SetLineCap(TPDFLineCap Value) { FLineCap = Value; }
    void SetLineJoin(TPDFLineJoin Value) { FLineJoin = Value; }
    void SetLineWidth(double Value) { FLineWidth = Value; }
    void SetMitterLimit(double Value) { FMitterLimit = Value; }
    void Save() override;

private:
    std::optional<double> FAlphaFill, FAlphaStroke, FLineWidth, FMitterLimit;
    std::optional<TPDFLineCap> FLineCap;
    std::optional<TPDFLineJoin> FLineJoin;
};

class TPDFGStates : public TPDFManager {
public:
    explicit TPDFGStates(TPDFEngine *Engine) : TPDFManager(Engine) {}
    void Add(std::unique_ptr<TPDFGState> State) { FList.push_back(std::move(State)); }
    TPDFGState *GetState(int Index) const;
    void Clear() override { FList.clear(); }
    int GetCount() override { return int(FList.size()); }
    void Save() override;

private:
    std::vector<std::unique_ptr<TPDFGState>> FList;
};

// ---------------------------------------------------------------- pages

class TMetafileCanvas;
class TMetafile;
class TPDFAnnotation;
class TPDFAnnotationPage;
class TPDFImages;
class TPDFPages;

enum TPDFPageSize {
    psLetter,
    psA4,
    psA3,
    psLegal,
    psB5,
    psC5,
    ps8x11,
    psB4,
    psA5,
    psFolio,
    psExecutive,
    psEnvB4,
    psEnvB5,
    psEnvC6,
    psEnvDL,
    psEnvMonarch,
    psEnv9,
    psEnv10,
    psEnv11
};

// Portrait width and height in points of each size.
struct TPDFPageDimensions {
    int Width, Height;
};
extern const TPDFPageDimensions PDFPageSizes[psEnv11 + 1];

enum TPDFPageOrientation { poPagePortrait, poPageLandscape };
enum TPDFPageRotate { pr0, pr90, pr180, pr270 };

// A page: a canvas with a size in points, its annotations, the forms it
// shows and a drawing canvas for GDI-style calls whose recording is
// converted onto the page when the page is closed.
class TPDFPage : public TPDFCanvas {
public:
    TPDFPage(TPDFEngine *Engine, TPDFPages *Owner, TPDFFonts *FontManager);
    ~TPDFPage() override;

    void Save() override;
    void SetHeight(int Value) override;
    void SetWidth(int Value) override;

    TPDFPageSize Size() const { return FSize; }
    void SetSize(TPDFPageSize Value);
    TPDFPageOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPDFPageOrientation Value);
    TPDFPageRotate PageRotate() const { return FRotate; }
    void SetPageRotate(TPDFPageRotate Value) { FRotate = Value; }
    int Thumbnail() const { return FThumbnail; }
    void SetThumbnail(int Value);

    // The drawing canvas while it is open, else nullptr.
    TMetafileCanvas *Canvas() const { return FCanvas.get(); }
    TPDFPages *Owner() const { return FOwner; }
    TPDFEngine *Engine() const { return FEngine; }
    // The page as annotations are made on it (they hand themselves to it).
    TPDFAnnotationPage *AnnotationPage() const { return FAnnotationPage.get(); }

    // Links over ARect (device units): to a page (0-based) or to a URL.
    TPDFAnnotation *SetLinkToPage(const TPDFRect &ARect, int PageIndex, int TopOffset);
    TPDFAnnotation *SetUrl(const TPDFRect &ARect, const PDFString &URL);

    // Converts the metafile into a form shown on the page; x, y the top-left
    // corner in device units, the scales as factors.
    void PlayMetaFile(const TMetafile &MF);
    void PlayMetaFile(const TMetafile &MF, double x, double y, double XScale, double YScale);
    void PlayForm(TPDFForm *Form, double X, double Y, double XScale, double YScale);

    // Ends the drawing canvas; its recording is converted when AskCanvas is set.
    void CloseCanvas(bool AskCanvas);
    // Frees the content and the played forms of a page already written.
    void ReleaseContent();

    const std::vector<std::unique_ptr<TPDFAnnotation>> &Annotations() const { return FAnnotations; }
    const std::vector<std::unique_ptr<TPDFForm>> &MetaForms() const { return FMeta; }
    // A top offset in device units as the page's y coordinate in points.
    double TopToPoints(int TopOffset) const { return FHeight - TopOffset / FD2P; }

private:
    friend class TPDFPages;
    class TAnnotationPage;
    void OpenCanvas();
    void ResizeCanvas();

    std::unique_ptr<TPDFAnnotationPage> FAnnotationPage;
    std::vector<std::unique_ptr<TPDFAnnotation>> FAnnotations;
    std::vector<TPDFForm *> FForms;
    std::vector<std::unique_ptr<TPDFForm>> FMeta;
    std::unique_ptr<TMetafileCanvas> FCanvas;
    TPDFPageOrientation FOrientation = poPagePortrait;
    TPDFPages *FOwner;
    TPDFPageRotate FRotate = pr0;
    TPDFPageSize FSize = psA4;
    int FThumbnail = -1;
};

class TPDFPages : public TPDFManager, public TPDFPageTargets {
public:
    TPDFPages(TPDFEngine *Engine, TPDFFonts *FontManager);
    ~TPDFPages() override;

    void Clear() override;
    int GetCount() override { return int(FList.size()); }
    int Count() const { return int(FList.size()); }
    void Save() override;

    TPDFPage *Add();
    void CreateCanvas();
    void RequestCanvas() { FAskCanvas = true; }
    void CloseCanvas();
    void SetCurrentPage(int Index);
    void SaveIndex(int Index);
    TPDFPage *GetPage(int Index) const;

    int TargetCount() override { return Count(); }
    int TargetPageID(int Index) override { return GetPage(Index)->GetID(); }
    double TargetTop(int Index, int TopOffset) override { return GetPage(Index)->TopToPoints(TopOffset); }

    TPDFPage *CurrentPage() const { return FCurrentPage; }
    int CurrentPageIndex() const { return FCurrentPageIndex; }
    TPDFEMFParseOptions &EMFOptions() { return FEMFOptions; }
    bool AutoURLCreate() const { return FAutoURLCreate; }
    void SetAutoURLCreate(bool Value) { FAutoURLCreate = Value; }
    // The document's action list (link annotations) and image manager.
    TPDFActions *Actions() const { return FActions; }
    void SetActions(TPDFActions *Value) { FActions = Value; }
    TPDFImages *Images() const { return FImages; }
    void SetImages(TPDFImages *Value) { FImages = Value; }
    TPDFEngine *Engine() const { return FEngine; }
    TPDFFonts *Fonts() const { return FFonts; }

private:
    TPDFActions *FActions = nullptr;
    bool FAutoURLCreate = false;
    TPDFPage *FCurrentPage = nullptr;
    int FCurrentPageIndex = -1;
    TPDFEMFParseOptions FEMFOptions;
    TPDFFonts *FFonts;
    TPDFImages *FImages = nullptr;
    std::vector<std::unique_ptr<TPDFPage>> FList;
    bool FAskCanvas = false;
};
