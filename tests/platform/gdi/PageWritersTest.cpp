/*
 * Builds one sample report page as a display list and checks what the EMF and WMF writers make of
 * it. It also checks the small conversions they rest on: rounded character advances, millimetres
 * and points as 96 dpi pixels, and UTF-16 to Windows-1252 text. The EMF stream is walked with
 * WalkEmf and held to a short list of record types. The WMF stream is walked by hand through its
 * placeable header, its standard header and its word-sized records. The tests named after real
 * readers run the outside converters from MetafileTools.h and skip when a converter is not
 * installed.
 */
#include "platform/gdi/EmfPage.h"
#include "platform/gdi/WmfWriter.h"

#include "EmfWalk.h"
#include "MetafileTools.h"

#include <gtest/gtest.h>

namespace {

using namespace metafile_tools;

// Every character gets an 8 px advance, and the clip box reaches from 14 px above the baseline Y
// to 4 px below it and 300 px to the right of X.
TDlText Text(int X, int Y, const std::u16string &S)
{
    TDlText t;
    t.X = X;
    t.Y = Y;
    t.Text = S;
    t.Advances.assign(S.size(), 8);
    t.Clip = {X, Y - 14, X + 300, Y + 4};
    return t;
}

// A page as the report lays one out: heading, rule, group row, cell, picture.
TPageDisplayList SamplePage()
{
    TPageDisplayList p;
    // A4 at 96 dpi: the same 794 by 1123 px that MMToPagePixels gives below for 210 and 297 mm.
    p.Width = 794;
    p.Height = 1123;
    // The paper: readers that fit what is drawn into their picture see the whole page.
    p.Items.push_back(TDlFillRect{{0, 0, 794, 1123}, EmfRgb(255, 255, 255)});
    p.Items.push_back(TDlFillRect{{38, 90, 756, 110}, EmfRgb(153, 204, 255)});
    p.Items.push_back(Text(40, 60, u"Dateiname"));
    p.Items.push_back(Text(300, 60, u"Größe"));
    p.Items.push_back(TDlLine{38, 70, 756, 70, 1, 0});
    TDlText bold = Text(40, 105, u"Ordner \u20AC 5");
    // The bold weight needs a second font, which is why the stream test counts two font records
    // for this page.
    bold.Font.Weight = 700;
    bold.Color = EmfRgb(200, 0, 0);
    p.Items.push_back(bold);
    TDlPicture pic;
    pic.Box = {40, 120, 80, 150};
    // A 2 by 1 picture given as six bytes, three for each pixel.
    pic.Bitmap = {2, 1, {255, 0, 0, 0, 0, 255}};
    p.Items.push_back(pic);
    return p;
}

} // namespace

// For the reader's test, which cannot include the writer's header beside its own.
std::vector<uint8_t> SamplePageEmf()
{
    // Kept outside the anonymous namespace so another test file can link to it.
    return PageToEmf(SamplePage());
}

// Each advance is the difference of two rounded positions, so the advances add up to the rounded
// last position; rounding each 7.4 step on its own would give 7 four times, 28 in all instead of
// 30.
TEST(PageDisplayList, AdvancesAddUpToTheRoundedWidth)
{
    // 7.4 px a unit: rounded running sums 7, 15, 22, 30
    EXPECT_EQ(RoundedAdvances({0, 7.4, 14.8, 22.2, 29.6}), (std::vector<int32_t>{7, 8, 7, 8}));
    // a pair's low half has no width of its own
    EXPECT_EQ(RoundedAdvances({10, 20.6, 20.6, 25}), (std::vector<int32_t>{11, 0, 4}));
    // n positions give n - 1 advances, so a single position gives none.
    EXPECT_TRUE(RoundedAdvances({3}).empty());
}

