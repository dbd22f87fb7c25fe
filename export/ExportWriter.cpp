/*
 * Turns the lines of a text export into output: two sinks, the plain-text and CSV writers, and the
 * factory that picks a writer by format. A writer's methods each add one piece of a line, and the
 * writer passes finished lines to the sink named in its context. TFileSink keeps lines in a
 * pending buffer, encodes them in pieces of about 64K characters and writes them unbuffered to a
 * QSaveFile, so the target file changes only when Commit succeeds. TClipLinesSink keeps the lines
 * and joins them into one text. TTxtWriter builds its rule line in WriteHeading, so its group rows
 * and footer get an empty rule if they run before it.
 */
#include "ExportWriter.h"

#include "foundation/TavUtilText.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Ends every line in both sinks and separates the lines inside group texts, which is why writers
// search values for it.
const QString CRLF = QStringLiteral("\r\n");
// Lines are encoded and written in pieces of about this many characters.
constexpr qsizetype kFlushChars = 64 * 1024;

}  // namespace

// ---------------------------------------------------------------- sinks

QString TClipLinesSink::Text() const
{
    // The first pass adds 2 per line for CR LF so the result is allocated once; for the lines "ab"
    // and "" it reserves 6 characters and gives "ab\r\n\r\n".
    QString r;
    qsizetype size = 0;
    for (const QString &l : m_lines)
        size += l.size() + 2;
    r.reserve(size);
    for (const QString &l : m_lines) {
        r += l;
        r += CRLF;
    }
    return r;
}

// A null encoding falls back to UTF-8. If the file cannot be opened, EFCreateError carries the
// file name and Qt's error text.
TFileSink::TFileSink(const QString &FileName, TEncoding *Encoding)
    : m_fileName(FileName), m_encoding(Encoding ? Encoding : TEncoding::UTF8()), m_file(FileName)
{
    // Our own buffer: a write error shows at the write, not at some later flush.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden. %2")
                                .arg(FileName, m_file.errorString()));
    // The buffer is flushed once it reaches kFlushChars, so it holds at most that much plus one
    // line; the extra 1024 covers ordinary lines, and longer ones cause a reallocation.
    m_pending.reserve(kFlushChars + 1024);
    // The preamble goes straight to the file, before any line; a short write throws EInOutError.
    const QByteArray bom = m_encoding->GetPreamble();
    if (!bom.isEmpty() && m_file.write(bom) != bom.size())
        throw EInOutError(QStringLiteral("Fehler beim Schreiben der Datei \"%1\". %2")
                              .arg(m_fileName, m_file.errorString()));
}

// QSaveFile::commit closes the file, so only a run that threw before Commit gets here with the
// file open, and its temporary file is discarded.
TFileSink::~TFileSink()
{
    // Not committed: the previous file stays as it was.
    if (m_file.isOpen())
        m_file.cancelWriting();
}

// Lines are only collected here; they are encoded in pieces once the pending text reaches
// kFlushChars, not one line at a time.
void TFileSink::OutputLn(const QString &Line)
{
    m_pending += Line;
    m_pending += CRLF;
    if (m_pending.size() >= kFlushChars)
        Flush();
}

// Returning on an empty buffer means a commit with nothing left to write writes nothing. The
// buffer is cleared before the write, so a thrown error does not leave those characters to be sent
// again.
void TFileSink::Flush()
{
    if (m_pending.isEmpty())
        return;
    const QByteArray bytes = m_encoding->GetBytes(m_pending);
    m_pending.clear();
    if (m_file.write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Fehler beim Schreiben der Datei \"%1\". %2")
                              .arg(m_fileName, m_file.errorString()));
}

// Must follow the last OutputLn. The rest of the buffer is written first, then QSaveFile puts the
// new file in place of the old one.
void TFileSink::Commit()
{
    Flush();
    if (!m_file.commit())
        throw EInOutError(QStringLiteral("Fehler beim Schreiben der Datei \"%1\". %2")
                              .arg(m_fileName, m_file.errorString()));
}

// ---------------------------------------------------------------- writers

QString TExportWriter::HeadingText(const TExpField &Field) const
{
    // fndNone gives an empty heading and fndCaption gives the caption; fndNames and any other
    // value fall through to the field name.
    switch (m_ctx.Choices.FieldNamesDisplay) {
    case fndNone: return QString();
    case fndCaption: return Field.Caption;
    case fndNames: break;
    }
    return Field.Name;
}

namespace {

// Columns padded to their width in characters, a rule line under the heading.
class TTxtWriter : public TExportWriter {
public:
    using TExportWriter::TExportWriter;

    void WriteHeading() override
    {
        QString line;
        for (int i = 0; i < FieldCount(); ++i)
            AppendCell(line, i, *m_ctx.Work[i], HeadingText(*m_ctx.Work[i]));
        // The rule is as long as the whole heading line; for widths 4 and 3 with a blank between
        // columns that is 4+1+3 = 8 dashes.
        m_rule = QString(line.size(), u'-');
        OutputLn(line);
        OutputLn(m_rule);
    }

    void AppendGroupRow(QString &Line, const TStringList &Cells) override
    {
        // With highlighting, every group row except one at RecNo 0 or below gets a rule above it
        // and one below. The CR LF inside Line makes a single OutputLn produce several lines.
        if (m_ctx.Highlight && m_ctx.Assi.RecNo > 0)
            Line += m_rule + CRLF;
        Line += Cells.ToQStringList().join(QStringLiteral(", "));
        if (m_ctx.Highlight)
            Line += CRLF + m_rule;
    }

