/*
 * Tests the document-information reader on each format it handles: Office Open XML packages,
 * OpenDocument meta.xml, property-set streams in compound files, and PDFs. It also tests the
 * helpers that turn duration and date texts into numbers, and the extension tests that pick a
 * reader. Fixtures come from ReaderFixtures, and where exiftool or pdfinfo can read the same file,
 * the result is compared with that tool's output. ZoneGuard fixes the local zone for tests whose
 * expected times depend on it. Truncated and patched inputs check that no value is taken from
 * beyond the data.
 */
#include "listing/TavComObj.h"

#include "ReaderFixtures.h"
#include "common/TestFiles.h"
#include "foundation/TavUtilConvert.h"
#include "listing/FIStorage.h"
#include "listing/OleStorage.h"
#include "platform/rtl/Cp1252.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <ctime>

namespace {

// Local time under a given zone for the life of the object.
class ZoneGuard {
public:
    // Keeps both the old TZ value and whether it was set at all, so the destructor can tell an
    // empty value from an absent one.
    explicit ZoneGuard(const char *Zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", Zone);
        // tzset makes the C library reread TZ; without it, local-time conversions would keep using
        // the previous zone.
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // Called again after restoring, so later tests see the original zone.
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// A minimal package: a content-types part with only a default type for xml, plus the given core
// and app parts.
QByteArray Docx(const QByteArray &Core, const QByteArray &App)
{
    const QByteArray z = MakeZip({{"[Content_Types].xml",
                                   R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)"},
                                  {"docProps/core.xml", Core},
                                  {"docProps/app.xml", App}});
    SaveSeed("office_zip", z);
    return z;
}

const QByteArray kCore = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>Titel Ä</dc:title><dc:creator>Anna</dc:creator><cp:keywords>k1 k2</cp:keywords><dc:description>Zeile eins
Zeile zwei</dc:description><cp:lastModifiedBy>Bernd</cp:lastModifiedBy><cp:lastPrinted>2019-01-02T03:04:05</cp:lastPrinted><dcterms:created xsi:type="dcterms:W3CDTF">2018-04-04T10:20:30Z</dcterms:created><dcterms:modified xsi:type="dcterms:W3CDTF">2018-07-01T23:30:00-02:00</dcterms:modified><cp:category>Berichte</cp:category></cp:coreProperties>)";

const QByteArray kApp = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Template>Normal.dotm</Template><TotalTime>90</TotalTime><Pages>3</Pages><Words>12 Wörter</Words><Characters>77</Characters><Application>Microsoft Office Word</Application></Properties>)";

// Milliseconds are fixed at zero, because the parsers' results are compared exactly with these
// values.
TDateTime At(int y, int mo, int d, int h, int mi, int s) { return EncodeDateTime(y, mo, d, h, mi, s, 0); }

} // namespace

TEST(TavComObj, DocxTextsMatchExiftoolAndTimesBecomeLocal)
{
    // Created is written as 10:20:30Z and expected as 12:20:30, because Berlin is two hours ahead
    // of UTC in April.
    ZoneGuard zone("Europe/Berlin");
    QTemporaryDir dir;
    // the extension test ignores case
    const QString path = writeFile(dir, "report.DOCX", Docx(kCore, kApp));
    TOfficeDocInfo info;
    ASSERT_TRUE(GetDocInfo(path, info));

    struct Case {
        const char *Tag;
        QString Value;
    } cases[] = {{"Title", info.Title},       {"Creator", info.Author},          {"Keywords", info.Keywords},
                 {"Description", info.Comments}, {"LastModifiedBy", info.LastSavedBy}, {"Category", info.Category}};
    // Each text field must equal exiftool's raw output for the matching tag, line break in the
    // description included.
    for (const Case &c : cases)
        EXPECT_EQ(c.Value, ExifTool(path, c.Tag)) << c.Tag;
    EXPECT_EQ(info.Title, "Titel Ä");
    EXPECT_EQ(info.Comments, "Zeile eins\nZeile zwei");
    // TotalTime counts minutes: 90 × 60 = 5400 seconds.
    EXPECT_EQ(info.EditingTimeSec, 5400);
    EXPECT_EQ(info.Template, "Normal.dotm");
    EXPECT_EQ(info.PageCount, 3);
    EXPECT_EQ(info.WordCount, 0);   // not a number
    EXPECT_EQ(info.CharCount, 77);
    EXPECT_EQ(info.CreatingApplication, "Microsoft Office Word");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", info.Created), "04.04.2018 12:20:30");
    // an offset of its own: 01:30 UTC on 2 July, summer time in Berlin
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", info.LastSaved), "02.07.2018 03:30:00");
    // written lastPrinted, without a zone: found, and kept as written
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", info.LastPrinted), "02.01.2019 03:04:05");
}

