/*
 * Checks the page writer byte by byte. Each test drives a TEmfWriter through its public calls,
 * calls Finish for the stream, splits it with the strict WalkEmf, and reads fields at fixed
 * offsets in each record. The tests treat record 0 as the header, so the writer's own records
 * start at index 1. The header's record, byte and handle counts depend on everything written
 * before Finish, so they are checked against the walked result. The last test hands a whole page
 * to outside readers through ReadEmfBack and skips the conversion part when the converter is
 * absent.
 */
#include "platform/gdi/EmfWriter.h"

#include "EmfWalk.h"
#include "MetafileTools.h"

#include <gtest/gtest.h>

namespace {

using namespace metafile_tools;

// A broken stream is reported through EXPECT rather than ASSERT, so the calling test goes on with
// whatever records came back, which is an empty vector on error.
std::vector<TWalkedRecord> Walk(const std::vector<uint8_t> &Bytes)
{
    std::string error;
    auto r = WalkEmf(Bytes, error);
    EXPECT_EQ(error, "");
    return r;
}

} // namespace

TEST(EmfWriter, HeaderDescribesThePageAndTheStream)
{
    // Two state records plus the header and EOF make the four records asserted below.
    TEmfWriter w(794, 1123);
    w.SetBkMode(EMF_TRANSPARENT);
    w.SetTextAlign(EMF_TA_BASELINE);
    auto bytes = w.Finish();
    auto recs = Walk(bytes);
    ASSERT_EQ(recs.size(), 4u);
    const TWalkedRecord &h = recs[0];
    EXPECT_EQ(h.Type, emr::HEADER);
    EXPECT_EQ(h.Data.size(), 108u);
    // bounds
    EXPECT_EQ(h.I32(8), 0);
    // Bounds are inclusive, so a 794-wide page ends at x 793 and a 1123-tall page at y 1122.
    EXPECT_EQ(h.I32(16), 793);
    EXPECT_EQ(h.I32(20), 1122);
    // frame in hundredths of a millimetre: 794 px at 96 dpi = 210.08 mm
    EXPECT_EQ(h.I32(32), 21008);
    // 1123 * 2540 / 96 = 29712.7, written as 29713, so the frame is rounded, as 21007.9 became
    // 21008 above.
    EXPECT_EQ(h.I32(36), 29713);
    // The signature field; MetafileTest shows the reader refusing a header whose value here
    // differs.
    EXPECT_EQ(h.U32(40), 0x464D4520u);
    // nBytes must equal the length of the whole stream that Finish returned.
    EXPECT_EQ(h.U32(48), bytes.size());
    // nRecords counts the header and EOF too.
    EXPECT_EQ(h.U32(52), 4u);
    EXPECT_EQ(h.U16(56), 1u); // no objects: the metafile's own slot
    // 960 device pixels over 254 mm, which is 10 inches, gives the 96 dpi used for the frame
    // above.
    EXPECT_EQ(h.U32(72), 960u);
    EXPECT_EQ(h.U32(76), 960u);
    EXPECT_EQ(h.U32(80), 254u);
    EXPECT_EQ(h.U32(84), 254u);
    // The same 254 mm again, given as 254000 micrometres; MetafileTest shows the reader preferring
    // these when they are present.
    EXPECT_EQ(h.U32(100), 254000u);
    EXPECT_EQ(h.U32(104), 254000u);
    EXPECT_EQ(recs[1].Type, emr::SETBKMODE);
    // The mode field holds the value passed, 1 for EMF_TRANSPARENT; the text alignment record
    // after it stores 24 for EMF_TA_BASELINE.
    EXPECT_EQ(recs[1].U32(8), 1u);
    EXPECT_EQ(recs[2].U32(8), 24u);
    EXPECT_EQ(recs.back().Type, emr::EOF_);
    // The EOF record is 20 bytes and repeats its own size in its last field at offset 16.
    EXPECT_EQ(recs.back().Data.size(), 20u);
    EXPECT_EQ(recs.back().U32(16), 20u);
}

