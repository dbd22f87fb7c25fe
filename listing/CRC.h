// Checksums of whole files: CRC-32 (zlib), MD5 and SHA-1 (libgcrypt).
#pragma once

#include "ReaderInput.h"

#include <QString>
#include <cstdint>
#include <functional>

enum class TChecksumKind { CRC32, MD5, SHA1 };

// Asked once per block; true stops the work.
using TCancelQuery = std::function<bool()>;

// The checksum of everything Input holds, read in blocks of 1 MiB: CRC-32 as
// CRC32ToStr, MD5 and SHA-1 as lower-case hexadecimal. Empty when cancelled.
// Raises EInOutError when a read fails.
QString ChecksumOf(const TReaderInput &Input, TChecksumKind Kind, const TCancelQuery &Cancelled = {});

// The checksum of the file FileName; raises EFOpenError when it cannot be
// opened, EInOutError when it cannot be read.
QString FileChecksum(const QString &FileName, TChecksumKind Kind, const TCancelQuery &Cancelled = {});

QString CRC32CalcFile(const QString &FileName, const TCancelQuery &Cancelled = {});

// Upper-case hexadecimal, at least four digits: 0000ABCD gives "ABCD".
QString CRC32ToStr(uint32_t Value);
