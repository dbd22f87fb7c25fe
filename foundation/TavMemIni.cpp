/*
 * Keeps an ini text in memory as a list of sections, each holding its lines and a case-blind index
 * from key to the first line of that key, plus a hash from upper-cased section name to the first
 * section of that name. The constructor loads the file at once: load reads the bytes,
 * LoadFromBytes decodes them, takes the encoding from a byte-order mark and splits the lines, and
 * parseLines builds the sections. All reads and writes then touch only memory. UpdateFile turns
 * every section back into text with ToBytes in the kept encoding and writes it through a
 * QSaveFile. Both indexes hold positions, so anything that removes lines or sections must rebuild
 * them.
 */
#include "TavMemIni.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Encoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

// Section and key look-ups both go through this key, so "Main" and "MAIN" name the same section.
QString IniNameKey(const QString &name)
{
    return AnsiUpperCase(name);
}

// One section: its lines ("key=value", or any other text kept as it is) and
// an index of the keys, the first line of a key winning.
struct TTavMemIniFile::Section {
    // Spelled as in the header, or as first given to WriteString or AddSection; look-ups ignore
    // case.
    QString name;
    // In order. Key lines are held as "key=value". Any other non-blank line that is not a comment
    // is held whole.
    QStringList lines;
    // Upper-cased key to its position in lines; removing a line shifts every later position.
    QHash<QString, int> keyIndex;

    // The first '=' ends the key, so a value may hold '=' but a key cannot; -1 for a line without
    // one.
    static qsizetype keyEnd(const QString &line) { return line.indexOf(u'='); }

    // Only a key not yet indexed is added, so the first line wins: with "a=1" then "A=2", the
    // index maps A to 0 and ReadString returns "1".
    void indexLine(int i)
    {
        const qsizetype p = keyEnd(lines[i]);
        if (p >= 0) {
            const QString k = IniNameKey(lines[i].left(p));
            if (!keyIndex.contains(k))
                keyIndex.insert(k, i);
        }
    }
    // Needed after a removal, because every later line has moved up by one.
    void rebuild()
    {
        keyIndex.clear();
        for (int i = 0; i < lines.size(); ++i)
            indexLine(i);
    }
    // -1 when the key is absent.
    int indexOfKey(const QString &ident) const { return keyIndex.value(IniNameKey(ident), -1); }
    // Indexes only the new line; a later line with a key already present stays unindexed.
    void append(const QString &line)
    {
        lines.append(line);
        indexLine(int(lines.size()) - 1);
    }
};

// With None the encoding comes from the byte-order mark found on load.
TTavMemIniFile::TTavMemIniFile(const QString &fileName) : TTavMemIniFile(fileName, TIniEncoding::None)
{
}

TTavMemIniFile::TTavMemIniFile(const QString &fileName, TIniEncoding encoding)
    : TCustomIniFile(fileName), m_encoding(encoding)
{
    // An unreadable file makes the constructor raise EFOpenError.
    load();
}

TTavMemIniFile::~TTavMemIniFile() = default;

void TTavMemIniFile::load()
{
    // Cleared first, so an empty name or a missing file gives empty content instead of an error.
    Clear();
    if (FileName().isEmpty())
        return;
    QFileInfo fi(FileName());
    if (!fi.exists())
        return;
    QFile f(FileName());
    // A path that exists but is no regular file, such as a directory, is an error.
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(FileName(), f.errorString()));
    const QByteArray data = f.readAll();
    // A read failure is checked apart from the open.
    if (f.error() != QFileDevice::NoError)
        throw EFOpenError(QStringLiteral("Datei %1 kann nicht gelesen werden. %2").arg(FileName(), f.errorString()));
    LoadFromBytes(data);
}

void TTavMemIniFile::LoadFromBytes(const QByteArray &data)
{
    TTextMark mark;
    // DecodeTextBytes reports in mark which byte-order mark it found.
    const QString text = DecodeTextBytes(data, &mark);
    // An encoding set in the constructor or by SetEncoding is kept; only None is replaced. With no
    // mark it stays None, which ToBytes writes as ANSI.
    if (m_encoding == TIniEncoding::None) {
        switch (mark) {
        case TTextMark::Utf16LE: m_encoding = TIniEncoding::Utf16LE; break;
        case TTextMark::Utf16BE: m_encoding = TIniEncoding::Utf16BE; break;
        case TTextMark::Utf8: m_encoding = TIniEncoding::Utf8; break;
        case TTextMark::None: break;
        }
    }

    // Lines end at CR LF, CR or LF.
    QStringList lines;
    qsizetype start = 0;
    // "a\r\nb\rc\n" gives "a", "b" and "c"; a final line end adds no empty line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // Skips the LF of a CR LF pair, so the pair does not count as two line ends.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // The last line when no line end follows it.
    if (start < text.size())
        lines.append(text.mid(start));
    // LoadFromBytes is public and replaces the whole content.
    Clear();
    parseLines(lines);
}

