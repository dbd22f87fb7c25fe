// One AES block at a time (ECB over libgcrypt), both directions; the block
// modes are built above it.
#pragma once

#include <cstddef>
#include <cstdint>

class TAesBlock {
public:
    TAesBlock() = default;
    ~TAesBlock();
    TAesBlock(const TAesBlock &) = delete;
    TAesBlock &operator=(const TAesBlock &) = delete;

    // 16, 24 or 32 bytes (AES-128, -192, -256); raises ECryptoError otherwise.
    void SetKey(const std::uint8_t *Key, std::size_t Length);
    bool HasKey() const { return m_handle != nullptr; }
    // In and Out may be the same 16 bytes.
    void Encrypt(const std::uint8_t In[16], std::uint8_t Out[16]) const;
    void Decrypt(const std::uint8_t In[16], std::uint8_t Out[16]) const;
    void Clear();

private:
    void *m_handle = nullptr;
};
