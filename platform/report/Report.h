// The banded report: a page header, a title on the first page, detail bands
// pulled one by one from the host, a summary and a page footer. Prepare()
// lays all of it out once into pages of display lists at 96 dpi; preview,
// printer, page pictures and metafiles all draw those same pages.
#pragma once

#include "platform/gdi/PageDisplayList.h"
#include "platform/rtl/Classes.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TReportBand;

// A font at its pixel size with hinting off, as every report text is measured.
QFont ReportFont(const QString &Family, double Points, bool Bold = false, bool Italic = false);
QFont ReportFont(const QFont &Font);

class TReportControl : public TObject {
public:
    ~TReportControl() override = default;
    // Pixels, relative to the band.
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Enabled = true;
};

class TReportLabel : public TReportControl {
public:
    QString Caption;
    QFont Font = ReportFont(QStringLiteral("Arial"), 10);
    TColor FontColor = 0;
    TAlignment Alignment = taLeftJustify;
    // Grows downwards to show every line of the caption.
    bool AutoStretch = false;
    bool WordWrap = true;
    // Wrapped within words too where a word is wider than the label.
    bool WrapAnywhere = false;
    bool Transparent = true;
    TColor Color = 0xFFFFFF;
    // Spans the band's width (header and footer labels).
    bool AlignToBand = false;
    // Replaced by the page number on each page (none when empty).
    QString PageNumberVar;

    // One line's height at the label's font.
    int LineHeight() const;
    // The height the caption needs at the label's width.
    int NeededHeight(const QString &Text) const;
};

class TReportPicture : public TReportControl {
public:
    QImage Picture;
    bool Stretch = true;
};

enum TReportBandKind { rbPageHeader, rbTitle, rbDetail, rbSummary, rbPageFooter };

class TReportBand {
public:
    explicit TReportBand(TReportBandKind Kind) : Kind(Kind) {}
    TReportBand(const TReportBand &) = delete;
    TReportBand &operator=(const TReportBand &) = delete;

    const TReportBandKind Kind;
    int Height = 0; // pixels
    bool Enabled = true;
    bool FrameTop = false;
    bool FrameBottom = false;
    bool FrameLeft = false;
    bool FrameRight = false;
    TColor Color = 0xFFFFFF;

    TReportLabel *AddLabel();
    TReportPicture *AddPicture();
    // Drawn last, over the other controls.
    void BringToFront(TReportControl *Control);
    const std::vector<std::unique_ptr<TReportControl>> &Controls() const { return m_controls; }
    void Clear() { m_controls.clear(); }

    // Before the band is measured and printed; PrintBand false skips it.
    std::function<void(TReportBand &Band, bool &PrintBand)> BeforePrint;

private:
    std::vector<std::unique_ptr<TReportControl>> m_controls;
};

class TReport {
public:
    TReport();
    virtual ~TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    // The page as it is printed (landscape already exchanged), millimetres.
    double PageWidthMM = 210;
    double PageHeightMM = 297;
    double MarginLeftMM = 10;
    double MarginRightMM = 10;
    double MarginTopMM = 10;
    double MarginBottomMM = 10;
    QString ReportTitle;

    TReportBand PageHeaderBand{rbPageHeader};
    TReportBand TitleBand{rbTitle};
    TReportBand DetailBand{rbDetail};
    TReportBand SummaryBand{rbSummary};
    TReportBand PageFooterBand{rbPageFooter};

    // Once before the first band of a preparation.
    std::function<void()> BeforePrint;
    // Before each detail band: false ends the records. Unassigned, the
    // report has no records.
    std::function<void(bool &MoreData)> OnNeedData;

    int PageWidthPx() const { return MMToPagePixels(PageWidthMM); }
    int PageHeightPx() const { return MMToPagePixels(PageHeightMM); }
    // The width between the margins, pixels.
    int BandWidthPx() const;

    // Lays the records out into pages. A second call does nothing until the
    // pages are released: the host hands out its records only once.
    void Prepare();
    bool Prepared() const { return m_prepared; }
    void ReleasePages();
    int PageCount() const { return int(m_pages.size()); }
    const TPageDisplayList &Page(int Index) const { return m_pages.at(size_t(Index)); }
    const std::vector<TPageDisplayList> &Pages() const { return m_pages; }

private:
    class TLayout;
    std::vector<TPageDisplayList> m_pages;
    bool m_prepared = false;
};
