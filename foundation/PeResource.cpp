/*
 * Finds and decodes the version resource of a PE file read through a QIODevice. readHeaders walks
 * the DOS and PE headers to get the file kind, the resource directory's RVA and the section table,
 * and PeImage::offsetOf maps each RVA to a file offset only when the whole range lies in one
 * section's raw data. PeReadVersionResource descends the three directory levels with
 * readDirectory, reads the data entry and then the blob, and hands the blob to
 * PeParseVersionBlock. PeParseVersionBlock builds a Block tree with parseBlock under a depth limit
 * and a shared block budget, then copies the fixed info, string tables and translations out of
 * that tree.
 */
#include "PeResource.h"

#include <QIODevice>
#include <algorithm>

namespace {

constexpr uint16_t kResourceTypeVersion = 16;
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
// Caps the section count taken from the header, so a forged count cannot ask for a huge section
// table.
constexpr int kMaxSections = 1024;
constexpr int kMaxBlockDepth = 8;
// Total blocks parseBlock may visit in one resource; together with the depth limit it bounds work
// on a hostile blob.
constexpr int kMaxBlocks = 20000;
// The root block's length is a 16-bit count, so no version resource is longer.
constexpr qint64 kMaxVersionResource = 0xFFFF;

// Little-endian reads from raw bytes; callers must have checked that 2 or 4 bytes are present.
uint16_t u16(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return uint16_t(b[0] | (b[1] << 8));
}

uint32_t u32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// Random access with every read checked against the file's size.
class FileReader {
public:
    explicit FileReader(QIODevice &d) : m_dev(d), m_size(d.size()) {}
    qint64 size() const { return m_size; }
    bool read(qint64 off, qint64 len, QByteArray &out)
    {
        // Written as len > m_size - off rather than off + len > m_size, so a huge len cannot
        // overflow the sum.
        if (off < 0 || len < 0 || off > m_size || len > m_size - off)
            return false;
        if (!m_dev.seek(off))
            return false;
        out = m_dev.read(len);
        // A short read counts as failure, so callers can index the returned bytes without checking
        // their size again.
        return out.size() == len;
    }

private:
    QIODevice &m_dev;
    qint64 m_size;
};

struct Section {
    uint32_t va;
    uint32_t rawSize;
    uint32_t rawPtr;
};

struct PeImage {
    TPeFileKind kind = TPeFileKind::NotExecutable;
    uint32_t resourceRva = 0;
    uint32_t resourceSize = 0;
    QList<Section> sections;

