/*
 * Derives the standard security handler's entries from passwords and permissions, then encrypts
 * strings and streams per object with RC4 or AES-128 in CBC mode. InitDocumentSecurity must run
 * first. It fills the TPDFSecurity record with state, file ID, permission value, /O, /U and file
 * key. CryptString, CryptStreamToStream, CryptedSize and EncryptDictionaryEntries only read that
 * record. Each object gets its own key from the file key and its ID.
 */
#include "PDFSecurity.h"

#include "PDFMisc.h"
#include "PDFStream.h"

#include "platform/crypto/Aes.h"
#include "platform/crypto/CryptoRandom.h"
#include "platform/crypto/Md5.h"
#include "platform/crypto/Rc4.h"

#include <chrono>
#include <cstring>

namespace {

// The fixed 32-byte padding appended to short passwords; revision 2 also encrypts it alone for the
// user entry.
const std::uint8_t Padding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                  0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                  0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

using Block32 = std::array<std::uint8_t, 32>;

// Passwords longer than 32 bytes are cut. Shorter ones are filled from the padding: a 5-byte
// password keeps its 5 bytes, then the first 27 padding bytes.
Block32 PadPassword(const PDFString &Password)
{
    Block32 r;
    std::size_t n = std::min<std::size_t>(Password.size(), 32);
    std::memcpy(r.data(), Password.data(), n);
    std::memcpy(r.data() + n, Padding, 32 - n);
    return r;
}

// Key bytes: 5 for 40-bit RC4, 16 for both 128-bit modes.
int KeyLength(TPDFSecurityState State) { return State == ss40RC4 ? 5 : 16; }

void RC4(const std::uint8_t *Key, int KeyLen, std::uint8_t *Data, std::size_t Length)
{
    TRC4State st;
    RC4Init(st, Key, KeyLen);
    RC4Crypt(st, Data, Data, Length);
}

// The 19 extra rounds of revisions 3 and 4, each with the key XORed by the round.
void RC4Rounds(const std::uint8_t *Key, int KeyLen, std::uint8_t *Data, std::size_t Length)
{
    // k holds 16 bytes, which KeyLength never exceeds. Round i uses each key byte XOR i, so byte
    // 0x10 becomes 0x11 in round 1.
    std::uint8_t k[16];
    for (int i = 1; i <= 19; ++i) {
        for (int j = 0; j < KeyLen; ++j)
            k[j] = std::uint8_t(Key[j] ^ i);
        RC4(k, KeyLen, Data, Length);
    }
}

// Hashes the first Length bytes of the digest 50 more times, in place.
void Rehash50(TMD5Digest &d, int Length)
{
    for (int i = 0; i < 50; ++i)
        xCalcMD5(d.data(), std::size_t(Length), d);
}

// Handles digits and upper-case hex letters: 'C' gives 12.
std::uint8_t HexValue(char c)
{
    return std::uint8_t(c <= '9' ? c - '0' : c - 'A' + 10);
}

// Turns the hex text back into 16 bytes, two digits each. A shorter text leaves the remaining
// bytes zero.
std::array<std::uint8_t, 16> IdBytes(const PDFString &FileID)
{
    std::array<std::uint8_t, 16> r{};
    for (int i = 0; i < 16 && 2 * i + 1 < int(FileID.size()); ++i)
        r[i] = std::uint8_t(HexValue(FileID[2 * i]) << 4 | HexValue(FileID[2 * i + 1]));
    return r;
}

// The key is an MD5 over the file key, the low three ID bytes, two zero generation bytes, and
// "sAlT" for AES. For 40-bit RC4 that is 10 bytes, and Length becomes min(5+5,16) = 10. The
// 128-bit modes use all 16 digest bytes.
TMD5Digest ObjectKey(const TPDFSecurity &Security, int ID, int &Length)
{
    const int n = KeyLength(Security.State);
    std::uint8_t buf[16 + 5 + 4];
    std::memcpy(buf, Security.Key.data(), std::size_t(n));
    buf[n] = std::uint8_t(ID);
    buf[n + 1] = std::uint8_t(ID >> 8);
    buf[n + 2] = std::uint8_t(ID >> 16);
    buf[n + 3] = 0;
    buf[n + 4] = 0;
    std::size_t len = std::size_t(n) + 5;
    if (Security.State == ss128AES) {
        std::memcpy(buf + len, "sAlT", 4);
        len += 4;
    }
    TMD5Digest d;
    xCalcMD5(buf, len, d);
    Length = std::min(n + 5, 16);
    return d;
}

std::vector<std::uint8_t> AESEncrypt(const TMD5Digest &Key, const std::uint8_t *Data, std::size_t Length)
{
    // There are always 1 to 16 padding bytes, each holding the count: 20 data bytes get 12 bytes
    // of 12, and 32 get a full block of 16s. A random, unencrypted IV leads the output.
    const std::size_t pad = 16 - Length % 16;
    std::vector<std::uint8_t> out(16 + Length + pad);
    RandomBytes(out.data(), 16);
    std::memcpy(out.data() + 16, Data, Length);
    std::memset(out.data() + 16 + Length, int(pad), pad);
    std::uint8_t iv[16];
    std::memcpy(iv, out.data(), 16);
    TAESContext ctx;
    aes_set_key(ctx, Key.data());
    aes_cbc_encrypt(ctx, iv, out.data() + 16, Length + pad, out.data() + 16);
    return out;
}

} // namespace