TEST(PageDisplayList, PixelsAtNinetySixDpi)
{
    // 210 mm / 25.4 × 96 = 793.7, rounded to 794; 297 mm gives 1122.52, rounded to 1123.
    EXPECT_EQ(MMToPagePixels(210), 794);
    EXPECT_EQ(MMToPagePixels(297), 1123);
    EXPECT_EQ(MMToPagePixels(148), 559);
    EXPECT_EQ(MMToPagePixels(105), 397);
    // A point is 1/72 inch: 10 pt × 96 / 72 = 13.3, rounded to 13, while 12 pt gives exactly 16.
    EXPECT_EQ(PointsToPagePixels(10), 13);
    EXPECT_EQ(PointsToPagePixels(12), 16);
}

TEST(WmfWriter, TextInWindows1252)
{
    std::vector<size_t> units;
    // ö and ß keep their Latin-1 byte values, while the euro sign and the ellipsis map into the
    // 0x80–0x9F range that Windows-1252 uses for them.
    EXPECT_EQ(Utf16ToCp1252(u"Gr\u00F6\u00DFe \u20AC\u2026", &units), "Gr\xF6\xDF" "e \x80\x85");
    EXPECT_EQ(Utf16ToCp1252(u"a\U0001F600b\u4E2D", &units), "a?b?");
    // units gives the index of the output byte for each UTF-16 unit of the input, so both halves
    // of the emoji point at byte 1. It is refilled rather than appended to, since the first call
    // left eight entries.
    EXPECT_EQ(units, (std::vector<size_t>{0, 1, 1, 2, 3}));
}

TEST(EmfPage, StreamHoldsOnlyWhatTheConversionReads)
{
    auto bytes = PageToEmf(SamplePage());
    std::string error;
    auto recs = WalkEmf(bytes, error);
    ASSERT_EQ(error, "");
    ASSERT_GT(recs.size(), 4u);
    // Offset 48 of the header holds the byte count of the whole stream.
    EXPECT_EQ(recs[0].U32(48), bytes.size());
    // Background mode and text alignment are set once, right after the header and before any
    // drawing record.
    EXPECT_EQ(recs[1].Type, emr::SETBKMODE);
    EXPECT_EQ(recs[2].Type, emr::SETTEXTALIGN);
    EXPECT_EQ(recs.back().Type, emr::EOF_);
    const std::vector<uint32_t> allowed = {emr::HEADER, emr::SETBKMODE, emr::SETTEXTALIGN, emr::SETTEXTCOLOR,
                                           emr::EXTCREATEFONTINDIRECTW, emr::CREATEPEN, emr::CREATEBRUSHINDIRECT,
                                           emr::SELECTOBJECT, emr::DELETEOBJECT, emr::MOVETOEX, emr::LINETO,
                                           emr::RECTANGLE, emr::EXTTEXTOUTW, emr::STRETCHDIBITS, emr::EOF_};
    int texts = 0, fonts = 0;
    for (const auto &r : recs) {
        // Any record type outside the list fails the check and is reported by its type number.
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), r.Type), allowed.end()) << r.Type;
        if (r.Type == emr::EXTTEXTOUTW) {
            ++texts;
            // In an EXTTEXTOUTW record, offset 52 holds the text options, which must ask for
            // clipping. Offset 72 holds the offset of the per-character advance array, which must
            // be present.
            EXPECT_EQ(r.U32(52) & EMF_ETO_CLIPPED, EMF_ETO_CLIPPED);
            EXPECT_NE(r.U32(72), 0u);
        }
        fonts += r.Type == emr::EXTCREATEFONTINDIRECTW;
    }
    // Three text items on the sample page: the two headings and the bold row.
    EXPECT_EQ(texts, 3);
    EXPECT_EQ(fonts, 2); // regular, bold; the same font is not made twice
}

TEST(EmfPage, RealReadersShowTheCaptions)
{
    const TEmfReadBack back = ReadEmfBack(PageToEmf(SamplePage()));
    // The python record walk must exit with 0 whether or not the SVG converter is installed.
    EXPECT_EQ(back.WalkStatus, 0) << back.Walk;
    if (!back.HaveConverter)
        GTEST_SKIP() << "emf2svg-conv missing";
    ASSERT_EQ(back.ConvertStatus, 0) << back.ConvertOutput;
    // The captions are searched as UTF-8 bytes, so the converter must turn the UTF-16 text of the
    // records into UTF-8 in the SVG.
    for (const char *caption : {"Dateiname", "Größe", "Ordner"})
        EXPECT_NE(back.Svg.find(caption), std::string::npos) << caption;
}

