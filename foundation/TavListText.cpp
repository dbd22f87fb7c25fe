// The listing table's text forms: CSV lines, the whole table as one text, an
// ini section, a binary stream and a list view's comma text.
#include "TavIniUtil.h"
#include "TavList.h"
#include "TavTokenizer.h"
#include "TavUtilText.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Encoding.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>

namespace {

// Raised for a negative row index in LineToCSV, with the same message and exception type as the
// list classes use for bad indices.
[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("Listenindex überschreitet das Maximum (%1)").arg(index));
}

// A cell text for SetRow, which leaves null texts out.
QString cellText(const QString &s)
{
    // SetRow leaves an entry alone when its text is null, so a null token turned into an empty
    // text still becomes a real cell. Without this, a row of tokens could end up with absent
    // cells.
    return s.isNull() ? QStringLiteral("") : s;
}

// Built once and shared: SaveToStream writes it through WriteSig, and readSignature compares the
// stream's first characters against it.
const QString &tableSignature()
{
    static const QString sig = QChar(0x2045) + QStringLiteral("Tav_STBL") + QChar(0x2046);
    return sig;
}

// Default of a key read back: no stored line can equal it, so it marks a missing key.
const QString kMissingKey = QStringLiteral("_-_-_VDUrIxY4XDvajP9HJFnNWqRl");

// Bytes of the text asked for per read: what a damaged length claims is never
// allocated at once.
constexpr qint64 kChunk = 64 * 1024;

// QIODevice::read may return fewer bytes than asked for. The loop keeps reading and, when nothing
// is available, waits without a timeout. A failed read, or a wait that fails (for example at the
// end of a file), raises EReadError instead of returning a short buffer.
void readExact(QIODevice &Stream, char *Buffer, qint64 Count)
{
    qint64 got = 0;
    while (got < Count) {
        const qint64 r = Stream.read(Buffer + got, Count - got);
        if (r < 0)
            throw EReadError();
        if (r == 0 && !Stream.waitForReadyRead(-1))
            throw EReadError();
        got += r;
    }
}

qint32 readInt32(QIODevice &Stream)
{
    char b[4];
    readExact(Stream, b, 4);
    return qFromLittleEndian<qint32>(b);
}

// The signature and version through ReadSig; false when the stream holds
// another signature. A stream that ends inside them raises EReadError.
bool readSignature(QIODevice &Stream, int &Version)
{
    // Twenty bytes hold ten UTF-16LE characters, which is the length of tableSignature. A mismatch
    // returns false after consuming only these bytes.
    QByteArray head(20, '\0');
    readExact(Stream, head.data(), head.size());
    const QString &sig = tableSignature();
    for (int i = 0; i < 9; ++i) {
        if (qFromLittleEndian<quint16>(head.constData() + 2 * i) != sig[i].unicode())
            return false;
    }
    char type = 0;
    readExact(Stream, &type, 1);
    head.append(type);
    // The filer's integer forms: 8, 16 or 32 bits follow.
    const int width = type == 2 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0;
    if (width > 0) {
        char v[4];
        readExact(Stream, v, width);
        head.append(v, width);
    }
    // The bytes already consumed are replayed from a buffer, so ReadSig sees the whole header:
    // signature, type byte and integer.
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    return ReadSig(buffer, sig, Version);
}

// Reads in slices of at most kChunk bytes. For example, Length 40000 in UTF-16 is 80000 bytes,
// read as 65536 and then 14464. Both slices are even, so no UTF-16 unit is split between them.
QString readText(QIODevice &Stream, qint32 Length, bool Ansi, bool Sized)
{
    QString text;
    if (Sized)
        text.reserve(Length);   // checked against the bytes left
    qint64 left = qint64(Length) * (Ansi ? 1 : 2);
    QByteArray chunk;
    while (left > 0) {
        const qint64 n = std::min(left, kChunk);
        chunk.resize(n);
        readExact(Stream, chunk.data(), n);
        text += Ansi ? Cp1252ToUnicode(chunk) : Utf16BytesToString(chunk, false);
        left -= n;
    }
    return text;
}

