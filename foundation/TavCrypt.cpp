/*
 * Provides Whirlpool-0 hashing and mask derivation, a Rijndael cipher with several chaining modes,
 * and the salted encryption of stored passwords. TCipher_Rijndael runs a state machine. Init
 * resets and keys it, and Encode or Decode may then be called repeatedly, with FFeedback, FBuffer
 * and FBufferIndex carried between calls. A trailing part block marks the message padded so no
 * more data is accepted, and Done or CalcMAC closes the message and rewinds the feedback to the
 * initial vector. TavEncrypt and TavDecrypt derive the key with KDFx from the UTF-16LE password
 * and a 16-byte salt, and store salt, ciphertext and the chain's authentication value together,
 * optionally as Base64.
 */
#include "TavCrypt.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/CryptoRandom.h"
#include "platform/crypto/Whirlpool0.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <cstring>

namespace {

// Big-endian order: 0x01020304 feeds the bytes 01 02 03 04.
void appendBE32(TWhirlpool0 &h, quint32 v)
{
    const quint8 b[4] = {quint8(v >> 24), quint8(v >> 16), quint8(v >> 8), quint8(v)};
    h.Update(b, 4);
}

// Zeroes the bytes before releasing them, so key material does not linger in freed memory; an
// empty array is left alone.
void wipe(TBytes &b)
{
    if (!b.isEmpty()) {
        std::memset(b.data(), 0, size_t(b.size()));
        b.clear();
    }
}

// Low byte first: "A" gives 41 00. Characters outside the BMP stay as their two surrogate units.
TBytes utf16le(const QString &s)
{
    TBytes b;
    b.reserve(s.size() * 2);
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// Pairs the bytes back into UTF-16 units; a trailing odd byte is dropped.
QString fromUtf16le(const TBytes &b)
{
    QString s;
    s.reserve(b.size() / 2);
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        s.append(QChar(char16_t(quint8(b[i]) | quint8(b[i + 1]) << 8)));
    return s;
}

[[noreturn]] void invalidData()
{
    throw ECipherException(QStringLiteral("Invalid data"));
}

}  // namespace

// ---------------------------------------------------------------- hashes

TBytes Whirlpool0(const TBytes &Data)
{
    // A Whirlpool digest is 64 bytes.
    const auto d = TWhirlpool0::Hash(Data.constData(), size_t(Data.size()));
    return TBytes(reinterpret_cast<const char *>(d.data()), qsizetype(d.size()));
}

// Concatenates Whirlpool0(Data, counter, Seed) for counter 0, 1, 2… until MaskSize is reached,
// then cuts the result: MaskSize 100 takes two 64-byte digests and keeps 100 bytes. Zero or a
// negative size gives an empty result.
TBytes KDF2(const TBytes &Data, const TBytes &Seed, int MaskSize)
{
    TBytes out;
    for (quint32 i = 0; out.size() < MaskSize; ++i) {
        TWhirlpool0 h;
        h.Update(Data.constData(), size_t(Data.size()));
        appendBE32(h, i);
        h.Update(Seed.constData(), size_t(Seed.size()));
        const auto d = h.Final();
        out.append(reinterpret_cast<const char *>(d.data()), qsizetype(d.size()));
    }
    out.truncate(qMax(MaskSize, 0));
    return out;
}

TBytes MGF1(const TBytes &Data, int MaskSize)
{
    return KDF2(Data, TBytes(), MaskSize);
}

// Builds the output one byte per round. Round i hashes i, all bytes made so far, Index, and the
// length-prefixed seed and data, then XORs the 64 digest bytes into one byte. MaskSize bytes cost
// MaskSize hashes over a growing input, and zero or a negative size gives empty. The same inputs
// always give the same bytes, which TavDecrypt relies on to rebuild the key.
TBytes KDFx(const TBytes &Data, const TBytes &Seed, int MaskSize, quint32 Index)
{
    TBytes k;
    for (int i = 0; i < MaskSize; ++i) {
        TWhirlpool0 h;
        appendBE32(h, quint32(i));
        h.Update(k.constData(), size_t(k.size()));
        appendBE32(h, Index);
        appendBE32(h, quint32(Seed.size()));
        h.Update(Seed.constData(), size_t(Seed.size()));
        appendBE32(h, quint32(Data.size()));
        h.Update(Data.constData(), size_t(Data.size()));
        const auto d = h.Final();
        quint8 x = 0;
        for (quint8 b : d)
            x ^= b;
        k.append(char(x));
    }
    return k;
}

TBytes MGFx(const TBytes &Data, int MaskSize, quint32 Index)
{
    return KDFx(Data, TBytes(), MaskSize, Index);
}

// ---------------------------------------------------------------- cipher

QString CipherModeName(TCipherMode Mode)
{
    // Indexed by the mode's numeric value, so the order must follow TCipherMode's declaration.
    static const char *const names[] = {"cmCTSx", "cmCBCx", "cmCFB8", "cmCFBx", "cmOFB8",
                                        "cmOFBx", "cmCFS8", "cmCFSx", "cmECBx"};
    return QString::fromLatin1(names[int(Mode)]);
}

// Leaves no key or chaining state behind; the cipher needs Init again before use.
void TCipher_Rijndael::Protect()
{
    FState = csNew;
    FBufferIndex = 0;
    std::memset(FBuffer, 0, sizeof FBuffer);
    std::memset(FVector, 0, sizeof FVector);
    std::memset(FFeedback, 0, sizeof FFeedback);
    m_aes.Clear();
}

void TCipher_Rijndael::SetMode(TCipherMode Value)
{
    // Switching mode while a message is under way (encoding, decoding or padded) first closes it
    // with Done, which rewinds the feedback to the initial vector.
    if (Value == FMode)
        return;
    if (FState != csNew && FState != csInitialized && FState != csDone)
        Done();
    FMode = Value;
}

// Keys are zero-padded up to 16, 24 or 32 bytes: a 20-byte key becomes a 24-byte key with 4 zero
// bytes.
void TCipher_Rijndael::Init(const TBytes &Key, const TBytes &IVector, quint8 IFiller)
{
    Protect();
    if (Key.size() > KeySize)
        throw ECipherException(QStringLiteral("Keymaterial is too large for use (Security Issue)"));
    if (IVector.size() > BufferSize)
        throw ECipherException(QStringLiteral("Initvector is too large for use (Security Issue)"));
    quint8 key[KeySize] = {};
    std::memcpy(key, Key.constData(), size_t(Key.size()));
    const size_t keyLen = Key.size() <= 16 ? 16 : Key.size() <= 24 ? 24 : 32;
    m_aes.SetKey(key, keyLen);
    std::memset(key, 0, sizeof key);
    // The vector starts filled with IFiller. With no IVector, that filled block is encrypted under
    // the new key to form the vector; a short IVector overwrites only its first bytes.
    std::memset(FVector, IFiller, sizeof FVector);
    if (IVector.isEmpty())
        enc(FVector, FVector);
    else
        std::memcpy(FVector, IVector.constData(), size_t(IVector.size()));
    // The feedback starts as the vector and returns to it after each Done.
    std::memcpy(FFeedback, FVector, sizeof FFeedback);
    FState = csInitialized;
}

// Encrypts the final feedback into FBuffer, the authentication value, then rewinds the feedback so
// a next message starts from the initial vector. A second call returns at once and keeps FBuffer.
void TCipher_Rijndael::Done()
{
    if (FState == csDone)
        return;
    FState = csDone;
    FBufferIndex = 0;
    enc(FFeedback, FBuffer);
    std::memcpy(FFeedback, FVector, sizeof FFeedback);
}

// ECB keeps no chain, so it has nothing to authenticate. The value is the encryption of the
// feedback left by the last processed data.
TBytes TCipher_Rijndael::CalcMAC()
{
    if (FMode == cmECBx)
        throw ECipherException(QStringLiteral("Invalid Cipher mode to compute MAC"));
    Done();
    return TBytes(reinterpret_cast<const char *>(FBuffer), BufferSize);
}

void TCipher_Rijndael::Encode(const void *Source, void *Dest, qint64 Size)
{
    // Encoding may continue an encoding or start after Init or Done. Switching to Decode
    // mid-message throws, as does any call after a part block has set csPadded.
    if (FState != csInitialized && FState != csEncode && FState != csDone) {
        if (FState == csPadded)
            throw ECipherException(QStringLiteral("Cipher has already been padded, cannot process message"));
        throw ECipherException(QStringLiteral("Cipher is not in valid state for this action"));
    }
    FState = csEncode;
    code(static_cast<const quint8 *>(Source), static_cast<quint8 *>(Dest), Size, true);
}

void TCipher_Rijndael::Decode(const void *Source, void *Dest, qint64 Size)
{
    if (FState != csInitialized && FState != csDecode && FState != csDone) {
        if (FState == csPadded)
            throw ECipherException(QStringLiteral("Cipher has already been padded, cannot process message"));
        throw ECipherException(QStringLiteral("Cipher is not in valid state for this action"));
    }
    FState = csDecode;
    code(static_cast<const quint8 *>(Source), static_cast<quint8 *>(Dest), Size, false);
}

// The byte-wise modes: one block encryption per byte.
void TCipher_Rijndael::byteFeedback(const quint8 *s, quint8 *d, qint64 size, bool encode, TCipherMode mode)
{
    // For each byte the whole feedback block is encrypted and only its first byte is used as
    // keystream, so n bytes cost n block encryptions.
    for (qint64 i = 0; i < size; ++i) {
        enc(FFeedback, FBuffer);
        const quint8 in = s[i];
        const quint8 out = quint8(in ^ FBuffer[0]);
        const quint8 cipherByte = encode ? out : in;
        std::memmove(FFeedback, FFeedback + 1, BufferSize - 1);  // the last byte stays until replaced
        // After the shift, the last byte becomes the ciphertext byte (CFB8) or the keystream byte
        // (OFB8), or has the ciphertext byte XORed into it (CFS8).
        switch (mode) {
        case cmCFB8: FFeedback[BufferSize - 1] = cipherByte; break;
        case cmOFB8: FFeedback[BufferSize - 1] = FBuffer[0]; break;
        case cmCFS8: FFeedback[BufferSize - 1] ^= cipherByte; break;
        default: break;
        }
        d[i] = out;
    }
}

// The block-wise feedback modes; a started block is continued byte by byte.
void TCipher_Rijndael::streamFeedback(const quint8 *s, quint8 *d, qint64 size, bool encode, TCipherMode mode)
{
    // FBufferIndex survives between calls, so a block started in one Encode continues in the next;
    // a new keystream block is made only at index 0.
    for (qint64 i = 0; i < size; ++i) {
        if (FBufferIndex == 0) {
            // OFB replaces the feedback with its own encryption and uses that as keystream,
            // independent of the data.
            if (mode == cmOFBx) {
                enc(FFeedback, FFeedback);
                std::memcpy(FBuffer, FFeedback, BufferSize);
            } else {
                enc(FFeedback, FBuffer);
            }
        }
        const quint8 in = s[i];
        const quint8 out = quint8(in ^ FBuffer[FBufferIndex]);
        const quint8 cipherByte = encode ? out : in;
        // CFB stores the ciphertext byte, so the next block encrypts the last ciphertext block;
        // CFS XORs it in, so the feedback accumulates all ciphertext.
        if (mode == cmCFBx)
            FFeedback[FBufferIndex] = cipherByte;
        else if (mode == cmCFSx)
            FFeedback[FBufferIndex] ^= cipherByte;
        d[i] = out;
        FBufferIndex = (FBufferIndex + 1) % BufferSize;
    }
}

void TCipher_Rijndael::code(const quint8 *s, quint8 *d, qint64 size, bool encode)
{
    // Zero or a negative size does nothing, leaving the state as Encode or Decode set it.
    if (size <= 0)
        return;
    quint8 block[BlockSize];
    switch (FMode) {
    case cmECBx:
        // ECB takes only whole blocks; otherwise the cipher is marked padded and stays unusable
        // until Init.
        if (size % BlockSize != 0) {
            FState = csPadded;
            throw ECipherException(QStringLiteral("Message length for %1 must be a multiple of %2 bytes")
                                       .arg(CipherModeName(FMode))
                                       .arg(BlockSize));
        }
        for (qint64 i = 0; i < size; i += BlockSize)
            encode ? enc(s + i, d + i) : dec(s + i, d + i);
        return;
    case cmCBCx:
    case cmCTSx: {
        qint64 i = 0;
        for (; i + BlockSize <= size; i += BlockSize) {
            // When encoding, CBC sets the feedback to the ciphertext block, while CTS XORs the
            // ciphertext into the feedback.
            if (encode) {
                for (int k = 0; k < BlockSize; ++k)
                    block[k] = quint8(s[i + k] ^ FFeedback[k]);
                enc(block, d + i);
                if (FMode == cmCBCx)
                    std::memcpy(FFeedback, d + i, BlockSize);
                else
                    for (int k = 0; k < BlockSize; ++k)
                        FFeedback[k] ^= d[i + k];
            } else {
                quint8 c[BlockSize];
                std::memcpy(c, s + i, BlockSize);  // source and destination may be one buffer
                dec(c, block);
                for (int k = 0; k < BlockSize; ++k)
                    d[i + k] = quint8(block[k] ^ FFeedback[k]);
                if (FMode == cmCBCx)
                    std::memcpy(FFeedback, c, BlockSize);
                else
                    for (int k = 0; k < BlockSize; ++k)
                        FFeedback[k] ^= c[k];
            }
        }
        // A tail shorter than a block is coded byte by byte, CBC as CFB8 and CTS as CFS8, and the
        // message then takes no more data: a 20-byte CBC message is one block plus 4 byte-wise
        // bytes, after which another Encode throws.
        if (i < size) {
            byteFeedback(s + i, d + i, size - i, encode, FMode == cmCBCx ? cmCFB8 : cmCFS8);
            FState = csPadded;
        }
        return;
    }
    case cmCFB8:
    case cmOFB8:
    case cmCFS8:
        byteFeedback(s, d, size, encode, FMode);
        return;
    case cmCFBx:
    case cmOFBx:
    case cmCFSx:
        streamFeedback(s, d, size, encode, FMode);
        return;
    }
}

TBytes TCipher_Rijndael::EncodeBinary(const TBytes &Source)
{
    // The output has the source's length, since none of these modes adds padding bytes.
    TBytes out(Source.size(), Qt::Uninitialized);
    Encode(Source.constData(), out.data(), Source.size());
    return out;
}

TBytes TCipher_Rijndael::DecodeBinary(const TBytes &Source)
{
    TBytes out(Source.size(), Qt::Uninitialized);
    Decode(Source.constData(), out.data(), Source.size());
    return out;
}

void TCipher_Rijndael::codeStream(QIODevice &Source, QIODevice &Dest, qint64 DataSize,
                                  const TCipherProgress &Progress, bool encode)
{
    // Codes from the source's current position; a negative DataSize means everything up to the end
    // of the source.
    const qint64 start = Source.pos();
    if (DataSize < 0)
        DataSize = Source.size() - start;
    // 8192 rounded up to a multiple of BlockSize, so every chunk but the last holds whole blocks
    // and CBC or CTS reach their byte-wise tail only at the real end.
    const qint64 chunk = (8192 + BlockSize - 1) / BlockSize * BlockSize;
    TBytes buf(chunk, Qt::Uninitialized);
    qint64 done = 0;
    // Progress gets 0 first, then the bytes done after each chunk, out of DataSize.
    if (Progress)
        Progress(0, DataSize, 0);
    while (done < DataSize) {
        const qint64 want = qMin(chunk, DataSize - done);
        const qint64 got = Source.read(buf.data(), want);
        // Any short read is an error, including a source that ends before DataSize.
        if (got != want)
            throw EInOutError(QStringLiteral("Lesefehler: %1").arg(Source.errorString()));
        // Coded in place, one buffer serving as source and destination; code's decode path copies
        // each ciphertext block first for this.
        if (encode)
            Encode(buf.constData(), buf.data(), got);
        else
            Decode(buf.constData(), buf.data(), got);
        if (Dest.write(buf.constData(), got) != got)
            throw EInOutError(QStringLiteral("Schreibfehler: %1").arg(Dest.errorString()));
        done += got;
        if (Progress)
            Progress(0, DataSize, done);
    }
}

void TCipher_Rijndael::EncodeStream(QIODevice &Source, QIODevice &Dest, qint64 DataSize, const TCipherProgress &Progress)
{
    codeStream(Source, Dest, DataSize, Progress, true);
}

void TCipher_Rijndael::DecodeStream(QIODevice &Source, QIODevice &Dest, qint64 DataSize, const TCipherProgress &Progress)
{
    codeStream(Source, Dest, DataSize, Progress, false);
}

void TCipher_Rijndael::codeFile(const QString &Source, const QString &Dest, const TCipherProgress &Progress, bool encode)
{
    // QSaveFile replaces Dest only on commit, so an exception midway leaves an existing Dest as it
    // was.
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(Source, in.errorString()));
    QSaveFile out(Dest);
    if (!out.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht erstellt werden. %2").arg(Dest, out.errorString()));
    codeStream(in, out, -1, Progress, encode);
    if (!out.commit())
        throw EFCreateError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(Dest, out.errorString()));
}

