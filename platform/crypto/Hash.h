// Incremental MD5 and SHA-1 over libgcrypt, for digests of whole files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class THashAlgo { MD5, SHA1 };

class THash {
public:
    explicit THash(THashAlgo Algo);
    ~THash();
    THash(const THash &) = delete;
    THash &operator=(const THash &) = delete;

    void Update(const void *Buffer, std::size_t Length);
    // The digest of everything given so far; the hash starts afresh afterwards.
    std::vector<std::uint8_t> Final();
    // The same as lower-case hexadecimal.
    std::string FinalHex();

private:
    void *m_handle = nullptr;
    int m_algo = 0;
};

// SHA-1 (FIPS 180) of one buffer: 20 bytes.
std::vector<std::uint8_t> xCalcSHA1(const void *Buffer, std::size_t Length);
std::string BytesToHexLower(const std::uint8_t *Data, std::size_t Length);
