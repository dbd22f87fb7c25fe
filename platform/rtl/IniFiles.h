// The abstract ini file of the runtime: every settings store derives from it.
#pragma once

#include "Classes.h"
#include "DateUtils.h"

// Abstract settings store: a subclass supplies the eight pure virtual primitives, and the typed
// Read/Write methods and existence checks work through them unless overridden. Instances cannot be
// copied.
class TCustomIniFile {
public:
    // The name is only stored here; nothing in this class opens or reads the file.
    explicit TCustomIniFile(QString fileName) : m_fileName(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile &) = delete;
    TCustomIniFile &operator=(const TCustomIniFile &) = delete;

    // The reference lives as long as the object, since m_fileName is set only by the constructor.
    const QString &FileName() const { return m_fileName; }

    // The primitives a store implements.
    virtual QString ReadString(const QString &section, const QString &ident, const QString &def) = 0;
    virtual void WriteString(const QString &section, const QString &ident, const QString &value) = 0;
    // SectionExists and ValueExists build on this list of key names.
    virtual void ReadSection(const QString &section, TStringList &strings) = 0;   // the keys
    virtual void ReadSections(TStringList &strings) = 0;
    virtual void ReadSectionValues(const QString &section, TStringList &strings) = 0;  // Key=Value lines
    virtual void EraseSection(const QString &section) = 0;
    virtual void DeleteKey(const QString &section, const QString &ident) = 0;
    virtual void UpdateFile() = 0;

    // Typed forms over ReadString/WriteString; stores may override.
    virtual int ReadInteger(const QString &section, const QString &ident, int def);
    virtual void WriteInteger(const QString &section, const QString &ident, int value);
    virtual bool ReadBool(const QString &section, const QString &ident, bool def);
    virtual void WriteBool(const QString &section, const QString &ident, bool value);
    virtual double ReadFloat(const QString &section, const QString &ident, double def);
    virtual void WriteFloat(const QString &section, const QString &ident, double value);
    virtual TDateTime ReadDate(const QString &section, const QString &ident, TDateTime def);
    virtual void WriteDate(const QString &section, const QString &ident, TDateTime value);
    virtual TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime def);
    virtual void WriteDateTime(const QString &section, const QString &ident, TDateTime value);
    virtual TDateTime ReadTime(const QString &section, const QString &ident, TDateTime def);
    virtual void WriteTime(const QString &section, const QString &ident, TDateTime value);

    // A section exists when it holds at least one line.
    virtual bool SectionExists(const QString &section);
    // True when ident is among the keys ReadSection lists; each call reads the whole section.
    virtual bool ValueExists(const QString &section, const QString &ident);

private:
    QString m_fileName;
};