// Slot 0 belongs to the metafile itself, so created objects are numbered from 1, and a deleted
// slot is handed out again by the next create.
TEST(EmfWriter, ObjectsTakeTheLowestFreeSlot)
{
    TEmfWriter w(10, 10);
    uint32_t pen = w.CreatePen(EMF_PS_SOLID, 1, EmfRgb(1, 2, 3));
    uint32_t brush = w.CreateBrushIndirect(EMF_BS_SOLID, EmfRgb(255, 0, 0));
    uint32_t font = w.ExtCreateFontIndirectW({});
    EXPECT_EQ(pen, 1u);
    EXPECT_EQ(brush, 2u);
    EXPECT_EQ(font, 3u);
    w.SelectObject(brush);
    w.SelectObject(EMF_BLACK_PEN);
    w.DeleteObject(pen);
    // The pen's slot 1 was freed just above, so the new brush takes 1 rather than 4.
    EXPECT_EQ(w.CreateBrushIndirect(EMF_BS_NULL, 0), 1u);
    w.DeleteObject(brush);
    w.DeleteObject(font);
    // Deleting twice, deleting slot 0 or selecting a slot never handed out all throw
    // invalid_argument.
    EXPECT_THROW(w.DeleteObject(font), std::invalid_argument);
    EXPECT_THROW(w.DeleteObject(0), std::invalid_argument);
    EXPECT_THROW(w.SelectObject(7), std::invalid_argument);
    // Slot 1 still holds the null brush and slots 2 and 3 were freed, so the lowest free slot is
    // 2.
    EXPECT_EQ(w.CreatePen(EMF_PS_NULL, 0, 0), 2u);
    auto bytes = w.Finish();
    auto recs = Walk(bytes);
    // Five objects were created but at most three were alive at once, so nHandles tracks the peak
    // in use, not the number created.
    EXPECT_EQ(recs[0].U16(56), 4u); // three slots at most, plus slot 0
    EXPECT_EQ(recs[0].U32(52), recs.size());
    // The pen record: slot, style, width, colour.
    EXPECT_EQ(recs[1].Type, emr::CREATEPEN);
    EXPECT_EQ(recs[1].Data.size(), 28u);
    EXPECT_EQ(recs[1].U32(8), 1u);
    EXPECT_EQ(recs[1].U32(16), 1u);
    // EmfRgb(1, 2, 3) puts red in the low byte: 0x030201.
    EXPECT_EQ(recs[1].U32(24), 0x030201u);
    EXPECT_EQ(recs[2].Type, emr::CREATEBRUSHINDIRECT);
    EXPECT_EQ(recs[2].Data.size(), 24u);
    // Pure red, EmfRgb(255, 0, 0), is 0x0000FF under the same packing.
    EXPECT_EQ(recs[2].U32(16), 0x0000FFu);
    // Records 1 to 4 are the three creates and the brush selection; a stock object is written with
    // its top bit set, 0x80000007 for EMF_BLACK_PEN.
    EXPECT_EQ(recs[5].Type, emr::SELECTOBJECT);
    EXPECT_EQ(recs[5].U32(8), 0x80000007u);
}

TEST(EmfWriter, FontRecordHoldsALogFontW)
{
    TEmfWriter w(10, 10);
    TEmfLogFont lf;
    lf.Height = -13;
    lf.Weight = 700;
    lf.Italic = 1;
    lf.CharSet = 0;
    lf.FaceName = u"Arial";
    w.ExtCreateFontIndirectW(lf);
    lf.FaceName = std::u16string(40, u'x'); // cut to 31 units and a zero
    w.ExtCreateFontIndirectW(lf);
    auto recs = Walk(w.Finish());
    const TWalkedRecord &f = recs[1];
    EXPECT_EQ(f.Type, emr::EXTCREATEFONTINDIRECTW);
    // 8 bytes of type and size, 4 for the slot, then the 92-byte LOGFONTW, which starts at offset
    // 12.
    EXPECT_EQ(f.Data.size(), 104u);
    EXPECT_EQ(f.I32(12), -13);
    EXPECT_EQ(f.I32(28), 700);
    // lfItalic is the byte at 12 + 20, and lfCharSet is three bytes after it.
    EXPECT_EQ(f.Data[32], 1);
    EXPECT_EQ(f.Data[35], 0);
    EXPECT_EQ(f.U16(40), u'A');
    // "Arial" fills the five units at 40 to 48, so its terminator is at 50.
    EXPECT_EQ(f.U16(48), u'l');
    EXPECT_EQ(f.U16(50), 0);
    // Units 0 to 30 keep 'x' and unit 31 is zero, so the face field holds 32 UTF-16 units.
    EXPECT_EQ(recs[2].U16(40 + 30 * 2), u'x');
    EXPECT_EQ(recs[2].U16(40 + 31 * 2), 0);
}

