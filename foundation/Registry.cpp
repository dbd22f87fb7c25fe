/*
 * Emulates the registry: TRegistry moves between key paths inside one hive, and TRegistryIniFile
 * shows an opened key as an ini store, both reading and writing through TRegistryHive. A hive
 * holds the whole file in a TTavMemIniFile. It reloads whenever the file's inode, size or
 * modification time differ from the last stamp seen, and each write is a read-change-replace cycle
 * under an exclusive flock on a separate lock file. Key paths are normalized to single backslashes
 * and compared through IniNameKey; a key exists when it has its own section or any section lies
 * below it. Typed values are stored as text, with numbers and dates converted through a scratch
 * TTavIni so they take the settings store's forms.
 */
#include "Registry.h"

#include "TavIni.h"
#include "TavMemIni.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Overrides set by SetHiveFileName live in a function-local static, so every TRegistry of the
// process sees the same table, and it exists before first use.
QHash<HKEY, QString> &hiveOverrides()
{
    static QHash<HKEY, QString> h;
    return h;
}

// Comparison form of a key path; every equality test between paths goes through it, so paths that
// IniNameKey maps to the same text count as one key.
QString keyIndex(const QString &path)
{
    return IniNameKey(path);
}

// path lies below parent (parent "" = the root).
bool isBelow(const QString &path, const QString &parent)
{
    // Every non-empty path lies below the root; the root itself lies below nothing.
    if (parent.isEmpty())
        return !path.isEmpty();
    // Requires a backslash right after the parent's length, so siblings that share a prefix don't
    // match: with parent "A\B", "a\b\C" is below it, while "A\BC" fails because its fourth
    // character is 'C'.
    return path.size() > parent.size() + 1 && path[parent.size()] == u'\\' &&
           keyIndex(path.left(parent.size())) == keyIndex(parent);
}

// Converts through the settings store, so the registry keeps its value forms.
template <typename F>
QString formOf(F write)
{
    // A settings store with no file name, used only as an in-memory converter: the lambda puts a
    // value under section "v", key "v", and reading it back as text gives the exact form that
    // store would save.
    TTavIni scratch{QString()};
    write(scratch);
    return scratch.ReadString(QStringLiteral("v"), QStringLiteral("v"), QString());
}

// Sentinel default for ReadDateTime: if the scratch store returns it, the text did not parse as a
// date.
const TDateTime kNoDate = -1.0e300;

}  // namespace

// One hive file, re-read when it changed on disk.
class TRegistryHive {
public:
    // The content is kept as UTF-16LE, the same encoding that Write saves with ToBytes.
    TRegistryHive(QString fileName, bool writable) : m_fileName(std::move(fileName)), m_writable(writable),
        m_ini(QString(), TIniEncoding::Utf16LE) {}

    // A hive built writable but with no file name still refuses writes.
    bool Writable() const { return m_writable && !m_fileName.isEmpty(); }

    // Reloads first when the file changed, so each read sees writes made by other TRegistry
    // objects and other processes; the reference stays valid, but the next refresh may replace its
    // content.
    TTavMemIniFile &Read()
    {
        refresh();
        return m_ini;
    }

