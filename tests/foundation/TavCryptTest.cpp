/*
 * Checks the cipher layer: the key derivation functions, Rijndael in the supported feedback modes
 * against fixed reference output, argument and state errors, the salted TavEncrypt/TavDecrypt text
 * format with its authentication value, stream encoding and passwords kept in settings. seq and
 * utf16 build input bytes, and the fixed salt kSalt makes TavEncrypt output repeatable wherever a
 * test compares it with a fixed text.
 */
#include "foundation/TavCrypt.h"
#include "foundation/TavIniUtil.h"
#include "foundation/TavMemIni.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Bytes from, from+1, ... cut to 8 bits, so seq(0, 16) gives 00 to 0F.
TBytes seq(int from, int count)
{
    TBytes b;
    for (int i = 0; i < count; ++i)
        b.append(char(from + i));
    return b;
}

// UTF-16LE, low byte first, two bytes per unit: "geheim" gives 12 bytes.
TBytes utf16(const QString &s)
{
    TBytes b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

const TBytes kSalt = seq(0, 16);

}  // namespace

TEST(TavCrypt, KeyDerivation)
{
    // The password goes in as UTF-16LE bytes.
    EXPECT_EQ(KDFx(utf16(QStringLiteral("geheim")), kSalt, 32, 1).toHex(),
              QByteArray("25788a4b923588e18e25b3180a60aaa3a6705c6cecde7d53741b0043fa85bdab"));
    // KDF2 is the counter construction; its first block is one plain hash.
    EXPECT_EQ(KDF2(QByteArray("abc"), QByteArray(), 64), Whirlpool0(QByteArray("abc") + QByteArray(4, '\0')));
    // 100 bytes need two blocks; the output is cut to the length asked for.
    EXPECT_EQ(KDF2(QByteArray("abc"), QByteArray("s"), 100).size(), 100);
    EXPECT_EQ(MGFx(QByteArray("x"), 8), KDFx(QByteArray("x"), QByteArray(), 8));
}

TEST(TavCrypt, EmptyValueWithFixedSalt)
{
    // Only the fixed salt makes this output repeatable; the empty value decodes back to empty.
    EXPECT_EQ(TavEncrypt(QString(), QStringLiteral("geheim"), fmtMIME64, kSalt),
              QStringLiteral("AAECAwQFBgcICQoLDA0OD7VfSZ03k3qTTwDvplOWolQ="));
    EXPECT_EQ(TavDecrypt(QStringLiteral("AAECAwQFBgcICQoLDA0OD7VfSZ03k3qTTwDvplOWolQ="), QStringLiteral("geheim")),
              QString());
}

