/*
 * Checks the CRC32, MD5 and SHA-1 of files against fixed values, and for a file larger than one
 * read block against md5sum, sha1sum and Python's zlib. It also covers the hex format of CRC
 * values, open failures and cancelling.
 */
#include "listing/CRC.h"

#include "common/TestFiles.h"
#include "ReaderFixtures.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(CRC, KnownChecksumsOfFiles)
{
    QTemporaryDir dir;
    struct Case {
        QByteArray Content;
        const char *Crc, *Md5, *Sha1;
    } cases[] = {
        {"abc", "352441C2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"", "0000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const Case &c : cases) {
        const QString path = writeFile(dir, "f", c.Content);
        EXPECT_EQ(CRC32CalcFile(path), c.Crc);
        EXPECT_EQ(FileChecksum(path, TChecksumKind::MD5), c.Md5);
        EXPECT_EQ(FileChecksum(path, TChecksumKind::SHA1), c.Sha1);
    }
    // more than one block, compared with the standard tools
    QByteArray big(3 * (1 << 20) + 17, '\0');
    // The bytes follow a varying pattern, so a mistake at a block boundary changes the result.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 3);
    const QString path = writeFile(dir, "gross", big);
    // md5sum and sha1sum print the hash followed by the file name, so only the first 32 or 40
    // characters are compared.
    EXPECT_EQ(FileChecksum(path, TChecksumKind::MD5), RunTool("md5sum", {path}).left(32));
    EXPECT_EQ(FileChecksum(path, TChecksumKind::SHA1), RunTool("sha1sum", {path}).left(40));
    EXPECT_EQ(CRC32CalcFile(path), RunTool("python3", {"-c", "import zlib,sys;print('%X' % zlib.crc32(open(sys.argv[1],'rb').read()))", path}));
}

TEST(CRC, FormatsAndFailures)
{
    struct Case {
        uint32_t Value;
        const char *Text;
    } cases[] = {{0, "0000"}, {0xF, "000F"}, {0xABCD, "ABCD"}, {0x1ABCD, "1ABCD"}, {0xFFFFFFFF, "FFFFFFFF"}};
    for (const Case &c : cases)
        EXPECT_EQ(CRC32ToStr(c.Value), c.Text);

    QTemporaryDir dir;
    EXPECT_THROW(CRC32CalcFile(dir.filePath("fehlt")), EFOpenError);
    // A folder cannot be read as a file and raises the same error as a missing file.
    EXPECT_THROW(FileChecksum(dir.path(), TChecksumKind::MD5), EFOpenError);
    // asked once per block: a cancel ends with nothing
    const QString path = writeFile(dir, "f", QByteArray(3 << 20, 'a'));
    int asked = 0;
    // The callback returns true on its second call, which cancels during the second block of the 3
    // MiB file; the result is then empty.
    EXPECT_EQ(FileChecksum(path, TChecksumKind::SHA1, [&] { return ++asked == 2; }), "");
    EXPECT_EQ(asked, 2);
}
