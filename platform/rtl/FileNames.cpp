/*
 * Converts between QString file names and POSIX byte paths, and opens or stats files by name.
 * DecodeFileName reads a name's bytes as UTF-8, but each byte that is not part of a valid sequence
 * becomes the lone surrogate U+DC00 | byte; EncodeFileName turns lone U+DC80..U+DCFF back into
 * those bytes, so names that are not valid UTF-8 survive a round trip. The open and stat helpers
 * pass every name through EncodeFileName and treat an empty encoded path as not found.
 */
#include "FileNames.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Length of the valid UTF-8 sequence at p (1..4), or 0 when it is not one.
int utf8SequenceLength(const unsigned char *p, const unsigned char *end)
{
    const unsigned c = p[0];
    if (c < 0x80)
        return 1;
    int len;
    unsigned min;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (end - p < len)
        return 0;
    // Keeps the lead byte's payload bits. Example: E2 82 AC gives 0xE2 & 0x0F = 2, then 0x82, then
    // 0x20AC.
    unsigned cp = c & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms (C0 80 yields 0, below 0x80), values above U+10FFFF and encoded
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

QString DecodeFileName(const char *bytes, qsizetype len)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const auto *end = p + len;
    bool ascii = true;
    bool valid = true;
    for (const unsigned char *q = p; q < end;) {
        if (*q < 0x80) {
            ++q;
            continue;
        }
        ascii = false;
        const int n = utf8SequenceLength(q, end);
        if (n == 0) {
            valid = false;
            break;
        }
        q += n;
    }
    // Bytes all below 0x80 read the same as Latin-1 and as UTF-8.
    if (ascii)
        return QString::fromLatin1(bytes, len);
    if (valid)
        return QString::fromUtf8(bytes, len);

    QString out;
    out.reserve(len);
    for (const unsigned char *q = p; q < end;) {
        const int n = utf8SequenceLength(q, end);
        if (n == 0) {
            // Only bytes 0x80 and above reach this point, so the result lies in U+DC80..U+DCFF;
            // byte 0xFF becomes U+DCFF.
            out.append(QChar(char16_t(0xDC00 | *q)));
            ++q;
        } else {
            out.append(QString::fromUtf8(reinterpret_cast<const char *>(q), n));
            q += n;
        }
    }
    return out;
}

QByteArray EncodeFileName(const QString &name)
{
    bool escaped = false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // A quick scan: without such a code unit, plain UTF-8 conversion is enough.
        if (u >= 0xDC80 && u <= 0xDCFF) {
            escaped = true;
            break;
        }
    }
    if (!escaped)
        return name.toUtf8();

    QByteArray out;
    out.reserve(name.size() * 3);
    const char16_t *s = reinterpret_cast<const char16_t *>(name.utf16());
    const qsizetype n = name.size();
    qsizetype run = 0;   // start of the pending run of ordinary text
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        const bool lowSurrogate = u >= 0xDC00 && u <= 0xDFFF;
        // A low surrogate right after a high surrogate belongs to a real pair and is not an
        // escape.
        const bool paired = lowSurrogate && i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF;
        if (u >= 0xDC80 && u <= 0xDCFF && !paired) {
            // Flushes the ordinary text before the escape as UTF-8, then the raw byte: "a",
            // U+DCFF, "b" gives 61 FF 62.
            out.append(QStringView(s + run, i - run).toUtf8());
            out.append(char(u & 0xFF));
            run = i + 1;
        }
    }
    out.append(QStringView(s + run, n - run).toUtf8());
    return out;
}

int OpenFileReadFd(const QString &Name, QString *Error, bool NoAtime)
{
    const QByteArray path = EncodeFileName(Name);
    int err = ENOENT;
    if (!path.isEmpty()) {
        // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_CLOEXEC keeps the
        // descriptor out of child processes.
        const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::open(path.constData(), NoAtime ? flags | O_NOATIME : flags);
        if (fd < 0 && NoAtime && errno == EPERM)  // O_NOATIME needs the file's owner
            fd = ::open(path.constData(), flags);
        if (fd < 0) {
            err = errno;
        } else {
            struct stat st {};
            // fstat checks the file that was actually opened, not the path a second time.
            if (::fstat(fd, &st) != 0)
                err = errno;
            else if (S_ISDIR(st.st_mode))
                err = EISDIR;
            else if (!S_ISREG(st.st_mode))
                err = EINVAL;  // pipes, devices, sockets: reading would wait or take others' data
            else
                return fd;
            ::close(fd);
        }
    }
    if (Error)
        *Error = qt_error_string(err);
    return -1;
}

bool OpenFileRead(QFile &f, const QString &Name, QString *Error)
{
    const int fd = OpenFileReadFd(Name, Error);
    if (fd < 0)
        return false;
    // AutoCloseHandle hands the descriptor to QFile; when open fails it is closed here.
    if (f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    if (Error)
        *Error = qt_error_string(EBADF);
    return false;
}

namespace {

bool statName(const QString &Name, struct stat &st)
{
    const QByteArray path = EncodeFileName(Name);
    // stat follows symbolic links, so a link to a regular file counts as a file.
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0;
}

} // namespace

bool FileExists(const QString &Name)
{
    struct stat st {};
    return statName(Name, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const QString &Name)
{
    struct stat st {};
    return statName(Name, st) && S_ISDIR(st.st_mode);
}
