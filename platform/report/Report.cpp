/*
 * Lays a banded report out into display-list pages. TLayout::Run asks the host for records through
 * OnNeedData and offers each detail band, then the summary. Print measures a band, starts a new
 * page when it does not fit, and Draw emits fills, label text, pictures and frame lines clipped to
 * the space above the footer. NewPage reserves the footer's measured height and draws the page
 * header. EndPage draws the footer into that reserved space. TReport::Prepare runs the layout once
 * and keeps the pages until ReleasePages.
 */
#include "platform/report/Report.h"

#include "platform/report/ReportText.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

constexpr TColor White = 0xFFFFFF;

// Keeps only the low 24 bits, so colours that differ only above them compare equal, as the white
// check in Draw relies on.
TColorRef ColorRef(TColor C) { return uint32_t(C) & 0xFFFFFF; }

TDlRect Intersect(const TDlRect &A, const TDlRect &B)
{
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

// A picture at about 300 dpi of its box, never enlarged.
TEmfBitmap BitmapForBox(const QImage &Picture, int BoxWidth, int BoxHeight)
{
    // Example: with the page at 96 dpi, a box 96 pixels wide allows up to 300 bitmap pixels
    // across. Smaller pictures keep their size.
    const int maxW = std::max(1, int(std::lround(BoxWidth * 300.0 / PageDpi)));
    const int maxH = std::max(1, int(std::lround(BoxHeight * 300.0 / PageDpi)));
    QImage img = Picture;
    // The two axes are limited independently with IgnoreAspectRatio, so a picture can be squeezed
    // more along one axis than the other.
    if (img.width() > maxW || img.height() > maxH)
        img = img.scaled(std::min(img.width(), maxW), std::min(img.height(), maxH), Qt::IgnoreAspectRatio,
                         Qt::SmoothTransformation);
    if (img.hasAlphaChannel()) {
        // Transparent parts show the white paper.
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int a = qAlpha(p);
                // Blends each channel over white by alpha. Example: red 200 at alpha 128 gives
                // (200*128 + 255*127) / 255 = 227; alpha 0 gives pure white.
                flat.setPixel(x, y, qRgb((qRed(p) * a + 255 * (255 - a)) / 255, (qGreen(p) * a + 255 * (255 - a)) / 255,
                                         (qBlue(p) * a + 255 * (255 - a)) / 255));
            }
        img = flat;
    }
    // RGB888 rows can carry padding, so each scan line is copied separately into the tightly
    // packed buffer that TDlPicture expects.
    img = img.convertToFormat(QImage::Format_RGB888);
    TEmfBitmap b;
    b.Width = img.width();
    b.Height = img.height();
    b.Rgb.resize(size_t(b.Width) * size_t(b.Height) * 3);
    for (int y = 0; y < b.Height; ++y)
        std::copy_n(img.constScanLine(y), size_t(b.Width) * 3, b.Rgb.data() + size_t(y) * size_t(b.Width) * 3);
    return b;
}

} // namespace