TEST(TavComObj, OfficeOpenXmlPackagesWithMissingOrOversizedParts)
{
    QTemporaryDir dir;
    TOfficeDocInfo info;
    // a package without the parts: empty fields, still read
    EXPECT_TRUE(GetDocInfo(writeFile(dir, "leer.xlsx", MakeZip({{"xl/workbook.xml", "<workbook/>"}})), info));
    EXPECT_TRUE(info.Title.isEmpty());
    // a core part beyond 16 MiB counts as missing, app.xml is still read
    QByteArray huge = kCore;
    // 17 << 20 inserts 17 MiB of x into the title, which pushes the core part past the 16 MiB
    // limit.
    huge.replace("<dc:title>", "<dc:title>" + QByteArray(17 << 20, 'x'));
    EXPECT_TRUE(GetDocInfo(writeFile(dir, "gross.docx", MakeZip({{"docProps/core.xml", huge},
                                                                 {"docProps/app.xml", kApp}})),
                           info));
    EXPECT_TRUE(info.Title.isEmpty());
    EXPECT_EQ(info.EditingTimeSec, 5400);
    // no zip at all
    EXPECT_FALSE(GetDocInfo(writeFile(dir, "kaputt.pptx", "PK\x03\x04 nothing"), info));
    EXPECT_FALSE(GetDocInfo(dir.filePath("fehlt.docx"), info));
    // A missing file fails, and so does a .txt file, since no reader takes that extension.
    EXPECT_FALSE(GetDocInfo(writeFile(dir, "text.txt", "Titel"), info));
}

TEST(TavComObj, OpenDocumentMeta)
{
    const QByteArray meta = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:xlink="http://www.w3.org/1999/xlink"><office:meta>
<meta:initial-creator>Anna</meta:initial-creator><dc:creator>Bernd</dc:creator><dc:title>Protokoll</dc:title>
<meta:keyword>erstes</meta:keyword><meta:keyword>zweites</meta:keyword>
<meta:template xlink:href="v.ott" xlink:title="Vorlage"/><meta:editing-cycles>7</meta:editing-cycles>
<meta:editing-duration>P2DT3H4M5S</meta:editing-duration><meta:creation-date>gestern</meta:creation-date>
<dc:date>2020-02-03T04:05:06.123456789</dc:date>
<meta:document-statistic meta:page-count="2" meta:word-count="300" meta:character-count="x"/>
<meta:generator>Writer</meta:generator></office:meta></office:document-meta>)";
    QTemporaryDir dir;
    // The package holds only a mimetype entry and meta.xml; no content part is needed to read the
    // metadata.
    const QByteArray odt = MakeZip({{"mimetype", "application/vnd.oasis.opendocument.text"}, {"meta.xml", meta}});
    SaveSeed("office_zip", odt);
    TOfficeDocInfo info;
    ASSERT_TRUE(GetDocInfo(writeFile(dir, "a.odt", odt), info));
    // Author comes from the initial creator, and LastSavedBy comes from dc:creator.
    EXPECT_EQ(info.Author, "Anna");
    EXPECT_EQ(info.LastSavedBy, "Bernd");
    EXPECT_EQ(info.Title, "Protokoll");
    // Of the two keyword elements, only the first is taken.
    EXPECT_EQ(info.Keywords, "erstes");
    // Template is taken from the template element's xlink:title, not from its href.
    EXPECT_EQ(info.Template, "Vorlage");
    // RevisionNumber is the editing-cycles count, kept as text.
    EXPECT_EQ(info.RevisionNumber, "7");
    // P2DT3H4M5S: 2 × 86400 + 3 × 3600 + 4 × 60 + 5 = 183845 seconds.
    EXPECT_EQ(info.EditingTimeSec, 183845);
    // a date that does not parse empties only its own field
    EXPECT_EQ(info.Created, 0);
    // The fractional seconds of dc:date are dropped.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", info.LastSaved), "2020-02-03 04:05:06");
    EXPECT_EQ(info.PageCount, 2);
    EXPECT_EQ(info.WordCount, 300);
    // A character count of "x" reads as 0, while the other counts on the same element are kept.
    EXPECT_EQ(info.CharCount, 0);
    EXPECT_EQ(info.CreatingApplication, "Writer");
    EXPECT_FALSE(GetDocInfo(dir.filePath("fehlt.ods"), info));
}