    // Runs change on the newest content and stores the result, all under the hive's lock.
    template <typename F>
    void Write(F change)
    {
        // These checks come before the lock, so a read-only hive never creates the folder or the
        // lock file.
        if (!Writable())
            throw ERegistryException(QStringLiteral("Der Registrierungszweig ist schreibgeschützt."));
        const QString dir = QFileInfo(m_fileName).absolutePath();
        if (!QDir().mkpath(dir))
            throw ERegistryException(QStringLiteral("Der Ordner %1 kann nicht erstellt werden.").arg(dir));
        // The lock lives in a separate file because the hive itself is replaced by a rename on
        // every save, which would detach a lock held on it.
        const QByteArray lockName = QFile::encodeName(m_fileName + QStringLiteral(".lock"));
        const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw ERegistryException(QStringLiteral("Die Sperrdatei %1 kann nicht geöffnet werden: %2")
                                         .arg(QFile::decodeName(lockName), QString::fromLocal8Bit(std::strerror(errno))));
        // Waits for the exclusive lock and retries only when the wait is interrupted by a signal.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // The guard closes the descriptor on every exit, including exceptions thrown by change or
        // by the save below.
        struct Unlock {
            int fd;
            ~Unlock() { ::close(fd); }  // closing releases the lock
        } unlock{fd};
        // Clearing the stamp forces refresh to re-read the file even if the stamp looks unchanged,
        // so change works on what is on disk now and not on a cached copy.
        m_stamp.clear();  // always the newest content while holding the lock
        refresh();
        change(m_ini);
        // QSaveFile writes a temporary file and renames it over the hive in commit, so readers see
        // either the complete old file or the complete new one.
        const QByteArray data = m_ini.ToBytes(TIniEncoding::Utf16LE);
        QSaveFile f(m_fileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(data) != data.size() || !f.commit()) {
            // After a failed save, the memory copy still holds the unsaved change; clearing the
            // stamp makes the next read reload the file and drop that change.
            m_stamp.clear();
            throw ERegistryException(QStringLiteral("Die Datei %1 kann nicht geschrieben werden. %2").arg(m_fileName, f.errorString()));
        }
        // Records the stamp of the file just written, so this object does not reload its own
        // write.
        m_stamp = stampOf();
    }

private:
    // Combines inode, size and modification time in nanoseconds, so a replaced file differs even
    // when size and time match. A missing file gives "none", which differs from the initial empty
    // stamp: the first read still tries once, and later reads of a still-missing file do nothing.
    QByteArray stampOf() const
    {
        struct stat st;
        if (::stat(QFile::encodeName(m_fileName).constData(), &st) != 0)
            return QByteArrayLiteral("none");
        return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':' +
               QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
    }

    // With no file name there is nothing to load, and the content stays as it is.
    void refresh()
    {
        if (m_fileName.isEmpty())
            return;
        const QByteArray stamp = stampOf();
        if (stamp == m_stamp)
            return;
        // The stamp is saved before reading, so a file that cannot be opened is not tried again
        // until it changes.
        m_stamp = stamp;
        QFile f(m_fileName);
        // An unreadable hive reads as empty: the program then runs on defaults.
        if (f.open(QIODevice::ReadOnly))
            m_ini.LoadFromBytes(f.readAll());
        else
            m_ini.Clear();
    }

    QString m_fileName;
    bool m_writable;
    QByteArray m_stamp;
    TTavMemIniFile m_ini;
};

// ---------------------------------------------------------------- TRegistry

TRegistry::TRegistry(unsigned Access) : m_access(Access)
{
}

// Defined here, where TRegistryHive is a complete type, as unique_ptr needs for destruction.
TRegistry::~TRegistry() = default;

// An override wins. Otherwise only current user and local machine have default files; every other
// root gets an empty name and therefore no hive.
QString TRegistry::HiveFileName(HKEY Root)
{
    const QString o = hiveOverrides().value(Root);
    if (!o.isEmpty())
        return o;
    switch (Root) {
    case HKEY_CURRENT_USER:
        // GenericConfigLocation is the XDG config folder, for example ~/.config, which gives
        // ~/.config/Tavrosk/HKEY_CURRENT_USER.ini.
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Tavrosk/HKEY_CURRENT_USER.ini");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("/etc/xdg/Tavrosk/HKEY_LOCAL_MACHINE.ini");
    default:
        return {};
    }
}

// An empty name removes the override, so HiveFileName falls back to the default. A TRegistry that
// already built its hive keeps it until its root changes.
void TRegistry::SetHiveFileName(HKEY Root, const QString &FileName)
{
    if (FileName.isEmpty())
        hiveOverrides().remove(Root);
    else
        hiveOverrides().insert(Root, FileName);
}

