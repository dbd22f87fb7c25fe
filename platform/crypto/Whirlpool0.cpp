/*
 * Hashes 64-byte blocks into a 512-bit value: each block is encrypted by a ten-round block cipher
 * keyed with the current hash, and the result is XORed with both the block and the old hash. The
 * round function is a table lookup per byte, built once from the S-box and a circulant row of
 * eight multipliers over GF(2^8). Update buffers input and counts its length in bits as a 128-bit
 * number; Final appends 0x80, zeros and that length, processes the last block and writes the hash
 * rows big-endian. Init clears the hash, the buffer and the counters.
 */
#include "Whirlpool0.h"

#include <cstring>

namespace {

const std::uint8_t kSBox[256] = {
    0x68, 0xD0, 0xEB, 0x2B, 0x48, 0x9D, 0x6A, 0xE4, 0xE3, 0xA3, 0x56, 0x81, 0x7D, 0xF1, 0x85, 0x9E,
    0x2C, 0x8E, 0x78, 0xCA, 0x17, 0xA9, 0x61, 0xD5, 0x5D, 0x0B, 0x8C, 0x3C, 0x77, 0x51, 0x22, 0x42,
    0x3F, 0x54, 0x41, 0x80, 0xCC, 0x86, 0xB3, 0x18, 0x2E, 0x57, 0x06, 0x62, 0xF4, 0x36, 0xD1, 0x6B,
    0x1B, 0x65, 0x75, 0x10, 0xDA, 0x49, 0x26, 0xF9, 0xCB, 0x66, 0xE7, 0xBA, 0xAE, 0x50, 0x52, 0xAB,
    0x05, 0xF0, 0x0D, 0x73, 0x3B, 0x04, 0x20, 0xFE, 0xDD, 0xF5, 0xB4, 0x5F, 0x0A, 0xB5, 0xC0, 0xA0,
    0x71, 0xA5, 0x2D, 0x60, 0x72, 0x93, 0x39, 0x08, 0x83, 0x21, 0x5C, 0x87, 0xB1, 0xE0, 0x00, 0xC3,
    0x12, 0x91, 0x8A, 0x02, 0x1C, 0xE6, 0x45, 0xC2, 0xC4, 0xFD, 0xBF, 0x44, 0xA1, 0x4C, 0x33, 0xC5,
    0x84, 0x23, 0x7C, 0xB0, 0x25, 0x15, 0x35, 0x69, 0xFF, 0x94, 0x4D, 0x70, 0xA2, 0xAF, 0xCD, 0xD6,
    0x6C, 0xB7, 0xF8, 0x09, 0xF3, 0x67, 0xA4, 0xEA, 0xEC, 0xB6, 0xD4, 0xD2, 0x14, 0x1E, 0xE1, 0x24,
    0x38, 0xC6, 0xDB, 0x4B, 0x7A, 0x3A, 0xDE, 0x5E, 0xDF, 0x95, 0xFC, 0xAA, 0xD7, 0xCE, 0x07, 0x0F,
    0x3D, 0x58, 0x9A, 0x98, 0x9C, 0xF2, 0xA7, 0x11, 0x7E, 0x8B, 0x43, 0x03, 0xE2, 0xDC, 0xE5, 0xB2,
    0x4E, 0xC7, 0x6D, 0xE9, 0x27, 0x40, 0xD8, 0x37, 0x92, 0x8F, 0x01, 0x1D, 0x53, 0x3E, 0x59, 0xC1,
    0x4F, 0x32, 0x16, 0xFA, 0x74, 0xFB, 0x63, 0x9F, 0x34, 0x1A, 0x2A, 0x5A, 0x8D, 0xC9, 0xCF, 0xF6,
    0x90, 0x28, 0x88, 0x9B, 0x31, 0x0E, 0xBD, 0x4A, 0xE8, 0x96, 0xA6, 0x0C, 0xC8, 0x79, 0xBC, 0xBE,
    0xEF, 0x6E, 0x46, 0x97, 0x5B, 0xED, 0x19, 0xD9, 0xAC, 0x99, 0xA8, 0x29, 0x64, 0x1F, 0xAD, 0x55,
    0x13, 0xBB, 0xF7, 0x6F, 0xB9, 0x47, 0x2F, 0xEE, 0xB8, 0x7B, 0x89, 0x30, 0xD3, 0x7F, 0x76, 0x82,
};

const std::uint8_t kRow[8] = {0x01, 0x01, 0x03, 0x01, 0x05, 0x08, 0x09, 0x05};
constexpr int kRounds = 10;

// Shift-and-add multiplication in GF(2^8), reducing by 0x11D whenever the shifted value reaches
// bit 8; example gmul(0x80, 2) = 0x100 ^ 0x11D = 0x1D.
std::uint8_t gmul(std::uint8_t a, std::uint8_t b)
{
    unsigned r = 0, x = a;
    while (b) {
        if (b & 1)
            r ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
        b >>= 1;
    }
    return std::uint8_t(r);
}

// Tables C[t][x]: the row of the product of S[x] placed in column t, one
// 64-bit word per row of the state (byte 0 = column 0, most significant).
struct Tables {
    std::uint64_t C[8][256];
    std::uint64_t RC[kRounds + 1];
    Tables()
    {
        // Folding the S-box into C means one lookup covers both substitution and mixing of a byte.
        for (int x = 0; x < 256; ++x) {
            const std::uint8_t s = kSBox[x];
            // Input byte in column k contributes s*c[(j-k) mod 8] to column j.
            for (int k = 0; k < 8; ++k) {
                std::uint64_t w = 0;
                for (int j = 0; j < 8; ++j)
                    w |= std::uint64_t(gmul(s, kRow[(j - k + 8) % 8])) << (56 - 8 * j);
                C[k][x] = w;
            }
        }
        // RC[0] is unused; round r takes the eight S-box bytes from index 8(r - 1) as its
        // constant, added to row 0 of the round key only.
        RC[0] = 0;
        for (int r = 1; r <= kRounds; ++r) {
            std::uint64_t w = 0;
            for (int j = 0; j < 8; ++j)
                w |= std::uint64_t(kSBox[8 * (r - 1) + j]) << (56 - 8 * j);
            RC[r] = w;
        }
    }
};

const Tables &tables()
{
    // Built on first use; the language makes this static's initialisation happen once, even with
    // threads.
    static const Tables t;
    return t;
}

std::uint8_t byteAt(std::uint64_t row, int col)
{
    // Column 0 is the most significant byte of the row.
    return std::uint8_t(row >> (56 - 8 * col));
}

// One round step θπγ: row i, column j takes the input from row (i - j) mod 8.
void roundStep(const std::uint64_t in[8], std::uint64_t out[8], const Tables &t)
{
    for (int i = 0; i < 8; ++i) {
        std::uint64_t w = 0;
        for (int k = 0; k < 8; ++k)
            w ^= t.C[k][byteAt(in[(i - k + 8) % 8], k)];
        out[i] = w;
    }
}

}  // namespace

