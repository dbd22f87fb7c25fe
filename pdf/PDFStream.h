// Byte streams the writer writes to: the output file or memory.
#pragma once

#include "PDFTypes.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class TPDFStream {
public:
    virtual ~TPDFStream() = default;
    virtual void Write(const void *Buffer, std::size_t Count) = 0;
    virtual std::int64_t GetPosition() const = 0;
    void WriteString(const PDFString &s) { Write(s.data(), s.size()); }
};

class TPDFMemoryStream : public TPDFStream {
public:
    void Write(const void *Buffer, std::size_t Count) override;
    std::int64_t GetPosition() const override { return FPosition; }
    void SetPosition(std::int64_t Position);
    std::int64_t GetSize() const { return static_cast<std::int64_t>(FData.size()); }
    void SetSize(std::int64_t Size);
    void Clear();
    std::uint8_t *Memory() { return FData.data(); }
    const std::uint8_t *Memory() const { return FData.data(); }
    const std::vector<std::uint8_t> &Bytes() const { return FData; }
    // Copies the whole content, from position 0, to Output.
    void SaveToStream(TPDFStream &Output) const;

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

// Compresses what is written into a flate (zlib) stream.
class TPDFFlateWriter {
public:
    // Level: zlib's 0..9, or -1 for its default.
    explicit TPDFFlateWriter(TPDFMemoryStream &Out, int Level = -1);
    ~TPDFFlateWriter();
    TPDFFlateWriter(const TPDFFlateWriter &) = delete;
    TPDFFlateWriter &operator=(const TPDFFlateWriter &) = delete;
    void Write(const std::uint8_t *Data, std::size_t Count);
    void Finish();

private:
    void Run(const std::uint8_t *Data, std::size_t Count, int Flush);
    TPDFMemoryStream &FOut;
    struct TZ;
    TZ *FZ;
};

// The whole of Data compressed.
void FlateCompress(const TPDFMemoryStream &Data, TPDFMemoryStream &Out, int Level = -1);

// Creates (replaces) a file; every failed write raises EPDFError.
class TPDFFileStream : public TPDFStream {
public:
    explicit TPDFFileStream(const std::string &FileName);
    ~TPDFFileStream() override;
    TPDFFileStream(const TPDFFileStream &) = delete;
    TPDFFileStream &operator=(const TPDFFileStream &) = delete;
    void Write(const void *Buffer, std::size_t Count) override;
    std::int64_t GetPosition() const override { return FPosition; }
    // Flushes and closes; raises EPDFError when the data did not reach the file.
    void Close();

private:
    std::FILE *FFile = nullptr;
    std::int64_t FPosition = 0;
    std::string FFileName;
};
