/*
 * Computes checksums of whole inputs. ChecksumOf reads a TReaderInput in 1 MiB blocks at rising
 * offsets and feeds each block to zlib's crc32 or to a THash for MD5 or SHA-1. FileChecksum opens
 * the named file, advises sequential reading and passes it on; CRC32CalcFile fixes the kind to
 * CRC-32. The cancel query is asked before every block.
 */
#include "CRC.h"

#include "platform/crypto/Hash.h"
#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <optional>
#include <vector>
#include <zlib.h>

QString CRC32ToStr(uint32_t Value)
{
    // Pads to four digits but never cuts: 0x1A gives "001A", and 0x12345678 stays "12345678".
    return QString::number(Value, 16).toUpper().rightJustified(4, '0');
}

QString ChecksumOf(const TReaderInput &Input, TChecksumKind Kind, const TCancelQuery &Cancelled)
{
    constexpr int64_t Block = 1 << 20;
    std::vector<unsigned char> buf(Block);
    uLong crc = crc32(0L, Z_NULL, 0);
    std::optional<THash> hash;
    if (Kind != TChecksumKind::CRC32)
        hash.emplace(Kind == TChecksumKind::MD5 ? THashAlgo::MD5 : THashAlgo::SHA1);
    for (int64_t pos = 0;;) {
        if (Cancelled && Cancelled())
            return {};
        // Only a read of 0 ends the loop; a short block just advances pos by n.
        const int64_t n = Input.ReadAt(pos, buf.data(), Block);
        if (n < 0)
            throw EInOutError(QStringLiteral("Die Datei kann nicht gelesen werden."));
        if (n == 0)
            break;
        if (hash)
            hash->Update(buf.data(), size_t(n));
        else
            crc = crc32(crc, buf.data(), uInt(n));
        pos += n;
    }
    if (hash)
        return QString::fromStdString(hash->FinalHex());
    return CRC32ToStr(uint32_t(crc));
}

QString FileChecksum(const QString &FileName, TChecksumKind Kind, const TCancelQuery &Cancelled)
{
    TReaderInput in{QByteArray()};
    QString err;
    if (!in.Open(FileName, &err, true))
        throw EFOpenError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden. %2").arg(FileName, err));
    ::posix_fadvise(in.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return ChecksumOf(in, Kind, Cancelled);
}

QString CRC32CalcFile(const QString &FileName, const TCancelQuery &Cancelled)
{
    return FileChecksum(FileName, TChecksumKind::CRC32, Cancelled);
}
