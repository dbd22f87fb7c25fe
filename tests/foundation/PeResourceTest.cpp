/*
 * Tests the reader for Windows program files against images built by the fixture. It checks how
 * files are classified, which version fields, translations and string tables are read, and that
 * truncated or damaged headers, resource directories and version blocks make the read fail or
 * degrade. Damage covers directory loops, huge counts and sizes, and 32-bit offsets near their
 * limit. Random and boundary damage runs only check that the reader returns. File reads go through
 * a QBuffer over a copy; version blocks are also parsed directly from their bytes.
 */
#include "foundation/PeResource.h"
#include "PeFixture.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace pefixture;

// QBuffer needs a non-const array, so the file is copied and read from memory through the device
// interface.
bool readVersion(const QByteArray &file, TPeVersionResource &res)
{
    QByteArray copy = file;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    return PeReadVersionResource(buf, res);
}

TPeFileKind kindOf(const QByteArray &file)
{
    QByteArray copy = file;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    return PeFileKind(buf);
}

TEST(PeResource, FileKinds)
{
    PeLayout dll = germanProgram();
    dll.dll = true;
    PeLayout pe64 = germanProgram();
    pe64.pe64 = true;
    QByteArray badMagic = image(germanProgram());
    // An unknown optional-header magic keeps the file a DOS executable rather than a program.
    put16(badMagic, kOptionalHeader, 0x107);
    const struct {
        const char *what;
        QByteArray file;
        TPeFileKind kind;
    } cases[] = {
        {"text", QByteArray("Hello"), TPeFileKind::NotExecutable},
        {"empty", QByteArray(), TPeFileKind::NotExecutable},
        {"MZ only", QByteArray("MZ"), TPeFileKind::DosExecutable},
        {"DOS program", QByteArray("MZ") + QByteArray(200, '\0'), TPeFileKind::DosExecutable},
        {"unknown optional header", badMagic, TPeFileKind::DosExecutable},
        {"PE32 program", image(germanProgram()), TPeFileKind::Program},
        {"PE32+ program", image(pe64), TPeFileKind::Program},
        {"library", image(dll), TPeFileKind::Library},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kindOf(c.file), c.kind) << c.what;
}

TEST(PeResource, ReadsTheVersionData)
{
    for (bool pe64 : {false, true}) {
        PeLayout s = germanProgram();
        s.pe64 = pe64;
        TPeVersionResource res;
        ASSERT_TRUE(readVersion(image(s), res)) << pe64;
        ASSERT_TRUE(res.HasFixedInfo);
        EXPECT_EQ(res.Fixed.FileVersionMS, 0x00010002u);
        EXPECT_EQ(res.Fixed.FileVersionLS, 0x00030004u);
        // 0x0A is the fixture's flags value, pre-release plus private build.
        EXPECT_EQ(res.Fixed.FileFlags, 0x0Au);
        ASSERT_EQ(res.Translations.size(), 2);
        EXPECT_EQ(res.Translations[0].Language, 0x0407);
        EXPECT_EQ(res.Translations[0].CodePage, 0x04B0);
        QString v;
        // Both the table key and the string name are matched without regard to case.
        EXPECT_TRUE(res.QueryString(QStringLiteral("040704b0"), QStringLiteral("legalcopyright"), v));
        EXPECT_EQ(v, QStringLiteral("© 2024 Tavrosk"));
        EXPECT_TRUE(res.QueryString(QStringLiteral("040904B0"), QStringLiteral("FileVersion"), v));
        EXPECT_EQ(v, QStringLiteral("9.9.9.9"));
        // Comments exists only in the German table, so the English one answers false.
        EXPECT_FALSE(res.QueryString(QStringLiteral("040904B0"), QStringLiteral("Comments"), v));
        EXPECT_FALSE(res.QueryString(QStringLiteral("041d04b0"), QStringLiteral("FileVersion"), v));
    }
}

TEST(PeResource, EveryTruncationAnswersFalse)
{
    const QByteArray file = image(germanProgram());
    TPeVersionResource res;
    ASSERT_TRUE(readVersion(file, res));
    // Every shorter prefix, down to the empty array, must fail.
    for (qsizetype n = 0; n < file.size(); ++n)
        EXPECT_FALSE(readVersion(file.left(n), res)) << n;
}

