/*
 * Collects the operators of a PDF content stream for a page or form XObject as text lines and
 * writes them out. Caller coordinates are device units with y pointing down at FRes dots per inch;
 * ExtToIntX and ExtToIntY turn them into points with y measured up from FHeight before each Raw
 * method appends its operator through AppendAction. Text calls open a BT object lazily and each
 * non-text operator closes it with ET first; font, spacing, dash and save depth are cached so
 * unchanged values are not written again. Each font, image and ExtGState used is listed once so
 * ResourceLines can name it, and SaveContentStream writes the lines, Flate-compressed when the
 * engine asks. TPDFPage adds page sizes, annotations, metafile and form playback, and TPDFPages
 * keeps the pages and opens and closes the metafile canvas of the current page.
 */
#include "PDFCanvas.h"

#include "PDFAnnotation.h"
#include "PDFEMF.h"
#include "PDFImage.h"
#include "PDFStream.h"
#include "platform/gdi/CodePage.h"
#include "platform/gdi/EmfCanvas.h"
#include "platform/gdi/Metafile.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Handle length of a quarter circle drawn as one cubic Bézier, 4/3 * (sqrt(2) - 1) of the radius.
constexpr double BezierCircle = 0.5522847498;

PDFString F(double v) { return FormatFloat(v, false); }

// Only U+0020 counts for word spacing and line breaking; other blank characters do not.
bool IsBlank(char16_t c) { return c == u' '; }

} // namespace

TPDFColor GrayToPDFColor(double Gray)
{
    TPDFColor c;
    c.ColorSpace = csGray;
    c.Gray = Gray;
    return c;
}

// The low byte of TColor is red, the next green, the third blue; 0x804020 gives red about 0.125,
// green about 0.251, blue about 0.502.
TPDFColor ColorToPDFColor(TColor Color)
{
    TPDFColor c;
    c.ColorSpace = csRGB;
    c.Red = (Color & 255) / 255.0;
    c.Green = ((Color >> 8) & 255) / 255.0;
    c.Blue = ((Color >> 16) & 255) / 255.0;
    return c;
}

// NaN gives 0 and values outside int are clamped; otherwise nearbyint rounds in the current
// rounding mode, which by default takes halves to the even neighbour, so 2.5 gives 2.
int PDFRound(double Value)
{
    if (std::isnan(Value))
        return 0;
    if (Value >= 2147483647.0)
        return INT_MAX;
    if (Value <= -2147483648.0)
        return INT_MIN;
    return int(std::nearbyint(Value));
}

// ---------------------------------------------------------------- construction, size

TPDFCanvas::TPDFCanvas(TPDFEngine *Engine, TPDFFonts *FontManager)
    : TPDFObject(Engine), FFonts(FontManager), FContent(std::make_unique<TPDFStringList>())
{
    // A non-positive engine resolution falls back to 72, where one device unit is one point; at 96
    // FD2P is 1.333.
    FRes = Engine->FResolution > 0 ? Engine->FResolution : 72;
    FD2P = FRes / 72.0;
    // This opening q is save level 1; GStateRestore never pops it and CloseContent writes its
    // closing Q.
    GStateSave();
}

TPDFCanvas::~TPDFCanvas() = default;

// Sizes are kept in points and reported in device units.
int TPDFCanvas::GetHeight() const { return PDFRound(FHeight * FD2P); }

int TPDFCanvas::GetWidth() const { return PDFRound(FWidth * FD2P); }

void TPDFCanvas::SetHeight(int Value)
{
    // FActions is set by every coordinate conversion, so the size is fixed once drawing has begun.
    if (FActions)
        throw EPDFError("Page in progress");
    // At FD2P 1.333, 800 device units give 600 points.
    FHeight = PDFRound(Value / FD2P);
}

void TPDFCanvas::SetWidth(int Value)
{
    if (FActions)
        throw EPDFError("Page in progress");
    FWidth = PDFRound(Value / FD2P);
}

void TPDFCanvas::AppendAction(const PDFString &Action) { FContent->Add(Action); }

void TPDFCanvas::Comment(const PDFString &st) { AppendAction("% " + st); }

double TPDFCanvas::ExtToIntX(double AX)
{
    FActions = true;
    return AX / FD2P;
}

double TPDFCanvas::ExtToIntY(double AY)
{
    FActions = true;
    // With FHeight 842 and FD2P 1, device y 100 becomes 742 points.
    return FHeight - AY / FD2P;
}

double TPDFCanvas::IntToExtX(double X)
{
    FActions = true;
    return X * FD2P;
}

double TPDFCanvas::IntToExtY(double Y)
{
    FActions = true;
    return (FHeight - Y) * FD2P;
}

// ---------------------------------------------------------------- paths

void TPDFCanvas::MoveTo(double X, double Y)
{
    FPathInited = true;
    RawMoveTo(ExtToIntX(X), ExtToIntY(Y));
}

void TPDFCanvas::LineTo(double X, double Y)
{
    FPathInited = true;
    RawLineTo(ExtToIntX(X), ExtToIntY(Y));
}

void TPDFCanvas::Curveto(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    FPathInited = true;
    RawCurveto(ExtToIntX(X1), ExtToIntY(Y1), ExtToIntX(X2), ExtToIntY(Y2), ExtToIntX(X3), ExtToIntY(Y3));
}

// Width and height are differences of converted corners, so with y flipped H is negative when Y2
// lies below Y1 on the device, and re then draws the box downward from the first corner.
void TPDFCanvas::Rectangle(double X1, double Y1, double X2, double Y2)
{
    NormalizeRect(X1, Y1, X2, Y2);
    FPathInited = true;
    const double x = ExtToIntX(X1), y = ExtToIntY(Y1);
    RawRect(x, y, ExtToIntX(X2) - x, ExtToIntY(Y2) - y);
}

// RawRectRotated turns the box about its first corner.
void TPDFCanvas::RectRotated(double X, double Y, double W, double H, double Angle)
{
    const double x = ExtToIntX(X), y = ExtToIntY(Y);
    RawRectRotated(x, y, ExtToIntX(X + W) - x, ExtToIntY(Y + H) - y, Angle);
}

void TPDFCanvas::Ellipse(double X1, double Y1, double X2, double Y2)
{
    FPathInited = true;
    RawEllipse(ExtToIntX(X1), ExtToIntY(Y1), ExtToIntX(X2), ExtToIntY(Y2));
}

void TPDFCanvas::Circle(double X, double Y, double R)
{
    FPathInited = true;
    RawCircle(ExtToIntX(X), ExtToIntY(Y), ExtToIntX(R));
}

// Angles are negated because the y flip reverses their direction; the returned point is the arc
// start converted back to device units.
TDoublePoint TPDFCanvas::Arc(double X1, double Y1, double X2, double Y2, double BegAngle, double EndAngle)
{
    FPathInited = true;
    const TDoublePoint p = RawArc(ExtToIntX(X1), ExtToIntY(Y1), ExtToIntX(X2), ExtToIntY(Y2), -BegAngle, -EndAngle);
    return DPoint(IntToExtX(p.x), IntToExtY(p.y));
}

TDoublePoint TPDFCanvas::Arc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4)
{
    FPathInited = true;
    // The ray points reach RawArc swapped, X4, Y4 as the start ray and X3, Y3 as the end, and
    // RawArc sweeps by increasing angle in point space, where y runs up.
    const TDoublePoint p = RawArc(ExtToIntX(X1), ExtToIntY(Y1), ExtToIntX(X2), ExtToIntY(Y2), ExtToIntX(X4),
                                  ExtToIntY(Y4), ExtToIntX(X3), ExtToIntY(Y3));
    return DPoint(IntToExtX(p.x), IntToExtY(p.y));
}

void TPDFCanvas::Pie(double X1, double Y1, double X2, double Y2, double BegAngle, double EndAngle)
{
    RawPie(ExtToIntX(X1), ExtToIntY(Y1), ExtToIntX(X2), ExtToIntY(Y2), -BegAngle, -EndAngle);
}

void TPDFCanvas::Pie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4)
{
    RawPie(ExtToIntX(X1), ExtToIntY(Y1), ExtToIntX(X2), ExtToIntY(Y2), ExtToIntX(X4), ExtToIntY(Y4), ExtToIntX(X3),
           ExtToIntY(Y3));
}

// X3 and Y3 are the width and height of the corner ellipse; each corner is one Bézier with handles
// k times the radius, so X3 = 20 gives rx 10 and handles of about 5.52. Points go through the
// public MoveTo, LineTo and Curveto, so each is converted from device units.
void TPDFCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    NormalizeRect(X1, Y1, X2, Y2);
    const double rx = X3 / 2.0, ry = Y3 / 2.0, k = BezierCircle;
    MoveTo(X1 + rx, Y1);
    LineTo(X2 - rx, Y1);
    Curveto(X2 - rx + k * rx, Y1, X2, Y1 + ry - k * ry, X2, Y1 + ry);
    LineTo(X2, Y2 - ry);
    Curveto(X2, Y2 - ry + k * ry, X2 - rx + k * rx, Y2, X2 - rx, Y2);
    LineTo(X1 + rx, Y2);
    Curveto(X1 + rx - k * rx, Y2, X1, Y2 - ry + k * ry, X1, Y2 - ry);
    LineTo(X1, Y1 + ry);
    Curveto(X1, Y1 + ry - k * ry, X1 + rx - k * rx, Y1, X1 + rx, Y1);
    ClosePath();
}

// Path operators are not allowed inside a text object, so this and every path or state method
// closes it first.
void TPDFCanvas::ClosePath()
{
    EndText();
    AppendAction("h");
}

void TPDFCanvas::NewPath()
{
    EndText();
    AppendAction("n");
}

// FX and FY keep the current point in points.
void TPDFCanvas::RawMoveTo(double X, double Y)
{
    EndText();
    AppendAction(F(X) + " " + F(Y) + " m");
    FX = X;
    FY = Y;
}

void TPDFCanvas::RawLineTo(double X, double Y)
{
    EndText();
    AppendAction(F(X) + " " + F(Y) + " l");
    FX = X;
    FY = Y;
}

