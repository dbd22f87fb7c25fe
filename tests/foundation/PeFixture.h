// Builds small Windows program files with a version resource, byte by byte,
// for the tests of the version reader.
//
// Layout: DOS header (64 bytes, e_lfanew 0x40), PE signature and file header
// at 0x40, optional header at 0x58, one section ".rsrc" (RVA 0x1000) whose raw
// data starts at 0x200 and ends the file. In the section: the type directory
// at 0x00, the name directory at 0x18, the language directory at 0x30, the
// data entry at 0x48 and the version data at 0x58.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstdint>

namespace pefixture {

struct Table {
    QString key;
    QList<QPair<QString, QString>> strings;
};

struct PeLayout {
    bool pe64 = false;
    bool dll = false;
    bool fixedInfo = true;
    uint32_t fileVersionMS = 0x00010002;
    uint32_t fileVersionLS = 0x00030004;
    uint32_t flagsMask = 0x3F;
    uint32_t flags = 0x02 | 0x08;  // pre-release, private build
    uint32_t fileType = 1;
    uint32_t fileSubtype = 0;
    QList<QPair<uint16_t, uint16_t>> translations = {{0x0407, 0x04B0}};
    QList<Table> tables;
};

// Offsets of the parts a test may want to damage.
constexpr int kLfanew = 0x3C;
constexpr int kFileHeader = 0x44;
constexpr int kOptionalHeader = 0x58;
constexpr int kSectionRaw = 0x200;
constexpr uint32_t kSectionRva = 0x1000;
constexpr int kTypeDir = kSectionRaw + 0x00;
constexpr int kNameDir = kSectionRaw + 0x18;
constexpr int kLangDir = kSectionRaw + 0x30;
constexpr int kDataEntry = kSectionRaw + 0x48;
constexpr int kVersionData = kSectionRaw + 0x58;

inline void put16(QByteArray &b, int at, uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

inline void put32(QByteArray &b, int at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

inline void pad4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}

inline QByteArray utf16z(const QString &s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    b.append(2, '\0');
    return b;
}

// One block of the version data: header, key, value, children.
inline QByteArray block(const QString &key, uint16_t type, const QByteArray &value, uint16_t valueLength,
                        const QList<QByteArray> &children = {})
{
    QByteArray b(6, '\0');
    b += utf16z(key);
    pad4(b);
    b += value;
    for (const QByteArray &c : children) {
        pad4(b);
        b += c;
    }
    put16(b, 0, uint32_t(b.size()));
    put16(b, 2, valueLength);
    put16(b, 4, type);
    return b;
}

inline QByteArray stringBlock(const QString &key, const QString &value)
{
    return block(key, 1, utf16z(value), uint16_t(value.size() + 1));
}

inline QByteArray versionData(const PeLayout &s)
{
    QByteArray fixed;
    if (s.fixedInfo) {
        fixed = QByteArray(52, '\0');
        const uint32_t f[13] = {0xFEEF04BD, 0x00010000, s.fileVersionMS, s.fileVersionLS, s.fileVersionMS,
                                s.fileVersionLS, s.flagsMask, s.flags, 0x00040004, s.fileType, s.fileSubtype, 0, 0};
        for (int i = 0; i < 13; ++i)
            put32(fixed, 4 * i, f[i]);
    }
    QList<QByteArray> tables;
    for (const Table &t : s.tables) {
        QList<QByteArray> strings;
        for (const auto &kv : t.strings)
            strings << stringBlock(kv.first, kv.second);
        tables << block(t.key, 1, {}, 0, strings);
    }
    QByteArray trans;
    for (const auto &t : s.translations) {
        trans.append(4, '\0');
        put16(trans, int(trans.size()) - 4, t.first);
        put16(trans, int(trans.size()) - 2, t.second);
    }
    QList<QByteArray> children;
    children << block(QStringLiteral("StringFileInfo"), 1, {}, 0, tables);
    children << block(QStringLiteral("VarFileInfo"), 1, {}, 0,
                      {block(QStringLiteral("Translation"), 0, trans, uint16_t(trans.size()))});
    return block(QStringLiteral("VS_VERSION_INFO"), 0, fixed, uint16_t(fixed.size()), children);
}

// A whole program file around `version` (the bytes of the version data).
inline QByteArray image(const PeLayout &s, const QByteArray &version)
{
    const int optSize = s.pe64 ? 240 : 224;
    const int sectionTable = kOptionalHeader + optSize;
    const int rsrcSize = 0x58 + int(version.size());
    QByteArray b(kSectionRaw + rsrcSize, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, kLfanew, 0x40);
    b.replace(0x40, 4, QByteArray("PE\0\0", 4));
    put16(b, kFileHeader, s.pe64 ? 0x8664 : 0x14C);
    put16(b, kFileHeader + 2, 1);  // sections
    put16(b, kFileHeader + 16, uint32_t(optSize));
    put16(b, kFileHeader + 18, 0x0102 | (s.dll ? 0x2000 : 0));
    put16(b, kOptionalHeader, s.pe64 ? 0x20B : 0x10B);
    const int dirs = kOptionalHeader + (s.pe64 ? 112 : 96);
    put32(b, kOptionalHeader + (s.pe64 ? 108 : 92), 16);
    put32(b, dirs + 2 * 8, kSectionRva);
    put32(b, dirs + 2 * 8 + 4, uint32_t(rsrcSize));
    b.replace(sectionTable, 5, QByteArray(".rsrc"));
    put32(b, sectionTable + 8, uint32_t(rsrcSize));   // virtual size
    put32(b, sectionTable + 12, kSectionRva);
    put32(b, sectionTable + 16, uint32_t(rsrcSize));  // raw size
    put32(b, sectionTable + 20, kSectionRaw);

    // type 16 -> name 1 -> language 0x0407 -> data entry
    const struct {
        int at;
        uint32_t id;
        uint32_t target;
    } dirsChain[] = {
        {kTypeDir, 16, 0x80000000u | 0x18},
        {kNameDir, 1, 0x80000000u | 0x30},
        {kLangDir, 0x0407, 0x48},
    };
    for (const auto &d : dirsChain) {
        put16(b, d.at + 14, 1);  // one id entry
        put32(b, d.at + 16, d.id);
        put32(b, d.at + 20, d.target);
    }
    put32(b, kDataEntry, kSectionRva + 0x58);
    put32(b, kDataEntry + 4, uint32_t(version.size()));
    b.replace(kVersionData, version.size(), version);
    return b;
}

inline QByteArray image(const PeLayout &s)
{
    return image(s, versionData(s));
}

inline PeLayout germanProgram()
{
    PeLayout s;
    s.translations = {{0x0407, 0x04B0}, {0x0409, 0x04B0}};
    // The English table comes first: the translation decides, not the order.
    s.tables = {
        {QStringLiteral("040904b0"),
         {{QStringLiteral("CompanyName"), QStringLiteral("Test Company")},
          {QStringLiteral("FileVersion"), QStringLiteral("9.9.9.9")}}},
        {QStringLiteral("040704B0"),
         {{QStringLiteral("CompanyName"), QStringLiteral("Tavrosk Testfirma")},
          {QStringLiteral("FileDescription"), QStringLiteral("Testprogramm")},
          {QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")},
          {QStringLiteral("InternalName"), QStringLiteral("testprog")},
          {QStringLiteral("LegalCopyright"), QStringLiteral("© 2024 Tavrosk")},
          {QStringLiteral("LegalTrademarks"), QStringLiteral("Catalox®")},
          {QStringLiteral("OriginalFilename"), QStringLiteral("testprog.exe")},
          {QStringLiteral("ProductName"), QStringLiteral("Catalox Größe")},
          {QStringLiteral("ProductVersion"), QStringLiteral("1.2")},
          {QStringLiteral("Comments"), QStringLiteral("Nur für Tests")},
          {QStringLiteral("SpecialBuild"), QStringLiteral("")},
          {QStringLiteral("PrivateBuild"), QStringLiteral("Eigenbau")}}},
    };
    return s;
}

} // namespace pefixture
