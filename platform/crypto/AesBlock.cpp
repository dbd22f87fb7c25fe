/*
 * TAesBlock owns one libgcrypt ECB handle: SetKey picks the AES variant from the key length and
 * replaces any earlier handle, and Encrypt and Decrypt pass exactly one 16-byte block through a
 * shared helper that throws when no key is set. Clear releases the handle and is used both by the
 * destructor and by SetKey.
 */
#include "AesBlock.h"

#include "CryptoError.h"

#include <gcrypt.h>

TAesBlock::~TAesBlock()
{
    Clear();
}

void TAesBlock::Clear()
{
    if (m_handle)
        gcry_cipher_close(static_cast<gcry_cipher_hd_t>(m_handle));
    m_handle = nullptr;
}

void TAesBlock::SetKey(const std::uint8_t *Key, std::size_t Length)
{
    EnsureGcrypt();
    int algo = 0;
    // The length is checked before Clear, so an invalid length keeps the previous key.
    switch (Length) {
    case 16: algo = GCRY_CIPHER_AES128; break;
    case 24: algo = GCRY_CIPHER_AES192; break;
    case 32: algo = GCRY_CIPHER_AES256; break;
    default: throw ECryptoError("AES: key length must be 16, 24 or 32 bytes");
    }
    Clear();
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, algo, GCRY_CIPHER_MODE_ECB, 0) != 0)
        throw ECryptoError("AES not available");
    // Stored before the key is set, so a failing setkey still leaves the handle to Clear or the
    // destructor.
    m_handle = h;
    if (gcry_cipher_setkey(h, Key, Length) != 0)
        throw ECryptoError("AES: invalid key");
}

namespace {

using CodeFn = gcry_error_t (*)(gcry_cipher_hd_t, void *, size_t, const void *, size_t);

void codeBlock(void *handle, CodeFn fn, const std::uint8_t *in, std::uint8_t *out, const char *failure)
{
    if (!handle)
        throw ECryptoError("AES: no key");
    auto h = static_cast<gcry_cipher_hd_t>(handle);
    // libgcrypt codes in place when no separate input is given.
    const gcry_error_t e = in == out ? fn(h, out, 16, nullptr, 0) : fn(h, out, 16, in, 16);
    if (e != 0)
        throw ECryptoError(failure);
}

}  // namespace

void TAesBlock::Encrypt(const std::uint8_t In[16], std::uint8_t Out[16]) const
{
    codeBlock(m_handle, gcry_cipher_encrypt, In, Out, "AES: encryption failed");
}

void TAesBlock::Decrypt(const std::uint8_t In[16], std::uint8_t Out[16]) const
{
    // Same helper as Encrypt; only the libgcrypt direction function and the error text differ.
    codeBlock(m_handle, gcry_cipher_decrypt, In, Out, "AES: decryption failed");
}