// Appends to m_sections; each caller runs Clear first. Comments and blank lines are dropped and
// are not written back.
void TTavMemIniFile::parseLines(const QStringList &lines)
{
    Section *cur = nullptr;
    for (const QString &raw : lines) {
        const QString line = Trim(raw);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // "[]" makes a section with an empty name.
        if (line.startsWith(u'[') && line.endsWith(u']') && line.size() >= 2) {
            // A repeated header starts another section of that name; look-ups find the first.
            auto sec = std::make_unique<Section>();
            // "[ Main ]" gives the name "Main".
            sec->name = Trim(line.mid(1, line.size() - 2));
            const QString k = IniNameKey(sec->name);
            if (!m_sectionIndex.contains(k))
                m_sectionIndex.insert(k, int(m_sections.size()));
            cur = sec.get();
            m_sections.push_back(std::move(sec));
            continue;
        }
        if (!cur)
            continue;  // nothing before the first header belongs anywhere
        // Blanks around the key and the value go: " a = b " is kept as "a=b".
        const qsizetype p = line.indexOf(u'=');
        if (p >= 0)
            cur->append(Trim(line.left(p)) + u'=' + Trim(line.mid(p + 1)));
        else
            cur->append(line);
    }
}

// Leaves m_encoding as it is.
void TTavMemIniFile::Clear()
{
    m_sections.clear();
    m_sectionIndex.clear();
}

void TTavMemIniFile::rebuildSectionIndex()
{
    m_sectionIndex.clear();
    for (int i = 0; i < int(m_sections.size()); ++i) {
        const QString k = IniNameKey(m_sections[size_t(i)]->name);
        if (!m_sectionIndex.contains(k))
            m_sectionIndex.insert(k, i);
    }
}

// Always finds the first section of that name.
TTavMemIniFile::Section *TTavMemIniFile::findSection(const QString &name) const
{
    const int i = m_sectionIndex.value(IniNameKey(name), -1);
    return i < 0 ? nullptr : m_sections[size_t(i)].get();
}

// A new section takes the spelling passed here and goes after all the others.
TTavMemIniFile::Section &TTavMemIniFile::findOrAddSection(const QString &name)
{
    if (Section *s = findSection(name))
        return *s;
    auto sec = std::make_unique<Section>();
    sec->name = name;
    m_sectionIndex.insert(IniNameKey(name), int(m_sections.size()));
    m_sections.push_back(std::move(sec));
    return *m_sections.back();
}

// The value is everything after the first '='; "k=" gives an empty string, not def.
QString TTavMemIniFile::ReadString(const QString &section, const QString &ident, const QString &def)
{
    const Section *s = findSection(section);
    if (!s)
        return def;
    const int i = s->indexOfKey(ident);
    if (i < 0)
        return def;
    const QString &line = s->lines[i];
    return line.mid(Section::keyEnd(line) + 1);
}

// The ident is used as given, neither trimmed nor checked for '='.
void TTavMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    QString v = value;
    // CR LF is replaced first, so "x\r\ny" becomes "x y" and not "x  y".
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    Section &s = findOrAddSection(section);
    const QString line = ident + u'=' + v;
    const int i = s.indexOfKey(ident);
    // Only the first line of the key changes; later duplicates stay.
    if (i >= 0)
        s.lines[i] = line;  // the key takes the spelling of this write
    else
        s.append(line);
}

// Keys as spelled in the lines, duplicates included, in order; lines without '=' are left out.
void TTavMemIniFile::ReadSection(const QString &section, TStringList &strings)
{
    strings.Clear();
    const Section *s = findSection(section);
    if (!s)
        return;
    for (const QString &line : s->lines) {
        const qsizetype p = Section::keyEnd(line);
        if (p >= 0)
            strings.Add(line.left(p));
    }
}

