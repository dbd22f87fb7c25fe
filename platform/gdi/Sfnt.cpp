/*
 * Assembles a TrueType file from tables. BuildSfnt sorts the tables and writes the offset table.
 * It then writes one directory entry per table with its checksum, offset and length, and appends
 * each table padded to 4 bytes. The checksum adjustment inside head is zeroed before the table
 * checksums are taken and is patched last, once the whole file exists.
 */
#include "Sfnt.h"

#include <algorithm>

namespace {

// Font files are big-endian, so these helpers write the high byte first.
void Put16(std::vector<std::uint8_t> &d, unsigned v)
{
    d.push_back(std::uint8_t(v >> 8));
    d.push_back(std::uint8_t(v));
}

void Put32(std::vector<std::uint8_t> &d, std::uint32_t v)
{
    Put16(d, v >> 16);
    Put16(d, v & 0xFFFF);
}

void Set32(std::vector<std::uint8_t> &d, std::size_t at, std::uint32_t v)
{
    d[at] = std::uint8_t(v >> 24);
    d[at + 1] = std::uint8_t(v >> 16);
    d[at + 2] = std::uint8_t(v >> 8);
    d[at + 3] = std::uint8_t(v);
}

constexpr std::size_t CheckSumAdjustmentAt = 8; // inside head

} // namespace

std::uint32_t SfntChecksum(const std::uint8_t *Data, std::size_t Size)
{
    std::uint32_t sum = 0;
    // A trailing partial word is padded with zeros: bytes 01 02 03 04 05 sum to 0x01020304 +
    // 0x05000000 = 0x06020304.
    for (std::size_t i = 0; i < Size; i += 4) {
        std::uint32_t w = 0;
        for (std::size_t k = 0; k < 4; ++k)
            w = w << 8 | (i + k < Size ? Data[i + k] : 0u);
        sum += w;
    }
    return sum;
}

std::vector<std::uint8_t> BuildSfnt(std::vector<TSfntTable> Tables, std::uint32_t Version)
{
    std::sort(Tables.begin(), Tables.end(), [](const TSfntTable &a, const TSfntTable &b) { return a.Tag < b.Tag; });
    const unsigned n = unsigned(Tables.size());
    unsigned selector = 0;
    // selector ends as the exponent of the largest power of two not above n. For n = 9 it is 3, so
    // the search range is 128 and the range shift is 9 × 16 − 128 = 16; with no tables all three
    // are 0.
    while ((2u << selector) <= n)
        ++selector;
    const unsigned range = n ? (1u << selector) * 16 : 0;
    std::vector<std::uint8_t> out;
    Put32(out, Version);
    Put16(out, n);
    Put16(out, range);
    Put16(out, selector);
    Put16(out, n * 16 - range);
    // Table data starts after the 12-byte header and 16 bytes per directory entry.
    std::size_t offset = 12 + std::size_t(n) * 16;
    std::size_t headAt = 0;
    bool hasHead = false;
    for (TSfntTable &t : Tables) {
        // Tables is a copy, so zeroing the field leaves the caller's data alone; a head shorter
        // than 12 bytes is not touched.
        if (t.Tag == SfntTag("head") && t.Data.size() >= CheckSumAdjustmentAt + 4) {
            Set32(t.Data, CheckSumAdjustmentAt, 0);
            headAt = offset;
            hasHead = true;
        }
        Put32(out, t.Tag);
        Put32(out, SfntChecksum(t.Data.data(), t.Data.size()));
        Put32(out, std::uint32_t(offset));
        Put32(out, std::uint32_t(t.Data.size()));
        offset += (t.Data.size() + 3) & ~std::size_t(3);
    }
    out.reserve(offset);
    for (const TSfntTable &t : Tables) {
        out.insert(out.end(), t.Data.begin(), t.Data.end());
        out.resize((out.size() + 3) & ~std::size_t(3), 0);
    }
    if (hasHead)
        Set32(out, headAt + CheckSumAdjustmentAt, 0xB1B0AFBAu - SfntChecksum(out.data(), out.size()));
    return out;
}
