// Builders of the files the reader tests feed in: zip packages, compound
// files with property sets, PDFs, shortcuts, WAV audio; and a runner for the
// real tools the results are compared with.
#pragma once

#include "common/SeedCorpus.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <utility>
#include <vector>

// Output of a program, trailing line end removed; empty when it cannot run.
inline QString RunTool(const QString &Program, const QStringList &Args)
{
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForFinished(60000))
        return {};
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    while (out.endsWith('\n') || out.endsWith('\r'))
        out.chop(1);
    return out;
}

// One tag's value as exiftool reads it (raw, line breaks kept).
inline QString ExifTool(const QString &File, const QString &Tag)
{
    return RunTool(QStringLiteral("exiftool"), {QStringLiteral("-b"), QStringLiteral("-charset"),
                                                QStringLiteral("UTF8"), "-" + Tag, File});
}

// A zip archive of (name, content) entries, deflated.
QByteArray MakeZip(const std::vector<std::pair<QString, QByteArray>> &Entries);

// Little-endian writer of binary fixtures.
struct LEWriter {
    QByteArray Data;
    void U16(uint32_t v) { Data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
    void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
    void U64(uint64_t v) { U32(uint32_t(v)); U32(uint32_t(v >> 32)); }
    void Guid(const QUuid &g);
    void Bytes(const QByteArray &b) { Data.append(b); }
    void Pad4() { while (Data.size() % 4) Data.append('\0'); }
};

// A property of a property-set section as it is stored (type, then value).
struct PropEntry {
    uint32_t Id;
    QByteArray Stored;
};
PropEntry PropI2(uint32_t Id, int16_t v);
PropEntry PropI4(uint32_t Id, int32_t v);
PropEntry PropFileTime(uint32_t Id, uint64_t v);
PropEntry PropLpstr(uint32_t Id, const QByteArray &Bytes);   // a terminating zero is added
PropEntry PropLpwstr(uint32_t Id, const QString &s);

// A property-set stream with one section.
QByteArray MakePropertySet(const QUuid &Fmtid, const std::vector<PropEntry> &Props);

// A compound file (written through libgsf) with the given streams.
QByteArray MakeCompoundFile(const std::vector<std::pair<QString, QByteArray>> &Streams);

struct PdfPage {
    double Width, Height;
    int Rotate = 0;
};
// A PDF written through qpdf; an empty UserPassword writes it unencrypted.
QByteArray MakePdf(const std::vector<PdfPage> &Pages, const std::vector<std::pair<QString, QString>> &Info,
                   const QString &UserPassword = QString());

struct LinkSpec {
    bool IdList = true;
    bool LinkInfo = true;
    bool Unicode = true;
    QString LocalPath = QStringLiteral("C:\\Daten\\bericht.txt");
    QString Description, WorkDir, Arguments, IconLocation;
    int32_t IconIndex = 0;
    uint32_t ShowCmd = 1;
    uint16_t HotKey = 0;
};
QByteArray MakeLnk(const LinkSpec &Spec);

// PCM WAV of silence.
QByteArray MakeWav(int SampleRate, int Channels, int BitsPerSample, double Seconds);
