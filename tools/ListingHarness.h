// Drives the listing pipeline without windows, for the tests and the listing
// benchmark: a progress window that sets the scan's start event when it shows
// and runs a local event loop, and an export run that pulls the records the
// way the export dialog's run does (record loop, group rows, footer, the HTML
// writer's code points).
#pragma once

#include "export/ExportAssi.h"
#include "foundation/TavUtilText.h"
#include "listing/ScanProgress.h"
#include "platform/os/SyncObjs.h"

#include <QEventLoop>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TFakeProgress : public TScanProgress {
public:
    QString Title() const override { return m_title; }
    void SetTitle(const QString &Value) override { m_title = Value; }
    QString SetEventName() const override { return m_eventName; }
    void SetEventName(const QString &Value) override { m_eventName = Value; }
    void MainCaption(const QString &Text) override { MainCaptions << Text; }
    void OpCaption(const QString &Text) override { OpCaptions << Text; }

    void Show(QWidget *, bool) override
    {
        ++Shows;
        QEventLoop loop;
        m_loop = &loop;
        m_closeAsked = false;
        // Like the program's window, the event stays open once set.
        if (!m_eventName.isEmpty()) {
            m_event = std::make_unique<TEvent>(m_eventName);
            m_event->SetEvent();
        }
        if (OnShown)
            OnShown(*this);
        if (!m_closeAsked)
            loop.exec();
        m_loop = nullptr;
    }
    void Close() override
    {
        m_closeAsked = true;
        if (m_loop)
            m_loop->quit();
    }
    // The user cancels and confirms.
    void Cancel()
    {
        if (OnCancel)
            OnCancel(this);
        Close();
    }

    // Called once the window is up (its loop about to run).
    std::function<void(TFakeProgress &)> OnShown;
    int Shows = 0;
    QStringList MainCaptions;
    QStringList OpCaptions;

private:
    QString m_title;
    QString m_eventName;
    QEventLoop *m_loop = nullptr;
    bool m_closeAsked = false;
    std::unique_ptr<TEvent> m_event;
};

// One written record: a group row's cells or a data row's values.
struct TPulledRecord {
    bool Group = false;
    QStringList Cells;
    std::vector<QImage> Images;
};

struct TPull {
    bool DoIt = false;
    std::vector<TPulledRecord> Records;
    QString Footer;
    // The lines the HTML writer would write between head and foot.
    QString Html;

    QStringList DataColumn(int Index) const
    {
        QStringList r;
        for (const TPulledRecord &rec : Records)
            if (!rec.Group)
                r << rec.Cells.value(Index);
        return r;
    }
    QStringList GroupTitles() const
    {
        QStringList r;
        for (const TPulledRecord &rec : Records)
            if (rec.Group)
                r << rec.Cells.join(u'|');
        return r;
    }
};

// One export run of the dialog on the component's fields, all selected.
inline TPull PullExport(TExportAssi &Assi, TExpFormat Format, int ContentHeight = 0)
{
    TPull r;
    const QString crlf = QStringLiteral("\r\n");
    const auto code = [&Assi](THtmlPart part, QString c) {
        Assi.DoGetHtmlCode(part, c);
        return c;
    };
    const bool html = Format == efHTML;
    Assi.ExpFormat = Format;
    bool highlight = false;
    if (Assi.OnHighlightGroupHeader)
        Assi.OnHighlightGroupHeader(&Assi, highlight);
    Assi.RecNo = 0;
    r.DoIt = true;
    Assi.OnFirstRecord(&Assi, Format, r.DoIt);
    if (!r.DoIt)
        return r;
    for (;;) {
        if (!Assi.OnHasNextRecord(&Assi)) {
            if (html && Assi.RecNo > 0) {
                const QString c = code(hcAfterLastRecord, QString());
                if (!c.isEmpty())
                    r.Html += c + crlf;
            }
            break;
        }
        QString line = html ? code(hcLineBegin, QStringLiteral("<tr>\r\n")) : QString();
        int len = 0;
        bool isNew = false, print = false, inc = true;
        TStringList cells;
        if (Assi.OnGetGroupHeader && Format != efXML)
            Assi.OnGetGroupHeader(&Assi, cells, isNew, print, inc);
        TPulledRecord rec;
        if (isNew && print) {
            rec.Group = true;
            rec.Cells = cells.ToQStringList();
            len += cells.Count();
            for (int i = 0; i < cells.Count(); ++i)
                line += QStringLiteral("<td class=\"lj\">") + ToHTMLMin(cells[i], false).replace(crlf, "<br>")
                        + QStringLiteral("</td>") + crlf;
        }
        if (!isNew) {
            for (TExpField *f : Assi.Fields()) {
                QString v;
                QImage img;
                int marginLeft = 0, height = ContentHeight;
                Assi.OnGetValue(&Assi, *f, v, img, marginLeft, height);
                len += int(v.size());
                rec.Cells << v;
                rec.Images.push_back(img);
                if (html)
                    line += code(hcCellBegin, QStringLiteral("<td class=\"lj\">")) + LeadingSpacesToHTML(ToHTMLMin(v, true))
                            + code(hcCellEnd, QStringLiteral("</td>\r\n"));
            }
        }
        if (len > 0) {
            if (html)
                r.Html += line + code(hcLineEnd, QStringLiteral("</tr>")) + crlf;
            r.Records.push_back(rec);
        }
        if (inc) {
            if (Assi.OnNextRecord)
                Assi.OnNextRecord(&Assi);
            ++Assi.RecNo;
        }
    }
    if (Assi.OnGetFooter && Format != efXML) {
        Assi.OnGetFooter(&Assi, r.Footer);
        if (html && !r.Footer.isEmpty())
            r.Html += code(hcFooterBegin, QStringLiteral("<tr><td class=\"lj\">")) + ToHTMLMin(r.Footer, true)
                      + code(hcFooterEnd, QStringLiteral("</td></tr>")) + crlf;
    }
    return r;
}

// Puts in an export dialog that runs one export per format given and keeps
// what each pulled; restores the previous dialog when it goes.
class THeadlessDialog {
public:
    explicit THeadlessDialog(std::vector<TExpFormat> Formats, int ContentHeight = 0)
        : m_formats(std::move(Formats))
    {
        m_previous = SetExportAssiRunner([this, ContentHeight](TExportAssi &assi) {
            ++Runs;
            for (TExpFormat f : m_formats) {
                if (BeforeRun)
                    BeforeRun(f);
                Pulls.push_back(PullExport(assi, f, ContentHeight));
            }
        });
    }
    ~THeadlessDialog() { SetExportAssiRunner(std::move(m_previous)); }
    THeadlessDialog(const THeadlessDialog &) = delete;
    THeadlessDialog &operator=(const THeadlessDialog &) = delete;

    std::function<void(TExpFormat)> BeforeRun;
    std::vector<TPull> Pulls;
    int Runs = 0;

private:
    std::vector<TExpFormat> m_formats;
    TExportAssiRunner m_previous;
};
