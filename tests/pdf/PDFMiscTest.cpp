/*
 * Unit tests for the PDF writer's helper routines: number and text formatting, the Windows-1252
 * mapping tables, the CRLF string list, bitmap flipping, and the standard security handler's
 * permission values, identifiers, password handling and AES sizes. Each test builds values
 * directly and compares them with fixed strings or numbers. Only the string-list test touches the
 * file system, through TempDir and ReadFile. The float test changes the process-wide C locale and
 * sets the saved locale name back at its end.
 */
#include "PdfTestUtil.h"

#include "pdf/PDFGraphics.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFSecurity.h"
#include "pdf/PDFStream.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace std::string_literals;

TEST(PDFMisc, FormatFloatKeepsAPointAndRoundsHalfToEven)
{
    // Precise selects the wider format. With false the cases keep at most two decimals and ties go
    // to the even digit (0.125 → "0.12", 0.375 → "0.38"); with true up to five (0.000015 →
    // "0.00002"). Whole numbers lose the point and tiny negatives lose the sign (2 → "2", -0.001 →
    // "0").
    struct Case {
        double Value;
        bool Precise;
        const char *Text;
    };
    const Case cases[] = {{0.5, false, "0.5"},      {2, false, "2"},           {1.005, true, "1.005"},
                          {-0.333333, false, "-0.33"}, {0.125, false, "0.12"}, {0.375, false, "0.38"},
                          {-0.001, false, "0"},      {1234567.891, false, "1234567.89"},
                          {1e20, false, "100000000000000000000"}, {0.000015, true, "0.00002"},
                          {-2.5, true, "-2.5"},      {100, true, "100"}};
    // The name is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // The German locale uses a comma as decimal separator, so passing under it shows FormatFloat
    // writes '.' whatever the locale.
    for (const char *loc : {"C", "de_DE.UTF-8"}) {
        // Without the German locale the comma case proves nothing.
        ASSERT_NE(std::setlocale(LC_ALL, loc), nullptr) << "locale " << loc << " missing (scripts/setup makes it)";
        for (const Case &c : cases)
            EXPECT_EQ(FormatFloat(c.Value, c.Precise), c.Text) << c.Value << " " << loc;
    }
    std::setlocale(LC_ALL, old.c_str());
}

TEST(PDFMisc, TextForms)
{
    // Parentheses and backslash get a backslash, and CR and LF become \r and \n, as PDF literal
    // strings need.
    EXPECT_EQ(EscapeSpecialChar("a(b)c\\d\r\ne"), "a\\(b\\)c\\\\d\\r\\ne");
    // UnicodeChar writes the UTF-16 big-endian byte order mark FE FF, then big-endian code units.
    // An empty string yields only the mark, and U+1F600 becomes the surrogate pair D83D DE00. The
    // s suffix keeps embedded zero bytes in the expected string.
    EXPECT_EQ(UnicodeChar(u"Ä"), "\xFE\xFF\x00\xC4"s);
    EXPECT_EQ(UnicodeChar(u""), "\xFE\xFF");
    EXPECT_EQ(UnicodeChar(u"\U0001F600"), "\xFE\xFF\xD8\x3D\xDE\x00"s);
    // Pads with zeros up to the width but never truncates: 12345 at width 3 stays five digits.
    EXPECT_EQ(IntToStrWithZero(42, 10), "0000000042");
    EXPECT_EQ(IntToStrWithZero(12345, 3), "12345");
    EXPECT_EQ(WordToHex(0xBEEF), "BEEF");
    EXPECT_EQ(GetRef(7), "7 0 R");
    EXPECT_EQ(RectToStr(1, -2, 3, 4), "1 -2 3 4");
    EXPECT_EQ(ReplStr("a b c", ' ', "#20"), "a#20b#20c");
    // PosText searches from a 1-based start and returns a 1-based position, or 0 when nothing is
    // found. From 3 in "abcb" the 'b' at 4 is found, 5 is past the end, and an empty pattern gives
    // 0.
    EXPECT_EQ(PosText("b", "abcb", 3), 4);
    EXPECT_EQ(PosText("b", "abcb", 5), 0);
    EXPECT_EQ(PosText("", "abc", 1), 0);
    // Only ASCII letters change case; the UTF-8 "ä" and the single bytes E4 and C4 pass unchanged.
    EXPECT_EQ(UCase("aäz\xE4"), "AäZ\xE4");
    EXPECT_EQ(LCase("ABC\xC4"), "abc\xC4");
    TPDFColor rgb;
    rgb.ColorSpace = csRGB;
    rgb.Red = 1;
    rgb.Green = 0.5;
    rgb.Blue = 0.333;
    // Channels are rounded to two decimals like FormatFloat without precision, so 0.333 becomes
    // 0.33.
    EXPECT_EQ(PDFColorToStr(rgb), "1 0.5 0.33");
}

