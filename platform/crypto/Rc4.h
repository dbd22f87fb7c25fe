// The RC4 stream cipher over libgcrypt.
#pragma once

#include <cstddef>

struct TRC4State {
    TRC4State();
    ~TRC4State();
    TRC4State(const TRC4State &) = delete;
    TRC4State &operator=(const TRC4State &) = delete;
    void *Handle = nullptr;
};

// KeyLength 1..256, else ECryptoError "RC4: Invalid key length".
void RC4Init(TRC4State &State, const void *Key, int KeyLength);
// Source and Dest may be the same buffer.
void RC4Crypt(TRC4State &State, const void *Source, void *Dest, std::size_t Length);