// Empty parts are dropped: "\Software\\Tavrosk\" becomes "Software\Tavrosk", and "\" or "" becomes
// "", the root.
QString TRegistry::NormalizeKey(const QString &Key)
{
    const QStringList parts = Key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

void TRegistry::SetRootKey(HKEY Root)
{
    // The same root keeps the open key and the cached hive.
    if (Root == m_root)
        return;
    CloseKey();
    m_root = Root;
    // Dropping the hive makes hive() build one for the new root on next use.
    m_hive.reset();
}

// Built lazily on first use and cached for this object. Returns null for a root without a file, so
// callers test it before use.
TRegistryHive *TRegistry::hive()
{
    if (!m_hive) {
        const QString file = HiveFileName(m_root);
        if (file.isEmpty())
            return nullptr;
        // The machine's settings are only ever read.
        m_hive = std::make_unique<TRegistryHive>(file, m_root == HKEY_CURRENT_USER);
    }
    return m_hive.get();
}

// Precondition: hive() must be non-null; callers test hive() first.
TTavMemIniFile &TRegistry::readHive()
{
    return hive()->Read();
}

// Only the two write rights count. KEY_READ has neither bit set; KEY_WRITE and KEY_ALL_ACCESS have
// both.
bool TRegistry::mayWrite() const
{
    return (m_access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
}

// A leading backslash, or no open key, resolves from the root; anything else is relative to the
// open key. With "Software\Tavrosk" open, "Catalox" gives "Software\Tavrosk\Catalox" and
// "\Catalox" gives "Catalox".
QString TRegistry::absoluteKey(const QString &Key) const
{
    if (Key.startsWith(u'\\') || !m_open)
        return NormalizeKey(Key);
    return NormalizeKey(m_path + u'\\' + Key);
}

bool TRegistry::OpenKey(const QString &Key, bool CanCreate)
{
    TRegistryHive *h = hive();
    if (!h)
        return false;
    // Write access comes from the access rights at opening time and is kept in m_writable. A hive
    // that cannot be written refuses any open with write rights, even one meant only for reading
    // existing values.
    const bool writing = mayWrite();
    if (writing && !h->Writable())
        return false;
    const QString path = absoluteKey(Key);
    // The path is already absolute, so it gets a leading backslash to stop KeyExists from
    // resolving it again against a key that is currently open.
    if (!KeyExists(QLatin1Char('\\') + path)) {
        // A new key is made only with CanCreate and write rights, as an empty section in the hive
        // file.
        if (!CanCreate || !writing)
            return false;
        try {
            h->Write([&](TTavMemIniFile &ini) { ini.AddSection(path); });
        } catch (const Exception &) {
            return false;
        }
    }
    // The previous key is replaced only on success; on failure the old key stays open.
    m_open = true;
    m_writable = writing;
    m_path = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &Key)
{
    // The access is swapped only for this call, so the key opens read-only (m_writable false)
    // while later opens use the saved rights again.
    const unsigned saved = m_access;
    m_access = KEY_READ;
    const bool ok = OpenKey(Key, false);
    m_access = saved;
    return ok;
}

void TRegistry::CloseKey()
{
    m_open = false;
    m_writable = false;
    m_path.clear();
}

// Creates the key without opening it. The root (empty path) always exists and needs no write.
bool TRegistry::CreateKey(const QString &Key)
{
    TRegistryHive *h = hive();
    if (!h || !h->Writable())
        return false;
    const QString path = absoluteKey(Key);
    if (path.isEmpty())
        return true;
    try {
        h->Write([&](TTavMemIniFile &ini) { ini.AddSection(path); });
    } catch (const Exception &) {
        return false;
    }
    return true;
}

// A key exists when it has its own section or when any section lies below it: with only "A\B\C"
// stored, "A" and "A\B" exist too. The root always exists.
bool TRegistry::KeyExists(const QString &Key)
{
    if (!hive())
        return false;
    const QString path = absoluteKey(Key);
    if (path.isEmpty())
        return true;
    TTavMemIniFile &ini = readHive();
    if (ini.HasSection(path))
        return true;
    TStringList all;
    ini.ReadSections(all);
    for (int i = 0; i < all.Count(); ++i)
        if (isBelow(all[i], path))
            return true;
    return false;
}

// The root cannot be deleted, and a key that does not exist gives false without touching the file.
bool TRegistry::DeleteKey(const QString &Key)
{
    TRegistryHive *h = hive();
    const QString path = absoluteKey(Key);
    if (!h || !h->Writable() || path.isEmpty() || !KeyExists(QLatin1Char('\\') + path))
        return false;
    try {
        // Runs on the freshly re-read hive and removes the key's own section and every section
        // below it.
        h->Write([&](TTavMemIniFile &ini) {
            TStringList all;
            ini.ReadSections(all);
            for (int i = 0; i < all.Count(); ++i)
                if (keyIndex(all[i]) == keyIndex(path) || isBelow(all[i], path))
                    ini.EraseSection(all[i]);
        });
    } catch (const Exception &) {
        return false;
    }
    // Closes the open key when it was the deleted key or lay inside it, so later reads and writes
    // don't target a removed path.
    if (m_open && (keyIndex(m_path) == keyIndex(path) || isBelow(m_path, path)))
        CloseKey();
    return true;
}

bool TRegistry::HasSubKeys()
{
    TStringList names;
    GetKeyNames(names);
    return names.Count() > 0;
}

// Lists direct children only, each once: below "A", the sections "A\B", "A\b\C" and "A\D" yield
// "B" and "D", and the first spelling seen wins. Needs an open key; with the root open, it lists
// the first part of every section.
void TRegistry::GetKeyNames(TStrings &Strings)
{
    Strings.Clear();
    if (!m_open || !hive())
        return;
    TStringList all;
    readHive().ReadSections(all);
    QSet<QString> seen;
    for (int i = 0; i < all.Count(); ++i) {
        if (!isBelow(all[i], m_path))
            continue;
        // With the root open, m_path is empty and the whole section name remains; otherwise the
        // parent and its backslash are cut off.
        const QString rest = all[i].mid(m_path.isEmpty() ? 0 : m_path.size() + 1);
        const QString child = rest.section(u'\\', 0, 0);
        if (!seen.contains(keyIndex(child))) {
            seen.insert(keyIndex(child));
            Strings.Add(child);
        }
    }
}

void TRegistry::GetValueNames(TStrings &Strings)
{
    Strings.Clear();
    if (m_open && hive())
        readHive().ReadSection(m_path, Strings);
}

// False whenever no key is open or the root has no hive.
bool TRegistry::ValueExists(const QString &Name)
{
    return m_open && hive() && readHive().ValueExists(m_path, Name);
}

// Needs a key opened with write rights; a missing value gives false without a save.
bool TRegistry::DeleteValue(const QString &Name)
{
    if (!ValueExists(Name) || !m_writable)
        return false;
    const QString path = m_path;
    try {
        hive()->Write([&](TTavMemIniFile &ini) { ini.DeleteKey(path, Name); });
    } catch (const Exception &) {
        return false;
    }
    return true;
}

// Found separates a missing value from one stored as empty text. ReadString treats both alike, but
// the typed readers don't.
QString TRegistry::valueText(const QString &Path, const QString &Name, bool &Found)
{
    Found = false;
    if (!hive())
        return {};
    TTavMemIniFile &ini = readHive();
    Found = ini.ValueExists(Path, Name);
    return Found ? ini.ReadString(Path, Name, QString()) : QString();
}

// Throws instead of returning false, so the typed writers report a missing or read-only key as an
// exception; TRegistryIniFile reaches this only when its key is open.
void TRegistry::writeValue(const QString &Path, const QString &Name, const QString &Value)
{
    if (!m_open || !m_writable || !hive())
        throw ERegistryException(QStringLiteral("Der Wert \"%1\" kann nicht gespeichert werden: kein Schlüssel zum Schreiben geöffnet.").arg(Name));
    // Each value costs one locked read-change-save cycle of the whole hive file.
    hive()->Write([&](TTavMemIniFile &ini) { ini.WriteString(Path, Name, Value); });
}

void TRegistry::invalidData(const QString &Name)
{
    throw ERegistryException(QStringLiteral("Ungültiger Datentyp für \"%1\".").arg(Name));
}

// No open key or a missing value gives empty text, never an exception.
QString TRegistry::ReadString(const QString &Name)
{
    bool found = false;
    return m_open ? valueText(m_path, Name, found) : QString();
}

void TRegistry::WriteString(const QString &Name, const QString &Value)
{
    writeValue(m_path, Name, Value);
}

// A missing value and text that is not an integer both throw, where ReadString would give empty
// text.
int TRegistry::ReadInteger(const QString &Name)
{
    bool found = false;
    const QString s = m_open ? valueText(m_path, Name, found) : QString();
    int v = 0;
    if (!found || !TryStrToInt(s, v))
        invalidData(Name);
    return v;
}

void TRegistry::WriteInteger(const QString &Name, int Value)
{
    WriteString(Name, IntToStr(Value));
}

// Any stored integer other than 0 reads as true; text that is not an integer throws, as in
// ReadInteger.
bool TRegistry::ReadBool(const QString &Name)
{
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteBool(const QString &Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

// The text is parsed by a scratch settings store with NaN as the default, so NaN coming back means
// the text did not parse.
double TRegistry::ReadFloat(const QString &Name)
{
    bool found = false;
    const QString s = m_open ? valueText(m_path, Name, found) : QString();
    if (!found)
        invalidData(Name);
    TTavIni scratch{QString()};
    scratch.WriteString(QStringLiteral("v"), QStringLiteral("v"), s);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double v = scratch.ReadFloat(QStringLiteral("v"), QStringLiteral("v"), nan);
    if (std::isnan(v))
        invalidData(Name);
    return v;
}

// Stored in the text form the settings store uses for floats, so ReadFloat and TRegistryIniFile
// read it the same way.
void TRegistry::WriteFloat(const QString &Name, double Value)
{
    WriteString(Name, formOf([&](TTavIni &i) { i.WriteFloat(QStringLiteral("v"), QStringLiteral("v"), Value); }));
}

// The same round trip as ReadFloat, with kNoDate marking text that is not a date.
TDateTime TRegistry::ReadDateTime(const QString &Name)
{
    bool found = false;
    const QString s = m_open ? valueText(m_path, Name, found) : QString();
    if (!found)
        invalidData(Name);
    TTavIni scratch{QString()};
    scratch.WriteString(QStringLiteral("v"), QStringLiteral("v"), s);
    const TDateTime v = scratch.ReadDateTime(QStringLiteral("v"), QStringLiteral("v"), kNoDate);
    if (v == kNoDate)
        invalidData(Name);
    return v;
}

void TRegistry::WriteDateTime(const QString &Name, TDateTime Value)
{
    WriteString(Name, formOf([&](TTavIni &i) { i.WriteDateTime(QStringLiteral("v"), QStringLiteral("v"), Value); }));
}

// ---------------------------------------------------------------- TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const QString &FileName, unsigned Access) : TCustomIniFile(FileName), m_reg(Access)
{
    // An empty name leaves the store unopened. Otherwise the key is opened or created from the
    // root, since no key is open yet. A failure shows only later, as reads giving defaults and
    // writes being dropped.
    if (!FileName.isEmpty())
        m_reg.OpenKey(FileName, true);
}

TRegistryIniFile::~TRegistryIniFile() = default;

// Section "" gives the key itself because NormalizeKey drops the trailing backslash: with key
// "Software\X", "Opts" gives "Software\X\Opts" and "" gives "Software\X". The result is always
// counted from the root.
QString TRegistryIniFile::pathOf(const QString &section) const
{
    return TRegistry::NormalizeKey(m_reg.m_path + u'\\' + section);
}

bool TRegistryIniFile::canWrite() const
{
    return m_reg.m_open && m_reg.m_writable;
}

// A missing value and an unopened store both give def; a value stored as empty text gives that
// empty text.
QString TRegistryIniFile::ReadString(const QString &section, const QString &ident, const QString &def)
{
    if (!m_reg.m_open)
        return def;
    bool found = false;
    const QString s = m_reg.valueText(pathOf(section), ident, found);
    return found ? s : def;
}

// When the key is open but read-only, writeValue still throws ERegistryException.
void TRegistryIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    if (!m_reg.m_open)
        return;  // the store could not be opened: reported when it was made
    m_reg.writeValue(pathOf(section), ident, value);
}

// A missing value arrives as empty text, and both it and a non-number are left to StrToIntDef with
// def.
int TRegistryIniFile::ReadInteger(const QString &section, const QString &ident, int def)
{
    return StrToIntDef(ReadString(section, ident, QString()), def);
}

void TRegistryIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

// Stored as 0 or 1; any other integer reads as true.
bool TRegistryIniFile::ReadBool(const QString &section, const QString &ident, bool def)
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TRegistryIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteInteger(section, ident, value ? 1 : 0);
}

// The text goes through a scratch settings store, so its float parsing and its use of def apply; a
// missing value is passed on as empty text.
double TRegistryIniFile::ReadFloat(const QString &section, const QString &ident, double def)
{
    TTavIni scratch{QString()};
    scratch.WriteString(QStringLiteral("v"), QStringLiteral("v"), ReadString(section, ident, QString()));
    return scratch.ReadFloat(QStringLiteral("v"), QStringLiteral("v"), def);
}

void TRegistryIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    WriteString(section, ident, formOf([&](TTavIni &i) { i.WriteFloat(QStringLiteral("v"), QStringLiteral("v"), value); }));
}

// The same scratch conversion as ReadFloat, using the store's date parsing.
TDateTime TRegistryIniFile::ReadDate(const QString &section, const QString &ident, TDateTime def)
{
    TTavIni scratch{QString()};
    scratch.WriteString(QStringLiteral("v"), QStringLiteral("v"), ReadString(section, ident, QString()));
    return scratch.ReadDate(QStringLiteral("v"), QStringLiteral("v"), def);
}

void TRegistryIniFile::WriteDate(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, formOf([&](TTavIni &i) { i.WriteDate(QStringLiteral("v"), QStringLiteral("v"), value); }));
}

