/*
 * Turns a page display list into metafile bytes by visiting each item and emitting writer records
 * for it. TEmfPageWriter remembers the pen, brush, font and text colour it last set, and records
 * new objects only when an item needs different ones. Each replacement object is created and
 * selected before the one it replaces is deleted. Finish restores stock objects and deletes what
 * is left.
 */
#include "platform/gdi/EmfPage.h"

#include <optional>

namespace {

TEmfLogFont LogFontOf(const TDlFont &F)
{
    TEmfLogFont lf;
    lf.Height = -F.PixelSize;
    lf.Weight = F.Weight;
    lf.Italic = F.Italic;
    lf.Underline = F.Underline;
    lf.StrikeOut = F.StrikeOut;
    lf.CharSet = 1;         // DEFAULT_CHARSET
    lf.OutPrecision = 4;    // OUT_TT_PRECIS
    lf.Quality = 5;         // CLEARTYPE_QUALITY
    lf.PitchAndFamily = 0;
    lf.FaceName = Utf8ToUtf16(F.FaceName);
    return lf;
}

class TEmfPageWriter {
public:
    // Set once for the whole page, so every text item's Y is read as its baseline, and text leaves
    // the background under it untouched.
    explicit TEmfPageWriter(const TPageDisplayList &Page) : w(Page.Width, Page.Height)
    {
        w.SetBkMode(EMF_TRANSPARENT);
        w.SetTextAlign(EMF_TA_BASELINE);
    }

    void Draw(const TDlFillRect &R)
    {
        if (R.Rect.IsEmpty())
            return;
        // With no pen, the rectangle is only the brush fill.
        SelectPen(std::nullopt);
        SelectBrush(R.Color);
        w.Rectangle({R.Rect.Left, R.Rect.Top, R.Rect.Right, R.Rect.Bottom});
    }

    void Draw(const TDlLine &L)
    {
        // Lines are never recorded thinner than 1 pixel.
        SelectPen(std::pair(std::max(1, L.Width), L.Color));
        w.MoveToEx(L.X1, L.Y1);
        w.LineTo(L.X2, L.Y2);
    }

    void Draw(const TDlText &T)
    {
        if (T.Text.empty())
            return;
        // A new font object is recorded only when this item's font differs from the one last
        // selected.
        if (!font || !(*font == T.Font)) {
            const uint32_t slot = w.ExtCreateFontIndirectW(LogFontOf(T.Font));
            w.SelectObject(slot);
            if (fontSlot)
                w.DeleteObject(fontSlot);
            fontSlot = slot;
            font = T.Font;
        }
        if (!textColor || *textColor != T.Color) {
            w.SetTextColor(T.Color);
            textColor = T.Color;
        }
        const TEmfRect clip{T.Clip.Left, T.Clip.Top, T.Clip.Right, T.Clip.Bottom};
        std::vector<int32_t> dx = T.Advances;
        // The writer accepts either no advances or exactly one per text unit. Missing advances are
        // padded with 0, and extra ones are dropped.
        dx.resize(T.Text.size(), 0);
        w.ExtTextOutW(T.X, T.Y, T.Text, dx, EMF_ETO_CLIPPED, &clip);
    }

    void Draw(const TDlPicture &P)
    {
        if (P.Box.IsEmpty() || P.Bitmap.Width <= 0 || P.Bitmap.Height <= 0)
            return;
        // The box's right and bottom edges are exclusive, while TEmfRect is inclusive on all four
        // sides, hence the -1.
        w.StretchDIBits({P.Box.Left, P.Box.Top, P.Box.Right - 1, P.Box.Bottom - 1}, P.Bitmap);
    }

    std::vector<uint8_t> Finish()
    {
        // Stock objects back in, then every object of ours deleted.
        w.SelectObject(EMF_BLACK_PEN);
        w.SelectObject(EMF_WHITE_BRUSH);
        w.SelectObject(EMF_SYSTEM_FONT);
        // A slot of 0 means no object of that kind is held, since the writer never hands out slot
        // 0.
        for (uint32_t *slot : {&penSlot, &brushSlot, &fontSlot})
            if (*slot)
                w.DeleteObject(*slot);
        return w.Finish();
    }

private:
    // nullopt: no pen.
    void SelectPen(std::optional<std::pair<int32_t, TColorRef>> Pen)
    {
        // penSet tells the first call apart from an earlier choice of no pen; both leave pen
        // empty.
        if (penSet && pen == Pen)
            return;
        penSet = true;
        pen = Pen;
        if (!Pen) {
            w.SelectObject(EMF_NULL_PEN);
        } else {
            const uint32_t slot = w.CreatePen(EMF_PS_SOLID, Pen->first, Pen->second);
            w.SelectObject(slot);
            if (penSlot)
                w.DeleteObject(penSlot);
            penSlot = slot;
            return;
        }
        // Choosing no pen frees our pen object, once the stock null pen has replaced it in the
        // selection.
        if (penSlot) {
            w.DeleteObject(penSlot);
            penSlot = 0;
        }
    }

    void SelectBrush(TColorRef Color)
    {
        // An unchanged colour reuses the brush that is already selected.
        if (brush && *brush == Color)
            return;
        const uint32_t slot = w.CreateBrushIndirect(EMF_BS_SOLID, Color);
        w.SelectObject(slot);
        if (brushSlot)
            w.DeleteObject(brushSlot);
        brushSlot = slot;
        brush = Color;
    }

    TEmfWriter w;
    bool penSet = false;
    std::optional<std::pair<int32_t, TColorRef>> pen;
    std::optional<TColorRef> brush;
    std::optional<TDlFont> font;
    std::optional<TColorRef> textColor;
    uint32_t penSlot = 0, brushSlot = 0, fontSlot = 0;
};

} // namespace

std::vector<uint8_t> PageToEmf(const TPageDisplayList &Page)
{
    TEmfPageWriter p(Page);
    for (const TDlItem &item : Page.Items)
        std::visit([&](const auto &i) { p.Draw(i); }, item);
    return p.Finish();
}