void TCipher_Rijndael::EncodeFile(const QString &Source, const QString &Dest, const TCipherProgress &Progress)
{
    codeFile(Source, Dest, Progress, true);
}

void TCipher_Rijndael::DecodeFile(const QString &Source, const QString &Dest, const TCipherProgress &Progress)
{
    codeFile(Source, Dest, Progress, false);
}

// ---------------------------------------------------------------- stored passwords

QString TavEncrypt(const QString &Value, const QString &Password, TDECFormat Format, const TBytes &SaltIn)
{
    // A given salt must be exactly 16 bytes. An empty one is replaced by 16 random bytes, so two
    // encryptions of the same value normally differ.
    if (!SaltIn.isEmpty() && SaltIn.size() != 16)
        throw ECipherException(QStringLiteral("Length(Salt) must be 16!"));
    TBytes salt = SaltIn;
    if (salt.isEmpty()) {
        salt.resize(16);
        RandomBytes(salt.data(), 16);
    }
    TBytes pwd = utf16le(Password);
    // The key comes from KDFx over the UTF-16LE password and the salt with index 1; TavDecrypt
    // uses the same arguments to rebuild it.
    TBytes key = KDFx(pwd, salt, TCipher_Rijndael::KeySize, 1);
    TBytes plain = utf16le(Value);
    TCipher_Rijndael cipher;
    cipher.SetMode(cmCBCx);
    // With no IV given, the vector is a block of 0xFF bytes encrypted under the key, so it depends
    // only on password and salt.
    cipher.Init(key, TBytes(), 0xFF);
    // Layout: 16-byte salt, then ciphertext as long as the UTF-16LE text, then the authentication
    // value, which TavDecrypt reads as the last 16 bytes; "abc" thus takes 16 + 6 + 16 = 38 bytes.
    TBytes data = salt;
    data += cipher.EncodeBinary(plain);  // before the authentication value, which ends the message
    data += cipher.CalcMAC();
    // The raw format maps each byte to one character from 0 to 255, which TavDecrypt undoes with
    // toLatin1.
    const QString out = Format == fmtMIME64
                            ? QString::fromLatin1(Base64Encode(reinterpret_cast<const std::uint8_t *>(data.constData()),
                                                               size_t(data.size())))
                            : QString::fromLatin1(data);
    // Only the intermediate buffers are wiped; the returned text stays.
    wipe(salt);
    wipe(pwd);
    wipe(key);
    wipe(plain);
    wipe(data);
    return out;
}