TEST(EmfWriter, DrawingRecordsCarryTheirPoints)
{
    TEmfWriter w(100, 100);
    w.MoveToEx(1, 2);
    w.LineTo(30, -4);
    w.Rectangle({5, 6, 70, 80});
    w.Ellipse({1, 1, 9, 9});
    w.Polygon16({{3, 4}, {10, -2}, {7, 9}});
    w.Polyline16({{0, 0}, {5, 5}});
    auto recs = Walk(w.Finish());
    ASSERT_EQ(recs.size(), 8u);
    // For the two poly records the first four values are bounds derived from the points (x 3..10,
    // y -2..9 for the polygon) and the fifth is the point count; their size is 28 plus 4 per
    // point, 28 + 3 * 4 = 40.
    struct {
        uint32_t Type;
        size_t Size;
        std::vector<int32_t> Values; // 32-bit fields from offset 8
    } const want[] = {
        {emr::MOVETOEX, 16, {1, 2}},
        {emr::LINETO, 16, {30, -4}},
        {emr::RECTANGLE, 24, {5, 6, 70, 80}},
        {emr::ELLIPSE, 24, {1, 1, 9, 9}},
        {emr::POLYGON16, 40, {3, -2, 10, 9, 3}},
        {emr::POLYLINE16, 36, {0, 0, 5, 5, 2}},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        const TWalkedRecord &r = recs[i + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.Type, want[i].Type);
        EXPECT_EQ(r.Data.size(), want[i].Size);
        for (size_t k = 0; k < want[i].Values.size(); ++k)
            EXPECT_EQ(r.I32(8 + 4 * k), want[i].Values[k]);
    }
    // 16-bit points after the count
    EXPECT_EQ(int16_t(recs[5].U16(28)), 3);
    // Points are 16-bit x, y pairs from offset 28, so offset 34 is the y of the second point, (10,
    // -2).
    EXPECT_EQ(int16_t(recs[5].U16(34)), -2);
}

TEST(EmfWriter, TextRecordWithAdvancesAndClip)
{
    TEmfWriter w(200, 100);
    TEmfRect clip{10, 20, 110, 40};
    w.ExtTextOutW(12, 35, u"Abc", {7, 8, 9}, EMF_ETO_CLIPPED, &clip);
    w.ExtTextOutW(0, 0, u"xy", {});
    // The advance array must be empty or hold one entry per character; one entry for two
    // characters throws.
    EXPECT_THROW(w.ExtTextOutW(0, 0, u"xy", {1}), std::invalid_argument);
    auto recs = Walk(w.Finish());
    const TWalkedRecord &t = recs[1];
    EXPECT_EQ(t.Type, emr::EXTTEXTOUTW);
    // 76 fixed, 6 bytes of text padded to 8, three advances
    EXPECT_EQ(t.Data.size(), 76u + 8 + 12);
    // With a clip rectangle given, the record's bounds copy it.
    EXPECT_EQ(t.I32(8), 10);   // bounds = clip
    EXPECT_EQ(t.U32(24), 1u);  // GM_COMPATIBLE
    EXPECT_EQ(t.I32(36), 12);  // reference point
    EXPECT_EQ(t.I32(40), 35);
    EXPECT_EQ(t.U32(44), 3u);  // nChars
    // The text starts right after the 76 fixed bytes.
    EXPECT_EQ(t.U32(48), 76u); // offString
    EXPECT_EQ(t.U32(52), EMF_ETO_CLIPPED);
    EXPECT_EQ(t.I32(56), 10);
    EXPECT_EQ(t.I32(68), 40);
    // 76 plus the 6 bytes of "Abc" padded to 8 gives 84.
    EXPECT_EQ(t.U32(72), 84u); // offDx
    EXPECT_EQ(t.U16(76), u'A');
    EXPECT_EQ(t.U16(80), u'c');
    EXPECT_EQ(t.I32(84), 7);
    EXPECT_EQ(t.I32(92), 9);
    EXPECT_EQ(recs[2].U32(72), 0u); // no spacing array
    // Without advances the size is 76 plus the 4 bytes of "xy", and offDx stays 0.
    EXPECT_EQ(recs[2].Data.size(), 80u);
}