TEST(PeResource, DamagedFiles)
{
    const QByteArray good = image(germanProgram());
    // The section table sits after the 224-byte PE32 optional header.
    const int sectionTable = kOptionalHeader + 224;
    const struct {
        const char *what;
        std::function<void(QByteArray &)> damage;
        bool ok;
    } cases[] = {
        {"type entry points back to the type directory", [](QByteArray &b) { put32(b, kTypeDir + 20, 0x80000000u); }, false},
        {"name entry points to its own directory", [](QByteArray &b) { put32(b, kNameDir + 20, 0x80000000u | 0x18); }, false},
        {"language entry points to a directory", [](QByteArray &b) { put32(b, kLangDir + 20, 0x80000000u | 0x30); }, false},
        {"language entry points to the type directory as data", [](QByteArray &b) { put32(b, kLangDir + 20, 0); }, false},
        {"type directory claims 65535 entries", [](QByteArray &b) { put16(b, kTypeDir + 14, 0xFFFF); }, false},
        {"named entries beyond the section", [](QByteArray &b) { put16(b, kNameDir + 12, 0x7FFF); }, false},
        {"directory offset far outside", [](QByteArray &b) { put32(b, kTypeDir + 20, 0xFFFFFFFFu); }, false},
        {"no version type", [](QByteArray &b) { put32(b, kTypeDir + 16, 3); }, false},
        {"data outside every section", [](QByteArray &b) { put32(b, kDataEntry, 0x20); }, false},
        {"data RVA near 4 GiB", [](QByteArray &b) { put32(b, kDataEntry, 0xFFFFFFF0u); }, false},
        {"data size 4 GiB", [](QByteArray &b) { put32(b, kDataEntry + 4, 0xFFFFFFFFu); }, false},
        {"data size too small", [](QByteArray &b) { put32(b, kDataEntry + 4, 4); }, false},
        {"PE header offset near 4 GiB", [](QByteArray &b) { put32(b, kLfanew, 0xFFFFFFF0u); }, false},
        {"65535 sections", [](QByteArray &b) { put16(b, kFileHeader + 2, 0xFFFF); }, false},
        {"no optional header", [](QByteArray &b) { put16(b, kFileHeader + 16, 0); }, false},
        {"optional header past the file", [](QByteArray &b) { put16(b, kFileHeader + 16, 0xFFFF); }, false},
        {"resource directory missing", [](QByteArray &b) { put32(b, kOptionalHeader + 92, 2); }, false},
        {"raw data beyond the file", [=](QByteArray &b) { put32(b, sectionTable + 20, 0x7FFFFFF0u); }, false},
        {"raw size beyond the file", [=](QByteArray &b) { put32(b, sectionTable + 16, 0xFFFFFFFFu); }, true},
        {"version block longer than its data", [](QByteArray &b) { put16(b, kVersionData, 0xFFFF); }, false},
        {"version block length 0", [](QByteArray &b) { put16(b, kVersionData, 0); }, false},
        {"wrong root key", [](QByteArray &b) { b[kVersionData + 6] = 'X'; }, false},
        {"root key without terminator", [](QByteArray &b) { put16(b, kVersionData, 8); }, false},
    };
    for (const auto &c : cases) {
        // Each case damages a fresh copy, so only one fault is present at a time.
        QByteArray file = good;
        c.damage(file);
        TPeVersionResource res;
        EXPECT_EQ(readVersion(file, res), c.ok) << c.what;
    }
}

