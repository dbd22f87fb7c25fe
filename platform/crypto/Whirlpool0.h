// Whirlpool in its first published version (2000): 512-bit digest. Not the
// final 2003 function the libraries carry; stored passwords depend on this one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class TWhirlpool0 {
public:
    static constexpr std::size_t DigestSize = 64;
    static constexpr std::size_t BlockSize = 64;
    using Digest = std::array<std::uint8_t, DigestSize>;

    TWhirlpool0() { Init(); }
    void Init();
    void Update(const void *Data, std::size_t Length);
    Digest Final();  // the object must be Init()ed again for another message

    static Digest Hash(const void *Data, std::size_t Length);

private:
    void processBlock(const std::uint8_t *block);

    std::array<std::uint64_t, 8> m_hash{};
    std::uint8_t m_buffer[BlockSize]{};
    std::size_t m_used = 0;
    std::uint64_t m_bitsLow = 0, m_bitsHigh = 0;  // message length in bits (128 bits are plenty)
};
