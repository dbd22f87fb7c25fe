/*
 * Tests MulDiv's rounding and its refusal of results that do not fit, then TMetafileCanvas.
 * Drawing calls must become records in call order between a header and an end record, and the
 * header's bounds must cover what was drawn. Large coordinates must switch to 32-bit point
 * records, and misuse must throw. Records are read back through Enumerate, Records and typed
 * accessors at byte offsets.
 */
#include "platform/gdi/EmfCanvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace {

std::vector<uint32_t> Types(const TMetafile &MF)
{
    std::vector<uint32_t> r;
    MF.Enumerate([&](const TEmfRecord &Rec) {
        r.push_back(Rec.Type());
        return true;
    });
    return r;
}

bool Inside(const TEmfRect &Inner, const TEmfRect &Outer)
{
    // All four edges compare inclusively, so a shared edge counts as inside.
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right
           && Inner.Bottom <= Outer.Bottom;
}

} // namespace

TEST(MulDivTest, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit)
{
    struct {
        int n, num, den, want;
    } const cases[] = {
        {595, 96, 72, 793},  // A4 width in reference pixels
        {842, 96, 72, 1123}, // A4 height: 1122.67
        {3, 1, 2, 2},        // 1.5
        {-3, 1, 2, -2},      // -1.5
        {-5, 1, 2, -3},      // -2.5
        {5, 1, -2, -3},
        {7, 0, 3, 0},
        {7, 3, 0, -1},
        {INT_MAX, 4, 2, -1},
    };
    // Halves round away from zero: 3 / 2 gives 2, -3 / 2 gives -2, -5 / 2 and 5 / -2 give -3. A
    // zero divisor gives -1, as does INT_MAX * 4 / 2, whose result exceeds int.
    for (const auto &c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.want) << c.n << " * " << c.num << " / " << c.den;
}

TEST(MetafileCanvasTest, RecordsTheCallsAndBoundsWhatWasDrawn)
{
    TMetafileCanvas c(793, 1123);
    const uint32_t pen = c.CreatePen(EMF_PS_SOLID, 3, EmfRgb(255, 0, 0));
    c.SelectObject(pen);
    const uint32_t brush = c.CreateSolidBrush(EmfRgb(0, 0, 255));
    c.SelectObject(brush);
    c.Rectangle(100, 200, 300, 260);
    c.MoveToEx(50, 700);
    c.LineTo(60, 710);
    TEmfLogFont font;
    font.Height = -20;
    font.FaceName = u"Arial";
    c.SelectObject(c.CreateFontIndirectW(font));
    c.SetTextColor(EmfRgb(0, 128, 0));
    c.ExtTextOutW(400, 500, 0, nullptr, u"Größe", {12, 12, 12, 12, 12});
    c.SelectObject(EMF_BLACK_PEN);
    c.DeleteObject(pen);
    const TMetafile mf = c.Close();

    EXPECT_EQ(Types(mf), (std::vector<uint32_t>{emr::HEADER, emr::CREATEPEN, emr::SELECTOBJECT,
                                                emr::CREATEBRUSHINDIRECT, emr::SELECTOBJECT, emr::RECTANGLE,
                                                emr::MOVETOEX, emr::LINETO, emr::EXTCREATEFONTINDIRECTW,
                                                emr::SELECTOBJECT, emr::SETTEXTCOLOR, emr::EXTTEXTOUTW,
                                                emr::SELECTOBJECT, emr::DELETEOBJECT, emr::EOF_}));
    const TEmfRect b = mf.Header().rclBounds;
    // Everything drawn lies inside; the empty top-left of the page does not.
    EXPECT_TRUE(Inside({100, 200, 299, 259}, b));
    EXPECT_TRUE(Inside({50, 700, 60, 710}, b));
    // The text runs from x 400 over five advances of 12, to 460, and from y 500 down by the font
    // height 20, to 520.
    EXPECT_TRUE(Inside({400, 500, 460, 520}, b));
    EXPECT_GT(b.Left, 0);
    EXPECT_GT(b.Top, 100);
    // The frame is the whole surface.
    EXPECT_EQ(mf.Width(), 793);
    EXPECT_EQ(mf.Height(), 1123);
    EXPECT_EQ(mf.Header().nHandles, 4); // the metafile, pen, brush, font
}

TEST(MetafileCanvasTest, NothingDrawnGivesEmptyBounds)
{
    TMetafileCanvas c(100, 50);
    c.SetBkMode(EMF_TRANSPARENT);
    c.SelectObject(c.CreatePen(EMF_PS_SOLID, 1, 0));
    const TMetafile mf = c.Close();
    // Creating and selecting a pen draws nothing, so the bounds stay inverted, right below left
    // and bottom above top.
    EXPECT_LT(mf.Header().rclBounds.Right, mf.Header().rclBounds.Left);
    EXPECT_LT(mf.Header().rclBounds.Bottom, mf.Header().rclBounds.Top);
    EXPECT_EQ(mf.Width(), 100);
}

TEST(MetafileCanvasTest, PolygonsBeyondSixteenBitsKeepTheirPoints)
{
    TMetafileCanvas c(1000, 1000);
    c.Polygon({{10, 10}, {90, 10}, {50, 80}});
    c.Polyline({{-40000, 5}, {70000, 5}});
    const TMetafile mf = c.Close();
    const auto recs = mf.Records();
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[1].Type(), emr::POLYGON16);
    // The count sits at offset 24 and points start at 28, so 32 is the second point's x in 16
    // bits. In the 32-bit POLYLINE the first x is at 28 and the second at 36.
    EXPECT_EQ(recs[1].I16(32), 90);
    ASSERT_EQ(recs[2].Type(), emr::POLYLINE);
    EXPECT_EQ(recs[2].U32(24), 2u);
    EXPECT_EQ(recs[2].I32(28), -40000);
    EXPECT_EQ(recs[2].I32(36), 70000);
    EXPECT_LE(mf.Header().rclBounds.Left, -40000);
    EXPECT_GE(mf.Header().rclBounds.Right, 70000);
}

TEST(MetafileCanvasTest, MisuseRaises)
{
    TMetafileCanvas c(10, 10);
    // Handle 5 was never created and 3 is not a handle either; one advance for two characters is
    // refused as well.
    EXPECT_THROW(c.DeleteObject(5), std::invalid_argument);
    EXPECT_THROW(c.SelectObject(3), std::invalid_argument);
    EXPECT_THROW(c.ExtTextOutW(0, 0, 0, nullptr, u"ab", {1}), std::invalid_argument);
    c.Close();
    EXPECT_TRUE(c.Closed());
    EXPECT_THROW(c.LineTo(1, 1), std::logic_error);
    EXPECT_THROW(c.Close(), std::logic_error);
}
