/*
 * Checks the registry layer kept in INI hive files: TRegistry and TRegistryIniFile store each key
 * as a section named by its full backslash path in a per-user hive under the temporary home. The
 * tests cover case-insensitive lookup, keeping every write when several stores or processes write
 * at once, deleting a key with its subkeys, typed values, a read-only machine hive and TTavIni on
 * a registry key. Each test holds a TTempHome for its whole run, and hiveSections reads the hive
 * back through the plain INI reader to check what actually lies on disk.
 */
#include "foundation/Registry.h"
#include "foundation/TavIni.h"
#include "foundation/TavMemIni.h"

#include "common/TempHome.h"
#include "common/TestIni.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Used as the section name as it stands, backslashes included.
const QString kTest = QStringLiteral("Software\\Tavrosk\\Test");

QString userHive(const TTempHome &home)
{
    return home.Config() + QStringLiteral("/Tavrosk/HKEY_CURRENT_USER.ini");
}

// The user's hive as the settings store reads it.
QStringList hiveSections(const TTempHome &home)
{
    // Read with the in-memory INI reader, apart from the registry code, so the file layout itself
    // is checked.
    TTavMemIniFile ini(userHive(home));
    return sections(ini);
}

}  // namespace

TEST(Registry, SectionsFollowTheKeyPath)
{
    TTempHome home;
    {
        // The store closes with the block, before the file is inspected; the subkey becomes its
        // own section kTest\Sub.
        TRegistryIniFile reg(kTest);
        reg.WriteString(QString(), QStringLiteral("A"), QStringLiteral("1"));
        reg.WriteString(QStringLiteral("Sub"), QStringLiteral("B"), QStringLiteral("2"));
    }
    EXPECT_EQ(hiveSections(home), (QStringList{kTest, kTest + QStringLiteral("\\Sub")}));
    TTavIni raw(userHive(home));
    EXPECT_EQ(raw.ReadString(kTest + QStringLiteral("\\Sub"), QStringLiteral("B"), {}), QStringLiteral("2"));

    // Key paths and value names ignore case.
    TRegistryIniFile again(QStringLiteral("software\\TAVROSK\\test"));
    EXPECT_EQ(again.ReadString(QString(), QStringLiteral("a"), {}), QStringLiteral("1"));
    EXPECT_EQ(again.ReadString(QStringLiteral("SUB"), QStringLiteral("b"), {}), QStringLiteral("2"));
}

