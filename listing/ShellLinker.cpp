/*
 * Parses a shell shortcut held in a TReaderInput into TLinkInfo. GetLinkInfo reads the whole file,
 * up to 1 MiB, into memory and checks the fixed header and class identifier. It then walks the
 * optional blocks in the order the flag word announces them: the item-identifier list, the
 * link-information block and the counted strings. Each range is checked with Bytes::Has before it
 * is read, and LinkInfoTarget assembles the target path from the link-information block.
 */
#include "ShellLinker.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Encoding.h"

#include <QUuid>

namespace {

// A shortcut larger than this is not read.
constexpr int64_t MaxLinkSize = 1 << 20;

enum : uint32_t {
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
};

// A little-endian view over a byte array it does not own, so the array must outlive it. Only Has
// checks bounds, so every U16, U32 and Mid call must follow a Has for the same range.
class Bytes {
public:
    explicit Bytes(const QByteArray &d) : m_d(reinterpret_cast<const uint8_t *>(d.constData())), m_n(d.size()) {}
    // Written as len <= m_n - o so that the sum o + len cannot overflow.
    bool Has(int64_t o, int64_t len) const { return o >= 0 && len >= 0 && o <= m_n && len <= m_n - o; }
    uint16_t U16(int64_t o) const { return uint16_t(m_d[o] | (m_d[o + 1] << 8)); }
    uint32_t U32(int64_t o) const { return uint32_t(U16(o)) | (uint32_t(U16(o + 2)) << 16); }
    QByteArray Mid(int64_t o, int64_t len) const { return QByteArray(reinterpret_cast<const char *>(m_d + o), qsizetype(len)); }
    // A zero-terminated text from o to End at most.
    QString Ansi(int64_t o, int64_t End) const
    {
        int64_t e = o;
        // Stops at the first zero byte, at End, or at the end of the data, whichever comes first;
        // the zero itself is not included.
        while (e < End && e < m_n && m_d[e])
            ++e;
        return Cp1252ToUnicode(Mid(o, e - o));
    }
    QString Wide(int64_t o, int64_t End) const
    {
        int64_t e = o;
        // Steps one UTF-16 code unit at a time and stops at a zero unit or where a whole unit
        // would pass End or the data.
        while (e + 1 < End && e + 1 < m_n && U16(e))
            e += 2;
        return Utf16BytesToString(Mid(o, e - o), false);
    }

private:
    const uint8_t *m_d;
    int64_t m_n;
};

// The target path from the link information at Offset.
QString LinkInfoTarget(const Bytes &b, int64_t Offset, int64_t Size)
{
    const int64_t end = Offset + Size;
    if (Size < 28 || !b.Has(Offset, 28))
        return {};
    const int64_t headerSize = b.U32(Offset + 4);
    const uint32_t flags = b.U32(Offset + 8);
    // Offsets inside the block are relative to its start and must lie strictly inside it; 0 counts
    // as absent.
    auto at = [&](int field) -> int64_t {   // an offset field, absolute; -1 when out of range
        const int64_t o = b.U32(Offset + field);
        return o > 0 && o < Size ? Offset + o : -1;
    };
    // Only a header of at least 0x24 bytes carries the Unicode offsets at 0x1C and 0x20; a shorter
    // header falls back to the ANSI offsets at 16 and 24.
    const bool unicode = headerSize >= 0x24 && b.Has(Offset, 0x24);
    QString suffix;
    if (unicode && at(0x20) >= 0)
        suffix = b.Wide(at(0x20), end);
    else if (at(24) >= 0)
        suffix = b.Ansi(at(24), end);
    // a network share first, as Windows does when asked for the UNC form
    if ((flags & 2) && at(20) >= 0) {
        const int64_t net = at(20);
        if (b.Has(net, 20)) {
            const int64_t netSize = b.U32(net);
            const int64_t nameOff = b.U32(net + 8);
            // The share name must start inside the network block, and the whole network block must
            // end within the link-information block.
            if (nameOff > 0 && nameOff < netSize && net + netSize <= end) {
                const QString share = b.Ansi(net + nameOff, net + netSize);
                if (!share.isEmpty())
                    return suffix.isEmpty() ? share : share + '\\' + suffix;
            }
        }
    }
    // Flag bit 1 marks a local base path, which is joined to the suffix without a separator. When
    // there is no usable share and this bit is clear, the target stays empty.
    if (flags & 1) {
        QString base;
        if (unicode && at(0x1C) >= 0)
            base = b.Wide(at(0x1C), end);
        else if (at(16) >= 0)
            base = b.Ansi(at(16), end);
        return base + suffix;
    }
    return {};
}

} // namespace

