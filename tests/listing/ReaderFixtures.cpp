/*
 * Builds in-memory sample files for reader tests: zip archives through libzip, OLE property sets
 * and compound files through libgsf, PDFs through qpdf, and shell link and PCM WAV files by hand.
 * The hand-built formats go through LEWriter, which appends little-endian values to its Data
 * buffer. The Prop helpers each encode one typed property value, which MakePropertySet places
 * after an id and offset table. Every builder except MakeZip passes its result to SaveSeed under a
 * per-format name before returning it.
 */
#include "ReaderFixtures.h"

#include "platform/rtl/Cp1252.h"

#include <QTemporaryDir>
#include <QFile>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <zip.h>

// Must come before the qpdf headers to affect them.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

// Writes the entries to a zip file in a temporary directory and returns the file's bytes; the
// directory is removed when dir goes out of scope. Names are stored with the UTF-8 flag.
QByteArray MakeZip(const std::vector<std::pair<QString, QByteArray>> &Entries)
{
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + "/t.zip").toUtf8();
    int err = 0;
    zip_t *z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto &[name, content] : Entries) {
        // libzip reads the buffers at close: keep copies alive until then
        void *copy = malloc(size_t(content.size()) + 1);
        memcpy(copy, content.constData(), size_t(content.size()));
        // The last argument 1 tells libzip to free the copy itself once it has used it.
        zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(content.size()), 1);
        zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written only at close, so the file is read after this.
    zip_close(z);
    QFile f(QString::fromUtf8(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The first three GUID fields are written little-endian and the final eight bytes as they are.
void LEWriter::Guid(const QUuid &g)
{
    U32(g.data1);
    U16(g.data2);
    U16(g.data3);
    for (uchar b : g.data4)
        Data.append(char(b));
}

// Variant type 2 (VT_I2): the 16-bit value plus two zero bytes, keeping four-byte alignment.
PropEntry PropI2(uint32_t Id, int16_t v)
{
    LEWriter w;
    w.U32(2);
    w.U16(uint16_t(v));
    w.U16(0);
    return {Id, w.Data};
}

// Variant type 3 (VT_I4) followed by the 32-bit value.
PropEntry PropI4(uint32_t Id, int32_t v)
{
    LEWriter w;
    w.U32(3);
    w.U32(uint32_t(v));
    return {Id, w.Data};
}

// Variant type 64 (VT_FILETIME) followed by the 64-bit value.
PropEntry PropFileTime(uint32_t Id, uint64_t v)
{
    LEWriter w;
    w.U32(64);
    w.U64(v);
    return {Id, w.Data};
}

// Variant type 30 (VT_LPSTR): the byte count includes the NUL, and the value is padded to four
// bytes. "abc" gives count 4 and four data bytes, 12 bytes in all.
PropEntry PropLpstr(uint32_t Id, const QByteArray &Bytes)
{
    LEWriter w;
    w.U32(30);
    w.U32(uint32_t(Bytes.size() + 1));
    w.Bytes(Bytes);
    w.Data.append('\0');
    w.Pad4();
    return {Id, w.Data};
}

// Variant type 31 (VT_LPWSTR): the count is in UTF-16 units including the terminator. "ab" gives
// count 3 and six bytes, padded to eight.
PropEntry PropLpwstr(uint32_t Id, const QString &s)
{
    LEWriter w;
    w.U32(31);
    w.U32(uint32_t(s.size() + 1));
    for (QChar c : s)
        w.U16(c.unicode());
    w.U16(0);
    w.Pad4();
    return {Id, w.Data};
}

// The section holds its size, the property count, and Id/offset pairs with offsets from the
// section start, then the values. Values of 8 and 12 bytes give tableEnd 24, offsets 24 and 32,
// and size 44.
QByteArray MakePropertySet(const QUuid &Fmtid, const std::vector<PropEntry> &Props)
{
    LEWriter section;
    const uint32_t tableEnd = 8 + 8 * uint32_t(Props.size());
    uint32_t size = tableEnd;
    for (const PropEntry &p : Props)
        size += uint32_t(p.Stored.size());
    section.U32(size);
    section.U32(uint32_t(Props.size()));
    uint32_t offset = tableEnd;
    for (const PropEntry &p : Props) {
        section.U32(p.Id);
        section.U32(offset);
        offset += uint32_t(p.Stored.size());
    }
    for (const PropEntry &p : Props)
        section.Bytes(p.Stored);

    // The stream header holds the byte-order mark, version 0, system id, a null class id, one
    // section, and that section's FMTID and offset. The offset is 48: a 28-byte header plus 16
    // FMTID bytes and 4 offset bytes.
    LEWriter w;
    w.U16(0xFFFE);
    w.U16(0);
    w.U32(0x00020006);   // system: Windows NT
    w.Guid(QUuid());
    w.U32(1);
    w.Guid(Fmtid);
    w.U32(48);
    w.Bytes(section.Data);
    SaveSeed("property_set", w.Data);
    return w.Data;
}

// Each stream is written and closed as a child of the OLE outfile; closing the outfile writes the
// compound structure into the memory output.
QByteArray MakeCompoundFile(const std::vector<std::pair<QString, QByteArray>> &Streams)
{
    gsf_init();
    GsfOutput *mem = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(mem);
    for (const auto &[name, content] : Streams) {
        GsfOutput *child = gsf_outfile_new_child(ole, name.toUtf8().constData(), FALSE);
        gsf_output_write(child, size_t(content.size()), reinterpret_cast<const guint8 *>(content.constData()));
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    // The bytes belong to mem, so they are copied before mem is released.
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem));
    QByteArray r(reinterpret_cast<const char *>(bytes), qsizetype(gsf_output_size(mem)));
    g_object_unref(mem);
    SaveSeed("compound_file", r);
    return r;
}

// Each page dictionary is built from its size and rotation, and the Info entries become Unicode
// strings under /Info in the trailer. A non-empty user password turns on R6 encryption with a
// fixed owner password.
QByteArray MakePdf(const std::vector<PdfPage> &Pages, const std::vector<std::pair<QString, QString>> &Info,
                   const QString &UserPassword)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper doc(pdf);
    for (const PdfPage &p : Pages) {
        QPDFObjectHandle page = QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 " + QUtil::double_to_string(p.Width) + " " +
            QUtil::double_to_string(p.Height) + "] /Rotate " + std::to_string(p.Rotate) + " >>");
        // false appends the page at the end, keeping the given order.
        doc.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    for (const auto &[key, value] : Info)
        info.replaceKey("/" + key.toStdString(), QPDFObjectHandle::newUnicodeString(value.toStdString()));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    QPDFWriter w(pdf);
    w.setOutputMemory();
    // A static ID makes equal inputs give equal bytes.
    w.setStaticID(true);
    if (!UserPassword.isEmpty())
        w.setR6EncryptionParameters(UserPassword.toStdString().c_str(), "eigner", true, true, true, true, true, true,
                                    qpdf_r3p_full, true);
    w.write();
    std::shared_ptr<Buffer> buf = w.getBufferSharedPointer();
    QByteArray r(reinterpret_cast<const char *>(buf->getBuffer()), qsizetype(buf->getSize()));
    SaveSeed("pdf_info", r);
    return r;
}