QFont ReportFont(const QString &Family, double Points, bool Bold, bool Italic)
{
    QFont f(Family);
    // The pixel size is truncated to a whole number, but never below 1.
    f.setPixelSize(std::max(1, int(PointsToPagePixels(Points))));
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QFont ReportFont(const QFont &Font)
{
    QFont f(Font);
    // A font that already has a pixel size keeps it; only a point-sized font is converted.
    if (Font.pixelSize() <= 0)
        f.setPixelSize(std::max(1, int(PointsToPagePixels(Font.pointSizeF()))));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

int TReportLabel::LineHeight() const
{
    return ReportLineHeight(Font);
}

int TReportLabel::NeededHeight(const QString &Text) const
{
    const auto lines = LayoutReportText(Text, Font, Width, WordWrap, WrapAnywhere);
    return int(lines.size()) * LineHeight();
}

TReportLabel *TReportBand::AddLabel()
{
    auto l = std::make_unique<TReportLabel>();
    // The default height is one line at the font the label has now. A later change of Font does
    // not update it.
    l->Height = l->LineHeight();
    TReportLabel *r = l.get();
    m_controls.push_back(std::move(l));
    return r;
}

TReportPicture *TReportBand::AddPicture()
{
    auto p = std::make_unique<TReportPicture>();
    TReportPicture *r = p.get();
    m_controls.push_back(std::move(p));
    return r;
}

void TReportBand::BringToFront(TReportControl *Control)
{
    // A control that is not in this band, or null, is ignored.
    auto it = std::find_if(m_controls.begin(), m_controls.end(), [&](const auto &c) { return c.get() == Control; });
    if (it == m_controls.end())
        return;
    auto c = std::move(*it);
    m_controls.erase(it);
    // Draw walks the controls in vector order, so the last one is painted over the others.
    m_controls.push_back(std::move(c));
}

// ---------------------------------------------------------------- layout

class TReport::TLayout {
public:
    TLayout(TReport &R) : r(R)
    {
        pageW = r.PageWidthPx();
        pageH = r.PageHeightPx();
        left = MMToPagePixels(r.MarginLeftMM);
        top = MMToPagePixels(r.MarginTopMM);
        // At least one pixel below the top, so that oversized margins cannot turn the body
        // negative.
        bottom = std::max(top + 1, pageH - MMToPagePixels(r.MarginBottomMM));
        bandW = r.BandWidthPx();
    }

    void Run()
    {
        if (r.BeforePrint)
            r.BeforePrint();
        NewPage();
        if (r.TitleBand.Enabled)
            Print(r.TitleBand);
        for (;;) {
            bool more = false;
            if (r.OnNeedData)
                r.OnNeedData(more);
            if (!more)
                break;
            // Each record goes through Offer, so the detail band's BeforePrint can skip a single
            // record.
            Offer(r.DetailBand);
        }
        Offer(r.SummaryBand);
        EndPage();
    }

    std::vector<TPageDisplayList> pages;

private:
    // A band's before-print event, then the band when it is still wanted.
    void Offer(TReportBand &B)
    {
        bool print = true;
        if (B.BeforePrint)
            B.BeforePrint(B, print);
        if (print && B.Enabled)
            Print(B);
    }

    int LabelHeight(const TReportBand &B, const TReportLabel &L) const
    {
        int h = L.Height;
        if (L.AutoStretch)
            h = std::max(h, L.NeededHeight(CaptionOf(L)));
        (void)B;
        return h;
    }

    QString CaptionOf(const TReportLabel &L) const
    {
        if (L.PageNumberVar.isEmpty())
            return L.Caption;
        // Every occurrence of the variable is replaced by the current page number.
        return QString(L.Caption).replace(L.PageNumberVar, QString::number(pageNr));
    }

    int Measure(const TReportBand &B) const
    {
        int grow = 0;
        for (const auto &c : B.Controls()) {
            auto *l = dynamic_cast<const TReportLabel *>(c.get());
            if (!l || !l->Enabled || !l->AutoStretch)
                continue;
            // The band grows by the largest extra height any stretching label needs. Example: a
            // band of 40 whose label is set to 20 but needs 60 measures 80.
            grow = std::max(grow, LabelHeight(B, *l) - l->Height);
        }
        return std::max(0, B.Height + grow);
    }

    void NewPage()
    {
        ++pageNr;
        pages.emplace_back();
        TPageDisplayList &p = pages.back();
        p.Width = pageW;
        p.Height = pageH;
        // Every page starts with a white fill of its full size.
        p.Items.push_back(TDlFillRect{{0, 0, pageW, pageH}, ColorRef(White)});
        y = top;
        footerTop = bottom;
        if (r.PageFooterBand.Enabled)
            footerTop = std::max(top, bottom - Measure(r.PageFooterBand));
        if (r.PageHeaderBand.Enabled)
            Draw(r.PageHeaderBand, Measure(r.PageHeaderBand));
        // bodyStart marks where records begin, so Print can tell whether anything has been placed
        // on the page yet.
        bodyStart = y;
    }

    void EndPage()
    {
        if (r.PageFooterBand.Enabled) {
            y = footerTop;
            const int h = Measure(r.PageFooterBand);
            const int save = footerTop;
            // The footer itself may draw up to the bottom margin; the saved value is restored
            // afterwards.
            footerTop = bottom; // the footer itself may use the space it reserved
            Draw(r.PageFooterBand, h);
            footerTop = save;
        }
    }

    void Print(TReportBand &B)
    {
        const int h = Measure(B);
        // The page breaks only when something already stands in the body. A band taller than a
        // whole body is drawn on a fresh page and cut off rather than breaking pages forever.
        if (y + h > footerTop && y > bodyStart) {
            EndPage();
            NewPage();
        }
        Draw(B, h);
    }

    // Draws the band at y and moves y below it; what passes the page's
    // printable end is cut off.
    void Draw(const TReportBand &B, int H)
    {
        TPageDisplayList &p = pages.back();
        const int limit = std::min(footerTop, bottom);
        const TDlRect band{left, y, left + bandW, y + H};
        // limit is the footer's top, or the bottom margin while the footer draws, so body bands
        // never draw over the footer.
        const TDlRect visible = Intersect(band, {0, 0, pageW, limit});
        if (!visible.IsEmpty()) {
            // No fill is emitted for a white band, because the page is already white.
            if (ColorRef(B.Color) != ColorRef(White))
                p.Items.push_back(TDlFillRect{visible, ColorRef(B.Color)});
            for (const auto &c : B.Controls()) {
                if (!c->Enabled)
                    continue;
                if (auto *l = dynamic_cast<const TReportLabel *>(c.get()))
                    DrawLabel(B, *l, visible);
                else if (auto *pic = dynamic_cast<const TReportPicture *>(c.get()))
                    DrawPicture(*pic, visible);
            }
            auto line = [&](int x1, int y1, int x2, int y2) {
                // Lines that start or end at or below the limit are dropped whole; only the side
                // frames are shortened to lastY.
                if (y1 < limit && y2 < limit)
                    p.Items.push_back(TDlLine{x1, y1, x2, y2, 1, 0});
            };
            if (B.FrameTop)
                line(band.Left, band.Top, band.Right - 1, band.Top);
            if (B.FrameBottom)
                line(band.Left, band.Bottom - 1, band.Right - 1, band.Bottom - 1);
            const int lastY = std::min(band.Bottom, limit) - 1;
            if (B.FrameLeft)
                line(band.Left, band.Top, band.Left, lastY);
            if (B.FrameRight)
                line(band.Right - 1, band.Top, band.Right - 1, lastY);
        }
        // y never passes limit unless it is already beyond it. Example: y 900, H 200, limit 1000
        // gives 1000.
        y = std::min(y + H, std::max(y, limit));
    }

    void DrawLabel(const TReportBand &B, const TReportLabel &L, const TDlRect &Visible)
    {
        TPageDisplayList &p = pages.back();
        const int x0 = left + (L.AlignToBand ? 0 : L.Left);
        const int w = L.AlignToBand ? bandW : L.Width;
        const int h = LabelHeight(B, L);
        // The label's rectangle uses the stretched height, so an auto-stretch label is laid out in
        // full and only cut by the clip.
        const TDlRect rect{x0, y + L.Top, x0 + w, y + L.Top + h};
        const TDlRect clip = Intersect(rect, Visible);
        if (clip.IsEmpty())
            return;
        if (!L.Transparent)
            p.Items.push_back(TDlFillRect{clip, ColorRef(L.Color)});
        const QString text = CaptionOf(L);
        if (text.isEmpty())
            return;
        const auto lines = LayoutReportText(text, L.Font, w, L.WordWrap, L.WrapAnywhere);
        const int lineH = L.LineHeight();
        const int ascent = ReportAscent(L.Font);
        TDlFont font = DisplayFont(L.Font);
        for (size_t i = 0; i < lines.size(); ++i) {
            const TReportTextLine &ln = lines[i];
            const int lineTop = rect.Top + int(i) * lineH;
            // Lines that start below the visible part are not emitted. The line that straddles the
            // edge is kept and clipped by its Clip.
            if (lineTop >= clip.Bottom)
                break;
            if (ln.Text.isEmpty())
                continue;
            int x = rect.Left;
            const int lw = int(std::lround(ln.Width));
            if (L.Alignment == taRightJustify)
                x = rect.Right - lw;
            else if (L.Alignment == taCenter)
                x = rect.Left + (w - lw) / 2;
            TDlText t;
            t.X = x;
            // Y is the baseline: the line's top plus the font's ascent.
            t.Y = lineTop + ascent;
            t.Text = ln.Text.toStdU16String();
            t.Advances = RoundedAdvances(ln.Positions);
            t.Font = font;
            t.Color = ColorRef(L.FontColor);
            t.Clip = clip;
            p.Items.push_back(std::move(t));
        }
    }

    void DrawPicture(const TReportPicture &P, const TDlRect &Visible)
    {
        if (P.Picture.isNull() || P.Width <= 0 || P.Height <= 0)
            return;
        // The box is relative to the band's position on the page and ignores AlignToBand.
        const TDlRect box{left + P.Left, y + P.Top, left + P.Left + P.Width, y + P.Top + P.Height};
        // A picture is shown whole or not at all: a part would need its own resampling.
        if (Intersect(box, Visible) != box)
            return;
        TDlPicture pic;
        pic.Box = box;
        // The bitmap is resampled for the box on every page the picture appears on.
        pic.Bitmap = BitmapForBox(P.Picture, P.Width, P.Height);
        pages.back().Items.push_back(std::move(pic));
    }

    TReport &r;
    int pageW = 0, pageH = 0, left = 0, top = 0, bottom = 0, bandW = 0;
    int y = 0, footerTop = 0, bodyStart = 0, pageNr = 0;
};

TReport::TReport() = default;
TReport::~TReport() = default;

int TReport::BandWidthPx() const
{
    return std::max(0, PageWidthPx() - MMToPagePixels(MarginLeftMM) - MMToPagePixels(MarginRightMM));
}

void TReport::Prepare()
{
    // The host's records are asked for only once; ReleasePages clears the pages and allows another
    // run.
    if (m_prepared)
        return;
    TLayout layout(*this);
    layout.Run();
    // Pages are taken over only after the whole layout has run, so an exception during layout
    // leaves the report unprepared.
    m_pages = std::move(layout.pages);
    m_prepared = true;
}

void TReport::ReleasePages()
{
    m_pages.clear();
    m_prepared = false;
}