// A header that appears twice is listed twice.
void TTavMemIniFile::ReadSections(TStringList &strings)
{
    strings.Clear();
    for (const auto &s : m_sections)
        strings.Add(s->name);
}

// The lines as they are, including lines without '='.
void TTavMemIniFile::ReadSectionValues(const QString &section, TStringList &strings)
{
    strings.Clear();
    if (const Section *s = findSection(section))
        strings.AddStrings(s->lines);
}

// Only the first section of that name goes. After the rebuild a second section of the same name is
// the one found.
void TTavMemIniFile::EraseSection(const QString &section)
{
    const int i = m_sectionIndex.value(IniNameKey(section), -1);
    if (i < 0)
        return;
    m_sections.erase(m_sections.begin() + i);
    rebuildSectionIndex();
}

// Removes the first line of the key; after the rebuild a later duplicate becomes the one found.
void TTavMemIniFile::DeleteKey(const QString &section, const QString &ident)
{
    Section *s = findSection(section);
    if (!s)
        return;
    const int i = s->indexOfKey(ident);
    if (i < 0)
        return;
    s->lines.removeAt(i);
    s->rebuild();
}

// False for an empty section, where HasSection is true.
bool TTavMemIniFile::SectionExists(const QString &section)
{
    const Section *s = findSection(section);
    return s && !s->lines.isEmpty();
}

void TTavMemIniFile::AddSection(const QString &section)
{
    findOrAddSection(section);
}

bool TTavMemIniFile::HasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool TTavMemIniFile::ValueExists(const QString &section, const QString &ident)
{
    const Section *s = findSection(section);
    return s && s->indexOfKey(ident) >= 0;
}

// Each section becomes its header, its lines and a blank line. One section A holding "k=v" gives
// "[A]", "k=v" and "".
QStringList TTavMemIniFile::lines() const
{
    QStringList r;
    for (const auto &s : m_sections) {
        r.append(u'[' + s->name + u']');
        r.append(s->lines);
        r.append(QString());
    }
    return r;
}

void TTavMemIniFile::GetStrings(TStringList &list) const
{
    list.Clear();
    list.AddStrings(lines());
}

// The encoding is kept.
void TTavMemIniFile::SetStrings(const TStringList &list)
{
    Clear();
    parseLines(list.ToQStringList());
}

// Every line, the blank after each section included, ends in CR LF.
QByteArray TTavMemIniFile::ToBytes(TIniEncoding encoding) const
{
    QString text;
    for (const QString &l : lines()) {
        text += l;
        text += QLatin1String("\r\n");
    }
    QByteArray out;
    switch (encoding) {
    case TIniEncoding::Utf16LE:
    case TIniEncoding::Utf16BE: {
        const bool be = encoding == TIniEncoding::Utf16BE;
        // QString holds UTF-16 units, so each unit becomes two bytes. 'A' (0x0041) is 41 00
        // little-endian and 00 41 big-endian.
        out.reserve(2 + text.size() * 2);
        out.append(be ? "\xFE\xFF" : "\xFF\xFE", 2);
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const char lo = char(u & 0xFF), hi = char(u >> 8);
            out.append(be ? hi : lo);
            out.append(be ? lo : hi);
        }
        break;
    }
    case TIniEncoding::Utf8:
        // UTF-8 with its mark.
        out = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case TIniEncoding::None:
    case TIniEncoding::Ansi:
        // None and Ansi both give Windows-1252 with no mark.
        out = UnicodeToCp1252(text);
        break;
    }
    return out;
}

void TTavMemIniFile::UpdateFile()
{
    if (FileName().isEmpty())
        return;
    const QByteArray data = ToBytes(m_encoding);
    // Unbuffered, so that a short write (disk full, size limit) is seen here
    // and never committed as a truncated file.
    QSaveFile f(FileName());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht erstellt werden. %2").arg(FileName(), f.errorString()));
    if (f.write(data) != data.size()) {
        // Taken at once, before cancelWriting can change errno.
        const int err = errno;
        // Drops the temporary file, so the old file stays as it was.
        f.cancelWriting();
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2")
                                .arg(FileName(), QString::fromLocal8Bit(std::strerror(err))));
    }
    // commit puts the new file in place; if it fails, the old one stays.
    if (!f.commit())
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(FileName(), f.errorString()));
}