TEST(TavComObj, DurationAndDateTexts)
{
    struct Dur {
        const char *Text;
        int Seconds;
    } durations[] = {{"PT1H30M", 5400},  {"P1DT2H", 93600},     {"PT12.5S", 0},
                     {"P2DT3H4M5S", 183845}, {"", 0},         {"P1M", 60},   // every M counts minutes
                     {"PT99999999999H", 0}, {"P24855DT3H14M7S", 2147483647}, {"P30000D", 2147483647}};
    // P1DT2H is 86400 + 7200 = 93600. Fractional seconds and an hour count too long to read both
    // give 0. P24855DT3H14M7S reaches exactly 2147483647, and P30000D, which would exceed that,
    // stays at the same value.
    for (const Dur &d : durations)
        EXPECT_EQ(OOTimeToSeconds(d.Text), d.Seconds) << d.Text;

    struct Pdf {
        const char *Text;
        bool Ok;
        TDateTime Want;
    } pdfDates[] = {{"D:20180404", true, At(2018, 4, 4, 1, 1, 1)},
                    {"D:2018", true, At(2018, 1, 1, 1, 1, 1)},
                    {"d:20180404102030+01'00'", true, At(2018, 4, 4, 10, 20, 30)},
                    {"20180404102030", false, 0},
                    {"D:2018-04", false, 0}};
    for (const Pdf &p : pdfDates) {
        SaveSeed("date_texts", p.Text);
        TDateTime d = 0;
        // A date without its time fields is expected at 01:01:01, not midnight, and a missing
        // month and day become 1 January. The prefix may be lowercase, and a zone offset leaves
        // the written time unchanged. Text without the D: prefix, or with a dash, fails.
        EXPECT_EQ(PdfTimeStampToDateTime(p.Text, d), p.Ok) << p.Text;
        if (p.Ok) {
            EXPECT_DOUBLE_EQ(d, p.Want) << p.Text;
        }
    }
    // Empty and unreadable Office timestamps give 0. A time without a zone is taken as written.
    EXPECT_EQ(MSOTimeStampToDateTime(""), 0);
    EXPECT_EQ(MSOTimeStampToDateTime("gestern"), 0);
    EXPECT_DOUBLE_EQ(MSOTimeStampToDateTime("2018-04-04T10:20:30"), At(2018, 4, 4, 10, 20, 30));
}

namespace {

constexpr uint64_t kFileTime2018 = 131673108300000000ULL;   // 2018-04-04 10:20:30 UTC

// Wraps one SummaryInformation property set in a compound file, next to a 512-byte WordDocument
// stream of zeros.
QByteArray SummaryDoc(const std::vector<PropEntry> &Props)
{
    return MakeCompoundFile({{"WordDocument", QByteArray(512, '\0')},
                             {"\005SummaryInformation", MakePropertySet(FMTID_SummaryInformation, Props)}});
}

} // namespace

