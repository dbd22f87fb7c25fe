/*
 * A TMD5Context holds a libgcrypt MD5 handle that MD5Init opens, or resets when it is already
 * open. MD5Update and MD5Final open it on demand, so using them without MD5Init hashes from an
 * empty start. MD5Final copies 16 bytes and resets, leaving the context ready for a new message.
 */
#include "Md5.h"

#include "CryptoError.h"

#include <gcrypt.h>

static gcry_md_hd_t Hd(TMD5Context &c) { return static_cast<gcry_md_hd_t>(c.Handle); }

TMD5Context::TMD5Context() = default;

TMD5Context::~TMD5Context()
{
    if (Handle)
        gcry_md_close(static_cast<gcry_md_hd_t>(Handle));
}

void MD5Init(TMD5Context &Context)
{
    EnsureGcrypt();
    // An open handle is reused and only reset to an empty digest.
    if (Context.Handle) {
        gcry_md_reset(Hd(Context));
        return;
    }
    gcry_md_hd_t h = nullptr;
    if (gcry_md_open(&h, GCRY_MD_MD5, 0) != 0)
        throw ECryptoError("MD5 not available");
    Context.Handle = h;
}

void MD5Update(TMD5Context &Context, const void *Buffer, std::size_t Length)
{
    if (!Context.Handle)
        MD5Init(Context);
    if (Length)
        gcry_md_write(Hd(Context), Buffer, Length);
}

void MD5Final(TMD5Context &Context, TMD5Digest &Digest)
{
    // Without earlier data this yields the digest of empty input.
    if (!Context.Handle)
        MD5Init(Context);
    const unsigned char *d = gcry_md_read(Hd(Context), GCRY_MD_MD5);
    // Copied before the reset, which discards the digest.
    std::copy(d, d + 16, Digest.begin());
    gcry_md_reset(Hd(Context));
}

void xCalcMD5(const void *Buffer, std::size_t Length, TMD5Digest &Digest)
{
    EnsureGcrypt();
    gcry_md_hash_buffer(GCRY_MD_MD5, Digest.data(), Buffer, Length);
}

std::string DigestToStr(const TMD5Digest &Digest)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(32);
    for (std::uint8_t b : Digest) {
        // Upper case, high nibble first: 0xab gives "AB".
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
    }
    return s;
}