TDateTime TRegistryIniFile::ReadDateTime(const QString &section, const QString &ident, TDateTime def)
{
    TTavIni scratch{QString()};
    scratch.WriteString(QStringLiteral("v"), QStringLiteral("v"), ReadString(section, ident, QString()));
    return scratch.ReadDateTime(QStringLiteral("v"), QStringLiteral("v"), def);
}

void TRegistryIniFile::WriteDateTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident,
                formOf([&](TTavIni &i) { i.WriteDateTime(QStringLiteral("v"), QStringLiteral("v"), value); }));
}

TDateTime TRegistryIniFile::ReadTime(const QString &section, const QString &ident, TDateTime def)
{
    TTavIni scratch{QString()};
    scratch.WriteString(QStringLiteral("v"), QStringLiteral("v"), ReadString(section, ident, QString()));
    return scratch.ReadTime(QStringLiteral("v"), QStringLiteral("v"), def);
}

void TRegistryIniFile::WriteTime(const QString &section, const QString &ident, TDateTime value)
{
    WriteString(section, ident, formOf([&](TTavIni &i) { i.WriteTime(QStringLiteral("v"), QStringLiteral("v"), value); }));
}

// Lists the value names of the section's key; an unopened store or a missing hive gives an empty
// list.
void TRegistryIniFile::ReadSection(const QString &section, TStringList &strings)
{
    strings.Clear();
    if (m_reg.m_open && m_reg.hive())
        m_reg.readHive().ReadSection(pathOf(section), strings);
}

