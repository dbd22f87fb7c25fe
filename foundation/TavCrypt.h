// Passwords kept in the settings: Base64 of salt, ciphertext (AES-256 over the
// value's UTF-16LE bytes in CBC with a CFB-8 tail) and an authentication value;
// the key comes from the password by a Whirlpool-0 based derivation. Stored
// texts must stay readable, so every step here is fixed byte for byte.
#pragma once

#include "platform/crypto/AesBlock.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

CATALOX_EXCEPTION(ECipherException, Exception)

using TBytes = QByteArray;

enum TDECFormat { fmtCopy, fmtMIME64 };

// ---------------------------------------------------------------- hash constructions over Whirlpool-0

TBytes Whirlpool0(const TBytes &Data);
TBytes KDF2(const TBytes &Data, const TBytes &Seed, int MaskSize);
TBytes MGF1(const TBytes &Data, int MaskSize);
TBytes KDFx(const TBytes &Data, const TBytes &Seed, int MaskSize, quint32 Index = 1);
TBytes MGFx(const TBytes &Data, int MaskSize, quint32 Index = 1);

// ---------------------------------------------------------------- the block cipher with its modes

enum TCipherState { csNew, csInitialized, csEncode, csDecode, csPadded, csDone };
enum TCipherMode { cmCTSx, cmCBCx, cmCFB8, cmCFBx, cmOFB8, cmOFBx, cmCFS8, cmCFSx, cmECBx };

QString CipherModeName(TCipherMode Mode);

using TCipherProgress = std::function<void(qint64 Min, qint64 Max, qint64 Pos)>;

class TCipher_Rijndael {
public:
    static constexpr int KeySize = 32;
    static constexpr int BlockSize = 16;
    static constexpr int BufferSize = 16;
    static constexpr int UserSize = 480;

    TCipher_Rijndael() = default;
    ~TCipher_Rijndael() { Protect(); }
    TCipher_Rijndael(const TCipher_Rijndael &) = delete;
    TCipher_Rijndael &operator=(const TCipher_Rijndael &) = delete;

    TCipherState State() const { return FState; }
    TCipherMode Mode() const { return FMode; }
    void SetMode(TCipherMode Value);

    // Key up to 32 bytes (a shorter one gives AES-128 or -192, padded with
    // zeros); IVector up to 16 bytes. Without a vector, the vector is the
    // encryption of 16 filler bytes.
    void Init(const TBytes &Key, const TBytes &IVector = TBytes(), quint8 IFiller = 0xFF);
    void Encode(const void *Source, void *Dest, qint64 Size);
    void Decode(const void *Source, void *Dest, qint64 Size);
    void Done();
    // E_K of the feedback register after the last byte.
    TBytes CalcMAC();
    // Forgets key and state.
    void Protect();

    TBytes EncodeBinary(const TBytes &Source);
    TBytes DecodeBinary(const TBytes &Source);
    // From Source's position, DataSize bytes (all when negative), in chunks.
    void EncodeStream(QIODevice &Source, QIODevice &Dest, qint64 DataSize, const TCipherProgress &Progress = {});
    void DecodeStream(QIODevice &Source, QIODevice &Dest, qint64 DataSize, const TCipherProgress &Progress = {});
    void EncodeFile(const QString &Source, const QString &Dest, const TCipherProgress &Progress = {});
    void DecodeFile(const QString &Source, const QString &Dest, const TCipherProgress &Progress = {});

private:
    void code(const quint8 *s, quint8 *d, qint64 size, bool encode);
    void codeStream(QIODevice &Source, QIODevice &Dest, qint64 DataSize, const TCipherProgress &Progress, bool encode);
    void codeFile(const QString &Source, const QString &Dest, const TCipherProgress &Progress, bool encode);
    void enc(const quint8 *in, quint8 *out) const { m_aes.Encrypt(in, out); }
    void dec(const quint8 *in, quint8 *out) const { m_aes.Decrypt(in, out); }
    void byteFeedback(const quint8 *s, quint8 *d, qint64 size, bool encode, TCipherMode mode);
    void streamFeedback(const quint8 *s, quint8 *d, qint64 size, bool encode, TCipherMode mode);

    TCipherState FState = csNew;
    TCipherMode FMode = cmCBCx;
    int FBufferIndex = 0;
    quint8 FBuffer[BufferSize]{};
    quint8 FVector[BufferSize]{};
    quint8 FFeedback[BufferSize]{};
    TAesBlock m_aes;
};

// ---------------------------------------------------------------- stored passwords

// Salt: empty for a random one, else exactly 16 bytes.
QString TavEncrypt(const QString &Value, const QString &Password, TDECFormat Format = fmtMIME64,
                   const TBytes &Salt = TBytes());
// Raises ECipherException "Invalid data" for a wrong password or a damaged text.
QString TavDecrypt(const QString &Value, const QString &Password, TDECFormat Format = fmtMIME64);
