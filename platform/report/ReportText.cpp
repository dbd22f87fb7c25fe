/*
 * Breaks report text into display lines with Qt's text layout and records, for each line, the
 * x-offset of every UTF-16 unit so callers can place and measure characters. The font helpers give
 * line height and ascent in whole pixels, and DisplayFont copies a QFont into the display list's
 * font record. Layout uses design metrics, so widths do not depend on hinting.
 */
#include "platform/report/ReportText.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

std::vector<TReportTextLine> LayoutReportText(const QString &Text, const QFont &Font, int Width, bool WordWrap,
                                              bool WrapAnywhere)
{
    std::vector<TReportTextLine> result;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    const QStringList paragraphs = Text.split(breaks);
    // A trailing line break ends the last line; it does not start another.
    const qsizetype count = paragraphs.size() > 1 && paragraphs.last().isEmpty() ? paragraphs.size() - 1
                                                                                 : paragraphs.size();
    for (qsizetype pi = 0; pi < count; ++pi) {
        const QString &para = paragraphs[pi];
        // An empty paragraph, such as two breaks in a row, still takes a line, with no text and
        // zero width.
        if (para.isEmpty()) {
            result.push_back({});
            continue;
        }
        QTextLayout layout(para, Font);
        QTextOption opt;
        opt.setWrapMode(!WordWrap ? QTextOption::NoWrap
                        : WrapAnywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                       : QTextOption::WordWrap);
        opt.setUseDesignMetrics(true);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Widths below one pixel are raised to one, so every line gets a positive width.
            line.setLineWidth(std::max(1, Width));
        }
        layout.endLayout();
        for (int li = 0; li < layout.lineCount(); ++li) {
            const QTextLine line = layout.lineAt(li);
            int start = line.textStart();
            int len = line.textLength();
            // Trailing blanks left by the wrap are dropped, so Text, Positions and Width end at
            // the last visible character.
            while (len > 0 && para[start + len - 1].isSpace())
                --len;
            TReportTextLine out;
            out.Text = para.mid(start, len);
            const double x0 = line.cursorToX(start);
            out.Positions.resize(size_t(len) + 1);
            // Runs backwards so the entry after a low surrogate is already set when it is copied:
            // for "a" plus an emoji, Positions[2] takes Positions[3].
            for (int i = len; i >= 0; --i) {
                if (i < len && para[start + i].isLowSurrogate())
                    out.Positions[size_t(i)] = out.Positions[size_t(i) + 1];
                else
                    out.Positions[size_t(i)] = line.cursorToX(start + i) - x0;
            }
            // A surrogate pair's width goes to its first half.
            out.Width = out.Positions.back();
            result.push_back(std::move(out));
        }
    }
    return result;
}

int ReportLineHeight(const QFont &Font)
{
    const QFontMetricsF fm(Font);
    // Each part is rounded on its own so the height agrees with ReportAscent: ascent 11.5 and
    // descent 3.5 give 12 + 4 = 16.
    return int(std::lround(fm.ascent()) + std::lround(fm.descent()));
}

int ReportAscent(const QFont &Font)
{
    return int(std::lround(QFontMetricsF(Font).ascent()));
}

TDlFont DisplayFont(const QFont &Font)
{
    TDlFont f;
    f.FaceName = Font.family().toStdString();
    // QFont::pixelSize() is -1 when the size was given in points, so the point size is converted
    // instead.
    f.PixelSize = Font.pixelSize() > 0 ? Font.pixelSize() : PointsToPagePixels(Font.pointSizeF());
    f.Weight = Font.weight();
    f.Italic = Font.italic();
    f.Underline = Font.underline();
    f.StrikeOut = Font.strikeOut();
    return f;
}