// Gives the direct subkeys of the opened key, not every section in the hive.
void TRegistryIniFile::ReadSections(TStringList &strings)
{
    m_reg.GetKeyNames(strings);
}

void TRegistryIniFile::ReadSectionValues(const QString &section, TStringList &strings)
{
    strings.Clear();
    if (m_reg.m_open && m_reg.hive())
        m_reg.readHive().ReadSectionValues(pathOf(section), strings);
}

// Does nothing without a key opened for writing; a failed save throws from the hive.
void TRegistryIniFile::EraseSection(const QString &section)
{
    if (!canWrite())
        return;
    const QString path = pathOf(section);
    // For the key itself, erasing and re-adding happen in one locked cycle, so the key never
    // disappears while it is open.
    if (keyIndex(path) == keyIndex(m_reg.m_path)) {
        // The key itself: its values go, the key stays open.
        m_reg.hive()->Write([&](TTavMemIniFile &ini) {
            ini.EraseSection(path);
            ini.AddSection(path);
        });
        return;
    }
    // pathOf is already absolute, so the leading backslash keeps DeleteKey from prefixing the open
    // key's path a second time; its result is ignored.
    m_reg.DeleteKey(QLatin1Char('\\') + path);
}

void TRegistryIniFile::DeleteKey(const QString &section, const QString &ident)
{
    // Skips the save when the value isn't there.
    if (!canWrite() || !ValueExists(section, ident))
        return;
    const QString path = pathOf(section);
    m_reg.hive()->Write([&](TTavMemIniFile &ini) { ini.DeleteKey(path, ident); });
}

// The subkey exists when it has its own section or any section lies below it, as in KeyExists.
bool TRegistryIniFile::SectionExists(const QString &section)
{
    return m_reg.m_open && m_reg.KeyExists(QLatin1Char('\\') + pathOf(section));
}

bool TRegistryIniFile::ValueExists(const QString &section, const QString &ident)
{
    return m_reg.m_open && m_reg.hive() && m_reg.readHive().ValueExists(pathOf(section), ident);
}
