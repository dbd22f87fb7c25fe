// Building TrueType font files from their tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t SfntTag(const char (&s)[5])
{
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16
         | std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3]));
}

struct TSfntTable {
    std::uint32_t Tag = 0;
    std::vector<std::uint8_t> Data;
};

// Sum of the big-endian 32-bit words, a last partial word padded with zeros.
std::uint32_t SfntChecksum(const std::uint8_t *Data, std::size_t Size);

// A font file of the tables: directory sorted by tag with the search fields,
// every table at a 4-byte boundary and padded with zeros, checksums by table,
// and head's checkSumAdjustment computed over the whole file.
std::vector<std::uint8_t> BuildSfnt(std::vector<TSfntTable> Tables, std::uint32_t Version = 0x00010000);