TEST(TavComObj, DocSummaryInformation)
{
    ZoneGuard zone("Europe/Berlin");
    QTemporaryDir dir;
    // Property 1 names code page 1252, so the Lpstr bytes made by UnicodeToCp1252 must read back
    // as the same Unicode text.
    const QString path =
        writeFile(dir, "brief.doc",
                  SummaryDoc({PropI2(1, 1252), PropLpstr(2, UnicodeToCp1252("Titel Ä")), PropLpstr(3, "Thema"),
                              PropLpstr(4, UnicodeToCp1252("Jörg")), PropLpstr(5, "k1 k2"),
                              PropLpstr(6, "Kommentar"), PropLpstr(7, "Normal.dot"), PropLpstr(8, "Bernd"),
                              PropLpstr(9, "4"), PropFileTime(10, 36000000000ULL), PropFileTime(12, 0),
                              PropFileTime(13, kFileTime2018), PropI4(14, 5), PropI2(15, 9),
                              PropLpwstr(18, "Breit")}));
    TOfficeDocInfo info;
    ASSERT_TRUE(GetDocInfo(path, info));
    struct Case {
        const char *Tag;
        QString Value;
    } cases[] = {{"Title", info.Title},         {"Subject", info.Subject},   {"Author", info.Author},
                 {"Keywords", info.Keywords},   {"Comments", info.Comments}, {"Template", info.Template},
                 {"LastModifiedBy", info.LastSavedBy}, {"RevisionNumber", info.RevisionNumber}};
    for (const Case &c : cases)
        EXPECT_EQ(c.Value, ExifTool(path, c.Tag)) << c.Tag;
    EXPECT_EQ(info.Title, "Titel Ä");
    // Property 10 is 36000000000 units of 100 ns, which is 3600 seconds.
    EXPECT_EQ(info.EditingTimeSec, 3600);
    EXPECT_EQ(info.Created, 0);   // a FILETIME of 0 is unknown
    // kFileTime2018 is expected as 12:20:30, two hours ahead of UTC in Berlin summer time.
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", info.LastSaved), "04.04.2018 12:20:30");
    // The page count, stored as a 4-byte integer, is taken; the word count of 9 is stored as a
    // 2-byte integer.
    EXPECT_EQ(info.PageCount, 5);
    EXPECT_EQ(info.WordCount, 0);   // a number counts only with its own type
    EXPECT_TRUE(info.CreatingApplication.isEmpty());   // wide strings are not taken here
    // ... but the file-information columns take both kinds
    EXPECT_EQ(GetFileSummaryInfo(path, FMTID_SummaryInformation, 18), "Breit");
    // Here too, Lpstr text is decoded with the set's code page.
    EXPECT_EQ(GetFileSummaryInfo(path, FMTID_SummaryInformation, 2), "Titel Ä");
    // Property 14 is an integer, which gives an empty text. A property set the file does not
    // contain also gives an empty text.
    EXPECT_EQ(GetFileSummaryInfo(path, FMTID_SummaryInformation, 14), "");
    EXPECT_EQ(GetFileSummaryInfo(path, FMTID_DocSummaryInformation, 2), "");
}

TEST(TavComObj, PropertySetCodePagesAndOtherSets)
{
    QTemporaryDir dir;
    const QString cyr = QString::fromUtf8("Отчёт");
    // These are the stored title bytes; with property 1 set to 1251, they are expected to decode
    // to cyr.
    const QByteArray cp1251 = QByteArray::fromHex("CEF2F7B8F2");
    const QString path = writeFile(
        dir, "r.xls",
        MakeCompoundFile({{"\005SummaryInformation",
                           MakePropertySet(FMTID_SummaryInformation, {PropI2(1, 1251), PropLpstr(2, cp1251)})},
                          {"\005DocumentSummaryInformation",
                           MakePropertySet(FMTID_DocSummaryInformation, {PropLpstr(2, "Finanzen")})},
                          {PropertySetStreamName(FMTID_MediaFileSummaryInformation),
                           MakePropertySet(FMTID_MediaFileSummaryInformation, {PropLpwstr(4, "Kamera")})}}));
    TOfficeDocInfo info;
    ASSERT_TRUE(GetDocInfo(path, info));
    EXPECT_EQ(info.Title, cyr);
    // Title comes from SummaryInformation. The other two sets are read by property id, the media
    // set from the stream named by PropertySetStreamName for its FMTID.
    EXPECT_EQ(GetFileSummaryInfo(path, FMTID_DocSummaryInformation, 2), "Finanzen");
    EXPECT_EQ(GetFileSummaryInfo(path, FMTID_MediaFileSummaryInformation, 4), "Kamera");

    // a set without any of the properties read: false and empty
    const QString none = writeFile(dir, "n.doc", SummaryDoc({PropI2(1, 1252), PropLpstr(20, "x")}));
    EXPECT_FALSE(GetDocInfo(none, info));
    // every string of another type: still read
    const QString wide = writeFile(dir, "w.doc", SummaryDoc({PropLpwstr(2, "breit")}));
    EXPECT_TRUE(GetDocInfo(wide, info));
    EXPECT_TRUE(info.Title.isEmpty());
    // not a compound file
    EXPECT_FALSE(GetDocInfo(writeFile(dir, "t.doc", "Dies ist Text."), info));
    // The text file also fails as a compound file in GetFileSummaryInfo, which then returns an
    // empty string.
    EXPECT_EQ(GetFileSummaryInfo(dir.filePath("t.doc"), FMTID_SummaryInformation, 2), "");
}

