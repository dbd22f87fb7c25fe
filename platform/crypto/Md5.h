// MD5 (RFC 1321) over libgcrypt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using TMD5Digest = std::array<std::uint8_t, 16>;

// Owns one libgcrypt MD5 handle, opened lazily and closed by the destructor; copying is deleted so
// the handle has a single owner.
struct TMD5Context {
    TMD5Context();
    ~TMD5Context();
    TMD5Context(const TMD5Context &) = delete;
    TMD5Context &operator=(const TMD5Context &) = delete;
    void *Handle = nullptr;
};

// Opens the handle or resets an open one.
void MD5Init(TMD5Context &Context);
void MD5Update(TMD5Context &Context, const void *Buffer, std::size_t Length);
// Digest of everything since the last MD5Init or MD5Final, after which hashing starts afresh.
void MD5Final(TMD5Context &Context, TMD5Digest &Digest);
void xCalcMD5(const void *Buffer, std::size_t Length, TMD5Digest &Digest);
// 32 upper-case hexadecimal digits.
std::string DigestToStr(const TMD5Digest &Digest);
