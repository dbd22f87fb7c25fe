/*
 * Wraps either an owned file descriptor or an in-memory byte array behind one read interface; m_fd
 * >= 0 selects the file side, otherwise m_bytes is used. Moves hand the descriptor over and leave
 * -1 behind, so only one object closes it. File reads go through pread at explicit offsets, so the
 * shared file position does not matter and DupFile can rewind its duplicate.
 */
#include "ReaderInput.h"

#include "platform/rtl/FileNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TReaderInput::TReaderInput(QByteArray Bytes) : m_bytes(std::move(Bytes)) {}

TReaderInput::TReaderInput(TReaderInput &&Other) noexcept
    : m_bytes(std::move(Other.m_bytes)), m_fd(std::exchange(Other.m_fd, -1))
{
}

TReaderInput &TReaderInput::operator=(TReaderInput &&Other) noexcept
{
    // Without this check, self-assignment would close the descriptor it is about to take over.
    if (this != &Other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_bytes = std::move(Other.m_bytes);
        m_fd = std::exchange(Other.m_fd, -1);
    }
    return *this;
}

TReaderInput::~TReaderInput()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The earlier descriptor is closed and held bytes dropped, so after a failed open the object is
// empty and IsFile is false.
bool TReaderInput::Open(const QString &Name, QString *Error, bool NoAtime)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_bytes.clear();
    m_fd = OpenFileReadFd(Name, Error, NoAtime);
    return m_fd >= 0;
}

int64_t TReaderInput::Size() const
{
    if (m_fd < 0)
        return m_bytes.size();
    struct stat st {};
    // A failed fstat reports size 0 rather than an error.
    return ::fstat(m_fd, &st) == 0 ? int64_t(st.st_size) : 0;
}

int64_t TReaderInput::ReadAt(int64_t Offset, void *Buffer, int64_t Length) const
{
    if (Offset < 0 || Length < 0)
        return -1;
    if (m_fd < 0) {
        if (Offset >= m_bytes.size())
            return 0;
        const int64_t n = std::min<int64_t>(Length, m_bytes.size() - Offset);
        std::memcpy(Buffer, m_bytes.constData() + Offset, size_t(n));
        return n;
    }
    int64_t done = 0;
    // pread may return fewer bytes than asked, so the loop continues until Length is met, retries
    // on EINTR, and stops early at end of file.
    while (done < Length) {
        const ssize_t n = ::pread(m_fd, static_cast<char *>(Buffer) + done, size_t(Length - done), off_t(Offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool TReaderInput::ReadAll(QByteArray &Out, int64_t MaxSize) const
{
    Out.clear();
    if (m_fd < 0) {
        if (m_bytes.size() > MaxSize)
            return false;
        Out = m_bytes;
        return true;
    }
    // Read in pieces: the size may change under us, and never beyond MaxSize + 1.
    constexpr int64_t Chunk = 1 << 16;
    int64_t pos = 0;
    for (;;) {
        if (pos > MaxSize) {
            Out.clear();
            return false;
        }
        // At most MaxSize + 1 bytes are requested in total, so an oversized file shows itself by
        // one extra byte. With MaxSize 100, the first read asks for 101. A full 101 pushes pos
        // past the limit and the next turn fails, while a 100-byte file comes back short and
        // succeeds.
        const int64_t want = std::min<int64_t>(Chunk, MaxSize + 1 - pos);
        Out.resize(qsizetype(pos + want));
        const int64_t n = ReadAt(pos, Out.data() + pos, want);
        if (n < 0) {
            Out.clear();
            return false;
        }
        pos += n;
        if (n < want) {
            Out.resize(qsizetype(pos));
            return pos <= MaxSize || (Out.clear(), false);
        }
    }
}

FILE *TReaderInput::DupFile() const
{
    if (m_fd < 0)
        return nullptr;
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    FILE *f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    std::rewind(f);  // the duplicate shares the offset
    return f;
}
