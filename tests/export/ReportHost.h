// A host for the printed report in tests: records addressed by the
// component's record number, a printer system that records its jobs, and
// helpers that run real readers on the output.
#pragma once

#include "ExportHost.h"
#include "export/TavPrint.h"
#include "export/TavPrintTool.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

// Records by RecNo, as the listing hands them out; group rows take a record number too.
class TReportHost {
public:
    TReportHost()
    {
        assi.OnHasNextRecord = [this](TExportAssi *s) { return s->RecNo < int(records.size()); };
        assi.OnGetValue = [this](TExportAssi *s, TExpField &f, QString &v, QImage &, int &, int &) {
            ++pulled;
            const QStringList &values = records[size_t(s->RecNo)].Values;
            if (f.Index < values.size())
                v = values[f.Index];
        };
        assi.OnGetGroupHeader = [this](TExportAssi *s, TStringList &cells, bool &isNew, bool &, bool &) {
            const TTestRecord &r = records[size_t(s->RecNo)];
            if (r.Group.isEmpty())
                return;
            cells.AddStrings(r.Group);
            isNew = true;
        };
        assi.OnGetFooter = [this](TExportAssi *, QString &s) { s = footer; };
        assi.ReportTitle = QStringLiteral("Catalox");
    }

    TExpField &addField(const QString &name, const QString &caption, int widthInMM = 40)
    {
        auto f = std::make_unique<TExpField>();
        f->Name = name;
        f->Caption = caption;
        f->WidthInMM = widthInMM;
        f->Selected = true;
        f->Index = assi.Fields().Count();
        TExpField &r = *f;
        assi.Fields().Add(std::move(f));
        return r;
    }

    void addRows(int count)
    {
        for (int i = 1; i <= count; ++i)
            records.push_back({{QStringLiteral("Datei %1").arg(i), QString::number(i * 1000)}, {}});
    }

    bool run(TExportChoices choices, int answer = mrYes)
    {
        pulled = 0;
        TMessageDlgHandlerScope scope([&](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
            messages << msg;
            return answer;
        });
        TExportRun r(assi, choices);
        const bool done = r.Execute();
        outputFile = r.OutputFile();
        return done;
    }

    TExportAssi assi;
    std::vector<TTestRecord> records;
    QString footer;
    QStringList messages;
    QString outputFile;
    int pulled = 0;
};

// Printers of a test: names with PPD files; jobs are kept with a copy of their file.
class TRecordingPrinters : public TPrinterSystem {
public:
    struct TQueue {
        QString Name;
        QString Ppd;
    };
    struct TJob {
        TPrintJob Job;
        QByteArray Pdf;
    };

    QStringList Printers() override
    {
        QStringList r;
        for (const TQueue &q : Queues)
            r << q.Name;
        return r;
    }
    void PrinterBins(const QString &Printer, std::vector<TPrinterBin> &Bins, bool &DuplexSupported,
                     int &DefaultBin) override
    {
        for (const TQueue &q : Queues)
            if (q.Name == Printer && !q.Ppd.isEmpty())
                ReadPpdBins(q.Ppd, Bins, DuplexSupported, DefaultBin);
    }
    bool Submit(const TPrintJob &Job, QString &Error) override
    {
        if (!Refusal.isEmpty()) {
            Error = Refusal;
            return false;
        }
        Jobs.push_back({Job, readAll(Job.FileName)});
        return true;
    }

    std::vector<TQueue> Queues;
    // Not empty: every job is refused with this text.
    QString Refusal;
    std::vector<TJob> Jobs;
};

// Installs recording printers for the test's duration.
class TPrintersScope {
public:
    TPrintersScope()
    {
        auto p = std::make_unique<TRecordingPrinters>();
        Printers = p.get();
        m_previous = SetPrinterSystem(std::move(p));
    }
    ~TPrintersScope() { SetPrinterSystem(std::move(m_previous)); }
    TRecordingPrinters *Printers;

private:
    std::unique_ptr<TPrinterSystem> m_previous;
};

// The text of a PDF, page by page (form feeds between pages), through pdftotext.
inline QString pdfText(const QByteArray &Pdf, const QString &Dir)
{
    const QString file = QDir(Dir).filePath(QStringLiteral("job.pdf"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(Pdf);
    f.close();
    QByteArray out;
    if (runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}, &out) != 0)
        return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(out);
}

inline QSize pictureSize(const QString &File) { return QImageReader(File).size(); }
