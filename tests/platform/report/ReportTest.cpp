/*
 * Builds reports from TSample, whose data event offers Rows records and whose detail event numbers
 * each record and hides every seventh. It then checks the display-list pages that Prepare lays
 * out. The cases cover page count and size, numbered page headers, a title on the first page only,
 * and bands kept above the footer. They also cover stretched labels growing their band, a band too
 * tall for a page being cut, text wrapping, an empty report, the summary's print event, painting
 * to an image, and a page smaller than its margins. Texts and Has look only at text items and
 * match whole texts.
 */
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportText.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// Items holds variants; only the TDlText ones are collected, in page order.
std::vector<QString> Texts(const TPageDisplayList &Page)
{
    std::vector<QString> r;
    for (const TDlItem &i : Page.Items)
        if (auto *t = std::get_if<TDlText>(&i))
            r.push_back(QString::fromStdU16String(t->Text));
    return r;
}

// Matches whole texts, so "Zeile 1" does not match "Zeile 17".
bool Has(const TPageDisplayList &Page, const QString &S)
{
    for (const QString &t : Texts(Page))
        if (t == S)
            return true;
    return false;
}

// A report of Rows detail rows "Zeile n", a title, a header and a footer.
struct TSample {
    TReport Report;
    int Rows = 0;
    int Pulled = 0;
    int Printed = 0;
    TReportLabel *Cell = nullptr;

    explicit TSample(int RowCount) : Rows(RowCount)
    {
        TReportLabel *head = Report.PageHeaderBand.AddLabel();
        head->Caption = QStringLiteral("Seite <seite>");
        head->PageNumberVar = QStringLiteral("<seite>");
        head->AlignToBand = true;
        head->Top = 4;
        // The header is the label's height plus the same 4 px gap above and below it.
        Report.PageHeaderBand.Height = head->Top * 2 + head->Height;
        TReportLabel *foot = Report.PageFooterBand.AddLabel();
        foot->Caption = QStringLiteral("Fuß");
        foot->AlignToBand = true;
        foot->Alignment = taRightJustify;
        Report.PageFooterBand.Height = 20;
        TReportLabel *title = Report.TitleBand.AddLabel();
        title->Caption = QStringLiteral("Dateiname");
        title->Width = 200;
        Report.TitleBand.Height = 20;
        Cell = Report.DetailBand.AddLabel();
        Cell->Width = 300;
        Cell->AutoStretch = true;
        Report.DetailBand.Height = 40;
        Report.DetailBand.FrameTop = true;
        Report.OnNeedData = [this](bool &More) {
            // Another record is offered while fewer than Rows have been numbered; BeforePrint does
            // the counting.
            More = Pulled < Rows;
        };
        Report.DetailBand.BeforePrint = [this](TReportBand &, bool &PrintBand) {
            ++Pulled;
            Cell->Caption = QStringLiteral("Zeile %1").arg(Pulled);
            PrintBand = Pulled % 7 != 0; // every seventh record prints nothing
            // Printed counts only the bands that print: 60 records give 60 − 8 = 52, since records
            // 7, 14, …, 56 are hidden.
            Printed += PrintBand;
        };
    }
};

} // namespace

TEST(Report, ArialIsLiberationSans)
{
    // The metric twin stands in for the Windows face through fontconfig.
    QFontInfo info(ReportFont(QStringLiteral("Arial"), 10));
    EXPECT_EQ(info.family(), QStringLiteral("Liberation Sans"));
    // 10 pt at 96 dpi is 13.3 px, reported as 13.
    EXPECT_EQ(info.pixelSize(), 13);
}

