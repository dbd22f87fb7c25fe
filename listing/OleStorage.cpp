/*
 * Reads OLE property sets: it finds a named stream inside a compound file and turns its bytes into
 * a map from property id to value. ReadCompoundPropertySet checks the file signature and opens the
 * file through libgsf with OpenCompound. It looks up the stream name from PropertySetStreamName,
 * reads up to MaxStreamSize bytes and hands them to ParsePropertySetStream. That parser locates
 * the wanted section, takes its code page first and decodes each value with ReadValue over a
 * bounds-checked Reader. libgsf is initialised once per process, on first use.
 */
#include "OleStorage.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Encoding.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <memory>
#include <mutex>

// ReadCompoundPropertySet finds the section for the first two identifiers under fixed stream
// names, and for others under a name derived from their bits.
const QUuid FMTID_SummaryInformation(0xF29F85E0, 0x4FF9, 0x1068, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9);
const QUuid FMTID_DocSummaryInformation(0xD5CDD502, 0x2E9C, 0x101B, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE);
const QUuid FMTID_MediaFileSummaryInformation(0x64440492, 0x4C8B, 0x11D1, 0x8B, 0x70, 0x08, 0x00, 0x36, 0xB1, 0x1A,
                                              0x03);

namespace {

// A property-set stream larger than this is not read.
constexpr int64_t MaxStreamSize = 16 << 20;

// Reads little-endian values from a byte array it does not own, so the array must outlive the
// Reader.
class Reader {
public:
    explicit Reader(const QByteArray &d) : m_d(reinterpret_cast<const uint8_t *>(d.constData())), m_n(d.size()) {}
    int64_t Size() const { return m_n; }
    bool Has(int64_t Offset, int64_t Length) const
    {
        // Compares Length with m_n - Offset rather than adding, so huge values cannot wrap.
        // Example with m_n = 10: Has(8, 2) is true and Has(8, 3) is false.
        return Offset >= 0 && Length >= 0 && Offset <= m_n && Length <= m_n - Offset;
    }
    // No bounds checks here; callers test Has first.
    uint16_t U16(int64_t o) const { return uint16_t(m_d[o] | (m_d[o + 1] << 8)); }
    uint32_t U32(int64_t o) const { return uint32_t(U16(o)) | (uint32_t(U16(o + 2)) << 16); }
    uint64_t U64(int64_t o) const { return uint64_t(U32(o)) | (uint64_t(U32(o + 4)) << 32); }
    const char *At(int64_t o) const { return reinterpret_cast<const char *>(m_d + o); }

    QUuid Guid(int64_t o) const
    {
        // The first three fields are read little-endian and the last eight bytes in stored order.
        return QUuid(U32(o), U16(o + 4), U16(o + 6), m_d[o + 8], m_d[o + 9], m_d[o + 10], m_d[o + 11], m_d[o + 12],
                     m_d[o + 13], m_d[o + 14], m_d[o + 15]);
    }

private:
    const uint8_t *m_d;
    int64_t m_n;
};

QString DecodeAnsi(const QByteArray &b, int CodePage)
{
    // Code page 1252, a missing code page (0) and any negative value are all decoded as
    // Windows-1252.
    if (CodePage == 1252 || CodePage <= 0)
        return Cp1252ToUnicode(b);
    if (CodePage == 65001)
        return QString::fromUtf8(b);
    // A code page without a known encoding also falls back to Windows-1252.
    if (auto enc = TEncoding::GetEncoding(CodePage))
        return enc->GetString(b);
    return Cp1252ToUnicode(b);
}

QString CutAtZero(QString s)
{
    const qsizetype z = s.indexOf(QChar(0));
    if (z >= 0)
        s.truncate(z);
    return s;
}

// One property's value at Offset (absolute) within the stream.
bool ReadValue(const Reader &r, int64_t Offset, int64_t SectionEnd, int CodePage, TPropValue &v)
{
    // Every read must stay inside both the stream and the section's declared end.
    if (!r.Has(Offset, 4) || Offset + 4 > SectionEnd)
        return false;
    // The type is the low 16 bits of the 4-byte value header; the value itself starts after it.
    v.Type = r.U16(Offset);
    const int64_t p = Offset + 4;
    auto fits = [&](int64_t len) { return r.Has(p, len) && p + len <= SectionEnd; };
    switch (v.Type) {
    case VT_I2:
        if (!fits(2))
            return false;
        // The 16-bit value is sign-extended through int16_t.
        v.Int = int16_t(r.U16(p));
        return true;
    case VT_I4:
        if (!fits(4))
            return false;
        v.Int = int32_t(r.U32(p));
        return true;
    case VT_FILETIME:
        if (!fits(8))
            return false;
        v.FileTime = r.U64(p);
        return true;
    case VT_LPSTR: {
        if (!fits(4))
            return false;
        // The length counts bytes, including any terminating zero.
        const int64_t len = r.U32(p);
        if (!fits(4 + len))
            return false;
        const QByteArray raw(r.At(p + 4), qsizetype(len));
        // Code page 1200 means the "ANSI" strings hold UTF-16, so they are decoded as such and cut
        // at the first zero character; other code pages cut at the first zero byte before
        // decoding.
        if (CodePage == 1200)
            v.Text = CutAtZero(Utf16BytesToString(raw, false));
        else
            v.Text = DecodeAnsi(raw.left(raw.indexOf('\0') < 0 ? raw.size() : raw.indexOf('\0')), CodePage);
        return true;
    }
    case VT_LPWSTR: {
        if (!fits(4))
            return false;
        const int64_t chars = r.U32(p);
        // A count that cannot fit in the rest of the section is rejected before its byte length is
        // used.
        if (chars > (SectionEnd - p) / 2 || !fits(4 + 2 * chars))
            return false;
        v.Text = CutAtZero(Utf16BytesToString(QByteArray(r.At(p + 4), qsizetype(2 * chars)), false));
        return true;
    }
    default:
        // Unsupported types still count as read, with only Type set.
        return true;  // kept with its type only
    }
}

} // namespace

