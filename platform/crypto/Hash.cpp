/*
 * THash holds a libgcrypt digest handle opened in the constructor; Update feeds bytes, and Final
 * copies the digest and resets the handle so the object can start over. xCalcSHA1 hashes one
 * buffer without a handle.
 */
#include "Hash.h"

#include "CryptoError.h"

#include <gcrypt.h>

THash::THash(THashAlgo Algo)
{
    EnsureGcrypt();
    // Any algorithm other than MD5 selects SHA-1.
    m_algo = Algo == THashAlgo::MD5 ? GCRY_MD_MD5 : GCRY_MD_SHA1;
    gcry_md_hd_t h = nullptr;
    if (gcry_md_open(&h, m_algo, 0) != 0)
        throw ECryptoError("hash not available");
    m_handle = h;
}

THash::~THash()
{
    gcry_md_close(static_cast<gcry_md_hd_t>(m_handle));
}

void THash::Update(const void *Buffer, std::size_t Length)
{
    if (Length)
        gcry_md_write(static_cast<gcry_md_hd_t>(m_handle), Buffer, Length);
}

std::vector<std::uint8_t> THash::Final()
{
    auto h = static_cast<gcry_md_hd_t>(m_handle);
    const unsigned char *d = gcry_md_read(h, m_algo);
    // The length comes from the algorithm, 16 bytes for MD5 and 20 for SHA-1, and the bytes are
    // copied before the reset below.
    std::vector<std::uint8_t> r(d, d + gcry_md_get_algo_dlen(m_algo));
    gcry_md_reset(h);
    return r;
}

std::string THash::FinalHex()
{
    const auto d = Final();
    return BytesToHexLower(d.data(), d.size());
}

std::vector<std::uint8_t> xCalcSHA1(const void *Buffer, std::size_t Length)
{
    EnsureGcrypt();
    std::vector<std::uint8_t> r(20);
    gcry_md_hash_buffer(GCRY_MD_SHA1, r.data(), Buffer, Length);
    return r;
}

std::string BytesToHexLower(const std::uint8_t *Data, std::size_t Length)
{
    static const char hex[] = "0123456789abcdef";
    std::string s;
    s.reserve(Length * 2);
    for (std::size_t i = 0; i < Length; ++i) {
        // High nibble first: 0x3f gives "3f".
        s.push_back(hex[Data[i] >> 4]);
        s.push_back(hex[Data[i] & 15]);
    }
    return s;
}
