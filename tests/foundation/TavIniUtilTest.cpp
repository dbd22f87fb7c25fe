/*
 * Checks, with Google Test, the TavIniUtil helpers built on TTavIni: fonts stored as four keys
 * with the suffixes .Name, .Size, .Style and .Color, colours as six hex digits, texts whose outer
 * blanks must survive, floats, dates, a three-state boolean, string lists kept as numbered keys,
 * and the identifier and version WriteSig puts at the head of a stream. Most helpers are checked
 * by writing through them, reading the raw stored text, and then feeding both valid and malformed
 * texts back through the matching reader.
 */
#include "foundation/TavIni.h"
#include "foundation/TavIniUtil.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString S = QStringLiteral("S");

// The default "<fehlt>" separates a missing key from one stored empty.
QString stored(TTavIni &ini, const QString &key)
{
    return ini.ReadString(S, key, QStringLiteral("<fehlt>"));
}

}  // namespace

TEST(TavIniUtil, FontForms)
{
    TTavIni ini(QString(), sifUnicode);
    QFont f(QStringLiteral("Arial"), 12);
    f.setBold(true);
    f.setItalic(true);
    INI_WriteFont(ini, S, QStringLiteral("F"), f, 255);
    EXPECT_EQ(stored(ini, QStringLiteral("F.Name")), QStringLiteral("Arial"));
    EXPECT_EQ(stored(ini, QStringLiteral("F.Size")), QStringLiteral("12"));
    EXPECT_EQ(stored(ini, QStringLiteral("F.Style")), QStringLiteral("B, I"));
    EXPECT_EQ(stored(ini, QStringLiteral("F.Color")), QStringLiteral("255"));

    QFont r;
    TColor c = 0;
    // The last argument limits the styles taken: italic was stored but only bold is allowed, so
    // only bold comes back; size and colour come from the keys, not the defaults 8 and 0.
    INI_ReadFont(ini, S, QStringLiteral("F"), r, c, QString(), 8, TFontStyles(), 0, TFontStyles(fsBold));
    EXPECT_EQ(r.family(), QStringLiteral("Arial"));
    EXPECT_EQ(r.pointSize(), 12);
    EXPECT_EQ(FontStylesOf(r), TFontStyles(fsBold));
    EXPECT_EQ(c, 255);

    struct Case {
        const char16_t *color;  // nullptr: key missing
        TColor expected;
    } cases[] = {{u"xFF0000", 0x0000FF}, {u"X0000ff", 0xFF0000}, {u"x12345", 7}, {u"-16777211", -16777211},
                 {u"rot", 7},           {nullptr, 7}};
    // A colour text starting with x or X holds six hex digits in RGB order and is turned round, so
    // "xFF0000" gives 0x0000FF; plain decimal is read as is; five digits, a word or a missing key
    // give the default 7.
    for (const Case &k : cases) {
        TTavIni t(QString(), sifUnicode);
        if (k.color)
            t.WriteString(S, QStringLiteral("G.Color"), QString::fromUtf16(k.color));
        INI_ReadFont(t, S, QStringLiteral("G"), r, c, QString(), 9, TFontStyles(fsUnderline), 7, AllFontStyles);
        EXPECT_EQ(c, k.expected) << (k.color ? QString::fromUtf16(k.color).toStdString() : "missing");
    }
    // These fields come from the last, missing case: an empty default name yields "MS Sans Serif"
    // and the default size and style apply.
    EXPECT_EQ(r.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(r.pointSize(), 9);
    EXPECT_EQ(FontStylesOf(r), TFontStyles(fsUnderline));

    // The long form names styles in German. With false, a set that masking empties reads "Normal";
    // with true, an empty set gives empty text. FontIDToStyle matches letters by case, so "b" is
    // not bold.
    EXPECT_EQ(FontStyleToStr(AllFontStyles, AllFontStyles, false),
              QStringLiteral("Fett, Kursiv, Unterstrichen, Durchgestrichen"));
    EXPECT_EQ(FontStyleToStr(TFontStyles(fsItalic), TFontStyles(fsBold), false), QStringLiteral("Normal"));
    EXPECT_EQ(FontStyleToStr(TFontStyles(), AllFontStyles, true), QString());
    EXPECT_EQ(FontIDToStyle(QStringLiteral("b, I, S"), AllFontStyles), TFontStyles(fsItalic | fsStrikeOut));
}

TEST(TavIniUtil, ColourForms)
{
    TTavIni ini(QString(), sifUnicode);
    // INI_WriteColor stores the value's hex digits as they stand, while ColorToShortHexRGB swaps
    // the outer byte pairs.
    INI_WriteColor(ini, S, QStringLiteral("C"), 0x0000FF);
    EXPECT_EQ(stored(ini, QStringLiteral("C")), QStringLiteral("0000FF"));
    struct Case {
        const char16_t *text;
        TColor expected;
    } cases[] = {{u"FF0000", 0xFF0000}, {u"0000ffzz", 0x0000FF}, {u"12345", 42}, {u"12345G", 42},
                 {u" 12345", 42},       {u"+F0000", 42},         {u"", 42}};
    // Reading takes the first six characters as hex in stored order and ignores what follows;
    // fewer than six digits, a non-hex character among them, a leading blank or sign, or empty
    // text give the default 42.
    for (const Case &c : cases) {
        ini.WriteString(S, QStringLiteral("C"), QString::fromUtf16(c.text));
        EXPECT_EQ(INI_ReadColor(ini, S, QStringLiteral("C"), 42), c.expected) << QString::fromUtf16(c.text).toStdString();
    }
    EXPECT_EQ(INI_ReadColor(ini, S, QStringLiteral("fehlt"), 0x123456), 0x123456);
    EXPECT_EQ(ColorToShortHexRGB(0x0000FF), QStringLiteral("FF0000"));
    EXPECT_EQ(ShortHexRGBToColor(QStringLiteral("00FF00"), 0), 0x00FF00);
    EXPECT_THROW(ShortHexBGRToColorEx(QStringLiteral("00FFxx")), EConvertError);
}

// INI_WriteStringSpaces keeps the leading and trailing blanks the file parser would otherwise
// trim; a long text and an empty text come back unchanged, the empty one not replaced by the
// default, and each value stays a single key.
TEST(TavIniUtil, StringsWithBlanksSurviveTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    const QString blanks = QStringLiteral("  zwei Blanks vorn, einer hinten ");
    const QString longText = QString(100, u'ä');
    {
        TTavIni ini(path, sifUnicode);
        INI_WriteStringSpaces(ini, S, QStringLiteral("A"), blanks);
        INI_WriteStringSpaces(ini, S, QStringLiteral("B"), longText);
        INI_WriteStringSpaces(ini, S, QStringLiteral("C"), QString());
    }
    TTavIni ini(path, sifUnicode);
    EXPECT_EQ(INI_ReadStringSpaces(ini, S, QStringLiteral("A"), {}), blanks);
    EXPECT_EQ(INI_ReadStringSpaces(ini, S, QStringLiteral("B"), {}), longText);
    EXPECT_EQ(INI_ReadStringSpaces(ini, S, QStringLiteral("C"), QStringLiteral("d")), QString());
    const QString def = QStringLiteral(" \u4E2D ");
    EXPECT_EQ(INI_ReadStringSpaces(ini, S, QStringLiteral("fehlt"), def), def);
    TStringList keys;
    ini.ReadSection(S, keys);
    EXPECT_EQ(keys.Count(), 3);
}

TEST(TavIniUtil, FloatDateAndThreeStateForms)
{
    TTavIni ini(QString(), sifUnicode);
    // INI_WriteFloat takes the number of decimals as its last argument; INI_ReadFloat drops the
    // dot as ReadFloat does, so "1.5" reads as 15.
    INI_WriteFloat(ini, S, QStringLiteral("F"), 1.5, 2);
    EXPECT_EQ(stored(ini, QStringLiteral("F")), QStringLiteral("1,50"));
    INI_WriteFloat(ini, S, QStringLiteral("F"), 1.5, 0);
    EXPECT_EQ(stored(ini, QStringLiteral("F")), QStringLiteral("2"));
    ini.WriteString(S, QStringLiteral("F"), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(INI_ReadFloat(ini, S, QStringLiteral("F"), 0), 15);

    INI_WriteTime(ini, S, QStringLiteral("T"), EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(stored(ini, QStringLiteral("T")), QStringLiteral("12:00:00"));
    INI_WriteDateTime(ini, S, QStringLiteral("DT"), EncodeDateTime(2024, 2, 29, 23, 59, 58, 0));
    EXPECT_EQ(stored(ini, QStringLiteral("DT")), QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_NEAR(INI_ReadDateTime(ini, S, QStringLiteral("DT"), 0), EncodeDateTime(2024, 2, 29, 23, 59, 58, 0), 1e-9);
    // Empty text, month 13, a two-digit year and a word all fall back to the default 77.
    for (const char16_t *bad : {u"", u"2024-13-01", u"24-1-1", u"heute"}) {
        ini.WriteString(S, QStringLiteral("D"), QString::fromUtf16(bad));
        EXPECT_DOUBLE_EQ(INI_ReadDate(ini, S, QStringLiteral("D"), 77), 77) << QString::fromUtf16(bad).toStdString();
    }
    INI_WriteDate(ini, S, QStringLiteral("D"), EncodeDate(2024, 1, 31));
    EXPECT_DOUBLE_EQ(INI_ReadDate(ini, S, QStringLiteral("D"), 0), EncodeDate(2024, 1, 31));

    // All three states survive a round trip; blFalse, written last, is stored as "0", and a
    // missing key gives the default.
    for (TBoolean3 v : {blUnknown, blTrue, blFalse}) {
        INI_WriteBool3(ini, S, QStringLiteral("B3"), v);
        EXPECT_EQ(INI_ReadBool3(ini, S, QStringLiteral("B3"), blTrue), v);
    }
    EXPECT_EQ(stored(ini, QStringLiteral("B3")), QStringLiteral("0"));
    EXPECT_EQ(INI_ReadBool3(ini, S, QStringLiteral("fehlt"), blUnknown), blUnknown);
}

// Inline lists go into one section as keys L0, L1, ... plus L.HasPrefix; with the last argument
// true the entries keep leading blanks, line breaks and quotes, and the foreign key "L" written
// beside them does not disturb reading.
TEST(TavIniUtil, TextLists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.ini"));
    TStringList l;
    l.Add(QStringLiteral("  vorn"));
    l.Add(QStringLiteral("zwei\r\nZeilen"));
    l.Add(QStringLiteral("\"zitiert\""));
    {
        TTavIni ini(path, sifUnicode);
        INI_WriteStringsInline(ini, QStringLiteral("L"), S, l, true);
        ini.WriteString(S, QStringLiteral("L"), QStringLiteral("fremd"));
        INI_WriteStrings(ini, QStringLiteral("Eigene"), l, false);
    }
    TTavIni ini(path, sifUnicode);
    EXPECT_EQ(stored(ini, QStringLiteral("L.HasPrefix")), QStringLiteral("1"));
    EXPECT_EQ(stored(ini, QStringLiteral("L0")), QStringLiteral("\"\"  vorn\""));  // as comma text
    TStringList r;
    INI_ReadStringsInline(ini, QStringLiteral("L"), S, r, true);
    EXPECT_EQ(r.ToQStringList(), l.ToQStringList());

    // Without the conversion on both sides a line break does not survive.
    INI_ReadStrings(ini, QStringLiteral("Eigene"), r, false);
    EXPECT_EQ(r.Count(), 3);
    EXPECT_EQ(r[0], QStringLiteral("  vorn"));
    EXPECT_EQ(r[1], QStringLiteral("zwei Zeilen"));

    // Lists written without the prefix character; reading stops at a gap.
    ini.EraseSection(QStringLiteral("Alt"));
    ini.WriteString(QStringLiteral("Alt"), QStringLiteral("0"), QStringLiteral("a"));
    ini.WriteString(QStringLiteral("Alt"), QStringLiteral("1"), QStringLiteral("b"));
    ini.WriteString(QStringLiteral("Alt"), QStringLiteral("3"), QStringLiteral("d"));
    INI_ReadStrings(ini, QStringLiteral("Alt"), r, false);
    EXPECT_EQ(r.ToQStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Writing an empty list removes the old numbered keys and leaves only the marker entry.
    INI_WriteStrings(ini, QStringLiteral("Alt"), TStringList(), false);
    TStringList keys;
    ini.ReadSectionValues(QStringLiteral("Alt"), keys);
    EXPECT_EQ(keys.ToQStringList(), QStringList{QStringLiteral(".HasPrefix=1")});
}

// The identifier takes 20 bytes; a version within the signed 8-bit range then adds 2 bytes, within
// 16 bits 3, otherwise 5, as 5, -128, 300, -32768, 70000 and INT_MIN show.
TEST(TavIniUtil, ListSignature)
{
    struct Case {
        int version;
        int bytes;  // after the 20 bytes of the identifier
    } cases[] = {{5, 2}, {-128, 2}, {300, 3}, {-32768, 3}, {70000, 5}, {INT_MIN, 5}};
    for (const Case &c : cases) {
        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        WriteSig(buf, QStringLiteral("TavStrTab1"), c.version);
        EXPECT_EQ(buf.size(), 20 + c.bytes);
        buf.seek(0);
        int v = 0;
        EXPECT_TRUE(ReadSig(buf, QStringLiteral("TavStrTab2"), v));  // the tenth unit is not compared
        EXPECT_EQ(v, c.version);
    }
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    WriteSig(buf, QStringLiteral("Anders"), 3);
    buf.seek(0);
    int v = 9;
    // A mismatched identifier returns false and leaves v as it was.
    EXPECT_FALSE(ReadSig(buf, QStringLiteral("TavStrTab1"), v));
    EXPECT_EQ(v, 9);
    QBuffer shortBuf;
    shortBuf.setData(QByteArray("T\0a\0", 4));
    shortBuf.open(QIODevice::ReadOnly);
    // A stream shorter than the 20-byte identifier fails even though its units match the name
    // asked for.
    EXPECT_FALSE(ReadSig(shortBuf, QStringLiteral("Ta"), v));
    // The identifier is written as UTF-16LE units.
    EXPECT_EQ(buf.data().left(4), QByteArray("A\0n\0", 4));
}