// Resets the record first. Must precede every other function here, since they read the state, key
// and ID it stores.
void InitDocumentSecurity(TPDFSecurity &Security, TPDFSecurityState State, TPDFSecurityPermissions Options,
                          const PDFString &UserPassword, const PDFString &OwnerPassword,
                          const PDFString &FileName)
{
    Security = TPDFSecurity{};
    Security.State = State;

    // The identifier also keys the encryption: the time and random bytes keep
    // two documents of one name apart.
    {
        TMD5Context ctx;
        MD5Init(ctx);
        MD5Update(ctx, FileName.data(), FileName.size());
        // Clock ticks since the epoch, split into 8 bytes with the low byte first.
        std::int64_t now = std::chrono::system_clock::now().time_since_epoch().count();
        std::uint8_t t[8];
        for (int i = 0; i < 8; ++i)
            t[i] = std::uint8_t(std::uint64_t(now) >> (8 * i));
        MD5Update(ctx, t, 8);
        std::uint8_t rnd[16];
        RandomBytes(rnd, 16);
        MD5Update(ctx, rnd, 16);
        TMD5Digest d;
        MD5Final(ctx, d);
        Security.FileID = DigestToStr(d);
    }
    // With no encryption, only the file ID is set.
    if (State == ssNone)
        return;

    const bool rev2 = State == ss40RC4;
    const int n = KeyLength(State);
    // Bits 7 and up are preset, and for later revisions bits 13 and up. Each option adds one bit:
    // revision 2 with print and copy gives 0xFFFFFFD4, stored as -44.
    std::uint32_t p = rev2 ? 0xFFFFFFC0u : 0xFFFFF0C0u;
    if (Options.Contains(coPrint)) p |= 4;
    if (Options.Contains(coModifyStructure)) p |= 8;
    if (Options.Contains(coCopyInformation)) p |= 16;
    if (Options.Contains(coModifyAnnotation)) p |= 32;
    if (!rev2) {
        if (Options.Contains(coFillAnnotation)) p |= 0x100;
        if (Options.Contains(coExtractInfo)) p |= 0x200;
        if (Options.Contains(coAssemble)) p |= 0x400;
        if (Options.Contains(coPrintHi)) p |= 0x800;
    }
    Security.Permission = std::int32_t(p);

    // Without an owner password the user password takes its place; the
    // padding string alone would let anyone derive the file key.
    const Block32 user = PadPassword(UserPassword);
    const Block32 owner = PadPassword(OwnerPassword.empty() ? UserPassword : OwnerPassword);

    // /O
    TMD5Digest ok;
    // The owner key is the MD5 of the padded owner password, rehashed 50 times for revisions 3 and
    // 4. Its first n bytes encrypt the padded user password.
    xCalcMD5(owner.data(), 32, ok);
    if (!rev2)
        Rehash50(ok, 16);
    Block32 o = user;
    RC4(ok.data(), n, o.data(), 32);
    if (!rev2)
        RC4Rounds(ok.data(), n, o.data(), 32);
    // /O is these 32 encrypted bytes. The file key below hashes them, so this step must come
    // first.
    Security.Owner.assign(reinterpret_cast<const char *>(o.data()), 32);

    // File key
    const auto id = IdBytes(Security.FileID);
    // The file key is an MD5 over the padded user password, /O, the permission value low byte
    // first and the 16 ID bytes. Only its first n bytes are kept.
    TMD5Context ctx;
    MD5Init(ctx);
    MD5Update(ctx, user.data(), 32);
    MD5Update(ctx, o.data(), 32);
    const std::uint8_t pb[4] = {std::uint8_t(p), std::uint8_t(p >> 8), std::uint8_t(p >> 16), std::uint8_t(p >> 24)};
    MD5Update(ctx, pb, 4);
    MD5Update(ctx, id.data(), 16);
    TMD5Digest key;
    MD5Final(ctx, key);
    if (!rev2)
        Rehash50(key, 16);
    Security.Key = {};
    std::memcpy(Security.Key.data(), key.data(), std::size_t(n));

    // /U
    Block32 u{};
    // Revision 2 encrypts the padding with the file key. Later revisions encrypt the MD5 of
    // padding and ID with 20 RC4 passes.
    if (rev2) {
        std::memcpy(u.data(), Padding, 32);
        RC4(Security.Key.data(), n, u.data(), 32);
    } else {
        MD5Init(ctx);
        MD5Update(ctx, Padding, 32);
        MD5Update(ctx, id.data(), 16);
        TMD5Digest h;
        MD5Final(ctx, h);
        std::memcpy(u.data(), h.data(), 16);
        RC4(Security.Key.data(), n, u.data(), 16);
        RC4Rounds(Security.Key.data(), n, u.data(), 16);
        // Arbitrary filler; readers compare only the first 16 bytes.
        for (int i = 16; i < 32;) {
            // Only values below 200 are kept, giving bytes 32 to 231; the others are drawn again.
            std::uint8_t r;
            RandomBytes(&r, 1);
            if (r < 200)
                u[i++] = std::uint8_t(32 + r);
        }
    }
    Security.User.assign(reinterpret_cast<const char *>(u.data()), 32);
}

