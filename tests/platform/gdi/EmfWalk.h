// A strict walk over a metafile's records for tests: every size checked.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TWalkedRecord {
    uint32_t Type = 0;
    std::vector<uint8_t> Data; // the whole record, type and size included
    uint32_t U32(size_t Offset) const
    {
        uint32_t v = 0;
        if (Offset + 4 <= Data.size())
            std::memcpy(&v, Data.data() + Offset, 4);
        return v;
    }
    int32_t I32(size_t Offset) const { return int32_t(U32(Offset)); }
    uint16_t U16(size_t Offset) const
    {
        uint16_t v = 0;
        if (Offset + 2 <= Data.size())
            std::memcpy(&v, Data.data() + Offset, 2);
        return v;
    }
};

// Empty with Error set when the stream breaks a rule.
inline std::vector<TWalkedRecord> WalkEmf(const std::vector<uint8_t> &Bytes, std::string &Error)
{
    std::vector<TWalkedRecord> out;
    size_t at = 0;
    while (at < Bytes.size()) {
        if (at + 8 > Bytes.size()) {
            Error = "truncated record head";
            return {};
        }
        uint32_t type, size;
        std::memcpy(&type, Bytes.data() + at, 4);
        std::memcpy(&size, Bytes.data() + at + 4, 4);
        if (size < 8 || size % 4 || at + size > Bytes.size()) {
            Error = "bad record size " + std::to_string(size) + " at " + std::to_string(at);
            return {};
        }
        out.push_back({type, std::vector<uint8_t>(Bytes.begin() + long(at), Bytes.begin() + long(at + size))});
        at += size;
    }
    return out;
}
