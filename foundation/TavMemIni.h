// Ini text held in memory: read once from the file, written back on request.
#pragma once

#include "platform/rtl/IniFiles.h"

#include <QHash>
#include <QIODevice>
#include <memory>
#include <vector>

// The text encodings an ini text can be read and written in.
enum class TIniEncoding {
    None,     // not chosen: taken from the byte-order mark, else ANSI
    Utf16LE,  // mark FF FE
    Utf16BE,  // mark FE FF
    Utf8,     // mark EF BB BF
    Ansi      // Windows-1252, no mark
};

class TTavMemIniFile : public TCustomIniFile {
public:
    explicit TTavMemIniFile(const QString &fileName);
    TTavMemIniFile(const QString &fileName, TIniEncoding encoding);
    ~TTavMemIniFile() override;

    TIniEncoding Encoding() const { return m_encoding; }
    void SetEncoding(TIniEncoding e) { m_encoding = e; }

    QString ReadString(const QString &section, const QString &ident, const QString &def) override;
    // A line break in `value` would split the line: each one becomes a blank.
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    void ReadSection(const QString &section, TStringList &strings) override;
    void ReadSections(TStringList &strings) override;
    void ReadSectionValues(const QString &section, TStringList &strings) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &ident) override;
    // Writes the file through a temporary file renamed over the old one;
    // raises EFCreateError (and keeps the old file) when that fails.
    // Does nothing when the file name is empty.
    void UpdateFile() override;

    bool SectionExists(const QString &section) override;  // holds at least one line
    // Adds an empty section unless one of that name exists.
    void AddSection(const QString &section);
    // The section exists, with or without lines.
    bool HasSection(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) override;

    void Clear();
    void GetStrings(TStringList &list) const;     // the text lines of the whole file
    void SetStrings(const TStringList &list);     // replaces the content
    // The whole text in `encoding` (its byte-order mark first).
    QByteArray ToBytes(TIniEncoding encoding) const;
    // Replaces the content by the decoded bytes: a byte-order mark chooses
    // the encoding (kept for writing when none was chosen), else ANSI.
    void LoadFromBytes(const QByteArray &data);

private:
    struct Section;
    Section *findSection(const QString &name) const;
    Section &findOrAddSection(const QString &name);
    void rebuildSectionIndex();
    void parseLines(const QStringList &lines);
    QStringList lines() const;
    void load();

    std::vector<std::unique_ptr<Section>> m_sections;  // in file order
    QHash<QString, int> m_sectionIndex;                 // upper-cased name -> first section
    TIniEncoding m_encoding = TIniEncoding::None;
};

// Key used for finding names without regard to case.
QString IniNameKey(const QString &name);