TEST(TavComObj, CraftedPropertySetsEndEmpty)
{
    // A code page, an Lpstr title and an Lpwstr subject in one section; the patch offsets below
    // follow this layout.
    const QByteArray good = MakePropertySet(FMTID_SummaryInformation,
                                            {PropI2(1, 1252), PropLpstr(2, "Titel"), PropLpwstr(3, "Thema")});
    TPropertySet set;
    ASSERT_TRUE(ParsePropertySetStream(good, FMTID_SummaryInformation, set));
    EXPECT_EQ(set[2].Text, "Titel");
    EXPECT_EQ(set[3].Text, "Thema");
    // every cut: never a value beyond the data
    for (qsizetype n = 0; n < good.size(); ++n) {
        // set is reused across cuts; after each parse, any text left must be empty or the full
        // title, never a part of it or the subject.
        ParsePropertySetStream(good.left(n), FMTID_SummaryInformation, set);
        for (const auto &[id, v] : set)
            EXPECT_TRUE(v.Text.isEmpty() || v.Text == "Titel") << n;
    }
    // Writes Value over four bytes at Offset, low byte first, matching the little-endian stream.
    auto patched = [&](int Offset, uint32_t Value) {
        QByteArray b = good;
        for (int i = 0; i < 4; ++i)
            b[Offset + i] = char(Value >> (8 * i));
        SaveSeed("property_set", b);
        return b;
    };
    // 24 is the section count after the header, and 44 is the section offset after its FMTID. 48
    // is the section size and 52 the property count. Pairs start at 56, so 68 is the second pair's
    // offset. Values start at 80 with 8 bytes of code page, so the title length sits at 92. The
    // subject count sits at 108, after the title's 16 bytes. 0x80000001 characters times 2 bytes
    // wraps to 2 in 32 bits.
    struct Case {
        const char *What;
        int Offset;
        uint32_t Value;
    } cases[] = {{"section count past the end", 24, 0xFFFFFFFF},
                 {"section offset wrapping 32 bits", 44, 0xFFFFFFF8},
                 {"section size past the end", 48, 0x7FFFFFFF},
                 {"property count past the end", 52, 0x20000000},
                 {"property offset wrapping", 48 + 8 + 12, 0xFFFFFFFC},
                 {"string length past the end", 48 + 8 + 24 + 8 + 4, 0xFFFFFFF0},
                 {"wide length wrapping when doubled", 48 + 8 + 24 + 8 + 16 + 4, 0x80000001}};
    for (const Case &c : cases) {
        // Whatever was patched, only empty texts or the untouched values may come out.
        ParsePropertySetStream(patched(c.Offset, c.Value), FMTID_SummaryInformation, set);
        for (const auto &[id, v] : set)
            EXPECT_TRUE(v.Text.isEmpty() || v.Text == "Titel" || v.Text == "Thema") << c.What;
    }
    // a compound file cut anywhere in its tables
    const QByteArray doc = SummaryDoc({PropLpstr(2, "Titel")});
    TOfficeDocInfo info;
    // Cuts at 8 bytes, at 512, at half and at one byte short. A read may fail, but a successful
    // one yields no title other than the real one.
    for (qsizetype n : {qsizetype(8), qsizetype(512), doc.size() / 2, doc.size() - 1}) {
        const TReaderInput in(doc.left(n));
        if (GetOLEDocInfo(in, info)) {
            EXPECT_TRUE(info.Title.isEmpty() || info.Title == "Titel");
        }
    }
}