bool ParsePropertySetStream(const QByteArray &Stream, const QUuid &Fmtid, TPropertySet &Out)
{
    // Out is cleared first, so every failure leaves it empty.
    Out.clear();
    const Reader r(Stream);
    // header: byte order, version, system, class id, number of sections
    if (!r.Has(0, 28) || r.U16(0) != 0xFFFE)
        return false;
    // Section entries follow the 28-byte header, 20 bytes each: a 16-byte format id, then a 4-byte
    // offset. The second entry starts at 48, its offset at 64.
    const int64_t sections = r.U32(24);
    int64_t section = -1;
    for (int64_t i = 0; i < sections; ++i) {
        const int64_t entry = 28 + i * 20;
        if (!r.Has(entry, 20))
            return false;
        // Only the first section with the wanted format id is used.
        if (r.Guid(entry) == Fmtid) {
            section = r.U32(entry + 16);
            break;
        }
    }
    if (section < 0 || !r.Has(section, 8))
        return false;
    const int64_t size = r.U32(section);
    const int64_t count = r.U32(section + 4);
    // The count is limited to what the 8-byte id/offset pairs can hold, so size 40 allows at most
    // 4 properties and the table reads below stay in bounds.
    if (size < 8 || !r.Has(section, size) || count > (size - 8) / 8)
        return false;
    const int64_t end = section + size;
    // the code page first: the strings depend on it
    int codePage = 1252;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t e = section + 8 + i * 8;
        if (r.U32(e) == 1) {
            TPropValue v;
            // Property id 1 holds the code page as a 16-bit value; casting through uint16_t turns
            // 65001, read back as -535, into 65001 again. If id 1 appears more than once, the last
            // one wins here.
            if (ReadValue(r, section + r.U32(e + 4), end, 0, v) && v.Type == VT_I2)
                codePage = int(uint16_t(v.Int));
        }
    }
    // Value offsets are relative to the section start.
    for (int64_t i = 0; i < count; ++i) {
        const int64_t e = section + 8 + i * 8;
        const uint32_t id = r.U32(e);
        // In this pass the first entry for a repeated id is kept; values that fail to read are
        // left out, and the parse still succeeds.
        if (id == 0 || Out.count(id))
            continue;  // the dictionary, or a repeated id
        TPropValue v;
        if (ReadValue(r, section + r.U32(e + 4), end, codePage, v))
            Out[id] = v;
    }
    return true;
}

