// The settings store: every setting the program keeps on disk goes through it.
#pragma once

#include "TavMemIni.h"

#include <QIODevice>
#include <memory>

class TRegistryIniFile;

enum TTavIniFormat {
    sifUnicode,   // ini text, UTF-16LE with byte-order mark
    sifXML,       // an XML document (not available)
    sifANSI,      // ini text in Windows-1252
    sifRegistry   // a registry key of the current user (Registry.h), the file name being its path
};

// Opened on a file, used and freed within one operation. Freeing a store that
// was written to writes its file (SaveAtFree); errors of that write are lost,
// so callers that must know call Commit() first.
class TTavIni : public TCustomIniFile {
public:
    // sifUnicode; the back-end opens on first use.
    explicit TTavIni(const QString &fileName);
    // The back-end opens at once; sifXML raises EIniFileException.
    TTavIni(const QString &fileName, TTavIniFormat format);
    ~TTavIni() override;

    bool SaveAtFree() const { return m_saveAtFree; }
    void SetSaveAtFree(bool v) { m_saveAtFree = v; }
    TTavIniFormat IniFormat() const { return m_format; }
    int FloatPrecision() const { return m_floatPrecision; }
    void SetFloatPrecision(int v) { m_floatPrecision = v; }
    // Something was written since construction or the last successful write.
    bool Changed() const { return m_changed; }

    QString ReadString(const QString &section, const QString &ident, const QString &def) override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    // True only for a stored "1".
    bool ReadBool(const QString &section, const QString &ident, bool def) override;
    // "YYYY-MM-DD"; "DD.MM.YYYY" is read too.
    TDateTime ReadDate(const QString &section, const QString &ident, TDateTime def) override;
    void WriteDate(const QString &section, const QString &ident, TDateTime value) override;
    // "YYYY-MM-DD HH:NN:SS"; "DD.MM.YYYY[ HH:NN:SS]" is read too.
    TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime def) override;
    void WriteDateTime(const QString &section, const QString &ident, TDateTime value) override;
    // "HH:NN:SS"; the date part is 0.
    TDateTime ReadTime(const QString &section, const QString &ident, TDateTime def) override;
    void WriteTime(const QString &section, const QString &ident, TDateTime value) override;
    // "," as decimal separator, FloatPrecision decimals, no grouping; reading drops every ".".
    double ReadFloat(const QString &section, const QString &ident, double def) override;
    void WriteFloat(const QString &section, const QString &ident, double value) override;

    void ReadSection(const QString &section, TStringList &strings) override;
    void ReadSections(TStringList &strings) override;
    // The sections below `section` (names continuing it with a backslash).
    void ReadSections(const QString &section, TStringList &strings);
    void ReadSectionValues(const QString &section, TStringList &strings) override;
    void EraseSection(const QString &section) override;
    void DeleteKey(const QString &section, const QString &ident) override;
    bool SectionExists(const QString &section) override;
    bool ValueExists(const QString &section, const QString &ident) override;

    // Writes the file now when something was written; raises EInOutError when
    // the file cannot be written (the old file stays as it was, Changed stays set).
    void Commit();
    // Writes the file unless the file name is empty or its folder is missing;
    // a failure is shown as an error message and Changed stays set.
    void UpdateFile() override;

    // The whole ini text in ANSI without byte-order mark.
    void SaveToStream(QIODevice &stream);
    // Replaces the content (byte-order mark detected, else ANSI); not a change.
    void LoadFromStream(QIODevice &stream);
    void SetStrings(const TStringList &strings);
    void SetStrings(const QString &text);

    // Adds an empty section (a registry key without values).
    void AddSection(const QString &section);

private:
    TTavMemIniFile &backend();
    // The back-end of the primitive operations: the memory store or the registry key.
    TCustomIniFile &store();
    void ensureBackend();

    std::unique_ptr<TTavMemIniFile> m_ini;
    std::unique_ptr<TRegistryIniFile> m_reg;
    TTavIniFormat m_format = sifUnicode;
    bool m_initDone = false;
    bool m_saveAtFree = true;
    bool m_changed = false;
    int m_floatPrecision = 2;
};
