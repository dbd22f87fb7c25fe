// AES-128 encryption in CBC mode over libgcrypt (encryption only).
#pragma once

#include <cstddef>
#include <cstdint>

struct TAESContext {
    TAESContext();
    ~TAESContext();
    TAESContext(const TAESContext &) = delete;
    TAESContext &operator=(const TAESContext &) = delete;
    void *Handle = nullptr;
};

void aes_set_key(TAESContext &Context, const std::uint8_t Key[16]);
// Length must be a multiple of 16; IV is overwritten with the last cipher block.
void aes_cbc_encrypt(TAESContext &Context, std::uint8_t IV[16], const void *Source,
                     std::size_t Length, void *Dest);