QString PropertySetStreamName(const QUuid &Fmtid)
{
    if (Fmtid == FMTID_SummaryInformation)
        return QStringLiteral("\005SummaryInformation");
    if (Fmtid == FMTID_DocSummaryInformation)
        return QStringLiteral("\005DocumentSummaryInformation");
    // other sets: the identifier's 128 bits, five at a time, least significant first
    static const char map[] = "abcdefghijklmnopqrstuvwxyz012345";
    // The bytes are laid out as the identifier is stored: data1, data2 and data3 little-endian,
    // then data4 as is.
    uint8_t b[16];
    const uint32_t d1 = Fmtid.data1;
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(d1 >> (8 * i));
    b[4] = uint8_t(Fmtid.data2);
    b[5] = uint8_t(Fmtid.data2 >> 8);
    b[6] = uint8_t(Fmtid.data3);
    b[7] = uint8_t(Fmtid.data3 >> 8);
    for (int i = 0; i < 8; ++i)
        b[8 + i] = Fmtid.data4[i];
    QString name(QChar(5));
    // 128 bits in groups of five give 26 letters; the last group has only 3 bits. Each 5-bit value
    // picks one of the 32 characters of map, and the name starts with character 5.
    for (int bit = 0; bit < 128; bit += 5) {
        unsigned v = 0;
        for (int k = 0; k < 5 && bit + k < 128; ++k)
            if (b[(bit + k) / 8] & (1u << ((bit + k) % 8)))
                v |= 1u << k;
        name += QLatin1Char(map[v]);
    }
    return name;
}

namespace {

// Deleter for libgsf objects; a null pointer is skipped.
struct GObjectUnref {
    void operator()(void *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

GsfInput *OpenGsfInput(const TReaderInput &Input)
{
    // Initialisation and log silencing run once for the whole process, even with several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // damaged files are normal input here: no complaints on stderr
        for (const char *domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                              [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    });
    if (Input.IsFile()) {
        FILE *f = Input.DupFile();
        if (!f)
            return nullptr;
        // With FALSE, libgsf closes the duplicated FILE when the input is released; if no input is
        // created, the duplicate is closed here.
        GsfInput *in = gsf_input_stdio_new_FILE("", f, FALSE);
        if (!in)
            std::fclose(f);
        return in;
    }
    // The buffer is not handed over (FALSE), so libgsf never frees Input's bytes.
    return gsf_input_memory_new(reinterpret_cast<const guint8 *>(Input.Bytes().constData()), Input.Bytes().size(),
                                FALSE);
}

// Source owns the raw input; callers declare it before the infile, so the infile is destroyed
// first.
GsfInfile *OpenCompound(const TReaderInput &Input, GPtr<GsfInput> &Source)
{
    // the header signature first: libgsf need not look at other files
    static const char magic[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                                  char(0xA1), char(0xB1), char(0x1A), char(0xE1)};
    char head[8] = {};
    // Input whose first 8 bytes are not the compound-file signature is rejected before libgsf sees
    // it.
    if (Input.ReadAt(0, head, 8) != 8 || memcmp(head, magic, 8) != 0)
        return nullptr;
    Source.reset(OpenGsfInput(Input));
    if (!Source)
        return nullptr;
    GError *err = nullptr;
    GsfInfile *ole = gsf_infile_msole_new(Source.get(), &err);
    // The error text is not used; a failed open shows up as a null result.
    if (err)
        g_error_free(err);
    return ole;
}

} // namespace

// True only when the signature matches and libgsf can open the file as a compound document.
bool IsCompoundFile(const TReaderInput &Input)
{
    GPtr<GsfInput> source;
    GPtr<GsfInfile> ole(OpenCompound(Input, source));
    return bool(ole);
}

bool ReadCompoundPropertySet(const TReaderInput &Input, const QUuid &Fmtid, TPropertySet &Out)
{
    Out.clear();
    GPtr<GsfInput> source;
    GPtr<GsfInfile> ole(OpenCompound(Input, source));
    if (!ole)
        return false;
    // names in compound files compare without regard to case
    const QString wanted = PropertySetStreamName(Fmtid);
    const int n = gsf_infile_num_children(ole.get());
    // Only the top-level streams are searched, and the first name that matches decides the result.
    for (int i = 0; i < n; ++i) {
        const char *name = gsf_infile_name_by_index(ole.get(), i);
        if (!name || QString::compare(QString::fromUtf8(name), wanted, Qt::CaseInsensitive) != 0)
            continue;
        GPtr<GsfInput> stream(gsf_infile_child_by_index(ole.get(), i));
        if (!stream)
            return false;
        // Negative sizes and streams above 16 MiB (16 << 20 bytes) are refused.
        const gsf_off_t size = gsf_input_size(stream.get());
        if (size < 0 || size > MaxStreamSize)
            return false;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && !gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8 *>(data.data())))
            return false;
        // An empty stream reaches the parser, which rejects it because the 28-byte header is
        // missing.
        return ParsePropertySetStream(data, Fmtid, Out);
    }
    return false;
}