TEST(PeResource, DamagedVersionBlocks)
{
    const QByteArray data = versionData(germanProgram());
    // Offsets inside the version data: root header 6, key 32, pad to 40,
    // fixed info 52 -> StringFileInfo at 92.
    constexpr int stringFileInfo = 92;
    TPeVersionResource res;
    ASSERT_TRUE(PeParseVersionBlock(data, res));
    ASSERT_EQ(res.StringTables.size(), 2);

    QByteArray zeroChild = data;
    // A zero length ends the children, so the parse succeeds with fixed info but no tables or
    // translations.
    put16(zeroChild, stringFileInfo, 0);  // ends the list of children
    ASSERT_TRUE(PeParseVersionBlock(zeroChild, res));
    EXPECT_TRUE(res.StringTables.isEmpty());
    EXPECT_TRUE(res.Translations.isEmpty());
    EXPECT_TRUE(res.HasFixedInfo);

    QByteArray longChild = data;
    // A child longer than its parent is dropped rather than failing the whole parse.
    put16(longChild, stringFileInfo, 0xFFF0);  // longer than its parent
    ASSERT_TRUE(PeParseVersionBlock(longChild, res));
    EXPECT_TRUE(res.StringTables.isEmpty());

    QByteArray badSignature = data;
    // Offset 40 is where the fixed info starts; a wrong signature loses only the fixed info while
    // the string tables are still read.
    put32(badSignature, 40, 0x12345678);
    ASSERT_TRUE(PeParseVersionBlock(badSignature, res));
    EXPECT_FALSE(res.HasFixedInfo);
    EXPECT_EQ(res.StringTables.size(), 2);

    // A string whose value runs to the end of its block without terminator.
    PeLayout s;
    s.tables = {{QStringLiteral("040704b0"), {{QStringLiteral("Comments"), QStringLiteral("abc")}}}};
    QByteArray open = versionData(s);
    // The first three UTF-16 characters locate the value, so at + 6 is its terminator.
    const qsizetype at = open.indexOf(utf16z(QStringLiteral("abc")).left(6));
    ASSERT_GT(at, 0);
    put16(open, int(at + 6), 'd');  // overwrite the terminator
    ASSERT_TRUE(PeParseVersionBlock(open, res));
    QString v;
    ASSERT_TRUE(res.QueryString(QStringLiteral("040704b0"), QStringLiteral("Comments"), v));
    EXPECT_EQ(v, QStringLiteral("abcd"));
}

TEST(PeResource, RandomDamageNeverCrashes)
{
    const QByteArray good = image(germanProgram());
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> pos(0, int(good.size()) - 1);
    std::uniform_int_distribution<int> val(0, 255);
    // Each round changes one to four bytes, and every third round writes only 0xFF.
    for (int round = 0; round < 3000; ++round) {
        QByteArray file = good;
        const int changes = 1 + round % 4;
        for (int i = 0; i < changes; ++i)
            file[pos(rng)] = char(round % 3 == 0 ? 0xFF : val(rng));
        TPeVersionResource res;
        readVersion(file, res);
    }
    // Then every single byte is set to 0x00 and to 0xFF in turn.
    for (qsizetype i = 0; i < good.size(); ++i) {
        for (char v : {char(0x00), char(0xFF)}) {
            QByteArray file = good;
            file[i] = v;
            TPeVersionResource res;
            readVersion(file, res);
        }
    }
    SUCCEED();
}

// Every 16- and 32-bit field set to the values that break size arithmetic,
// in both header forms; and version data with bytes left out or doubled, so
// that every length disagrees with what follows it.
TEST(PeResource, BoundaryValuesInEveryField)
{
    const uint32_t values16[] = {0, 0x8000, 0xFFFF};
    for (bool pe64 : {false, true}) {
        PeLayout s = germanProgram();
        s.pe64 = pe64;
        const QByteArray good = image(s);
        // The last value is an RVA just past the end of the image.
        const uint32_t values32[] = {0x7FFFFFFFu, 0xFFFFFFFFu, kSectionRva + uint32_t(good.size())};
        // The resource section is the same in both forms.
        const int end = pe64 ? kSectionRaw : int(good.size());
        for (int at = 0; at + 2 <= end; at += 2) {
            for (uint32_t v : values16) {
                QByteArray file = good;
                put16(file, at, v);
                TPeVersionResource res;
                readVersion(file, res);
            }
            // 32-bit values are written only at 4-byte-aligned offsets that fit inside the range.
            if (at % 4 || at + 4 > end)
                continue;
            for (uint32_t v : values32) {
                QByteArray file = good;
                put32(file, at, v);
                TPeVersionResource res;
                readVersion(file, res);
            }
        }
    }
    const QByteArray version = versionData(germanProgram());
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(0, int(version.size()) - 1);
    for (int round = 0; round < 1500; ++round) {
        QByteArray data = version;
        // One to three runs of one to seven bytes are removed or doubled; the modulo keeps the
        // position inside the data as it shrinks or grows.
        for (int i = 0; i <= round % 3; ++i) {
            const int at = pos(rng) % int(data.size());
            const int n = 1 + round % 7;
            if (round % 2)
                data.remove(at, n);
            else
                data.insert(at, data.mid(at, n));
        }
        TPeVersionResource res;
        PeParseVersionBlock(data, res);
    }
    SUCCEED();
}

} // namespace