// Each mode against the same computation by openssl enc -aes-256-... -nopad.
TEST(TavCrypt, ModesMatchTheStandardModes)
{
    const TBytes key = seq(0, 32);
    const TBytes iv = QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
    struct Case {
        TCipherMode mode;
        int length;
        const char *cipherHex;
    };
    const Case cases[] = {
        {cmECBx, 48, "93d81120b620bb4d7e8dbfabe6bf90dc4a5fdf6acb953ceefd636acc79b2d0d31338e235a5a937c5604e30c893df8f2d"},
        {cmCBCx, 48, "3af6c70d5de3250fd030317284749c305a2e28432e2159adf8324e1cb9eae30d54d4eb0c6cb33e6f589117227d951497"},
        {cmCFB8, 37, "6a18fe77ae17f317e604c5b7e64a30209aaac142e93d451ec1924f085643a74b2935548fbc"},
        {cmCFBx, 37, "6afa5e7e1d932bce80a8398c31c1287ae6a822b26e93a77054239a13b5dbc268554d7ad887"},
        {cmOFBx, 37, "6afa5e7e1d932bce80a8398c31c1287afe916f396c3bef95aa5819270af6ed704c1a5128f0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(CipherModeName(c.mode).toStdString());
        const TBytes plain = seq(100, c.length);
        TCipher_Rijndael enc;
        enc.SetMode(c.mode);
        // ECB takes no IV; the other modes all start from the same one.
        enc.Init(key, c.mode == cmECBx ? TBytes() : iv);
        // In two calls; the stream modes continue a started block.
        const int first = c.mode == cmECBx || c.mode == cmCBCx ? 16 : 5;
        TBytes out = enc.EncodeBinary(plain.left(first));
        out += enc.EncodeBinary(plain.mid(first));
        EXPECT_EQ(out.toHex(), QByteArray(c.cipherHex));

        TCipher_Rijndael dec;
        dec.SetMode(c.mode);
        dec.Init(key, c.mode == cmECBx ? TBytes() : iv);
        // A fresh cipher with the same key and IV decodes the whole output in one call.
        EXPECT_EQ(dec.DecodeBinary(out), plain);
    }
}

TEST(TavCrypt, OtherModesRoundTrip)
{
    const TBytes key = seq(7, 32);
    for (TCipherMode m : {cmCTSx, cmOFB8, cmCFS8, cmCFSx}) {
        // The lengths cover empty input, one short of a block, a whole block, one past it and two
        // blocks plus 8.
        for (int len : {0, 1, 15, 16, 17, 40}) {
            const TBytes plain = seq(33, len);
            TCipher_Rijndael c;
            c.SetMode(m);
            c.Init(key);
            const TBytes coded = c.EncodeBinary(plain);
            const TBytes mac = c.CalcMAC();
            // Init with the same key resets the state; decoding must end with the same MAC as
            // encoding did.
            c.Init(key);
            EXPECT_EQ(c.DecodeBinary(coded), plain) << CipherModeName(m).toStdString() << " " << len;
            EXPECT_EQ(c.CalcMAC(), mac);
        }
    }
}

TEST(TavCrypt, StateAndArgumentErrors)
{
    TCipher_Rijndael c;
    // A 33-byte key and a 17-byte IV are refused, and so is encoding before Init.
    EXPECT_THROW(c.Init(seq(0, 33)), ECipherException);
    EXPECT_THROW(c.Init(seq(0, 32), seq(0, 17)), ECipherException);
    TBytes b(3, 'x');
    EXPECT_THROW(c.Encode(b.constData(), b.data(), 3), ECipherException);  // not initialised

    c.Init(seq(0, 32));
    // 20 bytes are one block plus a 4-byte tail; the padded tail closes the message.
    c.EncodeBinary(TBytes(20, 'a'));  // a tail: padded, nothing may follow
    try {
        c.EncodeBinary(TBytes(1, 'a'));
        FAIL();
    } catch (const ECipherException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cipher has already been padded, cannot process message"));
    }
    c.SetMode(cmECBx);
    c.Init(seq(0, 32));
    try {
        c.EncodeBinary(TBytes(5, 'a'));
        FAIL();
    } catch (const ECipherException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Message length for cmECBx must be a multiple of 16 bytes"));
    }
    // CalcMAC is refused in this state too.
    EXPECT_THROW(c.CalcMAC(), ECipherException);
    // A 15-byte salt is refused.
    EXPECT_THROW(TavEncrypt(QStringLiteral("x"), QStringLiteral("p"), fmtMIME64, seq(0, 15)), ECipherException);
}

TEST(TavCrypt, ValuesRoundTripInTheExpectedLength)
{
    const QString pool = QStringLiteral("aÄöüß€\U0001F600xyz");
    for (int n = 0; n <= 40; ++n) {
        QString v;
        while (v.size() < n)
            v += pool[v.size() % pool.size()];
        v.truncate(n);  // may split a surrogate pair: any UTF-16 units survive
        const QString coded = TavEncrypt(v, QStringLiteral("Pässwort"));
        // The raw text is 16 salt bytes, 2 bytes per UTF-16 unit and 16 more; +2 rounds up to
        // whole base64 groups: n = 9 gives 50 bytes and 4 * (52 / 3) = 68 characters.
        EXPECT_EQ(coded.size(), 4 * ((32 + 2 * n + 2) / 3)) << n;
        EXPECT_EQ(TavDecrypt(coded, QStringLiteral("Pässwort")), v) << n;
    }
    const QString a = TavEncrypt(QStringLiteral("gleich"), QStringLiteral("k"));
    const QString b = TavEncrypt(QStringLiteral("gleich"), QStringLiteral("k"));
    // Without a given salt a fresh one is used, so equal inputs code differently and still decode.
    EXPECT_NE(a, b);
    EXPECT_EQ(TavDecrypt(b, QStringLiteral("k")), QStringLiteral("gleich"));
}

TEST(TavCrypt, DamagedTextsAreRefused)
{
    const QString coded = TavEncrypt(QStringLiteral("Geheimnis"), QStringLiteral("schluessel"), fmtMIME64, kSalt);
    auto refused = [](const QString &text, const QString &pwd) {
        try {
            TavDecrypt(text, pwd);
        } catch (const ECipherException &e) {
            return e.Message() == QStringLiteral("Invalid data");
        }
        return false;
    };
    EXPECT_TRUE(refused(coded, QStringLiteral("schluesseL")));
    EXPECT_TRUE(refused(QStringLiteral("AAAA"), QStringLiteral("k")));
    EXPECT_TRUE(refused(QString(), QStringLiteral("k")));
    // Salt, authentication value and the ciphertext bytes still in the feedback
    // register at the end (the last 16) are covered. Earlier ciphertext bytes are
    // not: the construction authenticates only the final feedback, and stored
    // texts must stay readable, so it stays as it is.
    TBytes raw = QByteArray::fromBase64(coded.toLatin1());
    // 16 salt bytes, 18 ciphertext bytes for the 9 units and a 16-byte authentication value.
    ASSERT_EQ(raw.size(), 16 + 18 + 16);
    for (int i = 0; i < raw.size(); ++i) {
        // Ciphertext occupies bytes 16 to 33, of which 18 to 33 are the last 16; only 16 and 17
        // lie outside them.
        if (i >= 16 && i < 18)
            continue;
        TBytes damaged = raw;
        // Flips the lowest bit of one byte at a time.
        damaged[i] = char(damaged[i] ^ 0x01);
        EXPECT_TRUE(refused(QString::fromLatin1(damaged.toBase64()), QStringLiteral("schluessel"))) << i;
    }
    // Line breaks put into a stored text are skipped.
    QString wrapped = coded;
    wrapped.insert(10, QStringLiteral("\r\n"));
    EXPECT_EQ(TavDecrypt(wrapped, QStringLiteral("schluessel")), QStringLiteral("Geheimnis"));
}

TEST(TavCrypt, StreamsAndFiles)
{
    const TBytes key = seq(1, 32);
    TBytes data;
    for (int i = 0; i < 20000; ++i)
        data.append(char(i * 31));
    QBuffer in(&data), out;
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    // Encoding starts at the stream's current position, 3 bytes in; -1 reads to the end.
    in.seek(3);
    TCipher_Rijndael c;
    c.Init(key);
    qint64 last = -1;
    // The third callback argument is the position reached; the last call reports all 19997 bytes.
    c.EncodeStream(in, out, -1, [&](qint64, qint64, qint64 pos) { last = pos; });
    EXPECT_EQ(last, data.size() - 3);
    TCipher_Rijndael once;
    once.Init(key);
    // Chunks of 8192 keep the whole-block stream the same as one call (the tail last).
    EXPECT_EQ(out.data(), once.EncodeBinary(data.mid(3)));
}

TEST(TavCrypt, PasswordsInTheSettings)
{
    TTavMemIniFile ini{QString()};
    INI_WritePassword2(ini, QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("owner"), QStringLiteral("key"));
    // An empty password is stored as an empty string, not coded.
    INI_WritePassword2(ini, QStringLiteral("S"), QStringLiteral("E"), QString(), QStringLiteral("key"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("E"), QStringLiteral("-")), QString());
    EXPECT_EQ(INI_ReadPassword2(ini, QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("key")),
              QStringLiteral("owner"));
    // A damaged entry or another key reads as empty instead of stopping the load.
    EXPECT_EQ(INI_ReadPassword2(ini, QStringLiteral("S"), QStringLiteral("P"), QStringLiteral("other")), QString());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("kaputt"));
    // A value that is no coded text also reads as empty.
    EXPECT_EQ(INI_ReadPassword2(ini, QStringLiteral("S"), QStringLiteral("D"), QStringLiteral("key")), QString());
}
