/*
 * Tests the metafile reader TMetafile on streams built with EmfBuilder: header fields and the
 * resolution derived from them, refusal of malformed headers with EMetafileError, a record walk
 * that ends at EOF or at the first unsound record, and field reads that throw EEmfRangeError
 * outside a record.
 */
#include "platform/gdi/Metafile.h"

#include "common/EmfBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(Metafile, HeaderAccessors)
{
    EmfBuilder b;
    b.Page(200, 100);
    b.Handles = 5;
    b.Add(43, {1, 2, 3, 4, 10, 20, 30, 40});
    const TMetafile mf(b.Build());
    const TEnhMetaHeader &h = mf.Header();
    EXPECT_EQ(h.nHandles, 5);
    EXPECT_EQ(h.rclBounds.Right, 199);
    EXPECT_EQ(h.rclBounds.Bottom, 99);
    // The header, the added record and EOF make 3.
    EXPECT_EQ(h.nRecords, 3u);
    EXPECT_EQ(h.nBytes, mf.Data().size());
    EXPECT_TRUE(h.HasMicrometers);
    EXPECT_DOUBLE_EQ(mf.DpiX(), 96);
    EXPECT_DOUBLE_EQ(mf.DpiY(), 96);
    EXPECT_EQ(mf.Width(), 199);
    EXPECT_EQ(mf.Height(), 99);
    EXPECT_EQ(mf.MMWidth(), 199 * 2540 / 96);
}

TEST(Metafile, DeviceResolution)
{
    struct Case {
        std::int32_t Device, Millimeters, Micrometers;
        double Dpi;
    } cases[] = {
        {1200, 254, 0, 120},      // from millimetres when micrometres are absent
        {1200, 254, 203200, 150}, // micrometres win
        {0, 254, 0, 96},          // unknown device
        {1200, 0, 0, 96},
    };
    // Dpi is device pixels per inch of physical size: 1200 over 254 mm (10 in) is 120, 1200 over
    // 203200 micrometres (8 in) is 150, and a zero device or size gives 96.
    for (const Case &c : cases) {
        EmfBuilder b;
        b.Device[0] = c.Device;
        b.Millimeters[0] = c.Millimeters;
        b.Micrometers[0] = c.Micrometers;
        EXPECT_DOUBLE_EQ(TMetafile(b.Build()).DpiX(), c.Dpi) << c.Device << " " << c.Micrometers;
    }
}

TEST(Metafile, RefusesBadHeaders)
{
    const std::vector<std::uint8_t> good = EmfBuilder().Build();
    // Writes a 32-bit little-endian value into a copy of the good stream.
    auto with = [&](std::size_t Offset, std::uint32_t Value) {
        std::vector<std::uint8_t> d = good;
        for (int i = 0; i < 4; ++i)
            d[Offset + std::size_t(i)] = std::uint8_t(Value >> (8 * i));
        return d;
    };
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 87), // truncated header
        with(0, 2),                                                  // type
        with(40, 0x464D4521),                                        // signature
        with(4, 84),                                                 // nSize below 88
        with(4, 90),                                                 // nSize not a multiple of 4
        with(48, std::uint32_t(good.size() + 4)),                    // nBytes past the data
        with(48, 100),                                               // nBytes below nSize
    };
    for (const auto &d : bad)
        EXPECT_THROW(TMetafile m(d), EMetafileError) << d.size();
    EXPECT_NO_THROW(TMetafile m(good));
}

TEST(Metafile, WalkStopsAtEofAndAtUnsoundRecords)
{
    {
        EmfBuilder b;
        b.Add(27, {5, 6}).Add(54, {7, 8});
        std::vector<std::uint8_t> d = b.Build();
        // This record lies after EOF and past nBytes, so the walk never reaches it.
        d.insert(d.end(), {9, 0, 0, 0, 8, 0, 0, 0}); // after EOF, beyond nBytes
        const TMetafile mf(d);
        const std::vector<TEmfRecord> r = mf.Records();
        // Header, two records and EOF.
        ASSERT_EQ(r.size(), 4u);
        EXPECT_EQ(r[0].Type(), 1u);
        EXPECT_EQ(r[1].Type(), 27u);
        EXPECT_EQ(r[1].Point(8).y, 6);
        EXPECT_EQ(r[3].Type(), 14u);
    }
    // A record of size 0, 6 or past nBytes ends the walk after the records before it.
    for (std::uint32_t size : {0u, 6u, 10u, 4000u}) {
        EmfBuilder b;
        b.Add(27, {5, 6}).AddSized(54, size, {7, 8}).Add(54, {1, 1});
        const TMetafile mf(b.Build());
        // Only the header and the first record are kept; a size of 10 also fails the
        // multiple-of-four rule.
        EXPECT_EQ(mf.Records().size(), 2u) << size;
    }
    // Stopping early.
    EmfBuilder b;
    b.Add(27, {5, 6}).Add(54, {7, 8});
    const TMetafile mf(b.Build());
    int seen = 0;
    // Enumerate stops when the callback returns false and returns the number of records visited, 2
    // here.
    EXPECT_EQ(mf.Enumerate([&](const TEmfRecord &) { return ++seen < 2; }), 2u);
}

TEST(Metafile, RecordReadsAreChecked)
{
    EmfBuilder b;
    b.Add(2, EmfBytes{0, 0, 0, 0}.I32(-3).I16(-2).I16(7));
    const TMetafile mf(b.Build());
    const TEmfRecord r = mf.Records().at(1);
    // The last value ends at offset 32, the record's size.
    EXPECT_EQ(r.Size(), 32u);
    EXPECT_EQ(r.I32(24), -3);
    EXPECT_EQ(r.Point16(28).x, -2);
    EXPECT_EQ(r.Point16(28).y, 7);
    // A 4-byte read at 29, or a 2-byte read at 31, would end at 33, past the record.
    EXPECT_THROW(r.U32(29), EEmfRangeError);
    EXPECT_THROW(r.U16(31), EEmfRangeError);
    // Offsets and lengths near SIZE_MAX must not wrap around into a passing check.
    EXPECT_THROW(r.Bytes(SIZE_MAX, 2), EEmfRangeError);
    EXPECT_THROW(r.Bytes(8, SIZE_MAX), EEmfRangeError);
    // Two 4-byte elements from 24 end exactly at 32, but three would end at 36.
    EXPECT_NO_THROW(r.CheckArray(24, 2, 4));
    EXPECT_THROW(r.CheckArray(24, 3, 4), EEmfRangeError);
    // 0x4000000000000001 * 4 wraps to 4 in 64 bits, and the check must still refuse it.
    EXPECT_THROW(r.CheckArray(24, 0x4000000000000001ull, 4), EEmfRangeError);
}

} // namespace