    // File offset of [rva, rva + len) when it lies wholly in one section's
    // raw data; -1 otherwise.
    qint64 offsetOf(uint64_t rva, uint64_t len, qint64 fileSize) const
    {
        for (const Section &s : sections) {
            // Picks the section whose raw data contains rva. A virtual tail beyond rawSize is not
            // matched, because it has no bytes in the file.
            if (rva < s.va || rva - s.va >= s.rawSize)
                continue;
            uint64_t inSection = rva - s.va;
            if (len > s.rawSize - inSection)
                return -1;
            // Example: a section with va 0x1000, rawSize 0x200 and rawPtr 0x400, given rva 0x1010
            // and len 16, yields offset 0x410.
            uint64_t off = uint64_t(s.rawPtr) + inSection;
            if (off > uint64_t(fileSize) || len > uint64_t(fileSize) - off)
                return -1;
            return qint64(off);
        }
        return -1;
    }
};

PeImage readHeaders(FileReader &r)
{
    PeImage img;
    QByteArray dos;
    if (!r.read(0, 2, dos) || dos != "MZ")
        return img;
    // The kind is raised step by step, so a file that stops early still reports the furthest level
    // it reached.
    img.kind = TPeFileKind::DosExecutable;
    QByteArray b;
    // Offset 0x3C holds the file offset of the PE signature.
    if (!r.read(0x3C, 4, b))
        return img;
    const qint64 pe = u32(b.constData());
    QByteArray hdr;
    // 24 bytes: the four-byte signature followed by the 20-byte COFF header, which holds the
    // section count at 6, the optional header size at 20 and the characteristics at 22.
    if (!r.read(pe, 24, hdr) || !hdr.startsWith(QByteArray("PE\0\0", 4)))
        return img;
    const int sectionCount = u16(hdr.constData() + 6);
    const int optSize = u16(hdr.constData() + 20);
    const uint16_t characteristics = u16(hdr.constData() + 22);
    const qint64 opt = pe + 24;
    QByteArray oh;
    if (optSize < 2 || !r.read(opt, optSize, oh))
        return img;
    const uint16_t magic = u16(oh.constData());
    int countAt, dirAt;
    // PE32 and PE32+ optional headers differ in layout, so the data-directory count and the data
    // directories sit at different offsets.
    if (magic == 0x10B) {
        countAt = 92;
        dirAt = 96;
    } else if (magic == 0x20B) {
        countAt = 108;
        dirAt = 112;
    } else {
        return img;
    }
    // Set before the directory checks, so a valid image without a resource directory still reports
    // Program or Library.
    img.kind = (characteristics & 0x2000) ? TPeFileKind::Library : TPeFileKind::Program;
    if (countAt + 4 > optSize)
        return img;
    const uint32_t dirCount = u32(oh.constData() + countAt);
    // The resource directory is entry 2, and each entry is 8 bytes; dirCount > 2 below makes sure
    // that entry exists.
    const int resDir = dirAt + 2 * 8;
    if (dirCount > 2 && resDir + 8 <= optSize) {
        img.resourceRva = u32(oh.constData() + resDir);
        img.resourceSize = u32(oh.constData() + resDir + 4);
    }
    if (sectionCount > kMaxSections)
        return img;
    QByteArray st;
    if (!r.read(opt + optSize, qint64(sectionCount) * 40, st))
        return img;
    for (int i = 0; i < sectionCount; ++i) {
        const char *s = st.constData() + i * 40;
        // Section header fields: VirtualAddress at 12, SizeOfRawData at 16 and PointerToRawData at
        // 20 in each 40-byte entry.
        img.sections.append({u32(s + 12), u32(s + 16), u32(s + 20)});
    }
    return img;
}

struct DirEntry {
    uint32_t name;
    uint32_t data;
    bool isDir() const { return data & 0x80000000u; }
    uint32_t offset() const { return data & 0x7FFFFFFFu; }
    // A set high bit marks a string name, so only numeric ids can match.
    bool hasId(uint16_t id) const { return !(name & 0x80000000u) && name == id; }
};

// The entries of the resource directory at `offset` within the resource
// data.
bool readDirectory(FileReader &r, const PeImage &img, uint32_t offset, QList<DirEntry> &entries)
{
    entries.clear();
    const uint64_t rva = uint64_t(img.resourceRva) + offset;
    qint64 at = img.offsetOf(rva, 16, r.size());
    QByteArray h;
    if (at < 0 || !r.read(at, 16, h))
        return false;
    // Named and id entry counts from the 16-byte header. The range is then checked again with all
    // entries included, so the entry array must lie in one section too.
    const int n = u16(h.constData() + 12) + u16(h.constData() + 14);
    at = img.offsetOf(rva, 16 + uint64_t(n) * 8, r.size());
    QByteArray e;
    if (at < 0 || !r.read(at + 16, qint64(n) * 8, e))
        return false;
    for (int i = 0; i < n; ++i)
        entries.append({u32(e.constData() + i * 8), u32(e.constData() + i * 8 + 4)});
    return true;
}

// ---------------------------------------------------------------- version blocks

struct Block {
    QString key;
    uint16_t type = 0;
    qsizetype valueAt = 0;
    qsizetype valueLen = 0;  // bytes, clipped to the block
    QList<Block> children;
};

qsizetype align4(qsizetype v)
{
    // Rounds up to a multiple of 4, for example 13 to 16 and 16 to 16.
    return (v + 3) & ~qsizetype(3);
}

// One block at `off` that must end by `limit`. Children that do not fit end
// the list of children; the block itself then still counts.
bool parseBlock(const QByteArray &d, qsizetype off, qsizetype limit, int depth, int &budget, Block &out)
{
    if (depth > kMaxBlockDepth || --budget < 0)
        return false;
    if (off < 0 || off + 6 > limit)
        return false;
    const qsizetype length = u16(d.constData() + off);
    const qsizetype valueLength = u16(d.constData() + off + 2);
    out.type = u16(d.constData() + off + 4);
    if (length < 6 || off + length > limit)
        return false;
    const qsizetype end = off + length;
    qsizetype p = off + 6;
    // For key "ABC" at off 0 the key runs from 6 to 12 and the terminator ends at 14, which align4
    // rounds to 16.
    while (p + 2 <= end && u16(d.constData() + p) != 0) {
        out.key += QChar(char16_t(u16(d.constData() + p)));
        p += 2;
    }
    if (p + 2 > end)
        return false;  // key without its terminator
    p = align4(p + 2);
    // Type 1 means text, whose length is counted in 16-bit units. valueLength 5 thus means 10
    // bytes, and if the block ends at 20 with valueAt 16, valueLen is clipped to 4.
    const qsizetype valueBytes = out.type == 1 ? valueLength * 2 : valueLength;
    out.valueAt = std::min(p, end);
    out.valueLen = std::clamp<qsizetype>(end - out.valueAt, 0, valueBytes);
    p = align4(p + valueBytes);
    while (p + 6 <= end) {
        Block child;
        // A malformed child stops the scan but keeps the children read so far and the parent.
        if (!parseBlock(d, p, end, depth + 1, budget, child))
            break;
        // Re-read here because Block does not store its length; parseBlock has already checked it
        // against end.
        const qsizetype childLength = u16(d.constData() + p);
        out.children.append(std::move(child));
        p = align4(p + childLength);
    }
    return true;
}

// Text of a string value: up to its terminator, never past the block.
QString textValue(const QByteArray &d, const Block &b)
{
    QString s;
    for (qsizetype p = b.valueAt; p + 2 <= b.valueAt + b.valueLen; p += 2) {
        char16_t c = char16_t(u16(d.constData() + p));
        if (c == 0)
            break;
        s += QChar(c);
    }
    return s;
}

bool sameKey(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TPeVersionResource::QueryString(const QString &table, const QString &name, QString &value) const
{
    for (const TPeStringTable &t : StringTables) {
        // Only the first table whose key matches is searched. A missing name there returns false
        // even if a later table has the same key.
        if (t.Key.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const TPeStringEntry &e : t.Strings) {
            if (e.Key.compare(name, Qt::CaseInsensitive) == 0) {
                value = e.Value;
                return true;
            }
        }
        return false;
    }
    return false;
}

bool PeParseVersionBlock(const QByteArray &data, TPeVersionResource &out)
{
    // Reset first, so a failed parse leaves no stale data from an earlier call.
    out = TPeVersionResource();
    Block root;
    int budget = kMaxBlocks;
    if (!parseBlock(data, 0, data.size(), 0, budget, root) || !sameKey(root.key, "VS_VERSION_INFO"))
        return false;
    // 13 fields of 4 bytes make the 52 bytes, and the signature must match before any field is
    // trusted.
    if (root.valueLen >= 52 && u32(data.constData() + root.valueAt) == kFixedSignature) {
        const char *f = data.constData() + root.valueAt;
        TPeFixedFileInfo &x = out.Fixed;
        uint32_t *fields[] = {&x.Signature, &x.StrucVersion, &x.FileVersionMS, &x.FileVersionLS,
                              &x.ProductVersionMS, &x.ProductVersionLS, &x.FileFlagsMask, &x.FileFlags,
                              &x.FileOS, &x.FileType, &x.FileSubtype, &x.FileDateMS, &x.FileDateLS};
        for (int i = 0; i < 13; ++i)
            *fields[i] = u32(f + 4 * i);
        out.HasFixedInfo = true;
    }
    for (const Block &info : root.children) {
        if (sameKey(info.key, "StringFileInfo")) {
            for (const Block &table : info.children) {
                TPeStringTable t;
                t.Key = table.key;
                for (const Block &str : table.children)
                    t.Strings.append({str.key, textValue(data, str)});
                out.StringTables.append(std::move(t));
            }
        } else if (sameKey(info.key, "VarFileInfo")) {
            for (const Block &var : info.children) {
                if (!sameKey(var.key, "Translation"))
                    continue;
                // Each translation is 4 bytes: language, then code page. A trailing partial pair
                // is ignored.
                for (qsizetype p = var.valueAt; p + 4 <= var.valueAt + var.valueLen; p += 4)
                    out.Translations.append({u16(data.constData() + p), u16(data.constData() + p + 2)});
            }
        }
    }
    return true;
}

TPeFileKind PeFileKind(QIODevice &file)
{
    FileReader r(file);
    return readHeaders(r).kind;
}

bool PeReadVersionResource(QIODevice &file, TPeVersionResource &out)
{
    out = TPeVersionResource();
    FileReader r(file);
    const PeImage img = readHeaders(r);
    if ((img.kind != TPeFileKind::Program && img.kind != TPeFileKind::Library) || img.resourceRva == 0)
        return false;

    // Three levels: type, name, language. Exactly three, so an entry that
    // points back at its own directory cannot lead anywhere.
    QList<DirEntry> entries;
    if (!readDirectory(r, img, 0, entries))
        return false;
    auto type = std::find_if(entries.cbegin(), entries.cend(),
                             [](const DirEntry &e) { return e.hasId(kResourceTypeVersion); });
    if (type == entries.cend() || !type->isDir())
        return false;
    // Offsets in directory entries are relative to the start of the resource data, which
    // readDirectory adds to resourceRva.
    const uint32_t namesAt = type->offset();
    if (!readDirectory(r, img, namesAt, entries) || entries.isEmpty())
        return false;
    // Prefers the resource with id 1 and falls back to the first entry.
    auto name = std::find_if(entries.cbegin(), entries.cend(), [](const DirEntry &e) { return e.hasId(1); });
    if (name == entries.cend())
        name = entries.cbegin();
    if (!name->isDir())
        return false;
    if (!readDirectory(r, img, name->offset(), entries) || entries.isEmpty())
        return false;
    // The first language is taken; it must be a data entry, not another directory.
    const DirEntry lang = entries.first();
    if (lang.isDir())
        return false;

    QByteArray dataEntry;
    const qint64 entryAt = img.offsetOf(uint64_t(img.resourceRva) + lang.offset(), 16, r.size());
    if (entryAt < 0 || !r.read(entryAt, 16, dataEntry))
        return false;
    // The data entry's RVA is image-relative rather than resource-relative, so it goes straight to
    // offsetOf.
    const uint32_t dataRva = u32(dataEntry.constData());
    const qint64 dataSize = std::min<qint64>(u32(dataEntry.constData() + 4), kMaxVersionResource);
    const qint64 dataAt = img.offsetOf(dataRva, uint64_t(dataSize), r.size());
    QByteArray blob;
    // Below 6 bytes not even a block header fits.
    if (dataAt < 0 || dataSize < 6 || !r.read(dataAt, dataSize, blob))
        return false;
    return PeParseVersionBlock(blob, out);
}
