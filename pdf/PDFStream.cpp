/*
 * Implements the writer's byte sinks: a growable memory buffer with a movable write position, and
 * a file opened with "wb" (so an existing file is replaced) whose failed writes raise EPDFError.
 * It also provides a zlib deflate front end that appends its compressed output to a memory stream.
 * A TPDFFlateWriter takes its data in Write calls and then exactly one Finish, because only Finish
 * flushes what zlib still holds. FlateCompress runs that sequence over a whole memory stream.
 */
#include "PDFStream.h"

#include <cerrno>
#include <cstring>
#include <zlib.h>

void TPDFMemoryStream::Write(const void *Buffer, std::size_t Count)
{
    if (!Count)
        return;
    // A write inside the data overwrites it, and a write past the end grows the buffer: 5 bytes at
    // position 3 of 4 bytes leaves 8 bytes with the position at 8.
    std::size_t end = static_cast<std::size_t>(FPosition) + Count;
    if (end > FData.size())
        FData.resize(end);
    std::memcpy(FData.data() + FPosition, Buffer, Count);
    FPosition = static_cast<std::int64_t>(end);
}

void TPDFMemoryStream::SetPosition(std::int64_t Position)
{
    if (Position < 0)
        Position = 0;
    if (Position > GetSize())
        Position = GetSize();
    FPosition = Position;
}

void TPDFMemoryStream::SetSize(std::int64_t Size)
{
    FData.resize(static_cast<std::size_t>(Size < 0 ? 0 : Size));
    // Keeps the position inside the data after a shrink, the same limit SetPosition applies.
    if (FPosition > GetSize())
        FPosition = GetSize();
}

void TPDFMemoryStream::Clear()
{
    FData.clear();
    FData.shrink_to_fit();
    FPosition = 0;
}

void TPDFMemoryStream::SaveToStream(TPDFStream &Output) const
{
    Output.Write(FData.data(), FData.size());
}

TPDFFileStream::TPDFFileStream(const std::string &FileName) : FFileName(FileName)
{
    FFile = std::fopen(FileName.c_str(), "wb");
    if (!FFile)
        throw EPDFError("Cannot create file \"" + FileName + "\": " + std::strerror(errno));
}

TPDFFileStream::~TPDFFileStream()
{
    if (FFile)
        std::fclose(FFile);
}

void TPDFFileStream::Write(const void *Buffer, std::size_t Count)
{
    if (!FFile)
        throw EPDFError("Stream write error");
    if (Count && std::fwrite(Buffer, 1, Count, FFile) != Count)
        throw EPDFError("Stream write error");
    FPosition += static_cast<std::int64_t>(Count);
}

void TPDFFileStream::Close()
{
    if (!FFile)
        return;
    // The file is closed even when the flush fails. FFile is cleared before raising, so neither
    // the destructor nor a second Close closes it again, and a later Write raises.
    bool ok = std::fflush(FFile) == 0;
    ok = std::fclose(FFile) == 0 && ok;
    FFile = nullptr;
    if (!ok)
        throw EPDFError("Stream write error");
}

struct TPDFFlateWriter::TZ {
    z_stream Z{};
};

TPDFFlateWriter::TPDFFlateWriter(TPDFMemoryStream &Out, int Level) : FOut(Out), FZ(new TZ)
{
    if (deflateInit(&FZ->Z, Level) != Z_OK) {
        // A throwing constructor does not run the destructor, so the allocated state is freed
        // here.
        delete FZ;
        throw EPDFError("Flate compression not available");
    }
}

TPDFFlateWriter::~TPDFFlateWriter()
{
    deflateEnd(&FZ->Z);
    delete FZ;
}

void TPDFFlateWriter::Write(const std::uint8_t *Data, std::size_t Count) { Run(Data, Count, Z_NO_FLUSH); }

void TPDFFlateWriter::Finish() { Run(nullptr, 0, Z_FINISH); }

void TPDFFlateWriter::Run(const std::uint8_t *Data, std::size_t Count, int Flush)
{
    z_stream &z = FZ->Z;
    z.next_in = const_cast<Bytef *>(Data);
    z.avail_in = uInt(Count);
    std::uint8_t buf[16384];
    int rc;
    // deflate leaves avail_out at zero while it has more output. With Z_FINISH the loop also
    // continues until Z_STREAM_END, so all pending data reaches FOut.
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = deflate(&z, Flush);
        if (rc == Z_STREAM_ERROR)
            throw EPDFError("Flate compression failed");
        FOut.Write(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0 || (Flush == Z_FINISH && rc != Z_STREAM_END));
}

void FlateCompress(const TPDFMemoryStream &Data, TPDFMemoryStream &Out, int Level)
{
    TPDFFlateWriter z(Out, Level);
    z.Write(Data.Memory(), std::size_t(Data.GetSize()));
    z.Finish();
}