void writeAll(QIODevice &Stream, const QByteArray &Data)
{
    if (Stream.write(Data) != Data.size())
        throw EInOutError(QStringLiteral("Fehler beim Schreiben in den Stream. %1").arg(Stream.errorString()));
}

void appendInt32(QByteArray &Out, qint32 Value)
{
    char b[4];
    qToLittleEndian<qint32>(Value, b);
    Out.append(b, 4);
}

} // namespace

// An empty cell list stores a null row entry, which reads as empty text everywhere. Otherwise the
// cells go into the new last row through SetRow.
void TStringTable::appendRow(const QStringList &Cells)
{
    if (Cells.isEmpty()) {
        m_rows.emplace_back();
        return;
    }
    std::vector<QString> values;
    values.reserve(size_t(Cells.size()));
    for (const QString &c : Cells)
        values.push_back(cellText(c));
    SetRow(Count(), values);
}

// Every row yields exactly ColCount fields, absent cells included, so all lines of the table have
// the same number of fields.
QString TStringTable::LineToCSV(int Line, const QString &SepField, const QString &SepText,
                                bool CanHaveLineBreaks) const
{
    if (Line < 0)
        listIndexError(Line);
    const TStringTableRow *row = GetLine(Line);
    if (!row)
        return QString();
    QString r;
    for (int x = 0; x < m_colCount; ++x)
        AppendCSV(r, GetCell(x, row), SepField, SepText, CanHaveLineBreaks);
    DeleteEndsWith(r, SepField);
    return r;
}

void TStringTable::LineFromCSV(const QString &CSVText)
{
    TTavTokenizerCSV tokenizer;
    tokenizer.Split(CSVText);
    appendRow(tokenizer.Tokens.ToQStringList());
}

// Two levels: each row becomes a ";"/'"' line, and each line then becomes one field quoted and
// separated by SEP_CSV_ALL_TEXT and SEP_CSV_ALL_FIELD.
QString TStringTable::SaveToCSV() const
{
    const QString field(SEP_CSV_ALL_FIELD), text(SEP_CSV_ALL_TEXT);
    const QString sep(u';'), quote(u'"');
    QString r;
    for (int y = 0; y < Count(); ++y)
        AppendCSV(r, LineToCSV(y, sep, quote, false), field, text, false);
    DelLast(SEP_CSV_ALL_FIELD, r);
    return r;
}

void TStringTable::LoadFromCSV(const QString &s)
{
    Clear();
    TTavTokenizerCSV tokenizer;
    tokenizer.SetSepField(SEP_CSV_ALL_FIELD);
    tokenizer.SetSepText(SEP_CSV_ALL_TEXT);
    tokenizer.SetFillTokenList(false);
    // With the token list switched off, each outer field is handed straight to LineFromCSV, so
    // rows are appended in text order as they are found.
    tokenizer.OnTokenFound = [this](TObject *, const QString &Line) { LineFromCSV(Line); };
    tokenizer.Split(s);
}

void TStringTable::SaveToIni(TCustomIniFile &Ini, const QString &Section) const
{
    // The section is erased first so that rows from an earlier, longer table do not remain.
    // LoadFromIni uses Count only for progress and reads rows until a key is missing.
    Ini.EraseSection(Section);
    Ini.WriteInteger(Section, QStringLiteral("Count"), Count());
    const QString sep(u';'), quote(u'"');
    for (int y = 0; y < Count(); ++y)
        Ini.WriteString(Section, QString::number(y), LineToCSV(y, sep, quote, false));
}