TEST(EmfWriter, PictureIsABottomUpBgrDib)
{
    TEmfBitmap bmp;
    bmp.Width = 2;
    bmp.Height = 2;
    // top row red, green; bottom row blue, white
    bmp.Rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    TEmfWriter w(100, 100);
    w.StretchDIBits({10, 20, 49, 59}, bmp);
    // A 3 by 1 picture given only three bytes is refused.
    EXPECT_THROW(w.StretchDIBits({0, 0, 1, 1}, TEmfBitmap{3, 1, {0, 0, 0}}), std::invalid_argument);
    auto recs = Walk(w.Finish());
    const TWalkedRecord &r = recs[1];
    EXPECT_EQ(r.Type, emr::STRETCHDIBITS);
    // 80 fixed bytes, a 40-byte bitmap header, then two rows of 2 * 3 = 6 bytes, each padded to 8.
    EXPECT_EQ(r.Data.size(), 80u + 40 + 16);
    EXPECT_EQ(r.I32(24), 10);         // xDest
    EXPECT_EQ(r.I32(28), 20);         // yDest
    EXPECT_EQ(r.I32(40), 2);          // cxSrc
    EXPECT_EQ(r.U32(48), 80u);        // offBmiSrc
    EXPECT_EQ(r.U32(56), 120u);       // offBitsSrc
    EXPECT_EQ(r.U32(60), 16u);        // cbBitsSrc
    EXPECT_EQ(r.U32(68), EMF_SRCCOPY);
    // The inclusive destination rectangle 10..49 is 40 pixels wide, and 20..59 is 40 tall.
    EXPECT_EQ(r.I32(72), 40);         // cxDest
    EXPECT_EQ(r.I32(76), 40);
    EXPECT_EQ(r.U16(80 + 14), 24u);   // biBitCount
    // first stored row is the bottom one: blue then white, as B, G, R
    const uint8_t *bits = r.Data.data() + 120;
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 6), (std::vector<uint8_t>{255, 0, 0, 255, 255, 255}));
    // The second stored row starts at bits + 8 because of the row padding; it is the top row, red
    // then green, as B, G, R.
    EXPECT_EQ(std::vector<uint8_t>(bits + 8, bits + 14), (std::vector<uint8_t>{0, 0, 255, 0, 255, 0}));
}

TEST(EmfWriter, RecordsAreAlwaysPaddedToFour)
{
    TEmfWriter w(10, 10);
    w.Record(70, {1, 2, 3}); // any record the writer has no method for
    w.ExtTextOutW(0, 0, u"a", {5});
    auto bytes = w.Finish();
    auto recs = Walk(bytes);
    // 8 header bytes plus 3 data bytes make 11, padded to 12.
    EXPECT_EQ(recs[1].Data.size(), 12u);
    // 76 fixed bytes, "a" padded from 2 to 4, and one 4-byte advance make 84.
    EXPECT_EQ(recs[2].Data.size(), 84u);
    // Once Finish has run, further writing throws logic_error.
    EXPECT_THROW(w.SetBkMode(1), std::logic_error);
}

// Real readers: the walk in python and a converter to SVG.
TEST(EmfWriter, ReadersAcceptAPage)
{
    // Font, pen and brush are all alive at once, taking slots 1 to 3, so the header's nHandles is
    // 4, which the walk must print.
    TEmfWriter w(794, 1123);
    w.SetBkMode(EMF_TRANSPARENT);
    w.SetTextAlign(EMF_TA_BASELINE);
    TEmfLogFont lf;
    lf.Height = -13;
    lf.FaceName = u"Arial";
    uint32_t font = w.ExtCreateFontIndirectW(lf);
    w.SelectObject(font);
    w.SetTextColor(EmfRgb(0, 0, 0));
    TEmfRect clip{50, 50, 300, 70};
    // Nine characters with nine advances, clipped to the rectangle.
    w.ExtTextOutW(52, 65, u"Dateiname", {7, 7, 7, 7, 7, 7, 7, 7, 7}, EMF_ETO_CLIPPED, &clip);
    uint32_t pen = w.CreatePen(EMF_PS_SOLID, 1, EmfRgb(0, 0, 0));
    w.SelectObject(pen);
    w.MoveToEx(50, 72);
    w.LineTo(300, 72);
    uint32_t brush = w.CreateBrushIndirect(EMF_BS_SOLID, EmfRgb(200, 200, 200));
    w.SelectObject(brush);
    // The rectangle gets the gray fill with no outline.
    w.SelectObject(EMF_NULL_PEN);
    w.Rectangle({50, 80, 300, 100});
    w.StretchDIBits({50, 110, 69, 129}, TEmfBitmap{1, 1, {10, 20, 30}});
    // Stock objects replace the created pen and brush before all three created objects are
    // deleted.
    w.SelectObject(EMF_BLACK_PEN);
    w.SelectObject(EMF_WHITE_BRUSH);
    w.DeleteObject(pen);
    w.DeleteObject(brush);
    w.DeleteObject(font);
    auto bytes = w.Finish();
    const TEmfReadBack back = ReadEmfBack(bytes);
    EXPECT_EQ(back.WalkStatus, 0) << back.Walk;
    EXPECT_NE(back.Walk.find("handles 4"), std::string::npos) << back.Walk;
    // Without the converter only the walk's result is checked.
    if (!back.HaveConverter)
        GTEST_SKIP() << "emf2svg-conv missing";
    ASSERT_EQ(back.ConvertStatus, 0) << back.ConvertOutput;
    EXPECT_NE(back.Svg.find("Dateiname"), std::string::npos) << back.Svg.substr(0, 2000);
}
