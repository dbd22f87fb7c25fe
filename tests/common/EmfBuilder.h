// Enhanced metafiles built record by record from raw bytes, for tests and
// fuzz seeds. No Qt; header-only.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// Little-endian bytes of one record's body (everything after type and size).
class EmfBytes {
public:
    EmfBytes() = default;
    EmfBytes(std::initializer_list<std::int32_t> Words)
    {
        for (std::int32_t w : Words)
            I32(w);
    }
    EmfBytes &U8(std::uint8_t v)
    {
        B.push_back(v);
        return *this;
    }
    EmfBytes &U16(std::uint16_t v) { return U8(std::uint8_t(v)).U8(std::uint8_t(v >> 8)); }
    EmfBytes &I16(std::int16_t v) { return U16(std::uint16_t(v)); }
    EmfBytes &U32(std::uint32_t v) { return U16(std::uint16_t(v)).U16(std::uint16_t(v >> 16)); }
    EmfBytes &I32(std::int32_t v) { return U32(std::uint32_t(v)); }
    EmfBytes &F32(float f)
    {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    EmfBytes &Words(std::initializer_list<std::int32_t> Ws)
    {
        for (std::int32_t w : Ws)
            I32(w);
        return *this;
    }
    EmfBytes &Bytes(const std::vector<std::uint8_t> &v)
    {
        B.insert(B.end(), v.begin(), v.end());
        return *this;
    }
    EmfBytes &Str8(const std::string &s)
    {
        B.insert(B.end(), s.begin(), s.end());
        return *this;
    }
    EmfBytes &Str16(const std::u16string &s)
    {
        for (char16_t c : s)
            U16(std::uint16_t(c));
        return *this;
    }
    EmfBytes &Zeros(std::size_t n)
    {
        B.insert(B.end(), n, 0);
        return *this;
    }
    EmfBytes &Pad4()
    {
        while (B.size() % 4)
            B.push_back(0);
        return *this;
    }
    // Offset that the next byte gets inside the record (type and size included).
    std::uint32_t Offset() const { return std::uint32_t(B.size() + 8); }
    // Overwrites a 32-bit value at a record offset (>= 8) written before.
    EmfBytes &Patch32(std::uint32_t RecordOffset, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            B.at(RecordOffset - 8 + std::size_t(i)) = std::uint8_t(v >> (8 * i));
        return *this;
    }
    std::vector<std::uint8_t> B;
};

class EmfBuilder {
public:
    // Header fields; the defaults describe a 96 dpi reference device.
    std::int32_t Bounds[4] = {0, 0, 0, 0}; // device pixels, inclusive
    std::int32_t Frame[4] = {0, 0, 0, 0};  // hundredths of a millimetre
    std::int32_t Device[2] = {960, 960};
    std::int32_t Millimeters[2] = {254, 254};
    std::int32_t Micrometers[2] = {254000, 254000};
    std::uint16_t Handles = 1;
    bool Eof = true;

    // A record of a type and body; the size is computed (body padded to 4).
    EmfBuilder &Add(std::uint32_t Type, EmfBytes Body = {})
    {
        Body.Pad4();
        EmfBytes r;
        r.U32(Type).U32(std::uint32_t(Body.B.size() + 8)).Bytes(Body.B);
        FRecords.insert(FRecords.end(), r.B.begin(), r.B.end());
        ++FCount;
        return *this;
    }
    // A record with a size field as given (for damaged files).
    EmfBuilder &AddSized(std::uint32_t Type, std::uint32_t Size, const EmfBytes &Body = {})
    {
        EmfBytes r;
        r.U32(Type).U32(Size).Bytes(Body.B);
        FRecords.insert(FRecords.end(), r.B.begin(), r.B.end());
        ++FCount;
        return *this;
    }
    // Sets page bounds and frame for a picture of Width x Height pixels at 96 dpi.
    EmfBuilder &Page(int Width, int Height)
    {
        Bounds[0] = 0, Bounds[1] = 0, Bounds[2] = Width - 1, Bounds[3] = Height - 1;
        Frame[0] = 0, Frame[1] = 0;
        Frame[2] = (Width - 1) * 2540 / 96, Frame[3] = (Height - 1) * 2540 / 96;
        return *this;
    }

    std::vector<std::uint8_t> Build() const
    {
        std::vector<std::uint8_t> recs = FRecords;
        std::uint32_t count = FCount + 1;
        if (Eof) {
            EmfBytes e;
            e.U32(14).U32(20).U32(0).U32(16).U32(20);
            recs.insert(recs.end(), e.B.begin(), e.B.end());
            ++count;
        }
        EmfBytes h;
        h.U32(1).U32(108);
        for (auto v : Bounds)
            h.I32(v);
        for (auto v : Frame)
            h.I32(v);
        h.U32(0x464D4520).U32(0x10000).U32(std::uint32_t(108 + recs.size())).U32(count);
        h.U16(Handles).U16(0).U32(0).U32(0).U32(0);
        h.I32(Device[0]).I32(Device[1]).I32(Millimeters[0]).I32(Millimeters[1]);
        h.U32(0).U32(0).U32(0).I32(Micrometers[0]).I32(Micrometers[1]);
        h.B.insert(h.B.end(), recs.begin(), recs.end());
        return h.B;
    }

private:
    std::vector<std::uint8_t> FRecords;
    std::uint32_t FCount = 0;
};
