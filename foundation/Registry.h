// The registry of the Windows program, kept as one ini file per hive: one
// section per key path (names without regard to case), values in the settings
// store's text forms. The user's hive is $XDG_CONFIG_HOME/Tavrosk/
// HKEY_CURRENT_USER.ini; the machine hive /etc/xdg/Tavrosk/HKEY_LOCAL_MACHINE.ini
// is only ever read. Every write re-reads the hive and renames the new file into
// place under a lock, so two open keys or two running programs never undo each
// other's writes.
#pragma once

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <cstdint>
#include <memory>

CATALOX_EXCEPTION(ERegistryException, Exception)

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

// Access rights: only "may write" matters here.
inline constexpr unsigned KEY_QUERY_VALUE = 0x0001;
inline constexpr unsigned KEY_SET_VALUE = 0x0002;
inline constexpr unsigned KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr unsigned KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr unsigned KEY_READ = 0x20019;
inline constexpr unsigned KEY_WRITE = 0x20006;
inline constexpr unsigned KEY_ALL_ACCESS = 0xF003F;

class TTavMemIniFile;
class TRegistryHive;

class TRegistry {
public:
    explicit TRegistry(unsigned Access = KEY_ALL_ACCESS);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    HKEY RootKey() const { return m_root; }
    void SetRootKey(HKEY Root);  // closes the open key
    unsigned Access() const { return m_access; }
    void SetAccess(unsigned Access) { m_access = Access; }
    // The open key's path below the root; empty when none is open.
    QString CurrentPath() const { return m_path; }
    bool KeyIsOpen() const { return m_open; }

    // A key starting with "\" is taken from the root, any other from the open key.
    bool OpenKey(const QString &Key, bool CanCreate);
    bool OpenKeyReadOnly(const QString &Key);
    void CloseKey();
    bool CreateKey(const QString &Key);
    bool KeyExists(const QString &Key);
    // Deletes the key with all its subkeys.
    bool DeleteKey(const QString &Key);
    bool HasSubKeys();
    void GetKeyNames(TStrings &Strings);
    void GetValueNames(TStrings &Strings);

    bool ValueExists(const QString &Name);
    bool DeleteValue(const QString &Name);
    // A missing value reads as an empty text.
    QString ReadString(const QString &Name);
    void WriteString(const QString &Name, const QString &Value);
    // These raise ERegistryException for a missing value or one of another form.
    int ReadInteger(const QString &Name);
    void WriteInteger(const QString &Name, int Value);
    bool ReadBool(const QString &Name);
    void WriteBool(const QString &Name, bool Value);
    double ReadFloat(const QString &Name);
    void WriteFloat(const QString &Name, double Value);
    TDateTime ReadDateTime(const QString &Name);
    void WriteDateTime(const QString &Name, TDateTime Value);

    // The file of a hive (empty for roots without one).
    static QString HiveFileName(HKEY Root);
    // Points a hive at another file; an empty name restores the default (tests).
    static void SetHiveFileName(HKEY Root, const QString &FileName);
    // A key path with single "\" between its parts and none at the ends.
    static QString NormalizeKey(const QString &Key);

private:
    friend class TRegistryIniFile;
    QString absoluteKey(const QString &Key) const;
    bool mayWrite() const;
    TRegistryHive *hive();
    TTavMemIniFile &readHive();
    QString valueText(const QString &Path, const QString &Name, bool &Found);
    void writeValue(const QString &Path, const QString &Name, const QString &Value);
    [[noreturn]] void invalidData(const QString &Name);

    HKEY m_root = HKEY_CURRENT_USER;
    unsigned m_access;
    bool m_open = false;
    bool m_writable = false;
    QString m_path;
    std::unique_ptr<TRegistryHive> m_hive;
};

// An ini view of a registry key: a section is a subkey of the opened key, the
// section "" the key itself. Writes reach the hive at once. A store whose key
// could not be opened reads defaults and drops writes.
class TRegistryIniFile : public TCustomIniFile {
public:
    // Opens (creating) the key FileName under the current user unless it is empty.
    explicit TRegistryIniFile(const QString &FileName, unsigned Access = KEY_ALL_ACCESS);
    ~TRegistryIniFile() override;

    TRegistry &RegIniFile() { return m_reg; }

    QString ReadString(const QString &section, const QString &ident, const QString &def) override;
    void WriteString(const QString &section, const QString &ident, const QString &value) override;
    int ReadInteger(const QString &section, const QString &ident, int def) override;
    void WriteInteger(const QString &section, const QString &ident, int value) override;
    bool ReadBool(const QString &section, const QString &ident, bool def) override;
    void WriteBool(const QString &section, const QString &ident, bool value) override;
    double ReadFloat(const QString &section, const QString &ident, double def) override;
    void WriteFloat(const QString &section, const QString &ident, double value) override;
    TDateTime ReadDate(const QString &section, const QString &ident, TDateTime def) override;
    void WriteDate(const QString &section, const QString &ident, TDateTime value) override;
    TDateTime ReadDateTime(const QString &section, const QString &ident, TDateTime def) override;
    void WriteDateTime(const QString &section, const QString &ident, TDateTime value) override;
    TDateTime ReadTime(const QString &section, const QString &ident, TDateTime def) override;
    void WriteTime(const QString &section, const QString &ident, TDateTime value) override;

    void ReadSection(const QString &section, TStringList &strings) override;  // value names
    void ReadSections(TStringList &strings) override;                        // subkeys of the key
    void ReadSectionValues(const QString &section, TStringList &strings) override;
    void EraseSection(const QString &section) override;  // the subkey with its subkeys
    void DeleteKey(const QString &section, const QString &ident) override;
    void UpdateFile() override {}  // every write is stored at once

    bool SectionExists(const QString &section) override;  // the subkey exists
    bool ValueExists(const QString &section, const QString &ident) override;

private:
    QString pathOf(const QString &section) const;
    bool canWrite() const;

    TRegistry m_reg;
};
