// Builds TIFF structures and JPEG files with EXIF data byte by byte, so tests
// can make both well-formed and broken directories.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

struct TIfdEntryFixture {
    uint16_t Tag;
    uint16_t Format;
    uint32_t Count;
    QByteArray Value;  // up to 4 bytes inline, else stored after the directory
};

class TTiffFixture {
public:
    // Starts with the "II"/"MM" header; the first directory's offset is 0
    // until SetFirstIfd.
    explicit TTiffFixture(bool BigEndian = false) : m_mm(BigEndian)
    {
        m_data = m_mm ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
        m_data += QByteArray(4, '\0');
    }

    QByteArray u16(uint32_t v) const { return num(v, 2); }
    QByteArray u32(uint32_t v) const { return num(v, 4); }

    uint32_t Size() const { return uint32_t(m_data.size()); }
    void Pad(uint32_t Offset) { m_data.resize(std::max<qsizetype>(m_data.size(), Offset), '\0'); }
    void Put32(uint32_t Offset, uint32_t v) { m_data.replace(Offset, 4, u32(v)); }
    void SetFirstIfd(uint32_t Offset) { Put32(4, Offset); }
    void Append(const QByteArray &b) { m_data += b; }

    // Appends a directory (and its long values after it); its offset.
    uint32_t AddIfd(const std::vector<TIfdEntryFixture> &Entries, uint32_t Next = 0)
    {
        const uint32_t at = Size();
        const uint32_t valuesAt = at + 2 + 12 * uint32_t(Entries.size()) + 4;
        QByteArray dir = u16(uint32_t(Entries.size()));
        QByteArray values;
        for (const TIfdEntryFixture &e : Entries) {
            dir += u16(e.Tag) + u16(e.Format) + u32(e.Count);
            if (e.Value.size() <= 4) {
                dir += e.Value + QByteArray(4 - e.Value.size(), '\0');
            } else {
                dir += u32(valuesAt + uint32_t(values.size()));
                values += e.Value;
            }
        }
        dir += u32(Next);
        m_data += dir + values;
        return at;
    }

    const QByteArray &Data() const { return m_data; }

    // The structure as a JPEG: SOI, APP0, APP1 "Exif", a quantisation table,
    // start of scan, end of image.
    QByteArray Jpeg() const
    {
        const QByteArray payload = QByteArray("Exif\0\0", 6) + m_data;
        return QByteArray("\xFF\xD8", 2) + segment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)) +
               segment(0xE1, payload) + segment(0xDB, QByteArray(65, '\x01')) +
               segment(0xDA, QByteArray(10, '\0')) + QByteArray("\x12\x34\xFF\xD9", 4);
    }

    static QByteArray segment(int Marker, const QByteArray &Body)
    {
        const int len = int(Body.size()) + 2;
        return QByteArray(1, '\xFF') + char(Marker) + char((len >> 8) & 0xFF) + char(len & 0xFF) + Body;
    }

private:
    QByteArray num(uint32_t v, int n) const
    {
        QByteArray r;
        for (int i = 0; i < n; ++i)
            r += char((v >> (8 * (m_mm ? n - 1 - i : i))) & 0xFF);
        return r;
    }

    bool m_mm;
    QByteArray m_data;
};