void TStringTable::LoadFromIni(TCustomIniFile &Ini, const QString &Section)
{
    Clear();
    const int count = Ini.ReadInteger(Section, QStringLiteral("Count"), 0);
    if (OnLoadProgressStart)
        OnLoadProgressStart(this, count);
    for (int n = 0;; ++n) {
        // The sentinel separates a missing key from a stored empty line. A stored empty line still
        // appends an empty row entry.
        const QString line = Ini.ReadString(Section, QString::number(n), kMissingKey);
        if (line == kMissingKey)
            break;
        LineFromCSV(line);
        // Reports whenever the rounded percentage is a multiple of ten. With Count 50, it reports
        // after rows 5, 10, 15 and so on. A Count of 0 reports nothing.
        if (count > 0 && OnLoadProgress && Round(100.0 * (n + 1) / count) % 10 == 0)
            OnLoadProgress(this, n + 1);
    }
}

void TStringTable::SaveToStream(QIODevice &Stream) const
{
    // Layout after the signature: int32 4 (the byte width of the count), the int32 row count, then
    // per row an int32 character count followed by that many UTF-16LE units.
    WriteSig(Stream, tableSignature(), 1);
    QByteArray out;
    appendInt32(out, 4);
    appendInt32(out, Count());
    const QString sep(u';'), quote(u'"');
    for (int y = 0; y < Count(); ++y) {
        const QString line = LineToCSV(y, sep, quote, false);
        appendInt32(out, qint32(line.size()));
        for (const QChar c : line) {
            char b[2];
            qToLittleEndian<quint16>(c.unicode(), b);
            out.append(b, 2);
        }
        // Flushes whenever the buffer reaches kChunk, which bounds memory for large tables.
        if (out.size() >= kChunk) {
            writeAll(Stream, out);
            out.clear();
        }
    }
    writeAll(Stream, out);
}

void TStringTable::LoadFromStream(QIODevice &Stream)
{
    loadFromStream(Stream, false);
}

void TStringTable::LoadFromStreamANSI(QIODevice &Stream)
{
    loadFromStream(Stream, true);
}

void TStringTable::loadFromStream(QIODevice &Stream, bool Ansi)
{
    int version = 0;
    bool found = false;
    try {
        // A stream that ends inside the header still leaves the table empty before the error
        // propagates.
        found = readSignature(Stream, version);
    } catch (...) {
        Clear();
        throw;
    }
    Clear();
    // A foreign signature or another version is not an error: the table just stays empty.
    if (!found || version != 1)
        return;
    // The file is not trusted: every count and length is checked against the
    // bytes left (when the device knows them) before anything is read.
    const bool sized = !Stream.isSequential();
    // Only non-sequential devices know their size. On sequential ones these checks are skipped and
    // readText relies on chunked reads.
    const auto bytesLeft = [&Stream] { return Stream.size() - Stream.pos(); };
    try {
        const qint32 size = readInt32(Stream);
        // The count is stored in 1 to 4 bytes; SaveToStream always writes 4.
        if (size < 1 || size > 4)
            throw EReadError();
        char b[4] = {0, 0, 0, 0};
        readExact(Stream, b, size);
        const qint32 count = qFromLittleEndian<qint32>(b);
        // Each record takes at least its four length bytes.
        if (count < 0 || (sized && count > bytesLeft() / 4))
            throw EReadError();
        const int unit = Ansi ? 1 : 2;
        for (qint32 i = 0; i < count; ++i) {
            const qint32 length = readInt32(Stream);
            if (length < 0 || (sized && length > bytesLeft() / unit))
                throw EReadError();
            LineFromCSV(readText(Stream, length, Ansi, sized));
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void TStringTable::LoadFromListViewCommaText(const QString &s)
{
    Clear();
    TStringList items;
    items.SetCommaText(s);
    TStringList parts;
    std::vector<QString> cells;
    for (int i = 0; i < items.Count(); ++i) {
        // An item without parts is skipped, but i still advances. Its row index then stays empty,
        // or stays missing if it is the last one.
        SL_LoadStr(&parts, items[i], u'\t');
        if (parts.IsEmpty())
            continue;
        cells.clear();
        for (int j = 0; j < parts.Count(); ++j)
            cells.push_back(cellText(parts[j]));
        SetRow(i, cells);
    }
}