void TWhirlpool0::Init()
{
    m_hash.fill(0);
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_used = 0;
    m_bitsLow = m_bitsHigh = 0;
}

void TWhirlpool0::processBlock(const std::uint8_t *block)
{
    const Tables &t = tables();
    std::uint64_t m[8], K[8], state[8], tmp[8];
    // Block bytes load big-endian, eight per row.
    for (int i = 0; i < 8; ++i) {
        std::uint64_t w = 0;
        for (int j = 0; j < 8; ++j)
            w = (w << 8) | block[8 * i + j];
        m[i] = w;
        K[i] = m_hash[i];
        // The key starts as the current hash and is added to the block before the first round.
        state[i] = m[i] ^ K[i];
    }
    for (int r = 1; r <= kRounds; ++r) {
        // The key runs through the same round step, with the round constant taking the place of a
        // key addition.
        roundStep(K, tmp, t);
        for (int i = 0; i < 8; ++i)
            K[i] = tmp[i] ^ (i == 0 ? t.RC[r] : 0);
        // The data round is keyed with the key just updated for this round.
        roundStep(state, tmp, t);
        for (int i = 0; i < 8; ++i)
            state[i] = tmp[i] ^ K[i];
    }
    // The new hash is the old one XOR the cipher output XOR the block.
    for (int i = 0; i < 8; ++i)
        m_hash[i] ^= state[i] ^ m[i];
}

void TWhirlpool0::Update(const void *Data, std::size_t Length)
{
    const auto *p = static_cast<const std::uint8_t *>(Data);
    // Length times 8 can exceed 64 bits: the three bits lost by the shift reach m_bitsHigh through
    // Length >> 61, and a wrap of the low word adds a carry.
    const std::uint64_t bits = std::uint64_t(Length) << 3;
    const std::uint64_t low = m_bitsLow + bits;
    m_bitsHigh += (low < m_bitsLow ? 1 : 0) + (std::uint64_t(Length) >> 61);
    m_bitsLow = low;
    while (Length > 0) {
        // The partial block is filled first and processed as soon as it is full, so m_used stays
        // below BlockSize between calls.
        const std::size_t n = std::min(Length, BlockSize - m_used);
        std::memcpy(m_buffer + m_used, p, n);
        m_used += n;
        p += n;
        Length -= n;
        if (m_used == BlockSize) {
            processBlock(m_buffer);
            m_used = 0;
        }
    }
}

TWhirlpool0::Digest TWhirlpool0::Final()
{
    // There is always room for 0x80 because Update never leaves the buffer full.
    m_buffer[m_used++] = 0x80;
    // The length needs the last 32 bytes; if the 0x80 byte reached into them, this block is
    // zero-filled and processed and the length goes into one more block of padding.
    if (m_used > BlockSize - 32) {
        std::memset(m_buffer + m_used, 0, BlockSize - m_used);
        processBlock(m_buffer);
        m_used = 0;
    }
    std::memset(m_buffer + m_used, 0, BlockSize - m_used);
    // The length as a 256-bit big-endian number in the last 32 bytes.
    for (int i = 0; i < 8; ++i) {
        // The low word fills the last 8 bytes and the high word the 8 before them, least
        // significant byte last; the 16 bytes above stay zero.
        m_buffer[BlockSize - 1 - i] = std::uint8_t(m_bitsLow >> (8 * i));
        m_buffer[BlockSize - 9 - i] = std::uint8_t(m_bitsHigh >> (8 * i));
    }
    processBlock(m_buffer);
    Digest d;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            d[8 * i + j] = std::uint8_t(m_hash[i] >> (56 - 8 * j));
    return d;
}

TWhirlpool0::Digest TWhirlpool0::Hash(const void *Data, std::size_t Length)
{
    TWhirlpool0 h;
    h.Update(Data, Length);
    return h.Final();
}
