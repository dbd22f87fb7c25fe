/*
 * Turns a page display list into QPainter calls. DrawPage scales the painter to page pixels, clips
 * to the page and hands each item to TItemPainter through std::visit, one overload per item kind.
 * RenderPage makes a white image of the page's own pixel size and paints it at scale 1.
 */
#include "platform/report/PagePainter.h"

#include <QFont>
#include <QPainter>
#include <QString>

namespace {

// The low byte is red, the next green and the third blue; any higher bits are ignored.
QColor ToQColor(TColorRef C) { return QColor(int(C & 0xFF), int(C >> 8 & 0xFF), int(C >> 16 & 0xFF)); }

QRect ToQRect(const TDlRect &R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }

QFont ToQFont(const TDlFont &F)
{
    QFont f(QString::fromStdString(F.FaceName));
    f.setPixelSize(std::max(1, F.PixelSize));
    // The weight is clamped to the 100 to 900 range that QFont::Weight uses.
    f.setWeight(QFont::Weight(std::clamp(F.Weight, 100, 900)));
    f.setItalic(F.Italic);
    f.setUnderline(F.Underline);
    f.setStrikeOut(F.StrikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

struct TItemPainter {
    QPainter &p;

    void operator()(const TDlFillRect &R) const { p.fillRect(ToQRect(R.Rect), ToQColor(R.Color)); }

    void operator()(const TDlLine &L) const
    {
        QPen pen(ToQColor(L.Color));
        pen.setWidth(std::max(1, L.Width));
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // Pixel rows and columns: the line covers the pixels it names.
        const double half = 0.5;
        // The half-pixel offsets put a 1-pixel pen on the centres of the named pixels, and the +1
        // with a flat cap includes the end pixel. Example: (2,5) to (4,5) is drawn from (2,5.5) to
        // (5,5.5) and covers pixels 2, 3 and 4 of row 5.
        if (L.Y1 == L.Y2)
            p.drawLine(QPointF(L.X1, L.Y1 + half), QPointF(L.X2 + 1, L.Y2 + half));
        else if (L.X1 == L.X2)
            p.drawLine(QPointF(L.X1 + half, L.Y1), QPointF(L.X2 + half, L.Y2 + 1));
        else
            p.drawLine(QPointF(L.X1 + half, L.Y1 + half), QPointF(L.X2 + half, L.Y2 + half));
    }

    void operator()(const TDlText &T) const
    {
        if (T.Text.empty())
            return;
        p.save();
        p.setClipRect(ToQRect(T.Clip), Qt::IntersectClip);
        p.setFont(ToQFont(T.Font));
        p.setPen(ToQColor(T.Color));
        const QString s = QString::fromStdU16String(T.Text);
        // Each character at its own advance, as the metafiles place them.
        int x = T.X;
        for (qsizetype i = 0; i < s.size(); ++i) {
            // A surrogate pair is drawn as one character, but x still advances by both of its
            // entries.
            const qsizetype n = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
            p.drawText(QPointF(x, T.Y), s.mid(i, n));
            for (qsizetype k = 0; k < n; ++k)
                x += size_t(i + k) < T.Advances.size() ? T.Advances[size_t(i + k)] : 0;
            i += n - 1;
        }
        p.restore();
    }

    void operator()(const TDlPicture &P) const
    {
        const TEmfBitmap &b = P.Bitmap;
        // Only a buffer of exactly three bytes per pixel is accepted; anything else is skipped
        // instead of being read out of range.
        if (b.Width <= 0 || b.Height <= 0 || b.Rgb.size() != size_t(b.Width) * size_t(b.Height) * 3)
            return;
        // This QImage constructor wraps the buffer without copying it. That works because Bitmap
        // outlives the drawImage call; the row stride is Width * 3 with no padding.
        const QImage img(b.Rgb.data(), b.Width, b.Height, b.Width * 3, QImage::Format_RGB888);
        p.drawImage(QRectF(ToQRect(P.Box)), img);
    }
};

} // namespace

void DrawPage(QPainter &Painter, const TPageDisplayList &Page, double Scale)
{
    Painter.save();
    Painter.scale(Scale, Scale);
    // The clip is set after scaling, so it is in page pixels and cuts off anything beyond the
    // page's edges.
    Painter.setClipRect(QRect(0, 0, Page.Width, Page.Height), Qt::IntersectClip);
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Painter.setRenderHint(QPainter::TextAntialiasing, true);
    const TItemPainter painter{Painter};
    for (const TDlItem &item : Page.Items)
        std::visit(painter, item);
    Painter.restore();
}

QImage RenderPage(const TPageDisplayList &Page, QImage::Format Format)
{
    // Size at least 1 so that an empty page still gives a valid image.
    QImage img(std::max(1, Page.Width), std::max(1, Page.Height), QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    {
        // The painter's scope ends before the return, so painting is finished before the image is
        // converted or copied.
        QPainter p(&img);
        DrawPage(p, Page, 1.0);
    }
    // Converting only when another format is asked for; RGB32 is returned as painted.
    return Format == QImage::Format_RGB32 ? img : img.convertToFormat(Format);
}
