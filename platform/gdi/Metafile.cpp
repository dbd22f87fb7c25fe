/*
 * Parses an enhanced metafile held in memory. The constructor validates the 88-byte header and its
 * sizes, keeps the bytes up to nBytes, and stores the decoded header. Pixel size, DPI and
 * description are derived from that header, while Enumerate walks the records that follow.
 * TEmfRecord reads little-endian values within a bounded byte range and throws EEmfRangeError on
 * reads outside it.
 */
#include "platform/gdi/Metafile.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

// Throws instead of returning, so accessors built on it can assume the range lies inside the
// record.
void TEmfRecord::Check(std::size_t Offset, std::size_t Len) const
{
    if (!Has(Offset, Len))
        throw EEmfRangeError("EMF record read out of range");
}

void TEmfRecord::CheckArray(std::size_t Offset, std::uint64_t Count, std::size_t ItemSize) const
{
    // Compares Count with the remaining bytes divided by ItemSize, so Count * ItemSize is never
    // formed and cannot overflow. With 100 bytes after Offset and 8-byte items, Count may be up to
    // 12. A zero ItemSize checks only Offset.
    if (Offset > FSize || (ItemSize != 0 && Count > (FSize - Offset) / ItemSize))
        throw EEmfRangeError("EMF record array out of range");
}

std::uint16_t TEmfRecord::U16(std::size_t Offset) const
{
    const std::uint8_t *p = Bytes(Offset, 2);
    // Little-endian: the byte at the lower offset is the low byte.
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t TEmfRecord::U32(std::size_t Offset) const
{
    const std::uint8_t *p = Bytes(Offset, 4);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
         | std::uint32_t(p[3]) << 24;
}

float TEmfRecord::F32(std::size_t Offset) const
{
    const std::uint32_t v = U32(Offset);
    // memcpy reinterprets the 32 bits as a float without pointer type punning.
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

TMetafile::TMetafile(std::vector<std::uint8_t> Bytes)
{
    // Every header field read below ends within these first 88 bytes.
    if (Bytes.size() < 88)
        throw EMetafileError("Not an enhanced metafile: header truncated");
    const TEmfRecord h(Bytes.data(), Bytes.size());
    TEnhMetaHeader r;
    r.iType = h.U32(0);
    r.nSize = h.U32(4);
    r.rclBounds = h.Rect(8);
    r.rclFrame = h.Rect(24);
    r.dSignature = h.U32(40);
    r.nVersion = h.U32(44);
    r.nBytes = h.U32(48);
    r.nRecords = h.U32(52);
    r.nHandles = h.U16(56);
    r.nDescription = h.U32(60);
    r.offDescription = h.U32(64);
    r.nPalEntries = h.U32(68);
    r.szlDevice = {h.I32(72), h.I32(76)};
    r.szlMillimeters = {h.I32(80), h.I32(84)};
    if (r.iType != EMR_HEADER || r.dSignature != ENHMETA_SIGNATURE)
        throw EMetafileError("Not an enhanced metafile: bad header");
    // nSize must be a multiple of 4 and no larger than nBytes, and nBytes must fit in the buffer.
    // This keeps header reads and the record walk inside FData.
    if (r.nSize < 88 || r.nSize % 4 != 0 || r.nSize > r.nBytes || r.nBytes > Bytes.size())
        throw EMetafileError("Not an enhanced metafile: bad sizes");
    // The extension counts only where the description does not overlap it.
    if (r.nSize >= 108 && (r.nDescription == 0 || r.offDescription >= 108)) {
        r.HasMicrometers = true;
        r.szlMicrometers = {h.I32(100), h.I32(104)};
    }
    // Drops any bytes past nBytes, so Enumerate sees only the declared metafile.
    Bytes.resize(r.nBytes);
    FData = std::move(Bytes);
    FHeader = r;
}

TMetafile TMetafile::LoadFromFile(const std::string &FileName)
{
    std::ifstream f(FileName, std::ios::binary);
    if (!f)
        throw EMetafileError("Cannot open metafile " + FileName);
    // Reading to the end sets eof and fail, so only bad() signals a read error.
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(f)), {});
    if (f.bad())
        throw EMetafileError("Cannot read metafile " + FileName);
    return TMetafile(std::move(d));
}