// Flag bits are set for each part that is present, and the parts below are written only under the
// same conditions, so the flags always match the data.
QByteArray MakeLnk(const LinkSpec &Spec)
{
    LEWriter w;
    uint32_t flags = 0;
    if (Spec.IdList)
        flags |= 0x1;
    if (Spec.LinkInfo)
        flags |= 0x2;
    if (!Spec.Description.isEmpty())
        flags |= 0x4;
    if (!Spec.WorkDir.isEmpty())
        flags |= 0x10;
    if (!Spec.Arguments.isEmpty())
        flags |= 0x20;
    if (!Spec.IconLocation.isEmpty())
        flags |= 0x40;
    if (Spec.Unicode)
        flags |= 0x80;
    // The header is 0x4C = 76 bytes: size, class id, flags, attributes, three zero file times, a
    // file size, icon index, show command, hotkey and reserved zeros.
    w.U32(0x4C);
    w.Guid(QUuid(0x00021401, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46));
    w.U32(flags);
    w.U32(0x20);   // archive
    w.U64(0);
    w.U64(0);
    w.U64(0);
    w.U32(1234);
    w.U32(uint32_t(Spec.IconIndex));
    w.U32(Spec.ShowCmd);
    w.U16(Spec.HotKey);
    w.U16(0);
    w.U32(0);
    w.U32(0);
    if (Spec.IdList) {
        // one item (the "My Computer" class item), then the terminator
        LEWriter ids;
        ids.U16(20);
        ids.Bytes(QByteArray::fromHex("1f50e04fd020ea3a6910a2d808002b30309d"));
        ids.U16(0);
        // The size prefix covers the item and its two-byte terminator.
        w.U16(uint32_t(ids.Data.size()));
        w.Bytes(ids.Data);
    }
    // LinkInfo holds a 28-byte header, a 17-byte volume block, the local path in code page 1252
    // with its NUL, and a one-byte empty suffix. For a 4-character path, baseOff is 45, suffixOff
    // 50 and the total 51.
    if (Spec.LinkInfo) {
        const QByteArray base = UnicodeToCp1252(Spec.LocalPath) + '\0';
        LEWriter volume;
        volume.U32(17);
        volume.U32(3);   // fixed drive
        volume.U32(0x12345678);
        volume.U32(16);
        volume.Data.append('\0');
        const uint32_t header = 28;
        const uint32_t volumeOff = header;
        const uint32_t baseOff = volumeOff + uint32_t(volume.Data.size());
        const uint32_t suffixOff = baseOff + uint32_t(base.size());
        const uint32_t total = suffixOff + 1;
        w.U32(total);
        w.U32(header);
        w.U32(1);
        w.U32(volumeOff);
        w.U32(baseOff);
        w.U32(0);
        w.U32(suffixOff);
        w.Bytes(volume.Data);
        w.Bytes(base);
        w.Data.append('\0');
    }
    // Strings follow in a fixed order, each with a 16-bit character count, as UTF-16 or code page
    // 1252 depending on Spec.Unicode; empty strings are skipped, matching the flags.
    for (const QString *s : {&Spec.Description, &Spec.WorkDir, &Spec.Arguments, &Spec.IconLocation}) {
        if (s->isEmpty())
            continue;
        w.U16(uint32_t(s->size()));
        if (Spec.Unicode)
            for (QChar c : *s)
                w.U16(c.unicode());
        else
            w.Bytes(UnicodeToCp1252(*s));
    }
    w.U32(0);   // no extra data
    SaveSeed("lnk", w.Data);
    return w.Data;
}

// PCM (format tag 1) filled with silence. 44100 Hz, 2 channels, 16 bits and 0.5 s give blockAlign
// 4 and dataSize 88200; the RIFF size is 36 + 88200.
QByteArray MakeWav(int SampleRate, int Channels, int BitsPerSample, double Seconds)
{
    const uint32_t blockAlign = uint32_t(Channels * BitsPerSample / 8);
    // The frame count is truncated before multiplying, so the data holds whole frames only.
    const uint32_t dataSize = uint32_t(SampleRate * Seconds) * blockAlign;
    LEWriter w;
    w.Bytes("RIFF");
    w.U32(36 + dataSize);
    w.Bytes("WAVEfmt ");
    w.U32(16);
    w.U16(1);
    w.U16(uint32_t(Channels));
    w.U32(uint32_t(SampleRate));
    w.U32(uint32_t(SampleRate) * blockAlign);
    w.U16(blockAlign);
    w.U16(uint32_t(BitsPerSample));
    w.Bytes("data");
    w.U32(dataSize);
    w.Data.append(QByteArray(qsizetype(dataSize), '\0'));
    // Only the first 4096 bytes are saved as the seed.
    SaveSeed("media", w.Data.left(4096));
    return w.Data;
}