TShowState CmdShowToShowState(int ShowCmd)
{
    switch (ShowCmd) {
    case 2:
    case 7:
        return ssMinimized;
    case 3:
        return ssMaximized;
    default:
        return ssNormal;
    }
}

bool GetLinkInfo(const TReaderInput &Input, TLinkInfo &Info)
{
    // Info is reset first so that every failure leaves it empty; the result is built in r and
    // copied only on success.
    Info = TLinkInfo();
    QByteArray data;
    if (!Input.ReadAll(data, MaxLinkSize))
        return false;
    const Bytes b(data);
    static const QUuid ShellLinkClass(0x00021401, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
    // The first four bytes must hold 0x4C, and the 76 checked bytes also cover the class
    // identifier and the fields at 56, 60 and 64.
    if (!b.Has(0, 76) || b.U32(0) != 0x4C)
        return false;
    const QUuid cls(b.U32(4), b.U16(8), b.U16(10), uint8_t(data[12]), uint8_t(data[13]), uint8_t(data[14]),
                    uint8_t(data[15]), uint8_t(data[16]), uint8_t(data[17]), uint8_t(data[18]), uint8_t(data[19]));
    if (cls != ShellLinkClass)
        return false;
    const uint32_t flags = b.U32(20);
    TLinkInfo r;
    r.IconIndex = int32_t(b.U32(56));
    r.ShowState = CmdShowToShowState(int(b.U32(60)));
    r.HotKey = b.U16(64);
    int64_t pos = 76;
    bool haveIdList = false, haveLinkInfo = false;
    if (flags & HasLinkTargetIDList) {
        if (!b.Has(pos, 2))
            return false;
        const int64_t size = b.U16(pos);
        // A size the data cannot hold rejects the whole shortcut, because every later block would
        // then be misplaced.
        if (!b.Has(pos + 2, size))
            return false;
        r.CLSID = b.Mid(pos + 2, size);
        haveIdList = true;
        pos += 2 + size;
    }
    if (flags & HasLinkInfo) {
        if (!b.Has(pos, 4))
            return false;
        const int64_t size = b.U32(pos);
        // The block's size includes its own four-byte count, so a size under 4 is rejected, and
        // pos moves past the whole block.
        if (size < 4 || !b.Has(pos, size))
            return false;
        r.Target = LinkInfoTarget(b, pos, size);
        haveLinkInfo = true;
        pos += size;
    }
    if (!haveIdList && !haveLinkInfo)
        return false;
    // the strings, each a count of characters and the characters
    const bool unicode = flags & IsUnicode;
    QString iconText;
    // The five strings follow in this fixed order. The relative path has no field, so it is read
    // only to step past it.
    QString *targets[] = {&r.Description, nullptr, &r.WorkDir, &r.Parameters, &iconText};
    const uint32_t bits[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation};
    for (int i = 0; i < 5; ++i) {
        if (!(flags & bits[i]))
            continue;
        // A truncated string ends the loop but keeps the fields read so far, and the shortcut
        // still counts as read.
        if (!b.Has(pos, 2))
            break;
        const int64_t chars = b.U16(pos);
        // Counts are in characters, so a Unicode string of 5 characters spans 10 bytes after its
        // 2-byte count.
        const int64_t len = unicode ? 2 * chars : chars;
        if (!b.Has(pos + 2, len))
            break;
        const QString s = unicode ? b.Wide(pos + 2, pos + 2 + len) : b.Ansi(pos + 2, pos + 2 + len);
        if (targets[i])
            *targets[i] = s;
        pos += 2 + len;
    }
    // Without its own icon location, the icon falls back to the target path.
    r.IconPath = iconText.isEmpty() ? r.Target : iconText;
    Info = r;
    return true;
}

bool GetLinkInfo(const QString &FileName, TLinkInfo &Info)
{
    Info = TLinkInfo();
    TReaderInput in{QByteArray()};
    return in.Open(FileName) && GetLinkInfo(in, Info);
}