TEST(PDFMisc, Windows1252Tables)
{
    struct Case {
        std::uint16_t Code;
        bool Ansi;
        std::uint8_t Byte;
    };
    // Code is a UTF-16 value and Byte its Windows-1252 byte, 0 when unmapped. The euro sign and
    // U+0178 come from the 0x80–0x9F block; 0080 and 009F are refused while 0081 is kept, and 00FF
    // counts as not ANSI.
    const Case cases[] = {{0x20AC, true, 0x80}, {0x00FE, true, 0xFE}, {0x00FF, false, 0},   {0x0100, false, 0},
                          {0x0041, true, 0x41}, {0x0081, true, 0x81}, {0x0080, false, 0},   {0x0178, true, 0x9F},
                          {0x00A0, true, 0xA0}, {0x0000, true, 0},    {0x2122, true, 0x99}, {0x009F, false, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(IsANSICode(c.Code), c.Ansi) << std::hex << c.Code;
        EXPECT_EQ(ANSIUNICODEToByte(c.Code), c.Byte) << std::hex << c.Code;
    }
    // Every byte but FF maps to a UTF-16 value and back to itself; FF is left out because its code
    // maps to 0 above.
    for (int b = 0; b < 256; ++b)
        if (b != 0xFF) {
            EXPECT_EQ(ANSIUNICODEToByte(ByteToANSIUNICODE(std::uint8_t(b))), b);
        }
    // Windows character-set numbers map to code pages; 0 and 1 both give 1252.
    EXPECT_EQ(CharSetToCodePage(238), 1250);
    EXPECT_EQ(CharSetToCodePage(128), 932);
    EXPECT_EQ(CharSetToCodePage(1), 1252);
    EXPECT_EQ(CharSetToCodePage(0), 1252);
}

TEST(PDFMisc, StringList)
{
    TPDFStringList l;
    l.Add("a");
    l.Add("b");
    // Each line, the last included, ends in CRLF.
    EXPECT_EQ(l.GetTextStr(), "a\r\nb\r\n");
    // Insert accepts indexes 0 to Count, so index 3 on three lines appends.
    l.Insert(0, "z");
    l.Insert(3, "end");
    EXPECT_EQ(l.GetTextStr(), "z\r\na\r\nb\r\nend\r\n");
    for (int i = 0; i < 200; ++i)
        l.Add(std::to_string(i));
    EXPECT_EQ(l.GetCount(), 204);
    EXPECT_EQ(l.Get(203), "199");
    // Reading past the last index throws EPDFStringListError whose message quotes the index.
    try {
        l.Get(204);
        FAIL();
    } catch (const EPDFStringListError &e) {
        EXPECT_STREQ(e.what(), "Listenindex überschreitet das Maximum (204)");
    }
    // Negative indexes and any beyond Count (204) are refused.
    EXPECT_THROW(l.Insert(-1, "x"), EPDFStringListError);
    EXPECT_THROW(l.Insert(206, "x"), EPDFStringListError);
    // A capacity below the current count is refused; the message carries the requested value.
    try {
        l.SetCapacity(3);
        FAIL();
    } catch (const EPDFStringListError &e) {
        EXPECT_STREQ(e.what(), "Kapazität der Liste ist erschöpft (3)");
    }
    // SetTextStr splits on CRLF, a lone CR or a lone LF, keeps empty lines and stops at the first
    // NUL, so "sieben" is dropped and six lines remain. The s suffix keeps the NUL in the literal.
    l.SetTextStr("eins\r\nzwei\rdrei\nvier\r\n\r\nsechs\0sieben"s);
    ASSERT_EQ(l.GetCount(), 6);
    EXPECT_EQ(l.Get(2), "drei");
    EXPECT_EQ(l.Get(4), "");
    EXPECT_EQ(l.Get(5), "sechs");
    TempDir dir;
    // The saved file holds exactly the GetTextStr text.
    l.SaveToFile(dir.File("l.txt"));
    EXPECT_EQ(ReadFile(dir.File("l.txt")), l.GetTextStr());
}

TEST(PDFMisc, FlipBMPMirrorsEveryFormat)
{
    for (TPDFPixelFormat f : {pf1bit, pf8bit, pf24bit, pf32bit}) {
        // A 3×2 bitmap. Palette formats are written by index, the others as grey RGB whose low
        // byte is read back.
        TPDFBitmap b(3, 2, f);
        const bool pal = f == pf1bit || f == pf8bit;
        auto put = [&](int x, int y, int v) { pal ? b.SetPaletteIndex(x, y, v) : b.SetPixel(x, y, PDFRGB(v, v, v)); };
        auto get = [&](int x, int y) { return pal ? b.GetPaletteIndex(x, y) : b.GetPixel(x, y) & 255; };
        put(0, 0, 1); // only the top-left pixel set
        // A horizontal flip moves (0,0) to (2,0), a vertical one then to (2,1), both at once back
        // to (0,0), and neither leaves it in place.
        FlipBMP(b, true, false);
        EXPECT_EQ(get(2, 0), 1);
        EXPECT_EQ(get(0, 0), 0);
        FlipBMP(b, false, true);
        EXPECT_EQ(get(2, 1), 1);
        FlipBMP(b, true, true);
        EXPECT_EQ(get(0, 0), 1);
        FlipBMP(b, false, false);
        EXPECT_EQ(get(0, 0), 1);
    }
}

TEST(PDFSecurity, PermissionValues)
{
    struct Case {
        TPDFSecurityState State;
        TPDFSecurityPermissions Options;
        std::int32_t P;
    };
    // With no options ss128RC4 gives -3904, coPrint adds 4 (-3900), and under AES coAssemble adds
    // 0x400. The 40-bit handler gives -60 for coPrint, and the four options in its second case
    // leave -64.
    const Case cases[] = {{ss40RC4, {coPrint}, -60},
                          {ss40RC4, {coPrintHi, coAssemble, coFillAnnotation, coExtractInfo}, -64},
                          {ss128RC4, {}, -3904},
                          {ss128RC4, {coPrint}, -3900},
                          {ss128AES, {coAssemble}, -3904 + 0x400},
                          {ss128AES,
                           {coPrint, coModifyStructure, coCopyInformation, coModifyAnnotation, coPrintHi,
                            coFillAnnotation, coExtractInfo, coAssemble},
                           -4}};
    for (const Case &c : cases) {
        TPDFSecurity s;
        InitDocumentSecurity(s, c.State, c.Options, "u", "o", "x.pdf");
        EXPECT_EQ(s.Permission, c.P);
        // The Owner and User entries are 32 bytes for every state tested.
        EXPECT_EQ(s.Owner.size(), 32u);
        EXPECT_EQ(s.User.size(), 32u);
    }
}

TEST(PDFSecurity, IdentifierDiffersForOneFileName)
{
    TPDFSecurity a, b;
    // The same file name is used twice, yet the 32 upper-case hex digits of FileID differ, so the
    // identifier depends on more than the name.
    InitDocumentSecurity(a, ssNone, {}, "", "", "/tmp/a.pdf");
    InitDocumentSecurity(b, ssNone, {}, "", "", "/tmp/a.pdf");
    EXPECT_EQ(a.FileID.size(), 32u);
    EXPECT_EQ(a.FileID.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(a.FileID, b.FileID);
    // With ssNone CryptString only escapes the text and wraps it in parentheses.
    EXPECT_EQ(CryptString(a, "(x)", 3, true), "(\\(x\\))");
}

TEST(PDFSecurity, LongPasswordsCountWithTheirFirst32Bytes)
{
    for (TPDFSecurityState st : {ss40RC4, ss128RC4, ss128AES}) {
        TPDFSecurity a, b;
        InitDocumentSecurity(a, st, {}, std::string(32, 'u'), std::string(32, 'o'), "f");
        // Only the first 32 bytes of a password count, so longer passwords sharing them give the
        // same /O.
        InitDocumentSecurity(b, st, {}, std::string(40, 'u') + "x", std::string(33, 'o'), "f");
        EXPECT_EQ(a.Owner, b.Owner); // /O depends on the passwords only
    }
}

TEST(PDFSecurity, AESSizes)
{
    TPDFSecurity s;
    InitDocumentSecurity(s, ss128AES, {}, "u", "o", "f");
    // AES output is a 16-byte vector plus the text padded to whole 16-byte blocks, with at least
    // one padding byte: 5 → 16+16 = 32, 0 → 32, 16 → 16+32 = 48, 17 → 48.
    EXPECT_EQ(CryptString(s, "12345", 4, false).size(), 32u);
    EXPECT_EQ(CalcAESSize(0), 32);
    EXPECT_EQ(CalcAESSize(16), 48);
    EXPECT_EQ(CalcAESSize(17), 48);
    TPDFMemoryStream data, out;
    data.WriteString(std::string(16, 'a'));
    // CryptStreamToStream and CryptedSize agree with CalcAESSize for the same 16 bytes.
    CryptStreamToStream(s, data, out, 4);
    EXPECT_EQ(out.GetSize(), 48);
    EXPECT_EQ(CryptedSize(s, 16), 48);
    // Each encryption draws a new vector.
    EXPECT_NE(CryptString(s, "12345", 4, false), CryptString(s, "12345", 4, false));
}

TEST(PDFSecurity, EncryptDictionaryEscapesItsBytes)
{
    TPDFSecurity s;
    InitDocumentSecurity(s, ss128AES, {coPrint}, "lesen", "alles", "f");
    // Owner is set to 32 bytes holding each character that needs escaping in a literal string.
    s.Owner = "a(b)c\\d\re\n" + std::string(22, 'x');
    auto lines = EncryptDictionaryEntries(s);
    // Eight entries: index 4 declares the AESV2 filter for streams and strings, index 5 the
    // coPrint value -3900, and index 6 the escaped /O.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "/Filter /Standard");
    EXPECT_EQ(lines[4], "/CF<</StdCF<</CFM/AESV2/Length 16/AuthEvent/DocOpen>>>>/StmF/StdCF/StrF/StdCF");
    EXPECT_EQ(lines[5], "/P -3900");
    EXPECT_EQ(lines[6], "/O (a\\(b\\)c\\\\d\\re\\n" + std::string(22, 'x') + ")");
}
