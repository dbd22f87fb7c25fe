/*
 * Keeps a libgcrypt AES-128 CBC handle in TAESContext, opened by the first aes_set_key and closed
 * by the destructor; a key must be set before aes_cbc_encrypt. Each encryption sets the IV from
 * the caller's buffer and writes the last cipher block back into it, so consecutive calls continue
 * one chain.
 */
#include "Aes.h"

#include "CryptoError.h"

#include <gcrypt.h>
#include <cstring>

TAESContext::TAESContext() = default;

TAESContext::~TAESContext()
{
    if (Handle)
        gcry_cipher_close(static_cast<gcry_cipher_hd_t>(Handle));
}

void aes_set_key(TAESContext &Context, const std::uint8_t Key[16])
{
    EnsureGcrypt();
    // Later keys reuse the open handle and replace only the key.
    if (!Context.Handle) {
        gcry_cipher_hd_t h = nullptr;
        if (gcry_cipher_open(&h, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0) != 0)
            throw ECryptoError("AES not available");
        Context.Handle = h;
    }
    if (gcry_cipher_setkey(static_cast<gcry_cipher_hd_t>(Context.Handle), Key, 16) != 0)
        throw ECryptoError("AES: invalid key");
}

void aes_cbc_encrypt(TAESContext &Context, std::uint8_t IV[16], const void *Source,
                     std::size_t Length, void *Dest)
{
    if (!Context.Handle)
        throw ECryptoError("AES: no key");
    if (Length % 16 != 0)
        throw ECryptoError("AES: length not a multiple of the block size");
    // Empty input leaves the IV untouched.
    if (!Length)
        return;
    auto h = static_cast<gcry_cipher_hd_t>(Context.Handle);
    // For Source == Dest libgcrypt is given no separate input and encrypts in place.
    if (gcry_cipher_setiv(h, IV, 16) != 0
        || (Source == Dest ? gcry_cipher_encrypt(h, Dest, Length, nullptr, 0)
                           : gcry_cipher_encrypt(h, Dest, Length, Source, Length)) != 0)
        throw ECryptoError("AES failed");
    // For 48 bytes, bytes 32 to 47 of the output become the next IV.
    std::memcpy(IV, static_cast<const std::uint8_t *>(Dest) + Length - 16, 16);
}