TEST(TavComObj, PdfInformationAndPageSizes)
{
    QTemporaryDir dir;
    const std::vector<std::pair<QString, QString>> meta = {
        {"Title", "Jahresbericht Ä"}, {"Author", "Anna"},        {"Subject", "Zahlen"},
        {"Keywords", "eins<br>zwei"}, {"Creator", "Catalox-Test"}, {"Producer", "qpdf"},
        {"CreationDate", "D:20180404"}, {"ModDate", "gestern"}};
    // The last page is 842 × 595 rotated by 90, so it shows upright like the others and adds no
    // second size. 595 × 842 points is 595 / 72 × 25.4 ≈ 209.9 by 297.0 mm, listed as 210 x 297.
    const QString path = writeFile(dir, "b.PDF",
                                   MakePdf({{595, 842}, {595, 842}, {595, 842}, {842, 595, 90}}, meta));
    // qpdf's own check must report no syntax or stream errors before the fixture is read.
    EXPECT_EQ(RunTool("qpdf", {"--check", path}).contains("No syntax or stream encoding errors"), true);
    TOfficeDocInfo info;
    ASSERT_TRUE(GetDocInfo(path, info));
    // Each of the title, author and subject must appear as the whole value of one pdfinfo line,
    // after a tag, a colon and spaces.
    const QString pdfinfo = RunTool("pdfinfo", {"-enc", "UTF-8", path});
    for (const QString &v : {info.Title, info.Author, info.Subject})
        EXPECT_TRUE(pdfinfo.contains(QRegularExpression("(^|\n)[A-Za-z]+: +" + QRegularExpression::escape(v) + "\n")))
            << v.toStdString();
    // The <br> in the keywords becomes a CR LF pair.
    EXPECT_EQ(info.Keywords, "eins\r\nzwei");
    // The Info Creator becomes CreatingApplication, and Producer becomes LastSavedBy.
    EXPECT_EQ(info.CreatingApplication, "Catalox-Test");
    EXPECT_EQ(info.LastSavedBy, "qpdf");
    // D:20180404 has no time, so the 01:01:01 seen in DurationAndDateTexts applies.
    EXPECT_DOUBLE_EQ(info.Created, At(2018, 4, 4, 1, 1, 1));
    // The ModDate text does not parse and leaves 0.
    EXPECT_EQ(info.LastSaved, 0);
    EXPECT_EQ(info.PageCount, 4);
    EXPECT_EQ(info.PageSizes, "210 x 297");

    struct Case {
        std::vector<PdfPage> Pages;
        int Count;
        const char *Sizes;
    } cases[] = {
        {{{595, 842}, {595, 842, 90}}, 2, "210 x 297, 297 x 210"},
        {{{595, 842, -270}, {842, 595, 450}}, 2, "297 x 210, 210 x 297"},
        {std::vector<PdfPage>(25, PdfPage{595, 842}), 25, "210 x 297"},
    };
    // -270 and 450 act like 90 and swap width and height. Equal sizes are listed once, in page
    // order.
    for (const Case &c : cases) {
        std::vector<PdfPage> pages = c.Pages;
        if (pages.size() == 25)
            pages[10] = {100, 100};   // beyond the tenth page: not among the sizes
        ASSERT_TRUE(GetPDFDocInfo(writeFile(dir, "s.pdf", MakePdf(pages, {})), info));
        EXPECT_EQ(info.PageCount, c.Count);
        EXPECT_EQ(info.PageSizes, c.Sizes);
    }

    // a user password: nothing, and no message
    ASSERT_FALSE(GetDocInfo(writeFile(dir, "geheim.pdf", MakePdf({{595, 842}}, meta, "geheim")), info));
    EXPECT_TRUE(info.Title.isEmpty());
    EXPECT_EQ(info.PageCount, 0);
    EXPECT_FALSE(GetDocInfo(dir.filePath("fehlt.pdf"), info));
    // A file with only the PDF version line and no objects fails.
    EXPECT_FALSE(GetDocInfo(writeFile(dir, "kaputt.pdf", "%PDF-1.4 nichts"), info));
}

TEST(TavComObj, ExtensionTests)
{
    struct Case {
        const char *Name;
        bool MS, OO, Ver;
    } cases[] = {{"a.doc", true, false, false},  {"a.PPTX", true, false, false}, {"a.xla", true, false, false},
                 {"a.odt", false, true, false},  {"a.STD", false, true, false},  {"a.exe", false, false, true},
                 {"a.vdx", false, false, true},  {"a.docm", false, false, false}, {"doc", false, false, false}};
    // The tests ignore case. .docm is taken by none of them, and a name that is only "doc" has no
    // extension.
    for (const Case &c : cases) {
        EXPECT_EQ(IsMSOfficeDocInfoFile(c.Name), c.MS) << c.Name;
        EXPECT_EQ(IsOpenOfficeDocInfoFile(c.Name), c.OO) << c.Name;
        EXPECT_EQ(IsFileVersionInfoFile(c.Name), c.Ver) << c.Name;
    }
}