TEST(Registry, TwoOpenStoresKeepBothWrites)
{
    TTempHome home;
    // Both stores open the same key before either writes; each write has to merge with the file
    // rather than write back a stale copy.
    TRegistryIniFile one(kTest);
    TRegistryIniFile two(kTest);
    // Both have read the hive before either writes.
    EXPECT_EQ(one.ReadString(QString(), QStringLiteral("X"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(two.ReadString(QString(), QStringLiteral("X"), QStringLiteral("-")), QStringLiteral("-"));
    one.WriteString(QString(), QStringLiteral("One"), QStringLiteral("1"));
    two.WriteString(QString(), QStringLiteral("Two"), QStringLiteral("2"));
    // A third write through the first store, after the second store wrote; Two must survive it.
    one.WriteInteger(QStringLiteral("Sub"), QStringLiteral("Three"), 3);

    TRegistryIniFile fresh(kTest);
    EXPECT_EQ(fresh.ReadString(QString(), QStringLiteral("One"), {}), QStringLiteral("1"));
    EXPECT_EQ(fresh.ReadString(QString(), QStringLiteral("Two"), {}), QStringLiteral("2"));
    EXPECT_EQ(fresh.ReadInteger(QStringLiteral("Sub"), QStringLiteral("Three"), 0), 3);
    // The first store sees the second's write without reopening.
    EXPECT_EQ(one.ReadString(QString(), QStringLiteral("Two"), {}), QStringLiteral("2"));
}

TEST(Registry, ManyProcessesWritingAtOnceLoseNothing)
{
    TTempHome home;
    // Several children of this test each write their own values through the
    // registry; without the lock and the re-read, later writers undo earlier ones.
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 4; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CATALOX_REGISTRY_WRITER"), QString::number(i));
        p->setProcessEnvironment(env);
        p->start(self, {QStringLiteral("--gtest_filter=Registry.WriterChild")});
        children.push_back(std::move(p));
    }
    for (auto &p : children) {
        ASSERT_TRUE(p->waitForFinished(60000));
        // A failing child's output goes into the message; each child gets up to 60 seconds.
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    // Four children with 20 values each give 80 names W<i>_<k>, each holding k; -1 marks a lost
    // write.
    TRegistryIniFile reg(kTest);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(reg.ReadInteger(QString(), QStringLiteral("W%1_%2").arg(i).arg(k), -1), k);
}

// Runs only as a child of the test above.
TEST(Registry, WriterChild)
{
    const QByteArray id = qgetenv("CATALOX_REGISTRY_WRITER");
    // An empty variable means an ordinary test run, where this test has nothing to do.
    if (id.isEmpty())
        GTEST_SKIP() << "runs as a child process only";
    TRegistryIniFile reg(kTest);
    for (int k = 0; k < 20; ++k)
        reg.WriteInteger(QString(), QStringLiteral("W%1_%2").arg(QString::fromLatin1(id)).arg(k), k);
}

TEST(Registry, DeleteKeyRemovesItsSubkeysOnly)
{
    TTempHome home;
    {
        TRegistryIniFile reg(kTest);
        reg.WriteString(QString(), QStringLiteral("A"), QStringLiteral("1"));
        reg.WriteString(QStringLiteral("Sub"), QStringLiteral("B"), QStringLiteral("2"));
        TRegistryIniFile other(kTest + QStringLiteral("2"));
        other.WriteString(QString(), QStringLiteral("C"), QStringLiteral("3"));
    }
    TRegistry reg;
    // A leading backslash and other letter case still match; kTest2 shares the prefix without a
    // backslash after it and must stay.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\software\\tavrosk\\TEST")));
    EXPECT_EQ(hiveSections(home), QStringList{kTest + QStringLiteral("2")});
    EXPECT_FALSE(reg.KeyExists(kTest));
    // The key is gone, so a second delete reports false.
    EXPECT_FALSE(reg.DeleteKey(kTest));
}

TEST(Registry, KeysWithoutValuesExist)
{
    TTempHome home;
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(kTest));
    // Without permission to create, a missing key cannot be opened; with it, the key is created
    // and becomes current.
    EXPECT_FALSE(reg.OpenKey(kTest, false));
    ASSERT_TRUE(reg.OpenKey(kTest, true));
    EXPECT_EQ(reg.CurrentPath(), kTest);
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\") + kTest));
    // Relative to the open key; the parents of a key exist too.
    EXPECT_TRUE(reg.CreateKey(QStringLiteral("A\\B")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("A")));
    EXPECT_TRUE(reg.HasSubKeys());
    TStringList names;
    reg.GetKeyNames(names);
    EXPECT_EQ(names.ToQStringList(), QStringList{QStringLiteral("A")});
    reg.CloseKey();
    // After CloseKey the parent path exists, though no value was ever written under it.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software\\Tavrosk")));
}

TEST(Registry, TypedValues)
{
    TTempHome home;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kTest, true));
    reg.WriteInteger(QStringLiteral("I"), -42);
    reg.WriteBool(QStringLiteral("B"), true);
    reg.WriteFloat(QStringLiteral("F"), 2.5);
    // The date-time is a plain double and must come back exactly.
    reg.WriteDateTime(QStringLiteral("D"), 45000.5);
    // Non-ASCII letters and a character outside the BMP, stored as a surrogate pair, must
    // round-trip.
    reg.WriteString(QStringLiteral("S"), QStringLiteral("Grüße € \U0001F600"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("I")), -42);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("B")));
    EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("F")), 2.5);
    EXPECT_DOUBLE_EQ(reg.ReadDateTime(QStringLiteral("D")), 45000.5);
    EXPECT_EQ(reg.ReadString(QStringLiteral("S")), QStringLiteral("Grüße € \U0001F600"));
    // A missing string reads as empty, while a missing integer or one stored as text throws.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Missing")), QString());
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("Missing")), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(QStringLiteral("S")), ERegistryException);
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("I")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("I")));

    // The store form reads the same values with defaults.
    TRegistryIniFile ini(kTest);
    EXPECT_TRUE(ini.ReadBool(QString(), QStringLiteral("B"), false));
    // The store form falls back to the default where TRegistry would throw.
    EXPECT_EQ(ini.ReadInteger(QString(), QStringLiteral("S"), 7), 7);
    EXPECT_DOUBLE_EQ(ini.ReadDateTime(QString(), QStringLiteral("D"), 0), 45000.5);
}