TEST(Report, PagesHeaderNumbersTitleOnceEveryRecordOnce)
{
    TSample s(60);
    s.Report.Prepare();
    const int pages = s.Report.PageCount();
    // 1123 px tall, 38 px margins, 40 px rows: about 25 rows a page.
    ASSERT_EQ(pages, 3);
    EXPECT_EQ(s.Pulled, 60);
    for (int i = 0; i < pages; ++i) {
        const TPageDisplayList &p = s.Report.Page(i);
        EXPECT_EQ(p.Width, 794);
        EXPECT_EQ(p.Height, 1123);
        // Each page's header shows its own number in place of <seite>.
        EXPECT_TRUE(Has(p, QStringLiteral("Seite %1").arg(i + 1))) << i;
        EXPECT_TRUE(Has(p, QStringLiteral("Fuß")));
        // The title band prints only on the first page.
        EXPECT_EQ(Has(p, QStringLiteral("Dateiname")), i == 0);
    }
    int rows = 0;
    for (int i = 0; i < pages; ++i)
        for (const QString &t : Texts(s.Report.Page(i)))
            rows += t.startsWith(QStringLiteral("Zeile"));
    // Each printed row appears once across the pages, and hidden records leave no text.
    EXPECT_EQ(rows, s.Printed);
    EXPECT_FALSE(Has(s.Report.Page(0), QStringLiteral("Zeile 7")));
    // Prepared once: asking again pulls nothing more.
    s.Report.Prepare();
    EXPECT_EQ(s.Pulled, 60);
    EXPECT_EQ(s.Report.PageCount(), 3);
}

TEST(Report, BandsStayAboveTheFooterAndStartAPageWhenFull)
{
    TSample s(30);
    s.Report.Prepare();
    // Page height 1123 minus the 38 px bottom margin and the 20 px footer: rows must end at or
    // above 1065.
    const int footerTop = 1123 - 38 - 20;
    for (const TPageDisplayList &p : s.Report.Pages())
        for (const TDlItem &i : p.Items) {
            if (auto *t = std::get_if<TDlText>(&i); t && t->Text.starts_with(u"Zeile")) {
                EXPECT_LE(t->Clip.Bottom, footerTop);
            }
        }
    // The first row of page 2 sits right under the header.
    const auto &p2 = s.Report.Page(1);
    for (const TDlItem &i : p2.Items)
        if (auto *l = std::get_if<TDlLine>(&i)) {
            // The first line on page 2 is the detail band's top frame, so the band starts at the
            // top margin plus the header height, with no title between.
            EXPECT_EQ(l->Y1, 38 + s.Report.PageHeaderBand.Height);
            break;
        }
}

TEST(Report, StretchedLabelGrowsItsBandAndATallBandIsCut)
{
    TSample s(2);
    // Replacing BeforePrint drops the numbered captions and the hiding of every seventh record;
    // Pulled still counts, so OnNeedData stops after two records.
    s.Report.DetailBand.BeforePrint = [&](TReportBand &, bool &) {
        ++s.Pulled;
        // A caption of many lines: the first row three lines, the second a page and more.
        const int n = s.Pulled == 1 ? 3 : 200;
        QStringList lines;
        for (int i = 0; i < n; ++i)
            lines << QStringLiteral("L%1").arg(i);
        s.Cell->Caption = lines.join(QStringLiteral("\r\n"));
    };
    s.Report.Prepare();
    // Two pages: the cut row's remaining lines do not go onto a third page.
    ASSERT_EQ(s.Report.PageCount(), 2);
    const int lineH = s.Cell->LineHeight();
    std::vector<int> firstRow;
    for (const TDlItem &i : s.Report.Page(0).Items)
        if (auto *t = std::get_if<TDlText>(&i); t && t->Text.starts_with(u"L"))
            firstRow.push_back(t->Y);
    ASSERT_EQ(firstRow.size(), 3u);
    // Consecutive lines of the stretched label are one LineHeight apart.
    EXPECT_EQ(firstRow[1] - firstRow[0], lineH);
    // The tall row starts the second page and stops at the footer.
    int last = 0, count = 0;
    for (const TDlItem &i : s.Report.Page(1).Items)
        if (auto *t = std::get_if<TDlText>(&i); t && t->Text.starts_with(u"L")) {
            last = std::max(last, t->Y);
            ++count;
        }
    EXPECT_LT(count, 200);
    // Text may reach at most one line height below the footer's top at 1065.
    EXPECT_LE(last, 1123 - 38 - 20 + lineH);
}