// Without encryption S passes unchanged. RC4 keeps the length, while AES puts the IV in front and
// pads. With Escape the result is escaped and wrapped in parentheses.
PDFString CryptString(const TPDFSecurity &Security, const PDFString &S, int ID, bool Escape)
{
    PDFString r;
    if (Security.State == ssNone)
        r = S;
    else {
        int len = 0;
        const TMD5Digest key = ObjectKey(Security, ID, len);
        if (Security.State == ss128AES) {
            auto out = AESEncrypt(key, reinterpret_cast<const std::uint8_t *>(S.data()), S.size());
            r.assign(reinterpret_cast<const char *>(out.data()), out.size());
        } else {
            r = S;
            RC4(key.data(), len, reinterpret_cast<std::uint8_t *>(r.data()), r.size());
        }
    }
    if (Escape)
        return '(' + EscapeSpecialChar(r) + ')';
    return r;
}

void CryptStringToStream(const TPDFSecurity &Security, TPDFStream &Stream, const PDFString &S, int ID)
{
    Stream.WriteString(CryptString(Security, S, ID, false));
}

void CryptStreamToStream(const TPDFSecurity &Security, TPDFMemoryStream &Data, TPDFStream &Output, int ID)
{
    if (Security.State == ssNone) {
        Data.SaveToStream(Output);
        return;
    }
    int len = 0;
    const TMD5Digest key = ObjectKey(Security, ID, len);
    if (Security.State == ss128AES) {
        auto out = AESEncrypt(key, Data.Memory(), std::size_t(Data.GetSize()));
        Output.Write(out.data(), out.size());
    } else {
        // RC4 works on Data's memory in place, so Data holds ciphertext afterwards.
        RC4(key.data(), len, Data.Memory(), std::size_t(Data.GetSize()));
        Data.SaveToStream(Output);
    }
}

// Matches AESEncrypt's output: 20 becomes 16+32 = 48 (16 IV, 20 data, 12 padding), and 32 becomes
// 64.
std::int64_t CalcAESSize(std::int64_t Size) { return Size - Size % 16 + 32; }

std::int64_t CryptedSize(const TPDFSecurity &Security, std::int64_t Size)
{
    return Security.State == ss128AES ? CalcAESSize(Size) : Size;
}

// Entries of the /Encrypt dictionary: V and R follow the state, and AES adds one crypt filter used
// for both streams and strings.
std::vector<PDFString> EncryptDictionaryEntries(const TPDFSecurity &Security)
{
    std::vector<PDFString> r{"/Filter /Standard"};
    switch (Security.State) {
    case ss40RC4: r.insert(r.end(), {"/V 1", "/R 2"}); break;
    case ss128RC4: r.insert(r.end(), {"/V 2", "/R 3", "/Length 128"}); break;
    case ss128AES:
        r.insert(r.end(), {"/V 4", "/R 4", "/Length 128",
                           "/CF<</StdCF<</CFM/AESV2/Length 16/AuthEvent/DocOpen>>>>/StmF/StdCF/StrF/StdCF"});
        break;
    case ssNone: break;
    }
    r.push_back("/P " + IStr(Security.Permission));
    // /O and /U are raw bytes, so they are escaped inside literal strings.
    r.push_back("/O (" + EscapeSpecialChar(Security.Owner) + ")");
    r.push_back("/U (" + EscapeSpecialChar(Security.User) + ")");
    return r;
}