void TPDFCanvas::RawCurveto(double X1, double Y1, double X2, double Y2, double X3, double Y3)
{
    EndText();
    AppendAction(F(X1) + " " + F(Y1) + " " + F(X2) + " " + F(Y2) + " " + F(X3) + " " + F(Y3) + " c");
    FX = X3;
    FY = Y3;
}

void TPDFCanvas::RawRect(double X, double Y, double W, double H)
{
    EndText();
    AppendAction(F(X) + " " + F(Y) + " " + F(W) + " " + F(H) + " re");
    FX = X;
    FY = Y;
}

// Corners come from rotating the offsets (W, 0), (W, H) and (0, H) about (X, Y); the outline ends
// with a line back to the start, not with h.
void TPDFCanvas::RawRectRotated(double X, double Y, double W, double H, double Angle)
{
    double xo, yo;
    RawMoveTo(X, Y);
    RotateCoordinate(W, 0, Angle, xo, yo);
    RawLineTo(X + xo, Y + yo);
    RotateCoordinate(W, H, Angle, xo, yo);
    RawLineTo(X + xo, Y + yo);
    RotateCoordinate(0, H, Angle, xo, yo);
    RawLineTo(X + xo, Y + yo);
    RawLineTo(X, Y);
}

// Four Béziers run through the ends of both axes, starting at (cx + rx, cy); the signs of rx and
// ry follow the argument order and set which way round the ellipse is drawn.
void TPDFCanvas::RawEllipse(double X1, double Y1, double X2, double Y2)
{
    const double rx = (X2 - X1) / 2, ry = (Y2 - Y1) / 2, cx = X1 + rx, cy = Y1 + ry, k = BezierCircle;
    RawMoveTo(cx + rx, cy);
    RawCurveto(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
    RawCurveto(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
    RawCurveto(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
    RawCurveto(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
}

void TPDFCanvas::RawCircle(double X, double Y, double R) { RawEllipse(X - R, Y - R, X + R, Y + R); }

// One piece of at most 90 degrees becomes a single cubic: for a unit arc of half-angle t around
// the x axis the points are (cos t, ±sin t) and ((4 - cos t)/3, ±q), with q = sin t - k·cos t /
// sin t, rotated to the middle angle m and scaled by the radii. The first point lies at Angle with
// y = cy - ry·sin, as in ArcBySweep.
void TPDFCanvas::DrawDrawArcPiece(double cx, double cy, double rx, double ry, double Angle, double Sweep, bool First)
{
    // A zero sweep cannot use the formula, which divides by sin 0; it adds a line to the single
    // point, after a move when it is the first piece.
    if (Sweep == 0) {
        const double x = cx + rx * std::cos(Angle), y = cy - ry * std::sin(Angle);
        if (First)
            RawMoveTo(x, y);
        RawLineTo(x, y);
        return;
    }
    const double s = std::sin(Sweep / 2), c = std::cos(Sweep / 2), k = 4 * (1 - c) / 3, q = s - k * c / s;
    const double m = Angle + Sweep / 2, cm = std::cos(m), sm = std::sin(m);
    const double u[4] = {c, c + k, c + k, c}, v[4] = {s, q, -q, -s};
    double px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        px[i] = cx + rx * (u[i] * cm + v[i] * sm) - 0.0001;
        py[i] = cy + ry * (-u[i] * sm + v[i] * cm) - 0.0001;
    }
    if (First)
        RawMoveTo(px[0], py[0]);
    RawCurveto(px[1], py[1], px[2], py[2], px[3], py[3]);
}

// Splits the sweep into 90-degree pieces and a remainder: 200 degrees give 90, 90 and 20, while
// exactly 90 gives one piece. A negative sweep draws nothing. Returns the start point of the arc.
TDoublePoint TPDFCanvas::ArcBySweep(double cx, double cy, double rx, double ry, double a0, double Sweep)
{
    const TDoublePoint start = DPoint(cx + rx * std::cos(a0), cy - ry * std::sin(a0));
    bool first = true;
    while (Sweep > Pi / 2) {
        DrawDrawArcPiece(cx, cy, rx, ry, a0, Pi / 2, first);
        first = false;
        a0 += Pi / 2;
        Sweep -= Pi / 2;
    }
    if (Sweep >= 0)
        DrawDrawArcPiece(cx, cy, rx, ry, a0, Sweep, first);
    return start;
}

namespace {
// Centre and radii of a box taken one unit smaller (inclusive-exclusive boxes).
void ArcBox(double X1, double Y1, double X2, double Y2, double &cx, double &cy, double &rx, double &ry)
{
    // With X1 = 0 and X2 = 11, cx is 5.5 and rx 5; a box narrower than one unit gives radius 0.
    cx = (X1 + X2) / 2;
    cy = (Y1 + Y2) / 2;
    rx = std::max(0.0, (std::fabs(X1 - X2) - 1) / 2);
    ry = std::max(0.0, (std::fabs(Y1 - Y2) - 1) / 2);
}
} // namespace

// A negative sweep gains a full turn, so 350 to 10 degrees sweeps 20 degrees; equal angles give a
// zero sweep, a single point.
TDoublePoint TPDFCanvas::RawArc(double X1, double Y1, double X2, double Y2, double BegAngle, double EndAngle)
{
    double cx, cy, rx, ry;
    ArcBox(X1, Y1, X2, Y2, cx, cy, rx, ry);
    const double a0 = BegAngle * Pi / 180, a1 = EndAngle * Pi / 180;
    double sweep = a1 - a0;
    if (sweep < 0)
        sweep += 2 * Pi;
    return ArcBySweep(cx, cy, rx, ry, a0, sweep);
}

// The atan2 arguments are multiplied across by the radii so the angle is the ellipse parameter of
// the point on the ray through (X, Y), with y negated to match y = cy - ry·sin. A zero or negative
// sweep gains a full turn, so equal rays give the whole ellipse, unlike the angle version.
TDoublePoint TPDFCanvas::RawArc(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4,
                                double Y4)
{
    double cx, cy, rx, ry;
    ArcBox(X1, Y1, X2, Y2, cx, cy, rx, ry);
    const double a0 = std::atan2(-(Y3 - cy) * rx, (X3 - cx) * ry), a1 = std::atan2(-(Y4 - cy) * rx, (X4 - cx) * ry);
    double sweep = a1 - a0;
    if (sweep <= 0)
        sweep += 2 * Pi;
    return ArcBySweep(cx, cy, rx, ry, a0, sweep);
}

// After the arc, the radii are drawn as a line from the arc end to the centre plus a separate move
// to the arc start and a line to the centre; the subpath is not closed with h.
void TPDFCanvas::RawPie(double X1, double Y1, double X2, double Y2, double BegAngle, double EndAngle)
{
    const TDoublePoint p = RawArc(X1, Y1, X2, Y2, BegAngle, EndAngle);
    const double cx = X1 + (X2 - X1) / 2, cy = Y1 + (Y2 - Y1) / 2;
    RawLineTo(cx, cy);
    RawMoveTo(p.x, p.y);
    RawLineTo(cx, cy);
}

void TPDFCanvas::RawPie(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4)
{
    const TDoublePoint p = RawArc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    const double cx = X1 + (X2 - X1) / 2, cy = Y1 + (Y2 - Y1) / 2;
    RawLineTo(cx, cy);
    RawMoveTo(p.x, p.y);
    RawLineTo(cx, cy);
}

// ---------------------------------------------------------------- painting

// A painting operator ends the path.
void TPDFCanvas::PaintPath(const char *Op)
{
    EndText();
    AppendAction(Op);
    // A following Clip writes nothing until another path method sets FPathInited again.
    FPathInited = false;
}

void TPDFCanvas::Stroke() { PaintPath("S"); }

void TPDFCanvas::Fill() { PaintPath("f"); }

void TPDFCanvas::EoFill() { PaintPath("f*"); }

void TPDFCanvas::FillAndStroke() { PaintPath("B"); }

void TPDFCanvas::EoFillAndStroke() { PaintPath("B*"); }

// W only marks the path for clipping; under PDF rules it takes effect at the next painting
// operator, usually n from NewPath.
void TPDFCanvas::Clip()
{
    EndText();
    if (FPathInited)
        AppendAction("W");
}

void TPDFCanvas::EoClip()
{
    EndText();
    if (FPathInited)
        AppendAction("W*");
}

// ---------------------------------------------------------------- graphics state

void TPDFCanvas::GStateSave()
{
    EndText();
    AppendAction("q");
    // The cached values pushed here are what Q in the file brings back.
    ++FSaveCount;
    // "Q" brings these back in the file; the cached values follow it.
    FSavedStates.push_back({FCurrentDash, FCharSpace, FWordSpace, FHorizontalScaling, FRender});
}

// A font chosen at a deeper level than the one now left is no longer in force after Q, so it is
// marked changed: a font set at depth 3 with FSaveCount dropping to 2 forces a new Tf.
void TPDFCanvas::GStateRestore()
{
    if (FSaveCount <= 1)
        return;
    EndText();
    AppendAction("Q");
    --FSaveCount;
    if (!FSavedStates.empty()) {
        const TSavedState &s = FSavedStates.back();
        FCurrentDash = s.Dash;
        FCharSpace = s.CharSpace;
        FWordSpace = s.WordSpace;
        FHorizontalScaling = s.HorizontalScaling;
        FRender = s.Render;
        FSavedStates.pop_back();
    }
    if (FSaveCount < FCurrentFontIndex)
        FFontIsChanged = true;
}

// Dash specs are compared as text, so only an identical string is skipped.
void TPDFCanvas::SetDash(const PDFString &DashSpec)
{
    EndText();
    if (DashSpec == FCurrentDash)
        return;
    AppendAction(DashSpec + " d");
    FCurrentDash = DashSpec;
}

void TPDFCanvas::NoDash() { SetDash("[] 0"); }

void TPDFCanvas::SetFlat(int FlatNess)
{
    EndText();
    AppendAction(IStr(FlatNess) + " i");
}

void TPDFCanvas::SetLineCap(TPDFLineCap LineCap)
{
    EndText();
    AppendAction(IStr(int(LineCap)) + " J");
}

void TPDFCanvas::SetLineJoin(TPDFLineJoin LineJoin)
{
    EndText();
    AppendAction(IStr(int(LineJoin)) + " j");
}

// The width is given in device units and written in points.
void TPDFCanvas::SetLineWidth(double lw)
{
    EndText();
    AppendAction(F(lw / FD2P) + " w");
}

void TPDFCanvas::SetMiterLimit(double MiterLimit)
{
    EndText();
    AppendAction(F(MiterLimit) + " M");
}

// Each distinct state is appended once; its position in FLinkedExtGState is the N of /GSN, the
// same numbering ResourceLines writes.
void TPDFCanvas::SetExtGState(TPDFGState *State)
{
    EndText();
    auto it = std::find(FLinkedExtGState.begin(), FLinkedExtGState.end(), State);
    if (it == FLinkedExtGState.end())
        it = FLinkedExtGState.insert(FLinkedExtGState.end(), State);
    AppendAction("/GS" + IStr(int(it - FLinkedExtGState.begin())) + " gs");
}

// ---------------------------------------------------------------- colours

namespace {
// Any colour space other than gray or RGB is written with the CMYK operators.
PDFString ColorOp(const TPDFColor &c, bool Stroke)
{
    switch (c.ColorSpace) {
    case csGray: return PDFColorToStr(c) + (Stroke ? " G" : " g");
    case csRGB: return PDFColorToStr(c) + (Stroke ? " RG" : " rg");
    default: return PDFColorToStr(c) + (Stroke ? " K" : " k");
    }
}
} // namespace

void TPDFCanvas::SetColorFill(const TPDFColor &Color) { AppendAction(ColorOp(Color, false)); }

void TPDFCanvas::SetColorStroke(const TPDFColor &Color) { AppendAction(ColorOp(Color, true)); }

// Colour operators are allowed inside text objects, so these do not call EndText.
void TPDFCanvas::SetColor(const TPDFColor &Color) { AppendAction(ColorOp(Color, false) + " " + ColorOp(Color, true)); }

// ---------------------------------------------------------------- transformations

void TPDFCanvas::RawConcat(double A, double B, double C, double D, double E, double F_)
{
    EndText();
    AppendAction(F(A) + " " + F(B) + " " + F(C) + " " + F(D) + " " + F(E) + " " + F(F_) + " cm");
    // FF keeps the last matrix passed, not the product of everything concatenated so far.
    FF = {A, B, C, D, E, F_};
}

// The offset is converted as a point, so Translate(0, 0) moves the origin to the top-left corner
// of the page.
void TPDFCanvas::Translate(double XT, double YT) { RawTranslate(ExtToIntX(XT), ExtToIntY(YT)); }

void TPDFCanvas::RawTranslate(double XT, double YT) { RawConcat(1, 0, 0, 1, XT, YT); }

// Factors apply as given, with no unit conversion.
void TPDFCanvas::Scale(double SX, double SY) { RawConcat(SX, 0, 0, SY, 0, 0); }

void TPDFCanvas::Rotate(double Angle)
{
    // Positive angles turn counterclockwise in point space, where y runs up.
    const double r = Angle * 0.017453292519943295;
    RawConcat(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0);
}

// ---------------------------------------------------------------- images

void TPDFCanvas::ShowImage(int ImageIndex, double x, double y, double w, double h, double angle)
{
    // Zero width or height draws nothing. The caller's y is the image top, but the image is placed
    // by its lower-left corner: with FD2P 1 and FHeight 842, y 100 and h 50 give 692.
    if (w == 0 || h == 0)
        return;
    RawShowImage(ImageIndex, ExtToIntX(x), ExtToIntY(y) - h / FD2P, w / FD2P, h / FD2P, angle);
}

// Throws for an index outside the engine's image list. Each distinct image is named /ImgN by its
// position in FLinkedImages, matching ResourceLines, and sets the gray or colour ProcSet flag. The
// image fills the unit square, so it is moved to (x, y), rotated about that corner and scaled to w
// by h, all between q and Q.
void TPDFCanvas::RawShowImage(int ImageIndex, double x, double y, double w, double h, double angle)
{
    const auto &images = FEngine->Resources.Images;
    if (ImageIndex < 0 || std::size_t(ImageIndex) >= images.size())
        throw EPDFError("Out of range");
    TPDFImage *image = images[std::size_t(ImageIndex)];
    if (image->IsGrayOrBW())
        FGrayUsed = true;
    else
        FColorUsed = true;
    auto it = std::find(FLinkedImages.begin(), FLinkedImages.end(), image);
    if (it == FLinkedImages.end())
        it = FLinkedImages.insert(FLinkedImages.end(), image);
    GStateSave();
    RawConcat(1, 0, 0, 1, x, y);
    if (std::fabs(angle) > 0.001)
        Rotate(angle);
    RawConcat(w, 0, 0, h, 0, 0);
    AppendAction("/Img" + IStr(int(it - FLinkedImages.begin())) + " Do");
    GStateRestore();
}

// ---------------------------------------------------------------- text object and state

void TPDFCanvas::BeginText()
{
    if (FTextInited)
        return;
    AppendAction("BT");
    FTextInited = true;
    // BT resets the text matrix, so TP returns to the origin too.
    TP = DPoint(0, 0);
}

void TPDFCanvas::EndText()
{
    if (!FTextInited)
        return;
    AppendAction("ET");
    FTextInited = false;
}

// Only a change of name, style or size, or a switch from a standard font, forces a new Tf; the
// charset is taken on every call, with DEFAULT_CHARSET replaced by the system default.
void TPDFCanvas::SetActiveFont(const PDFString &FontName, TPDFFontStyles FontStyle, double FontSize, int FontCharset)
{
    if (!(FontName == FCurrentFontName && FontStyle == FCurrentFontStyle && FontSize == FCurrentFontSize
          && FIsTrueType)) {
        FCurrentFontName = FontName;
        FCurrentFontStyle = FontStyle;
        FCurrentFontSize = FontSize;
        FFontIsChanged = true;
        FUnicodeUse = false;
    }
    FCharset = FontCharset == DEFAULT_CHARSET ? SystemDefaultCharset : FontCharset;
    FIsTrueType = true;
}

// Charset 0 sends text bytes out unconverted.
void TPDFCanvas::SetActiveFont(TPDFStdFont StdFont, double FontSize)
{
    if (StdFont == FStdFont && FontSize == FCurrentFontSize && !FIsTrueType)
        return;
    FStdFont = StdFont;
    FCurrentFontSize = FontSize;
    FIsTrueType = false;
    FCharset = 0;
    FUnicodeUse = false;
    FFontIsChanged = true;
}

TPDFFont *TPDFCanvas::ReceiveFont(bool IsUnicode)
{
    if (FIsTrueType)
        return FFonts->GetFontByInfo(FCurrentFontName, FCurrentFontStyle, IsUnicode);
    return FFonts->GetFontByInfo(FStdFont);
}

// Tf always uses size 1; the size is applied in the text matrix by RawSetTextPosition. A new Tf is
// written only when the font changed or text switches between single-byte and Unicode form, and
// FCurrentFontIndex records the save depth for GStateRestore.
void TPDFCanvas::SetCurrentFont(bool Unicode)
{
    if (!FFontIsChanged && FUnicodeUse == Unicode)
        return;
    BeginText();
    FTextUsed = true;
    FCurrentFont = ReceiveFont(Unicode);
    if (std::find(FLinkedFont.begin(), FLinkedFont.end(), FCurrentFont) == FLinkedFont.end())
        FLinkedFont.push_back(FCurrentFont);
    AppendAction("/" + FCurrentFont->GetAlias() + " 1 Tf");
    FCurrentFont->SetUsed();
    FFontIsChanged = false;
    FUnicodeUse = Unicode;
    FCurrentFontIndex = FSaveCount;
}

// The cached spacing values hold what was written; a value that writes the
// same text as the cached one is the same value.
void TPDFCanvas::SetCharacterSpacing(double Spacing) { SetIntCharacterSpacing(Spacing / FD2P); }

void TPDFCanvas::SetIntCharacterSpacing(double Spacing)
{
    if (FormatFloat(Spacing, true) == FormatFloat(FCharSpace, true))
        return;
    BeginText();
    AppendAction(FormatFloat(Spacing, true) + " Tc");
    FCharSpace = Spacing;
}

void TPDFCanvas::SetWordSpacing(double Spacing)
{
    const double s = Spacing / FD2P;
    if (F(s) == F(FWordSpace))
        return;
    BeginText();
    AppendAction(F(s) + " Tw");
    FWordSpace = s;
}

void TPDFCanvas::SetHorizontalScaling(double Scale)
{
    if (F(Scale) == F(FHorizontalScaling))
        return;
    BeginText();
    AppendAction(F(Scale) + " Tz");
    FHorizontalScaling = Scale;
}

// Always written; FRender also decides how PaintTextLines paints underline and strike-out
// rectangles.
void TPDFCanvas::SetTextRenderingMode(int Mode)
{
    BeginText();
    AppendAction(IStr(Mode) + " Tr");
    FRender = Mode;
}

// Ascent in points, size times ascent per thousand; 0 when positions are baselines. A stale
// current font is replaced by a fresh lookup for the measurement.
double TPDFCanvas::GetRawTextHeight()
{
    if (FBaseLine)
        return 0;
    TPDFFont *font = FFontIsChanged || !FCurrentFont ? ReceiveFont(false) : FCurrentFont;
    return FCurrentFontSize * font->GetAscent() / 1000;
}

// ---------------------------------------------------------------- conversions

std::u16string TPDFCanvas::ToUnicode(const PDFString &Text) const
{
    std::u16string u;
    // Throws when the text cannot be converted from the code page of the current charset.
    if (!CodePageToUtf16(CharSetToCodePage(FCharset), Text, u))
        throw EPDFError("Cannot convert text to unicode");
    return u;
}

// Characters with no single-byte code become '?'.
PDFString TPDFCanvas::ToAnsi(const std::u16string &Text) const
{
    PDFString s;
    for (char16_t c : Text)
        s += IsANSICode(c) ? char(ANSIUNICODEToByte(c)) : '?';
    return s;
}

// ---------------------------------------------------------------- positioned text

void TPDFCanvas::RawSetTextPosition(double X, double Y, double Orientation)
{
    BeginText();
    // The matrix is the rotation scaled by the font size, since Tf used size 1: orientation 90
    // with size 12 gives [0 12 -12 0 X Y]. Tm is absolute, so TP holds the line start that
    // PaintTextLines uses.
    const double r = Orientation * Pi / 180, s = FCurrentFontSize;
    AppendAction(F(std::cos(r) * s) + " " + F(std::sin(r) * s) + " " + F(-std::sin(r) * s) + " "
                 + F(std::cos(r) * s) + " " + F(X) + " " + F(Y) + " Tm");
    FRealAngle = Orientation;
    TP = DPoint(X, Y);
}

// The caller's point is the top of the text; the baseline lies one ascent below it along the
// rotated downward direction. At orientation 0 with height 9, device y 100 and FHeight 842 the
// baseline is at 733; at 90 degrees the shift is +9 in x instead.
void TPDFCanvas::PositionText(double X, double Y, double Orientation)
{
    const double h = GetRawTextHeight();
    double x, y;
    if (Orientation == 0) {
        x = ExtToIntX(X);
        y = ExtToIntY(Y) - h;
    } else {
        const double a = Orientation * Pi / 180;
        x = ExtToIntX(X) + h * std::sin(a);
        y = ExtToIntY(Y) - h * std::cos(a);
    }
    RawSetTextPosition(x, y, Orientation);
}

// Device advances become unscaled text space, divided by FD2P into points and then by the font
// size: 16 units at FD2P 1.333 and size 12 give 1.0. A null Dx gives an empty vector; otherwise Dx
// must hold Count values.
std::vector<float> TPDFCanvas::TextSpaceAdvances(const float *Dx, int Count) const
{
    std::vector<float> r;
    if (!Dx)
        return r;
    r.reserve(std::size_t(std::max(Count, 0)));
    for (int i = 0; i < Count; ++i)
        r.push_back(float(Dx[i] / FD2P / FCurrentFontSize));
    return r;
}

// Links are searched only in unrotated text; the callback measures the text before and inside a
// link in device units.
void TPDFCanvas::TextOut(double X, double Y, double Orientation, const PDFString &TextStr)
{
    if (TextStr.empty())
        return;
    PositionText(X, Y, Orientation);
    TextShow(TextStr);
    if (Orientation == 0 && OnAutoUrl)
        AutoLinks(X, Y, TextStr, [&](int a, int b) { return GetTextWidth(TextStr.substr(std::size_t(a), std::size_t(b - a))); });
}

// Standard fonts get the text as single bytes, with '?' where no byte exists.
void TPDFCanvas::TextOut(double X, double Y, double Orientation, const std::u16string &Text)
{
    if (FIsTrueType)
        UnicodeTextOut(X, Y, Orientation, Text.data(), int(Text.size()));
    else
        TextOut(X, Y, Orientation, ToAnsi(Text));
}

namespace {
// Sum of the caller's advances over [a, b), device units.
double AdvanceSum(const float *Dx, int a, int b)
{
    double s = 0;
    for (int i = a; i < b; ++i)
        s += Dx[i];
    return s;
}

// One byte per character keeps indexes found by the link scan equal to indexes into Text.
std::string LowBytes(const char16_t *Text, int Len)
{
    std::string s;
    for (int i = 0; i < Len; ++i)
        s += char(Text[i] & 0xFF);
    return s;
}
} // namespace

// A null Dx falls back to plain output; otherwise Dx needs one value per byte.
void TPDFCanvas::ExtTextOut(double X, double Y, double Orientation, const PDFString &TextStr, const float *Dx)
{
    if (!Dx) {
        TextOut(X, Y, Orientation, TextStr);
        return;
    }
    if (TextStr.empty())
        return;
    PositionText(X, Y, Orientation);
    ExtTextShow(TextStr, TextSpaceAdvances(Dx, int(TextStr.size())));
    if (Orientation == 0 && OnAutoUrl)
        AutoLinks(X, Y, TextStr, [&](int a, int b) { return AdvanceSum(Dx, a, b); });
}

void TPDFCanvas::ExtTextOut(double X, double Y, double Orientation, const std::u16string &Text, const float *Dx)
{
    if (FIsTrueType)
        ExtUnicodeTextOut(X, Y, Orientation, Text.data(), int(Text.size()), Dx);
    else
        ExtTextOut(X, Y, Orientation, ToAnsi(Text), Dx);
}

void TPDFCanvas::UnicodeTextOut(double X, double Y, double Orientation, const char16_t *Text, int Len)
{
    if (!Text || Len <= 0)
        return;
    PositionText(X, Y, Orientation);
    UnicodeTextShow(Text, Len);
    if (Orientation == 0 && OnAutoUrl)
        AutoLinks(X, Y, LowBytes(Text, Len), [&](int a, int b) { return GetUnicodeWidth(Text + a, b - a); });
}

void TPDFCanvas::ExtUnicodeTextOut(double X, double Y, double Orientation, const char16_t *Text, int Len,
                                   const float *DX)
{
    if (!DX) {
        UnicodeTextOut(X, Y, Orientation, Text, Len);
        return;
    }
    if (!Text || Len <= 0)
        return;
    PositionText(X, Y, Orientation);
    ExtUnicodeTextShow(Text, Len, TextSpaceAdvances(DX, Len));
    if (Orientation == 0 && OnAutoUrl)
        AutoLinks(X, Y, LowBytes(Text, Len), [&](int a, int b) { return AdvanceSum(DX, a, b); });
}

// The values are used as glyph IDs, not characters, and no links are searched.
void TPDFCanvas::ExtGlyphTextOut(double X, double Y, double Orientation, const char16_t *Text, int Len,
                                 const float *DX)
{
    if (!Text || Len <= 0)
        return;
    PositionText(X, Y, Orientation);
    ExtGlyphTextShow(Text, Len, TextSpaceAdvances(DX, Len));
}

// ---------------------------------------------------------------- show operations

void TPDFCanvas::TextShow(PDFString TextStr)
{
    // Control bytes become spaces. A non-zero charset sends the text through Unicode; otherwise
    // the single-byte font shows it directly, with byte 0xA0 as a space for TrueType fonts.
    // FillUsed records the bytes shown on the font.
    FTextUsed = true;
    for (char &c : TextStr)
        if (std::uint8_t(c) < 32)
            c = ' ';
    if (FCharset != 0) {
        const std::u16string u = ToUnicode(TextStr);
        UnicodeTextShow(u.data(), int(u.size()));
        return;
    }
    SetCurrentFont(false);
    if (FIsTrueType)
        std::replace(TextStr.begin(), TextStr.end(), '\xA0', ' ');
    FCurrentFont->FillUsed(TextStr);
    AppendAction("(" + EscapeSpecialChar(TextStr) + ") Tj");
    if (FCurrentFontStyle.Contains(TPDFFontStyle::fsUnderline) || FCurrentFontStyle.Contains(TPDFFontStyle::fsStrikeOut))
        PaintTextLines(RawGetTextWidth(TextStr));
}

// Splits the text into runs of one kind: characters with a single-byte code, or all of them for
// standard fonts, go out as bytes with the single-byte font, the rest as hex glyph IDs with the
// Unicode font. SetCurrentFont writes Tf at each change of kind, so five bytes followed by two
// other characters give two Tf and two Tj.
void TPDFCanvas::UnicodeTextShow(const char16_t *Text, int Len)
{
    if (!Text || Len <= 0)
        return;
    std::u16string t(Text, std::size_t(Len)); // the caller's text stays as it is
    std::replace(t.begin(), t.end(), u'\u00A0', u' ');
    FTextUsed = true;
    auto ansi = [&](char16_t c) { return IsANSICode(c) || !FIsTrueType; };
    std::size_t i = 0;
    while (i < t.size()) {
        const bool kind = ansi(t[i]);
        std::size_t j = i;
        while (j < t.size() && ansi(t[j]) == kind)
            ++j;
        SetCurrentFont(!kind);
        if (kind) {
            PDFString bytes;
            for (std::size_t k = i; k < j; ++k) {
                const std::uint8_t b = IsANSICode(t[k]) ? ANSIUNICODEToByte(t[k]) : '?';
                bytes += char(b < 32 ? ' ' : b);
            }
            FCurrentFont->FillUsed(bytes);
            AppendAction("(" + EscapeSpecialChar(bytes) + ") Tj");
        } else {
            // Reached only with TrueType fonts, since for standard fonts every character counts as
            // single-byte.
            auto &ttf = static_cast<TPDFTrueTypeUnicodeFont *>(FCurrentFont)->TTFInfo();
            PDFString hex;
            for (std::size_t k = i; k < j; ++k)
                hex += WordToHex(std::uint16_t(ttf.GetCharID(t[k])));
            AppendAction("<" + hex + "> Tj");
        }
        i = j;
    }
    if (FCurrentFontStyle.Contains(TPDFFontStyle::fsUnderline) || FCurrentFontStyle.Contains(TPDFFontStyle::fsStrikeOut))
        PaintTextLines(RawGetUnicodeWidth(t.data(), int(t.size())));
}

// Scaling, word and character spacing are reset so only the Td offsets place glyphs. Each
// character is its own Tj followed by Td of its advance; Td moves the line start, not the point
// after the glyph, so glyphs land at the running sum: advances 0.5 and 0.6 put the third glyph at
// 1.1 whatever the widths.
void TPDFCanvas::ExtTextShow(PDFString TextStr, const std::vector<float> &Dx)
{
    if (TextStr.empty())
        return;
    FTextUsed = true;
    SetHorizontalScaling(100);
    SetWordSpacing(0);
    SetIntCharacterSpacing(0);
    if (FCharset != 0) {
        const std::u16string u = ToUnicode(TextStr);
        ExtUnicodeTextShow(u.data(), int(u.size()), Dx);
        return;
    }
    SetCurrentFont(false);
    for (char &c : TextStr)
        if (std::uint8_t(c) < 32 || (FIsTrueType && c == '\xA0'))
            c = ' ';
    FCurrentFont->FillUsed(TextStr);
    double sum = 0;
    for (std::size_t i = 0; i < TextStr.size(); ++i) {
        const double dx = i < Dx.size() ? Dx[i] : 0;
        sum += dx;
        AppendAction("(" + EscapeSpecialChar(TextStr.substr(i, 1)) + ") Tj " + F(dx) + " 0 Td");
    }
    if (FCurrentFontStyle.Contains(TPDFFontStyle::fsUnderline) || FCurrentFontStyle.Contains(TPDFFontStyle::fsStrikeOut))
        PaintTextLines(sum * FCurrentFontSize);
}

// Groups consecutive items of one kind into one Tj while each natural width, scaled by Tz, is
// within Tolerance of its wanted advance; their mean difference becomes Tc. The first item outside
// the tolerance still joins and ends the run, and a Td by the run's total advance puts the next
// run in place. With tolerance 0.15, widths 0.5, 0.5, 0.5 and advances 0.55, 0.55, 0.9 give Tc
// 0.05, one Tj of three, then Td 2.0 if items follow.
void TPDFCanvas::WriteRuns(const std::vector<TRunItem> &Items, double Tolerance)
{
    const double scale = FHorizontalScaling != 100 ? FHorizontalScaling / 100 : 1;
    std::size_t i = 0;
    while (i < Items.size()) {
        const bool kind = Items[i].Ansi;
        SetCurrentFont(!kind);
        double natural = 0, advance = 0;
        int count = 0;
        const std::size_t start = i;
        for (;;) {
            if (i == Items.size() || Items[i].Ansi != kind) {
                if (count > 0)
                    SetIntCharacterSpacing((advance - natural) / count);
                break;
            }
            const double w = Items[i].Width * scale;
            if (std::fabs(w - Items[i].Advance) <= Tolerance) {
                natural += w;
                advance += Items[i].Advance;
                ++count;
                ++i;
                continue;
            }
            if (count > 0)
                SetIntCharacterSpacing((advance - natural) / count);
            advance += Items[i].Advance;
            ++count;
            ++i;
            break;
        }
        if (kind) {
            PDFString bytes;
            for (std::size_t k = start; k < i; ++k)
                bytes += char(Items[k].Code);
            FCurrentFont->FillUsed(bytes);
            AppendAction("(" + EscapeSpecialChar(bytes) + ") Tj");
        } else {
            PDFString hex;
            for (std::size_t k = start; k < i; ++k)
                hex += WordToHex(Items[k].Code);
            AppendAction("<" + hex + "> Tj");
        }
        if (i < Items.size())
            AppendAction(F(advance) + " 0 Td");
    }
}

// Natural widths come from font metrics in thousandths, advances from DX in text space; missing DX
// entries count as zero. Single-byte codes below 32 become spaces, as in TextShow.
void TPDFCanvas::ExtUnicodeTextShow(const char16_t *Text, int Len, const std::vector<float> &DX)
{
    if (!Text || Len <= 0)
        return;
    SetWordSpacing(0);
    FTextUsed = true;
    TPDFFont *ansiFont = ReceiveFont(false);
    TPDFTrueTypeUnicodeFont *uniFont = nullptr;
    std::vector<TRunItem> items;
    double sum = 0;
    for (int i = 0; i < Len; ++i) {
        char16_t c = Text[i] == u'\u00A0' ? u' ' : Text[i];
        TRunItem item;
        item.Advance = std::size_t(i) < DX.size() ? DX[std::size_t(i)] : 0;
        sum += item.Advance;
        item.Ansi = IsANSICode(c) || !FIsTrueType;
        if (item.Ansi) {
            std::uint8_t b = IsANSICode(c) ? ANSIUNICODEToByte(c) : '?';
            if (b < 32)
                b = ' ';
            item.Code = b;
            item.Width = ansiFont->GetWidth(b) / 1000.0;
        } else {
            if (!uniFont)
                uniFont = static_cast<TPDFTrueTypeUnicodeFont *>(ReceiveFont(true));
            item.Code = std::uint16_t(uniFont->TTFInfo().GetCharID(c));
            item.Width = uniFont->TTFInfo().GetCharWidth(c) / 1000.0;
        }
        items.push_back(item);
    }
    WriteRuns(items, 0.15);
    if (FCurrentFontStyle.Contains(TPDFFontStyle::fsUnderline) || FCurrentFontStyle.Contains(TPDFFontStyle::fsStrikeOut))
        PaintTextLines(sum * FCurrentFontSize);
}

// Only a Unicode TrueType font can show glyph IDs; with any other font nothing is drawn. Each
// glyph is marked used on its font node.
void TPDFCanvas::ExtGlyphTextShow(const char16_t *Text, int Len, const std::vector<float> &DX)
{
    SetCurrentFont(true);
    auto *font = dynamic_cast<TPDFTrueTypeUnicodeFont *>(FCurrentFont);
    if (!font || !Text || Len <= 0)
        return;
    const bool lines =
        FCurrentFontStyle.Contains(TPDFFontStyle::fsUnderline) || FCurrentFontStyle.Contains(TPDFFontStyle::fsStrikeOut);
    // Without advances the glyphs go out in one Tj, and the line width is summed as
    // RawGetUnicodeWidth does, with nodes of character code 32 counted as blanks.
    if (DX.empty()) {
        PDFString hex;
        double widths = 0;
        int blanks = 0;
        for (int i = 0; i < Len; ++i) {
            TTTFTreeNode *node = font->GetNodeByID(Text[i]);
            node->Used = true;
            widths += node->Width;
            blanks += node->Code == 32;
            hex += WordToHex(Text[i]);
        }
        AppendAction("<" + hex + "> Tj");
        if (lines) {
            double w = widths * FCurrentFontSize / 1000;
            if (FHorizontalScaling != 100)
                w *= FHorizontalScaling / 100;
            if (FWordSpace > 0)
                w += FWordSpace * blanks;
            if (FCharSpace > 0)
                w += FCharSpace * Len;
            PaintTextLines(w);
        }
        return;
    }
    SetWordSpacing(0);
    std::vector<TRunItem> items;
    double sum = 0;
    for (int i = 0; i < Len; ++i) {
        TTTFTreeNode *node = font->GetNodeByID(Text[i]);
        node->Used = true;
        const double adv = std::size_t(i) < DX.size() ? DX[std::size_t(i)] : 0;
        sum += adv;
        items.push_back({false, Text[i], node->Width / 1000.0, adv});
    }
    WriteRuns(items, 0.1);
    if (lines)
        PaintTextLines(sum * FCurrentFontSize);
}

// Rectangles start at TP, the line start of the last Tm: the underline 0.05 of the size thick just
// below the baseline, the strike-out as thick a quarter of the size above it; rotated underlines
// sit 3 points below. They are painted like the text: mode 1 strokes, 2 fills and strokes, others
// fill. Drawing them ends the text object.
void TPDFCanvas::PaintTextLines(double Width)
{
    const double s = FCurrentFontSize, a = FRealAngle * Pi / 180;
    if (FCurrentFontStyle.Contains(TPDFFontStyle::fsUnderline)) {
        if (FRealAngle == 0)
            RawRect(TP.x, TP.y - 0.05 * s, Width, -0.05 * s);
        else
            RawRectRotated(TP.x + 3 * std::sin(a), TP.y - 3 * std::cos(a), Width, -0.05 * s, FRealAngle);
    }
    if (FCurrentFontStyle.Contains(TPDFFontStyle::fsStrikeOut)) {
        if (FRealAngle == 0)
            RawRect(TP.x, TP.y + s / 4, Width, 0.05 * s);
        else
            RawRectRotated(TP.x - std::sin(a) * s / 4, TP.y + std::cos(a) * s / 4, Width, 0.05 * s, FRealAngle);
    }
    switch (FRender) {
    case 1: Stroke(); break;
    case 2: FillAndStroke(); break;
    default: Fill(); break;
    }
}

// ---------------------------------------------------------------- measuring

double TPDFCanvas::RawGetTextWidth(const PDFString &Text)
{
    // Sums per-thousand widths, scales by size and Tz, then adds word spacing for each blank but a
    // final one and character spacing for each character but a final zero-width one. Widths 500
    // and 600 at size 10 give 11 points, 5.5 with Tz 50. A non-positive Tz gives 0.
    if (Text.empty() || FHorizontalScaling <= 0)
        return 0;
    if (FCharset != 0) {
        const std::u16string u = ToUnicode(Text);
        return RawGetUnicodeWidth(u.data(), int(u.size()));
    }
    TPDFFont *font = FFontIsChanged || FUnicodeUse || !FCurrentFont ? ReceiveFont(false) : FCurrentFont;
    double w = 0;
    int blanks = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        w += font->GetWidth(std::uint8_t(Text[i]));
        blanks += Text[i] == ' ' && i + 1 < Text.size();
    }
    w = w * FCurrentFontSize / 1000;
    if (FHorizontalScaling != 100)
        w *= FHorizontalScaling / 100;
    if (FWordSpace > 0)
        w += FWordSpace * blanks;
    if (FCharSpace > 0)
        w += FCharSpace * int(Text.size() - (font->GetWidth(std::uint8_t(Text.back())) == 0 ? 1 : 0));
    return w;
}

// Same sums per character; only single-byte blanks count for word spacing, and other characters
// take widths from the Unicode font.
double TPDFCanvas::RawGetUnicodeWidth(const char16_t *Text, int Len)
{
    if (!Text || Len <= 0 || FHorizontalScaling <= 0)
        return 0;
    TPDFFont *ansiFont = ReceiveFont(false);
    TPDFFont *uniFont = nullptr;
    double w = 0, last = 0;
    int blanks = 0;
    for (int i = 0; i < Len; ++i) {
        const char16_t c = Text[i] == u'\u00A0' ? u' ' : Text[i];
        double cw;
        if (IsANSICode(c) || !FIsTrueType) {
            cw = ansiFont->GetWidth(IsANSICode(c) ? ANSIUNICODEToByte(c) : '?');
            blanks += IsBlank(c) && i + 1 < Len;
        } else {
            if (!uniFont)
                uniFont = ReceiveFont(true);
            cw = uniFont->GetWidth(c);
        }
        w += cw;
        last = cw;
    }
    w = w * FCurrentFontSize / 1000;
    if (FHorizontalScaling != 100)
        w *= FHorizontalScaling / 100;
    if (FWordSpace > 0)
        w += FWordSpace * blanks;
    if (FCharSpace > 0)
        w += FCharSpace * (Len - (last == 0 ? 1 : 0));
    return w;
}

// Widths are measured in points and returned in device units.
double TPDFCanvas::GetTextWidth(const PDFString &Text) { return RawGetTextWidth(Text) * FD2P; }

double TPDFCanvas::GetTextWidth(const std::u16string &Text)
{
    if (FIsTrueType)
        return GetUnicodeWidth(Text.data(), int(Text.size()));
    return GetTextWidth(ToAnsi(Text));
}

double TPDFCanvas::GetUnicodeWidth(const char16_t *Text, int Len) { return RawGetUnicodeWidth(Text, Len) * FD2P; }

// ---------------------------------------------------------------- automatic links

void TPDFCanvas::AutoLinks(double X, double Y, const std::string &Text, const std::function<double(int, int)> &Width)
{
    // Prefixes match case-insensitively through lowered ASCII letters, only at the start or after
    // a space, and a link runs to the next space or the end. The box runs from Y to one font size
    // above when positions are baselines, or to the ascent below otherwise, with coordinates
    // truncated to int. Each prefix is scanned separately.
    std::string lower = Text;
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    static const char *const prefixes[] = {"http://", "ftp://", "mailto:"};
    for (const char *prefix : prefixes) {
        std::size_t pos = 0;
        while (pos < lower.size()) {
            const std::size_t p = lower.find(prefix, pos);
            if (p == std::string::npos)
                break;
            if (p > 0 && lower[p - 1] != ' ') { // inside a word
                pos = p + 1;
                continue;
            }
            std::size_t e = lower.find(' ', p);
            if (e == std::string::npos)
                e = lower.size();
            const double left = X + Width(0, int(p));
            const double right = left + Width(int(p), int(e));
            const double bottom = FBaseLine ? Y - FCurrentFontSize * FD2P : Y + GetRawTextHeight() * FD2P;
            OnAutoUrl(int(left), int(Y), int(right), int(bottom), Text.substr(p, e - p));
            pos = e;
        }
    }
}

// ---------------------------------------------------------------- boxes

std::vector<std::pair<int, int>> TPDFCanvas::WrapLines(const std::u16string &Text, double BoxWidthPt, int &Next,
                                                       int MaxLines)
{
    // Returns [start, end) pairs and sets Next to the first index not placed; CR, LF and CR LF end
    // a line. A character that would make the width reach BoxWidthPt breaks the line: a blank is
    // dropped there, otherwise the line ends at the last blank past its start, or an overlong word
    // is cut. With 10-point characters and box 30, "ab cd" gives [0, 2) and [3, 5).
    std::vector<std::pair<int, int>> lines;
    const int n = int(Text.size());
    int s = 0, i = 0, lastBlank = -1;
    double w = 0;
    while (i < n && int(lines.size()) < MaxLines) {
        const char16_t c = Text[std::size_t(i)];
        if (c == u'\r' || c == u'\n') {
            lines.emplace_back(s, i);
            i += c == u'\r' && i + 1 < n && Text[std::size_t(i) + 1] == u'\n' ? 2 : 1;
            s = i;
            w = 0;
            lastBlank = -1;
            continue;
        }
        // Font width, scaled, with the character spacing of a character of positive width.
        double cw = RawGetUnicodeWidth(&c, 1);
        if (FWordSpace > 0 && IsBlank(c) && i + 1 < n)
            cw += FWordSpace;
        // A line holds at least one character, however narrow the box.
        if (w + cw < BoxWidthPt || i == s) {
            w += cw;
            if (IsBlank(c))
                lastBlank = i;
            ++i;
            continue;
        }
        if (IsBlank(c)) { // the blank that does not fit ends a complete word
            lines.emplace_back(s, i);
            s = i + 1;
        } else if (lastBlank > s) {
            lines.emplace_back(s, lastBlank);
            s = lastBlank + 1;
        } else {
            lines.emplace_back(s, i);
            s = i;
        }
        i = s;
        w = 0;
        lastBlank = -1;
    }
    // The remainder forms a last line only when all text was read and room remains; text ending in
    // a line break adds no empty line.
    if (i >= n && s < n && int(lines.size()) < MaxLines) {
        lines.emplace_back(s, n);
        s = n;
    }
    Next = s;
    return lines;
}

// Returns next + 1, the one-based position of the first character not drawn, so Len + 1 when all
// fits. Unicode text whose font is taller than the box returns 1 without drawing. Interval limits
// the lines: height 100, size 12 and interval 20 give floor(4.4) + 1 = 5; a non-positive interval
// sets no limit. Line k is drawn at LTCornY + k·Interval.
int TPDFCanvas::BoxOut(int LTCornX, int LTCornY, int Interval, int BoxWidth, int BoxHeight, const std::u16string &Text,
                       bool Unicode)
{
    const double size = FCurrentFontSize * FD2P;
    if (Unicode && size > BoxHeight)
        return 1;
    int maxLines = INT_MAX;
    if (Interval > 0)
        maxLines = std::max(1, int(std::floor((BoxHeight - size) / Interval)) + 1);
    int next = 0;
    const auto lines = WrapLines(Text, BoxWidth / FD2P, next, maxLines);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::u16string line = Text.substr(std::size_t(lines[k].first), std::size_t(lines[k].second - lines[k].first));
        const double y = LTCornY + double(k) * Interval;
        if (Unicode) {
            UnicodeTextOut(LTCornX, y, 0, line.data(), int(line.size()));
        } else {
            PDFString bytes;
            for (char16_t c : line)
                bytes += char(ANSIUNICODEToByte(c));
            TextOut(LTCornX, y, 0, bytes);
        }
    }
    return next + 1;
}

// With charset 0 the bytes map to Unicode one for one, so the returned position counts bytes of
// TextStr; otherwise it counts UTF-16 units of the converted text.
int TPDFCanvas::TextOutBox(int LTCornX, int LTCornY, int Interval, int BoxWidth, int BoxHeight,
                           const PDFString &TextStr)
{
    if (FCharset != 0) {
        const std::u16string u = ToUnicode(TextStr);
        return UnicodeTextOutBox(LTCornX, LTCornY, Interval, BoxWidth, BoxHeight, u.data(), int(u.size()));
    }
    std::u16string u;
    for (char c : TextStr)
        u += char16_t(ByteToANSIUNICODE(std::uint8_t(c)));
    return BoxOut(LTCornX, LTCornY, Interval, BoxWidth, BoxHeight, u, false);
}

int TPDFCanvas::TextOutBox(int LTCornX, int LTCornY, int Interval, int BoxWidth, int BoxHeight,
                           const std::u16string &Text)
{
    if (FIsTrueType)
        return UnicodeTextOutBox(LTCornX, LTCornY, Interval, BoxWidth, BoxHeight, Text.data(), int(Text.size()));
    return TextOutBox(LTCornX, LTCornY, Interval, BoxWidth, BoxHeight, ToAnsi(Text));
}

int TPDFCanvas::UnicodeTextOutBox(int LTCornX, int LTCornY, int Interval, int BoxWidth, int BoxHeight,
                                  const char16_t *Text, int Len)
{
    if (!Text || Len <= 0)
        return 1;
    return BoxOut(LTCornX, LTCornY, Interval, BoxWidth, BoxHeight, std::u16string(Text, std::size_t(Len)), true);
}

// Counts wrapped lines without a limit; empty text gives 0.
int TPDFCanvas::GetTextRowCount(int BoxWidth, const PDFString &TextStr)
{
    std::u16string u;
    if (FCharset != 0)
        u = ToUnicode(TextStr);
    else
        for (char c : TextStr)
            u += char16_t(ByteToANSIUNICODE(std::uint8_t(c)));
    int next = 0;
    return int(WrapLines(u, BoxWidth / FD2P, next, INT_MAX).size());
}

int TPDFCanvas::GetTextRowCount(int BoxWidth, const std::u16string &Text)
{
    if (FIsTrueType)
        return GetUnicodeTextRowCount(BoxWidth, Text.data(), int(Text.size()));
    return GetTextRowCount(BoxWidth, ToAnsi(Text));
}

int TPDFCanvas::GetUnicodeTextRowCount(int BoxWidth, const char16_t *Text, int Len)
{
    if (!Text || Len <= 0)
        return 0;
    int next = 0;
    return int(WrapLines(std::u16string(Text, std::size_t(Len)), BoxWidth / FD2P, next, INT_MAX).size());
}

// Centres or right-aligns by the text width and uses the font size as the line height for vertical
// placement.
void TPDFCanvas::TextBox(TPDFRect Rect, const PDFString &Text, THorJust Hor, TVertJust Vert)
{
    NormalizeRect(Rect);
    const double w = GetTextWidth(Text), size = FCurrentFontSize * FD2P;
    double x = Rect.Left, y = Rect.Top;
    if (Hor == hjCenter)
        x = (Rect.Right - Rect.Left - w) / 2 + Rect.Left;
    else if (Hor == hjRight)
        x = Rect.Right - w;
    if (Vert == vjCenter)
        y = Rect.Top + (Rect.Bottom - Rect.Top - size) / 2;
    else if (Vert == vjDown)
        y = Rect.Bottom - size;
    TextOut(x, y, 0, Text);
}

// ---------------------------------------------------------------- owner's part

void TPDFCanvas::CloseContent()
{
    // Pops back to level 1, then closes the constructor's q, leaving the count at 0 so later calls
    // only end text.
    EndText();
    while (FSaveCount > 1)
        GStateRestore();
    if (FSaveCount == 1) {
        AppendAction("Q");
        FSaveCount = 0;
        FSavedStates.clear();
    }
}

// ProcSet lists only what was used. Font aliases and the GSN and ImgN names come from list
// positions, the same indexes the content used; ExtraXObjects join the same XObject dictionary.
std::vector<PDFString> TPDFCanvas::ResourceLines(const std::vector<PDFString> &ExtraXObjects) const
{
    std::vector<PDFString> r;
    r.push_back(PDFString("/ProcSet [/PDF ") + (FTextUsed ? "/Text " : "") + (FGrayUsed ? "/ImageB " : "")
                + (FColorUsed ? "/ImageC " : "") + "]");
    if (!FLinkedFont.empty()) {
        r.push_back("/Font <<");
        for (TPDFFont *f : FLinkedFont)
            r.push_back("/" + f->GetAlias() + " " + GetRef(f->GetID()));
        r.push_back(">>");
    }
    if (!FLinkedExtGState.empty()) {
        r.push_back("/ExtGState <<");
        for (std::size_t i = 0; i < FLinkedExtGState.size(); ++i)
            r.push_back("/GS" + IStr(int(i)) + " " + GetRef(FLinkedExtGState[i]->GetID()));
        r.push_back(">>");
    }
    if (!FLinkedImages.empty() || !ExtraXObjects.empty()) {
        r.push_back("/XObject <<");
        for (std::size_t i = 0; i < FLinkedImages.size(); ++i)
            r.push_back("/Img" + IStr(int(i)) + " " + GetRef(FLinkedImages[i]->GetID()));
        r.insert(r.end(), ExtraXObjects.begin(), ExtraXObjects.end());
        r.push_back(">>");
    }
    return r;
}

// /Length is the size after compression, adjusted by CryptedSize for encryption; ID is passed to
// the encryption as the object number.
void TPDFCanvas::SaveContentStream(int ID)
{
    TPDFMemoryStream text, packed;
    text.WriteString(Content().GetTextStr());
    TPDFMemoryStream *data = &text;
    if (FEngine->FCompression == ctFlate) {
        FlateCompress(text, packed);
        data = &packed;
    }
    FEngine->SaveToStream("/Length " + std::to_string(CryptedSize(FEngine->SecurityInfo, data->GetSize())));
    if (FEngine->FCompression == ctFlate)
        FEngine->SaveToStream("/Filter /FlateDecode");
    FEngine->StartStream();
    if (!FEngine->GetStream())
        throw EPDFError("Not set output stream.");
    CryptStreamToStream(FEngine->SecurityInfo, *data, *FEngine->GetStream(), ID);
    FEngine->CloseStream();
}

// ---------------------------------------------------------------- TPDFForm

TPDFForm::TPDFForm(TPDFEngine *Engine, TPDFFonts *FontManager) : TPDFCanvas(Engine, FontManager) {}

// FMatrix places the form, the BBox is its size in points, and its resources are written inline
// before the stream.
void TPDFForm::Save()
{
    CloseContent();
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /XObject");
    FEngine->SaveToStream("/Subtype /Form");
    FEngine->SaveToStream("/Matrix [" + F(FMatrix.a) + " " + F(FMatrix.b) + " " + F(FMatrix.c) + " " + F(FMatrix.d)
                          + " " + F(FMatrix.x) + " " + F(FMatrix.y) + " ]");
    FEngine->SaveToStream("/BBox [0 0 " + IStr(FWidth) + " " + IStr(FHeight) + "]");
    FEngine->SaveToStream("/Resources <<");
    for (const PDFString &line : ResourceLines())
        FEngine->SaveToStream(line);
    FEngine->SaveToStream(">>");
    SaveContentStream(GetID());
}

TPDFForm *TPDFForms::GetForm(int Index) const
{
    if (Index < 0 || std::size_t(Index) >= FList.size())
        throw EPDFError("Out of range");
    return FList[std::size_t(Index)].get();
}

void TPDFForms::Save()
{
    for (const auto &f : FList)
        f->Save();
}

// ---------------------------------------------------------------- TPDFGState

void TPDFGState::Save()
{
    // Only values that were set are written; /ca is the fill alpha, /CA the stroke alpha.
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /ExtGState");
    if (FLineCap)
        FEngine->SaveToStream("/LC " + IStr(int(*FLineCap)));
    if (FLineJoin)
        FEngine->SaveToStream("/LJ " + IStr(int(*FLineJoin)));
    if (FLineWidth)
        FEngine->SaveToStream("/LW " + F(*FLineWidth));
    if (FMitterLimit)
        FEngine->SaveToStream("/ML " + F(*FMitterLimit));
    if (FAlphaFill)
        FEngine->SaveToStream("/ca " + F(*FAlphaFill));
    if (FAlphaStroke)
        FEngine->SaveToStream("/CA " + F(*FAlphaStroke));
    FEngine->CloseObj();
}

TPDFGState *TPDFGStates::GetState(int Index) const
{
    if (Index < 0 || std::size_t(Index) >= FList.size())
        throw EPDFError("Out of range");
    return FList[std::size_t(Index)].get();
}

void TPDFGStates::Save()
{
    for (const auto &s : FList)
        s->Save();
}

// ---------------------------------------------------------------- pages

const TPDFPageDimensions PDFPageSizes[psEnv11 + 1] = {
    {612, 792},  // psLetter
    {595, 842},  // psA4
    {842, 1190}, // psA3
    {612, 1008}, // psLegal
    {516, 728},  // psB5
    {459, 649},  // psC5
    {595, 792},  // ps8x11
    {728, 1031}, // psB4
    {419, 595},  // psA5
    {612, 936},  // psFolio
    {522, 756},  // psExecutive
    {728, 1031}, // psEnvB4
    {499, 708},  // psEnvB5
    {323, 459},  // psEnvC6
    {312, 623},  // psEnvDL
    {279, 540},  // psEnvMonarch
    {279, 639},  // psEnv9
    {297, 684},  // psEnv10
    {324, 747},  // psEnv11
};

// Gives annotations the page's engine and canvas and stores new annotations in the page's list; it
// holds a reference to the page that owns it.
class TPDFPage::TAnnotationPage : public TPDFAnnotationPage {
public:
    explicit TAnnotationPage(TPDFPage &Page) : FPage(Page) {}
    TPDFEngine *AnnotationEngine() override { return FPage.FEngine; }
    TPDFCanvas &AnnotationCanvas() override { return FPage; }
    void AddAnnotation(std::unique_ptr<TPDFAnnotation> Annotation) override
    {
        FPage.FAnnotations.push_back(std::move(Annotation));
    }

private:
    TPDFPage &FPage;
};

// New pages are A4; automatic links become URL annotations only while the owner's AutoURLCreate is
// on.
TPDFPage::TPDFPage(TPDFEngine *Engine, TPDFPages *Owner, TPDFFonts *FontManager)
    : TPDFCanvas(Engine, FontManager), FAnnotationPage(std::make_unique<TAnnotationPage>(*this)), FOwner(Owner)
{
    SetSize(psA4);
    OnAutoUrl = [this](int Left, int Top, int Right, int Bottom, const PDFString &Url) {
        if (FOwner->AutoURLCreate())
            SetUrl(TPDFRect{Left, Top, Right, Bottom}, Url);
    };
}

TPDFPage::~TPDFPage()
{
    FCanvas.reset();
    FMeta.clear();
    FAnnotations.clear();
}

// Throws once drawing has begun or for a value outside psLetter..psEnv11; the metafile canvas is
// resized only when the dimensions change.
void TPDFPage::SetSize(TPDFPageSize Value)
{
    if (FActions)
        throw EPDFError("Page in progress");
    if (Value < psLetter || Value > psEnv11)
        throw EPDFError("Out of range");
    const int oldW = FWidth, oldH = FHeight;
    FSize = Value;
    FWidth = PDFPageSizes[Value].Width;
    FHeight = PDFPageSizes[Value].Height;
    if (FWidth != oldW || FHeight != oldH)
        ResizeCanvas();
}

// Width and height swap only when the shape disagrees: landscape on A4, 595 by 842, gives 842 by
// 595.
void TPDFPage::SetOrientation(TPDFPageOrientation Value)
{
    if (FActions)
        throw EPDFError("Page in progress");
    FOrientation = Value;
    if ((Value == poPagePortrait && FWidth > FHeight) || (Value == poPageLandscape && FHeight > FWidth)) {
        std::swap(FWidth, FHeight);
        ResizeCanvas();
    }
}

void TPDFPage::SetWidth(int Value)
{
    const int old = FWidth;
    TPDFCanvas::SetWidth(Value);
    if (FWidth != old)
        ResizeCanvas();
}

void TPDFPage::SetHeight(int Value)
{
    const int old = FHeight;
    TPDFCanvas::SetHeight(Value);
    if (FHeight != old)
        ResizeCanvas();
}

// The metafile canvas is sized in its own pixels, points times PPI over 72: 595 points at 96 PPI
// give 793.
void TPDFPage::OpenCanvas()
{
    FCanvas = std::make_unique<TMetafileCanvas>(MulDiv(FWidth, TMetafileCanvas::PixelsPerInch(), 72),
                                                MulDiv(FHeight, TMetafileCanvas::PixelsPerInch(), 72));
}

void TPDFPage::ResizeCanvas()
{
    // A surface of the new size; what was drawn before is lost, the canvas
    // a caller holds stays usable.
    if (FCanvas)
        FCanvas->Restart(MulDiv(FWidth, TMetafileCanvas::PixelsPerInch(), 72),
                         MulDiv(FHeight, TMetafileCanvas::PixelsPerInch(), 72));
}

// Throws when the owner has no image list or the index lies outside it.
void TPDFPage::SetThumbnail(int Value)
{
    TPDFImages *images = FOwner->Images();
    if (!images || Value < 0 || Value >= images->GetCount())
        throw EPDFError("Out of range");
    FThumbnail = Value;
}

TPDFAnnotation *TPDFPage::SetLinkToPage(const TPDFRect &ARect, int PageIndex, int TopOffset)
{
    TPDFAction *action = TPDFGotoPageAction::Create(FOwner->Actions(), PageIndex, TopOffset, true);
    TPDFActionAnnotation *link = TPDFActionAnnotation::Create(AnnotationPage(), ARect, action);
    link->SetBorderStyle(u"[]");
    return link;
}

TPDFAnnotation *TPDFPage::SetUrl(const TPDFRect &ARect, const PDFString &URL)
{
    TPDFAction *action = TPDFUrlAction::Create(FOwner->Actions(), URL);
    TPDFActionAnnotation *link = TPDFActionAnnotation::Create(AnnotationPage(), ARect, action);
    link->SetBorderStyle(u"[]");
    return link;
}

void TPDFPage::PlayMetaFile(const TMetafile &MF) { PlayMetaFile(MF, 0, 0, 1, 1); }

// The metafile is parsed into a new form sized to its extent; an empty extent adds nothing. The
// form's matrix places its top-left corner at (x, y) in device units: with FD2P 1, page height
// 842, form height 200, YScale 1 and y 100, its bottom sits at 542. It is drawn as /IFk, k its
// index in FMeta, the name Save lists.
void TPDFPage::PlayMetaFile(const TMetafile &MF, double x, double y, double XScale, double YScale)
{
    auto form = std::make_unique<TPDFForm>(FEngine, FOwner->Fonts());
    form->SetWidth(GetWidth());
    form->SetHeight(GetHeight());
    // The reference device is fixed: nothing is re-recorded, the scale stays 1.
    const double p = 1;
    {
        TEMWParser parser(form.get(), &FOwner->EMFOptions(), FOwner->Images(), FRes, &form->MutableContent());
        parser.LoadMetaFile(MF);
        const TEmfSize size = parser.GetMax();
        if (size.cx == 0 || size.cy == 0)
            return;
        form->SetWidth(std::abs(size.cx));
        form->SetHeight(std::abs(size.cy));
        parser.Execute();
    }
    EndText();
    const int k = int(FMeta.size());
    form->FMatrix.a = XScale / p;
    form->FMatrix.b = 0;
    form->FMatrix.c = 0;
    form->FMatrix.d = YScale / p;
    form->FMatrix.x = x / FD2P;
    form->FMatrix.y = (GetHeight() - YScale * form->GetHeight() / p - y) / FD2P;
    FMeta.push_back(std::move(form));
    AppendAction("q /IF" + IStr(k) + " Do Q");
}

// A form is listed once by pointer and drawn as /FrmN by its list position; cm places it with the
// same top-left arithmetic as PlayMetaFile.
void TPDFPage::PlayForm(TPDFForm *Form, double X, double Y, double XScale, double YScale)
{
    auto it = std::find(FForms.begin(), FForms.end(), Form);
    if (it == FForms.end())
        it = FForms.insert(FForms.end(), Form);
    const int k = int(it - FForms.begin());
    EndText();
    AppendAction("q");
    AppendAction(F(XScale) + " 0 0 " + F(YScale) + " " + F(X / FD2P) + " "
                 + F((GetHeight() - YScale * Form->GetHeight() - Y) / FD2P) + " cm");
    AppendAction("/Frm" + IStr(k) + " Do");
    AppendAction("Q");
}

// Closes the metafile canvas; only with AskCanvas is its drawing parsed into the content. The
// direct content is set aside, the parser writes into the emptied list, and the two are rejoined
// with the metafile lines first when CanvasOver is set. An empty extent leaves the direct content
// as it was.
void TPDFPage::CloseCanvas(bool AskCanvas)
{
    if (!FCanvas)
        return;
    const TMetafile mf = FCanvas->Close();
    FCanvas.reset();
    if (!AskCanvas)
        return;
    TPDFStringList &content = MutableContent();
    TEMWParser parser(this, &FOwner->EMFOptions(), FOwner->Images(), FRes, &content);
    parser.LoadMetaFile(mf);
    const TEmfSize size = parser.GetMax();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    EndText();
    std::vector<PDFString> direct;
    direct.reserve(std::size_t(content.GetCount()));
    for (int i = 0; i < content.GetCount(); ++i)
        direct.push_back(content.Get(i));
    content.Clear();
    // The parser's lines may end up before the direct ones, so the cached font is dropped and the
    // parser's first text writes its own Tf.
    FontChanged();
    parser.Execute();
    EndText();
    std::vector<PDFString> drawn;
    drawn.reserve(std::size_t(content.GetCount()));
    for (int i = 0; i < content.GetCount(); ++i)
        drawn.push_back(content.Get(i));
    content.Clear();
    // Later lines paint over earlier ones.
    const bool over = FOwner->EMFOptions().CanvasOver;
    for (const PDFString &line : over ? drawn : direct)
        content.Add(line);
    for (const PDFString &line : over ? direct : drawn)
        content.Add(line);
}

void TPDFPage::ReleaseContent()
{
    MutableContent().Clear();
    FMeta.clear();
}

// Closes the content, saves the metafile forms and annotations, writes the resources and the
// content stream as objects with fresh IDs, and last the page dictionary that refers to both. The
// /FrmN and /IFN names match the indexes used by PlayForm and PlayMetaFile.
void TPDFPage::Save()
{
    CloseContent();
    for (const auto &form : FMeta)
        form->Save();
    for (const auto &annotation : FAnnotations)
        FEngine->SaveObject(annotation.get());
    std::vector<PDFString> extra;
    for (std::size_t i = 0; i < FForms.size(); ++i)
        extra.push_back("/Frm" + IStr(int(i)) + " " + GetRef(FForms[i]->GetID()));
    for (std::size_t i = 0; i < FMeta.size(); ++i)
        extra.push_back("/IF" + IStr(int(i)) + " " + GetRef(FMeta[i]->GetID()));
    const int resources = FEngine->GetNextID();
    FEngine->StartObj(resources);
    for (const PDFString &line : ResourceLines(extra))
        FEngine->SaveToStream(line);
    FEngine->CloseObj();
    const int contents = FEngine->GetNextID();
    FEngine->StartObj(contents);
    SaveContentStream(contents);
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /Page");
    FEngine->SaveToStream("/Parent " + GetRef(FOwner->GetID()));
    FEngine->SaveToStream("/MediaBox [0 0 " + IStr(FWidth) + " " + IStr(FHeight) + "]");
    if (FThumbnail >= 0 && FOwner->Images())
        FEngine->SaveToStream("/Thumb " + GetRef(FOwner->Images()->GetImage(FThumbnail)->GetID()));
    static const char *const rotations[] = {"", "/Rotate 90", "/Rotate 180", "/Rotate 270"};
    if (FRotate != pr0)
        FEngine->SaveToStream(rotations[FRotate]);
    FEngine->SaveToStream("/Resources " + GetRef(resources));
    FEngine->SaveToStream("/Contents [" + GetRef(contents) + "]");
    if (!FAnnotations.empty()) {
        PDFString annots = "/Annots [";
        for (const auto &annotation : FAnnotations)
            annots += GetRef(annotation->GetID()) + " ";
        FEngine->SaveToStream(annots + "]");
    }
    FEngine->CloseObj();
}

// ---------------------------------------------------------------- TPDFPages

TPDFPages::TPDFPages(TPDFEngine *Engine, TPDFFonts *FontManager) : TPDFManager(Engine), FFonts(FontManager) {}

TPDFPages::~TPDFPages() { Clear(); }

void TPDFPages::Clear()
{
    FList.clear();
    FCurrentPage = nullptr;
    FCurrentPageIndex = -1;
    FAskCanvas = false;
}

// Closes the current page's canvas first, so its metafile is parsed if it was asked for; the new
// page becomes current with a fresh canvas.
TPDFPage *TPDFPages::Add()
{
    if (!FList.empty())
        CloseCanvas();
    FList.push_back(std::make_unique<TPDFPage>(FEngine, this, FFonts));
    FCurrentPage = FList.back().get();
    FCurrentPageIndex = int(FList.size()) - 1;
    CreateCanvas();
    return FCurrentPage;
}

// Throws when the page already has a canvas; FAskCanvas starts false for each new canvas.
void TPDFPages::CreateCanvas()
{
    if (FCurrentPage->FCanvas)
        throw EPDFError("Canvas for this page already created");
    FAskCanvas = false;
    FCurrentPage->OpenCanvas();
}

void TPDFPages::CloseCanvas()
{
    if (FCurrentPage)
        FCurrentPage->CloseCanvas(FAskCanvas);
    FAskCanvas = false;
}

// Throws for an index outside the page list; the old page's canvas is closed before the new one
// opens.
void TPDFPages::SetCurrentPage(int Index)
{
    if (Index < 0 || Index >= Count())
        throw EPDFError("Out of range");
    CloseCanvas();
    FCurrentPage = FList[std::size_t(Index)].get();
    FCurrentPageIndex = Index;
    CreateCanvas();
}

void TPDFPages::SaveIndex(int Index) { GetPage(Index)->Save(); }

TPDFPage *TPDFPages::GetPage(int Index) const
{
    if (Index < 0 || Index >= int(FList.size()))
        throw EPDFError("List index out of bounds (" + std::to_string(Index) + ")");
    return FList[std::size_t(Index)].get();
}

// Lists each page's reference under /Kids in list order.
void TPDFPages::Save()
{
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /Pages");
    FEngine->SaveToStream("/Kids [");
    for (const auto &page : FList)
        FEngine->SaveToStream(GetRef(page->GetID()) + " ");
    FEngine->SaveToStream("]");
    FEngine->SaveToStream("/Count " + IStr(Count()));
    FEngine->CloseObj();
}