QString TavDecrypt(const QString &Value, const QString &Password, TDECFormat Format)
{
    TBytes b;
    if (Format == fmtMIME64) {
        // The Base64 text goes through toStdString, and the decoded bytes are then split as
        // TavEncrypt laid them out.
        const auto v = Base64Decode(Value.toStdString());
        b = TBytes(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
    } else {
        b = Value.toLatin1();
    }
    if (b.size() < 32)
        invalidData();  // no room for salt and authentication value
    // Everything between the salt and the last 16 bytes is ciphertext, so a 32-byte input decrypts
    // to empty text.
    const qsizetype dataSize = b.size() - 32;
    TBytes salt = b.left(16);
    const TBytes mac = b.mid(16 + dataSize, 16);
    TBytes pwd = utf16le(Password);
    TBytes key = KDFx(pwd, salt, TCipher_Rijndael::KeySize, 1);
    TCipher_Rijndael cipher;
    cipher.SetMode(cmCBCx);
    // The same mode, key and vector as TavEncrypt, so the chain, and with it the authentication
    // value, matches only for the right password and unchanged data.
    cipher.Init(key, TBytes(), 0xFF);
    TBytes plain = cipher.DecodeBinary(b.mid(16, dataSize));
    const TBytes check = cipher.CalcMAC();
    // Differences are ORed over all 16 bytes without stopping early.
    quint8 diff = 0;
    for (int i = 0; i < 16; ++i)
        diff |= quint8(check[i] ^ mac[i]);
    const QString text = fromUtf16le(plain);
    // The buffers are wiped before the check, so a mismatch throws after the decrypted bytes are
    // gone and the text is never returned.
    wipe(salt);
    wipe(pwd);
    wipe(key);
    wipe(plain);
    wipe(b);
    if (diff != 0)
        invalidData();
    return text;
}
