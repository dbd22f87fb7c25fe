// What a file reader reads: the bytes of an open regular file, or bytes in
// memory (tests and fuzz targets feed these to the very same parsing code).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>

class TReaderInput {
public:
    explicit TReaderInput(QByteArray Bytes);
    TReaderInput(TReaderInput &&Other) noexcept;
    TReaderInput &operator=(TReaderInput &&Other) noexcept;
    TReaderInput(const TReaderInput &) = delete;
    TReaderInput &operator=(const TReaderInput &) = delete;
    ~TReaderInput();

    // Opens Name through the runtime (regular files only, any name bytes).
    // False when it cannot be opened; Error then holds the system's message.
    bool Open(const QString &Name, QString *Error = nullptr, bool NoAtime = false);

    bool IsFile() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    const QByteArray &Bytes() const { return m_bytes; }
    int64_t Size() const;

    // Up to Length bytes from Offset; the count read (short at the end), -1 on error.
    int64_t ReadAt(int64_t Offset, void *Buffer, int64_t Length) const;
    // Everything, when it is at most MaxSize bytes; false when larger or unreadable.
    bool ReadAll(QByteArray &Out, int64_t MaxSize) const;
    // A stdio stream on its own descriptor for libraries that read FILE
    // (positioned at 0; the caller closes it). nullptr for bytes in memory.
    FILE *DupFile() const;

private:
    TReaderInput() = default;
    QByteArray m_bytes;
    int m_fd = -1;
};