    void AppendCell(QString &Line, int Index, const TExpField &Field, const QString &Value) override
    {
        Line += StrDefLenFunc(Value, Field.WidthInChars, u' ', Field.Alignment);
        // The blank goes only between columns, never after the last one.
        if (m_ctx.Choices.TxtBlankBetweenCols && Index < FieldCount() - 1)
            Line += u' ';
    }

    void WriteFooter(const QString &Footer) override
    {
        if (Footer.isEmpty())
            return;
        // The footer gets a rule above it only with highlighting; an empty footer writes nothing.
        if (m_ctx.Highlight)
            OutputLn(m_rule);
        OutputLn(Footer);
    }

private:
    QString m_rule;
};

// Separated values; the group columns of the host come before the fields.
class TCsvWriter : public TExportWriter {
public:
    explicit TCsvWriter(const TExportWriterContext &Context)
        : TExportWriter(Context), m_sep(Context.Choices.CsvSepField), m_delim(Context.Choices.CsvSepText)
    {
    }

    void WriteHeading() override
    {
        if (!ShowHeadings())
            return;
        QString line;
        // The host's group-column headings come before the working fields' headings, matching the
        // order of the cells in the rows.
        for (const TExpFieldList *list : std::initializer_list<const TExpFieldList *>{&m_ctx.Assi.FieldsHeader(), &m_ctx.Work})
            for (int i = 0; i < list->Count(); ++i)
                AppendCSV(line, HeadingText(*(*list)[i]), m_sep, m_delim, false);
        // Removes the separator left after the last heading.
        DeleteEndsWith(line, m_sep);
        OutputLn(line);
    }

    // Line breaks inside a group text start new CSV lines; each line is
    // filled up with empty cells to the full width.
    void AppendGroupRow(QString &Line, const TStringList &Cells) override
    {
        // n counts the cells on the current CSV line, and pos is the offset inside the current
        // cell. Example with 2 group columns, 3 fields and the cells "A" and "B\r\nC": "A" and "B"
        // are emitted (n = 2), the line loses its trailing separator, gets 3+2-2 = 3 separators
        // and CR LF, then "C" starts the next line (n = 1) and is followed by 2-1 = 1 separator.
        const int headerCount = m_ctx.Assi.FieldsHeader().Count();
        int n = 0;
        qsizetype pos = 0;
        int i = 0;
        auto emitPiece = [&](const QString &piece) {
            ++n;
            AppendCSV(Line, piece, m_sep, m_delim, false);
        };
        while (i < Cells.Count()) {
            const QString &cell = Cells[i];
            const qsizetype p = cell.indexOf(CRLF, pos);
            if (p >= 0) {
                emitPiece(cell.mid(pos, p - pos));
                pos = p + 2;
                DeleteEndsWith(Line, m_sep);
                AppendSeps(Line, FieldCount() + headerCount - n);
                Line += CRLF;
                n = 0;
            } else {
                if (pos > 0) {
                    const QString rest = cell.mid(pos);
                    // An empty rest after a final CR LF is skipped, so "B\r\n" adds only "B" and a
                    // line break. A negative fill count adds no separators.
                    if (!rest.isEmpty())
                        emitPiece(rest);
                } else {
                    emitPiece(cell);
                }
                pos = 0;
                ++i;
            }
        }
        AppendSeps(Line, headerCount - n);
    }

    // Data rows start with one empty cell per group column, so their values line up under the
    // field headings.
    void AppendEmptyGroupCells(QString &Line) override { AppendSeps(Line, m_ctx.Assi.FieldsHeader().Count()); }

    void AppendCell(QString &Line, int Index, const TExpField &Field, const QString &Value) override
    {
        // With CsvReplaceLB, CR LF in a value becomes the replacement text (", " by default);
        // otherwise the value goes to AppendCSV unchanged.
        if (m_ctx.Choices.CsvReplaceLB && Value.contains(CRLF)) {
            QString v = Value;
            v.replace(CRLF, m_ctx.Choices.CsvReplaceLbWith);
            AppendCSV(Line, v, m_sep, m_delim, false);
        } else {
            AppendCSV(Line, Value, m_sep, m_delim, false);
        }
    }

    void LineEnd(QString &Line) override { DeleteEndsWith(Line, m_sep); }

    void WriteFooter(const QString &Footer) override
    {
        if (Footer.isEmpty())
            return;
        // The footer becomes one quoted cell; its trailing separator is removed and one separator
        // per working field is appended.
        QString line = ToCSV(Footer);
        DeleteEndsWith(line, m_sep);
        AppendSeps(line, FieldCount());
        OutputLn(line);
    }

private:
    QString ToCSV(const QString &s) const { return StrToCSV(s, m_sep, m_delim, false); }
    void AppendSeps(QString &Line, int Count) const
    {
        for (int k = 0; k < Count; ++k)
            Line += m_sep;
    }

    const QString m_sep;
    const QString m_delim;
};

}  // namespace

// Text and CSV writers are defined here; HTML, XML and RTF come from their own files. Any other
// format gets null.
std::unique_ptr<TExportWriter> CreateExportWriter(const TExportWriterContext &Context)
{
    switch (Context.Choices.Format) {
    case efTXT: return std::make_unique<TTxtWriter>(Context);
    case efCSV: return std::make_unique<TCsvWriter>(Context);
    case efHTML: return CreateHtmlWriter(Context);
    case efXML: return CreateXmlWriter(Context);
    case efRTF: return CreateRtfWriter(Context);
    default: break;
    }
    return nullptr;
}