TEST(Report, WrapsAtBlanksAndInsideLongWords)
{
    const QFont f = ReportFont(QStringLiteral("Arial"), 10);
    // At 40 px no two of the words share a line.
    auto lines = LayoutReportText(QStringLiteral("eins zwei drei"), f, 40, true, false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Text, QStringLiteral("eins"));
    lines = LayoutReportText(QStringLiteral("Donaudampfschifffahrt"), f, 40, true, true);
    // A word wider than 40 px is broken inside itself, each piece at most 40.5 px wide, and the
    // pieces join back to the whole word.
    EXPECT_GT(lines.size(), 2u);
    QString joined;
    for (const auto &l : lines) {
        joined += l.Text;
        EXPECT_LE(l.Width, 40.5);
        // Positions holds one more entry than the line has UTF-16 units, which is the form
        // RoundedAdvances takes.
        EXPECT_EQ(l.Positions.size(), size_t(l.Text.size()) + 1);
    }
    EXPECT_EQ(joined, QStringLiteral("Donaudampfschifffahrt"));
    // A surrogate pair: the first half carries the width, the second none.
    lines = LayoutReportText(QString::fromUtf16(u"a\U0001D11Eb"), f, 400, true, false);
    ASSERT_EQ(lines.size(), 1u);
    const auto adv = RoundedAdvances(lines[0].Positions);
    // a, the two surrogate halves and b make four units and four advances, and index 2, the low
    // half, has zero width.
    ASSERT_EQ(adv.size(), 4u);
    EXPECT_EQ(adv[2], 0);
}

TEST(Report, EmptyReportStillHasAPage)
{
    TReport r;
    r.PageHeaderBand.Enabled = false;
    r.PageFooterBand.Enabled = false;
    // With no OnNeedData set and both page bands off, Prepare still makes one page.
    r.Prepare();
    EXPECT_EQ(r.PageCount(), 1);
}

TEST(Report, SummaryPrintsOnlyWhenItsEventAgrees)
{
    for (bool print : {true, false}) {
        TSample s(3);
        TReportLabel *sum = s.Report.SummaryBand.AddLabel();
        sum->Caption = QStringLiteral("Summe");
        sum->Width = 200;
        s.Report.SummaryBand.Height = 24;
        // The summary shows on the last page only when its BeforePrint sets PrintBand; each value
        // is tried with a fresh sample.
        s.Report.SummaryBand.BeforePrint = [&](TReportBand &, bool &PrintBand) { PrintBand = print; };
        s.Report.Prepare();
        EXPECT_EQ(Has(s.Report.Page(s.Report.PageCount() - 1), QStringLiteral("Summe")), print);
    }
}

TEST(Report, PainterDrawsThePage)
{
    TSample s(3);
    s.Report.DetailBand.Color = 0x0000FF; // red group colour
    s.Report.Prepare();
    const QImage img = RenderPage(s.Report.Page(0));
    EXPECT_EQ(img.size(), QSize(794, 1123));
    // The red band and dark text pixels in the title.
    bool red = false, dark = false;
    // The title area, from the 38 px margins to 300 by 200 px, must hold both red pixels of the
    // band and dark pixels of text.
    for (int y = 38; y < 200; ++y)
        for (int x = 38; x < 300; ++x) {
            const QRgb p = img.pixel(x, y);
            red = red || (qRed(p) > 200 && qGreen(p) < 50 && qBlue(p) < 50);
            dark = dark || (qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(dark);
}

TEST(Report, PageSmallerThanItsMarginsStillEnds)
{
    TSample s(3);
    s.Report.PageWidthMM = 5;
    // 5 mm is 18.9 px, rounded to 19, less than the 38 px margins alone; Prepare must still pull
    // all three records and stop within four pages.
    s.Report.PageHeightMM = 5;
    s.Report.Prepare();
    EXPECT_EQ(s.Pulled, 3);
    EXPECT_GE(s.Report.PageCount(), 1);
    EXPECT_LE(s.Report.PageCount(), 4);
    EXPECT_EQ(RenderPage(s.Report.Page(0)).size(), QSize(19, 19));
}