TEST(WmfPage, PlaceableHeaderAndRecords)
{
    auto bytes = PageToWmf(SamplePage());
    ASSERT_GT(bytes.size(), 40u);
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    // Offset 0 holds the placeable header's key. Offsets 10 and 12 hold the right and bottom of
    // the bounding box, which are the page's pixel size. Offset 14 holds 96 units per inch, so one
    // unit is one page pixel.
    EXPECT_EQ(u32(0), 0x9AC6CDD7u);
    EXPECT_EQ(u16(10), 794);
    EXPECT_EQ(u16(12), 1123);
    EXPECT_EQ(u16(14), 96);
    // The checksum at offset 20 is the XOR of the ten 16-bit words before it.
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= u16(i);
    EXPECT_EQ(u16(20), sum);
    // The standard header starts at byte 22 and is 9 words long. Its file size at 28 counts the
    // 16-bit words after the 22-byte placeable header.
    EXPECT_EQ(u16(24), 9);
    EXPECT_EQ(u32(28) * 2, bytes.size() - 22);
    // Walk: sizes in words add up, the last record is EOF, objects stay in their table.
    size_t at = 40;
    uint32_t maxWords = 0;
    uint16_t last = 0xFFFF;
    int creates = 0, deletes = 0;
    while (at < bytes.size()) {
        const uint32_t words = u32(at);
        // A record of fewer than 3 words cannot hold its own size and function, and one running
        // past the end would send the walk outside the buffer.
        ASSERT_GE(words, 3u);
        ASSERT_LE(at + words * 2, bytes.size());
        last = u16(at + 4);
        // Three function numbers count as object creations and 0x01F0 as a deletion; equal counts
        // mean each object made is deleted again.
        creates += last == 0x02FA || last == 0x02FC || last == 0x02FB;
        deletes += last == 0x01F0;
        maxWords = std::max(maxWords, words);
        at += words * 2;
    }
    EXPECT_EQ(at, bytes.size());
    // The last record's function must be 0, the end-of-file record.
    EXPECT_EQ(last, 0);
    // Offset 34 must hold the size in words of the largest record.
    EXPECT_EQ(u32(34), maxWords);
    EXPECT_EQ(creates, deletes);
    EXPECT_LE(u16(32), 4); // pen, brush, font and one being replaced
}

TEST(WmfPage, RealReaderShowsTheCaptions)
{
    if (!HaveProgram("wmf2svg"))
        GTEST_SKIP() << "wmf2svg missing";
    TTempDir t;
    Save(t / "p.wmf", PageToWmf(SamplePage()));
    int st;
    // The font folder option points wmf2svg at fonts; the exit status and all output are kept for
    // the failure message.
    std::string out = Shell("wmf2svg --wmf-fontdir=/usr/share/fonts/type1/urw-base35 -o '" +
                                (t / "p.svg").string() + "' '" + (t / "p.wmf").string() + "' 2>&1",
                            st);
    ASSERT_EQ(st, 0) << out;
    // This reader places each character by itself: the characters in order.
    const std::string svg = ReadText(t / "p.svg");
    std::string chars;
    // The character right before each closing text tag is the last one of its element; with one
    // character in each element, they spell the page's text in order.
    for (size_t at = svg.find("</text>"); at != std::string::npos; at = svg.find("</text>", at + 1))
        chars += svg[at - 1];
    EXPECT_NE(chars.find("Dateiname"), std::string::npos) << chars;
    EXPECT_NE(chars.find("Ordner"), std::string::npos) << chars;
    // The 13 px caption font, scaled from a page 794 px wide to an SVG 362 wide, becomes 13 × 362
    // / 794 = 5.93.
    EXPECT_NE(svg.find("font-size:5.9"), std::string::npos) << "13 px of 794 across 362";
}
