// The text writers of the export run (text, CSV, HTML, XML, RTF) behind one
// interface, and the sinks their lines go to. The record loop lives in the
// run; a writer only says what each piece of a line looks like.
#pragma once

#include "ExportAssi.h"
#include "ExportRun.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>

class TEncoding;

// Where the lines of a text export go.
class TExportSink {
public:
    virtual ~TExportSink() = default;
    virtual void OutputLn(const QString &Line) = 0;
};

// Collects the lines for the clipboard.
class TClipLinesSink : public TExportSink {
public:
    void OutputLn(const QString &Line) override { m_lines.append(Line); }
    // The lines, each followed by CR LF.
    QString Text() const;

private:
    QStringList m_lines;
};

// Writes the lines, each followed by CR LF, in an encoding to a new version
// of the file; the file is replaced only by Commit, so a failed run keeps
// the previous one. Raises EFCreateError and EInOutError with German texts.
class TFileSink : public TExportSink {
public:
    // The encoding's byte-order mark (if any) comes first.
    TFileSink(const QString &FileName, TEncoding *Encoding);
    ~TFileSink() override;
    void OutputLn(const QString &Line) override;
    void Commit();

private:
    void Flush();
    QString m_fileName;
    TEncoding *m_encoding;
    QSaveFile m_file;
    QString m_pending;
};

// What a writer reads of the run.
struct TExportWriterContext {
    TExportAssi &Assi;
    const TExportChoices &Choices;
    const TExpFieldList &Work;
    TExportSink &Sink;
    bool Highlight = false;
};

class TExportWriter {
public:
    explicit TExportWriter(const TExportWriterContext &Context) : m_ctx(Context) {}
    virtual ~TExportWriter() = default;

    // Group rows and the footer are asked for.
    virtual bool HasGroupsAndFooter() const { return true; }
    virtual void WriteHeading() = 0;
    virtual void LineBegin(QString &Line) {}
    virtual void AppendGroupRow(QString &Line, const TStringList &Cells) = 0;
    // The empty group columns before the cells of a data row.
    virtual void AppendEmptyGroupCells(QString &Line) {}
    // Index: the field's position in the working list.
    virtual void AppendCell(QString &Line, int Index, const TExpField &Field, const QString &Value) = 0;
    virtual void LineEnd(QString &Line) {}
    virtual void AfterLastRecord() {}
    // Footer is the host's answer (possibly empty).
    virtual void WriteFooter(const QString &Footer) {}
    virtual void WriteEnd() {}

protected:
    void OutputLn(const QString &Line) { m_ctx.Sink.OutputLn(Line); }
    bool ShowHeadings() const { return m_ctx.Choices.FieldNamesDisplay != fndNone; }
    // The heading text of a field by the chosen field-name display.
    QString HeadingText(const TExpField &Field) const;
    int FieldCount() const { return m_ctx.Work.Count(); }

    TExportWriterContext m_ctx;
};

// The writer of a text format; null for formats without one.
std::unique_ptr<TExportWriter> CreateExportWriter(const TExportWriterContext &Context);
std::unique_ptr<TExportWriter> CreateHtmlWriter(const TExportWriterContext &Context);
std::unique_ptr<TExportWriter> CreateXmlWriter(const TExportWriterContext &Context);
std::unique_ptr<TExportWriter> CreateRtfWriter(const TExportWriterContext &Context);

// The default head and foot of the HTML templates (1 the folder tree, any other the table).
QString HtmlDefaultHead(int TemplateID);
QString HtmlDefaultFoot(int TemplateID);