TEST(Registry, MachineHiveIsReadOnly)
{
    TTempHome home;
    const QString machine = home.Path() + QStringLiteral("/machine.ini");
    {
        TTavIni ini(machine);
        ini.WriteString(kTest, QStringLiteral("M"), QStringLiteral("fix"));
    }
    // Points the machine root at this file for the block below; it is set back with an empty name
    // before the file is compared.
    TRegistry::SetHiveFileName(HKEY_LOCAL_MACHINE, machine);
    // The file bytes before any access, to prove below that nothing was written.
    const QByteArray before = [&] { QFile f(machine); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // Opening with creation fails even for the existing key; only OpenKeyReadOnly opens it.
        EXPECT_FALSE(reg.OpenKey(kTest, true));
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Neu"), true));
        ASSERT_TRUE(reg.OpenKeyReadOnly(kTest));
        EXPECT_EQ(reg.ReadString(QStringLiteral("M")), QStringLiteral("fix"));
        EXPECT_THROW(reg.WriteString(QStringLiteral("M"), QStringLiteral("x")), ERegistryException);
        EXPECT_FALSE(reg.DeleteKey(kTest));
    }
    TRegistry::SetHiveFileName(HKEY_LOCAL_MACHINE, QString());
    QFile f(machine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(Registry, UnopenedStoreReadsDefaultsAndDropsWrites)
{
    TTempHome home;
    // A store on an empty key drops its writes, reads give the default and no hive file is
    // created.
    TRegistryIniFile ini{QString()};
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(QFile::exists(userHive(home)));
}

TEST(Registry, SettingsStoreOnARegistryKey)
{
    TTempHome home;
    {
        // sifRegistry makes kTest a registry key instead of a file name; sections become subkeys
        // and the empty section is the key itself.
        TTavIni ini(kTest, sifRegistry);
        ini.WriteString(QStringLiteral("Sec"), QStringLiteral("K"), QStringLiteral("v"));
        ini.WriteFloat(QStringLiteral("Sec"), QStringLiteral("F"), 1.25);
        ini.WriteBool(QString(), QStringLiteral("B"), true);
        EXPECT_TRUE(ini.SectionExists(QStringLiteral("Sec")));
        // Erasing a section that does not exist must not throw.
        ini.EraseSection(QStringLiteral("Gone"));
    }
    // Written at once: nothing depends on the store being freed.
    TTavIni ini(kTest, sifRegistry);
    EXPECT_EQ(ini.ReadString(QStringLiteral("sec"), QStringLiteral("k"), {}), QStringLiteral("v"));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("Sec"), QStringLiteral("F"), 0), 1.25);
    EXPECT_TRUE(ini.ReadBool(QString(), QStringLiteral("B"), false));
    TStringList subs;
    ini.ReadSections(subs);
    // The empty section, holding B, is not listed.
    EXPECT_EQ(subs.ToQStringList(), QStringList{QStringLiteral("Sec")});
    ini.EraseSection(QStringLiteral("Sec"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Sec")));
    // After Sec is erased only the key itself remains, holding B.
    EXPECT_EQ(hiveSections(home), QStringList{kTest});
}