void TMetafile::SaveToFile(const std::string &FileName) const
{
    std::ofstream f(FileName, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(FData.data()), std::streamsize(FData.size()));
    // Closing flushes the stream, so a failed final write also shows in the state checked next.
    f.close();
    if (!f)
        throw EMetafileError("Cannot write metafile " + FileName);
}

namespace {

// Frame is in hundredths of a millimetre. For example, 2540 with 1920 device pixels over 508 mm
// gives 96 pixels. Without a millimetre size, 96 DPI is assumed, and 2540 again gives 96.
int FrameToPixels(std::int32_t Frame, std::int32_t Device, std::int32_t Millimeters)
{
    if (Millimeters == 0)
        return int(std::lround(double(Frame) * 96 / 2540));
    return int(std::lround(double(Frame) * Device / (double(Millimeters) * 100)));
}

// Prefers the micrometre size, then millimetres, then 96. For example, 1920 pixels over 508 mm
// gives 96 DPI, and so does 508000 micrometres.
double Dpi(std::int32_t Device, std::int32_t Millimeters, bool HasMicro, std::int32_t Micrometers)
{
    if (Device > 0 && HasMicro && Micrometers > 0)
        return Device * 25400.0 / Micrometers;
    if (Device > 0 && Millimeters > 0)
        return Device * 25.4 / Millimeters;
    return 96;
}

} // namespace

int TMetafile::Width() const
{
    return FrameToPixels(MMWidth(), FHeader.szlDevice.cx, FHeader.szlMillimeters.cx);
}

int TMetafile::Height() const
{
    return FrameToPixels(MMHeight(), FHeader.szlDevice.cy, FHeader.szlMillimeters.cy);
}

double TMetafile::DpiX() const
{
    return Dpi(FHeader.szlDevice.cx, FHeader.szlMillimeters.cx, FHeader.HasMicrometers,
               FHeader.szlMicrometers.cx);
}

double TMetafile::DpiY() const
{
    return Dpi(FHeader.szlDevice.cy, FHeader.szlMillimeters.cy, FHeader.HasMicrometers,
               FHeader.szlMicrometers.cy);
}

std::u16string TMetafile::Description() const
{
    std::u16string s;
    const TEmfRecord h(FData.data(), FHeader.nSize);
    // The offset is checked with Has before the subtraction below uses it.
    if (FHeader.nDescription == 0 || !h.Has(FHeader.offDescription, 0))
        return s;
    // nDescription counts UTF-16 units, and the 64-bit product keeps a huge count from wrapping. A
    // description running past the header yields an empty string.
    if (std::uint64_t(FHeader.nDescription) * 2 > FHeader.nSize - FHeader.offDescription)
        return s;
    for (std::uint32_t i = 0; i < FHeader.nDescription; ++i)
        s += char16_t(h.U16(FHeader.offDescription + 2 * std::size_t(i)));
    return s;
}

std::size_t TMetafile::Enumerate(const std::function<bool(const TEmfRecord &)> &Visit) const
{
    std::size_t pos = 0, count = 0;
    const std::size_t end = FData.size();
    // Needs at least the 8-byte type and size. A size below 8, not a multiple of 4, or past the
    // end stops the walk quietly instead of throwing.
    while (end - pos >= 8) {
        const TEmfRecord head(FData.data() + pos, 8);
        const std::uint32_t size = head.U32(4);
        if (size < 8 || size % 4 != 0 || size > end - pos)
            break;
        const TEmfRecord rec(FData.data() + pos, size);
        ++count;
        // The count includes a record that Visit rejects. EMR_EOF is visited before the walk
        // stops, so any bytes after it are ignored.
        if (!Visit(rec) || rec.Type() == EMR_EOF)
            break;
        pos += size;
    }
    return count;
}

std::vector<TEmfRecord> TMetafile::Records() const
{
    std::vector<TEmfRecord> r;
    // Collects each record Enumerate reaches, stopping where it stops.
    Enumerate([&](const TEmfRecord &Rec) {
        r.push_back(Rec);
        return true;
    });
    return r;
}
