/*
 * TRC4State holds a libgcrypt stream cipher handle. RC4Init checks the key length, replaces any
 * earlier handle and lengthens keys shorter than 5 bytes; RC4Crypt XORs the keystream from where
 * the previous call stopped, so splitting a buffer over several calls gives the same output as one
 * call.
 */
#include "Rc4.h"

#include "CryptoError.h"

#include <gcrypt.h>
#include <cstdint>
#include <vector>

TRC4State::TRC4State() = default;

TRC4State::~TRC4State()
{
    if (Handle)
        gcry_cipher_close(static_cast<gcry_cipher_hd_t>(Handle));
}

void RC4Init(TRC4State &State, const void *Key, int KeyLength)
{
    // The range is checked before any handle is touched, so a rejected key keeps the old state.
    if (KeyLength < 1 || KeyLength > 256)
        throw ECryptoError("RC4: Invalid key length");
    EnsureGcrypt();
    // Closing the old handle makes a repeated init restart the keystream.
    if (State.Handle) {
        gcry_cipher_close(static_cast<gcry_cipher_hd_t>(State.Handle));
        State.Handle = nullptr;
    }
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, 0) != 0)
        throw ECryptoError("RC4 not available");
    State.Handle = h;
    // The key schedule only reads key[i mod length] for i < 256, so a key
    // repeated to 256 bytes is the same key; libgcrypt refuses keys below 5 bytes.
    std::vector<std::uint8_t> k(static_cast<const std::uint8_t *>(Key),
                                static_cast<const std::uint8_t *>(Key) + KeyLength);
    if (KeyLength < 5) {
        k.resize(256);
        // Example: key k0 k1 k2 becomes k0 k1 k2 k0 k1 k2 and so on to 256 bytes; keys of 5 bytes
        // or more are passed as given.
        for (int i = KeyLength; i < 256; ++i)
            k[i] = k[i % KeyLength];
    }
    // On failure the handle stays in State and is closed by the destructor.
    if (gcry_cipher_setkey(h, k.data(), k.size()) != 0)
        throw ECryptoError("RC4: Invalid key length");
}

void RC4Crypt(TRC4State &State, const void *Source, void *Dest, std::size_t Length)
{
    if (!State.Handle)
        throw ECryptoError("RC4: no key");
    if (!Length)
        return;
    // Equal buffers are encrypted in place with no separate input.
    gcry_error_t e = Source == Dest
        ? gcry_cipher_encrypt(static_cast<gcry_cipher_hd_t>(State.Handle), Dest, Length, nullptr, 0)
        : gcry_cipher_encrypt(static_cast<gcry_cipher_hd_t>(State.Handle), Dest, Length, Source, Length);
    if (e != 0)
        throw ECryptoError("RC4 failed");
}
