// A host for export runs in tests: records given as lists, message boxes
// answered and recorded, the clipboard read back, real readers run on output.
#pragma once

#include "export/ExportRun.h"
#include "export/ExportWriter.h"
#include "foundation/Dialogs.h"

#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

// Choices for a file without questions or actions after the export; HTML with the table template.
inline TExportChoices fileChoices(TExpFormat format, const QString &dest)
{
    TExportChoices c;
    c.Format = format;
    c.DestFile = dest;
    c.OverwritePrompt = false;
    c.OpenAfterExport = false;
    c.HtmlHead = HtmlDefaultHead(0);
    c.HtmlFoot = HtmlDefaultFoot(0);
    return c;
}

// One record: a group row when Group is not empty, else the values by field Index.
struct TTestRecord {
    QStringList Values;
    QStringList Group;
};

class TTestHost {
public:
    TTestHost()
    {
        assi.OnHasNextRecord = [this](TExportAssi *) { return pos < records.size(); };
        assi.OnGetValue = [this](TExportAssi *, TExpField &f, QString &v, QImage &, int &, int &) {
            if (failAt >= 0 && int(pos) == failAt)
                throw Exception(QStringLiteral("Lesefehler im Datensatz %1").arg(pos));
            const QStringList &values = records[pos].Values;
            if (f.Index < values.size())
                v = values[f.Index];
        };
        assi.OnGetGroupHeader = [this](TExportAssi *, TStringList &cells, bool &isNew, bool &print, bool &) {
            if (records[pos].Group.isEmpty())
                return;
            cells.AddStrings(records[pos].Group);
            isNew = true;
            print = true;
        };
        assi.OnNextRecord = [this](TExportAssi *) { ++pos; };
        assi.OnGetFooter = [this](TExportAssi *, QString &s) { s = footer; };
        assi.OnHighlightGroupHeader = [this](TExportAssi *, bool &doIt) { doIt = highlight; };
    }

    TExpField &addField(const QString &name, const QString &caption, TAlignment alignment = taLeftJustify,
                        int widthInChars = 0, int widthInMM = 0)
    {
        auto f = std::make_unique<TExpField>();
        f->Name = name;
        f->Caption = caption;
        f->Alignment = alignment;
        f->WidthInChars = widthInChars;
        f->WidthInMM = widthInMM;
        f->Selected = true;
        f->Index = assi.Fields().Count();
        TExpField &r = *f;
        assi.Fields().Add(std::move(f));
        return r;
    }

    void add(const QStringList &values) { records.push_back({values, {}}); }
    void addGroup(const QStringList &cells) { records.push_back({{}, cells}); }

    // Runs the export with the given choices; the messages shown are kept.
    bool run(TExportChoices choices, int answer = mrYes)
    {
        pos = 0;
        TMessageDlgHandlerScope scope([&](const QString &msg, TMsgDlgType, TMsgDlgButtons) {
            messages << msg;
            return answer;
        });
        TExportRun r(assi, choices);
        r.OnAddDestHistory = [this](const QString &f) { history << f; };
        const bool done = r.Execute();
        destFile = r.DestFile();
        closeDialog = r.CloseDialog();
        return done;
    }

    TExportAssi assi;
    std::vector<TTestRecord> records;
    size_t pos = 0;
    int failAt = -1;
    QString footer;
    bool highlight = false;
    QStringList messages;
    QStringList history;
    QString destFile;
    bool closeDialog = false;
};

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray utf8(const char *s) { return QByteArray(s); }

// Runs a python3 script with arguments; its standard output, or "EXIT n: stderr" on failure.
inline QString python(const QString &script, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("EXIT %1: %2").arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs a program; its exit code (-1 when it did not run) and output.
inline int runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
