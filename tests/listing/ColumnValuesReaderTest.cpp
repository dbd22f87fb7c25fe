/*
 * Checks TFileColValues, which turns one directory entry into the display and sort text of each
 * file-list column. start() reads the entry from a folder listing and hands it to SetFile, and
 * col() then asks for one column at a time. Pictures are made with QImage and tagged with the
 * exiftool program, while WAV and PDF files are built in memory. The tests cover which reader
 * serves which file, empty results for files without data, sort keys that order by value, and how
 * often the external tool is run.
 */
#include "listing/ColumnValues.h"

#include "foundation/TavUtilCompare.h"
#include "foundation/TavUtilConvert.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

// One column's result: the text shown and the text used for sorting.
struct Cell {
    QString display;
    QString sort;
    bool operator==(const Cell &o) const { return display == o.display && sort == o.sort; }
};

std::ostream &operator<<(std::ostream &os, const Cell &c)
{
    return os << '"' << c.display.toStdString() << "\" / \"" << c.sort.toStdString() << '"';
}

class ColumnValuesReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The format settings are global, so they are saved here and restored in TearDown; the
        // set-up gives numbers a comma as decimal separator, as in "F4,0" and "50,00 mm".
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings();
        SetLocalFormat(FormatSettings(), u',', u'.');
        ASSERT_TRUE(tmp.isValid());
        // The canonical path resolves any symlink in the temporary folder's path.
        folder = QDir(tmp.path()).canonicalPath();
    }
    void TearDown() override { FormatSettings() = m_saved; }

    QString path(const QString &name) const { return folder + u'/' + name; }

    void write(const QString &name, const QByteArray &content)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // A 64 x 48 picture saved by Qt, with tags written by exiftool.
    void picture(const QString &name, const char *format, const QStringList &tags)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(path(name), format));
        // Without tags exiftool is not run at all, and the picture carries no EXIF data.
        if (tags.isEmpty())
            return;
        QProcess p;
        p.start(QStringLiteral("exiftool"), QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")}
                                                 << tags << path(name));
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // Finds the name in a fresh TFolderHandle listing, so the record is built by the listing code
    // rather than by hand; a missing name fails the test and returns an empty record.
    TSearchRec entry(const QString &name) const
    {
        TFolderHandle h;
        EXPECT_TRUE(h.Open(QFile::encodeName(folder)));
        std::vector<TSearchRec> entries;
        EXPECT_TRUE(h.ReadEntries(entries));
        for (const TSearchRec &r : entries) {
            if (r.Name == name)
                return r;
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }

    void start(const QString &name)
    {
        const TSearchRec r = entry(name);
        values.SetFile(folder, r, r.Size);
    }
    Cell col(TFileSelType kind)
    {
        // Both fields start as "old", so an expected empty string proves PrintCol wrote it; note
        // that PrintCol takes the sort text before the display text.
        Cell c{QStringLiteral("old"), QStringLiteral("old")};
        values.PrintCol(kind, c.sort, c.display);
        return c;
    }
    Cell cell(const QString &name, TFileSelType kind)
    {
        start(name);
        return col(kind);
    }

    TFormatSettings m_saved;
    QTemporaryDir tmp;
    QString folder;
    TFileColValues values;
};

TEST_F(ColumnValuesReaderTest, CameraDataOfOneRow)
{
    picture(QStringLiteral("foto.jpg"), "JPEG",
            {QStringLiteral("-Make=Canon"), QStringLiteral("-Model=Canon EOS 5D"),
             QStringLiteral("-DateTimeOriginal=2018:04:04 10:20:30"), QStringLiteral("-ExposureTime=1/60"),
             QStringLiteral("-FNumber=4"), QStringLiteral("-FocalLength=50"), QStringLiteral("-ISO=200"),
             QStringLiteral("-EXIF:Flash#=25")});
    // This one start() serves every column checked below.
    start(QStringLiteral("foto.jpg"));
    const Cell none{QString(), QString()};
    EXPECT_EQ(col(fstImageWidth), (Cell{QStringLiteral("64"), {}}));
    EXPECT_EQ(col(fstEXIFCamera), (Cell{QStringLiteral("Canon EOS 5D"), {}}));
    EXPECT_EQ(col(fstEXIFPhotoDate), (Cell{QStringLiteral("04.04.2018 10:20"), QStringLiteral("2018-04-04 10:20:30")}));
    EXPECT_EQ(col(fstEXIFExposureTime).display, QStringLiteral("1/60 sec"));
    EXPECT_EQ(col(fstEXIFFNumber), (Cell{QStringLiteral("F4,0"), QStringLiteral("4")}));
    EXPECT_EQ(col(fstEXIFFocalLength), (Cell{QStringLiteral("50,00 mm"), QStringLiteral("50")}));
    EXPECT_EQ(col(fstEXIFISO), (Cell{QStringLiteral("200"), {}}));
    EXPECT_EQ(col(fstEXIFFlash), (Cell{QStringLiteral("Ja"), {}}));
    EXPECT_EQ(col(fstImageHeight), (Cell{QStringLiteral("48"), {}}));
    // No maker is recognised: no lens.
    EXPECT_EQ(col(fstEXIFLensID), none);
    double v;
    // The exposure sort text parses as a number in the comma format set up above and equals 1/60.
    ASSERT_TRUE(TryStrToFloat(col(fstEXIFExposureTime).sort, v));
    EXPECT_NEAR(v, 1.0 / 60, 1e-12);
}

TEST_F(ColumnValuesReaderTest, FilesWithoutCameraData)
{
    write(QStringLiteral("notiz.txt"), "Text");
    // A file without a photo date still gets "0" as its date sort key, while the picture size
    // columns stay fully empty.
    EXPECT_EQ(cell(QStringLiteral("notiz.txt"), fstEXIFPhotoDate), (Cell{QString(), QStringLiteral("0")}));
    EXPECT_EQ(cell(QStringLiteral("notiz.txt"), fstImageWidth), (Cell{QString(), QString()}));

    // A picture without EXIF: the picture kinds only.
    picture(QStringLiteral("leer.jpg"), "JPEG", {});
    start(QStringLiteral("leer.jpg"));
    EXPECT_EQ(col(fstEXIFCamera), (Cell{QString(), QString()}));
    EXPECT_EQ(col(fstEXIFPhotoDate), (Cell{QString(), QStringLiteral("0")}));
    EXPECT_EQ(col(fstImageWidth), (Cell{QStringLiteral("64"), QString()}));

    // A dangling link: the reader cells are empty, the name and size are there.
    ASSERT_EQ(::symlink("fehlt.jpg", path(QStringLiteral("kaputt.jpg")).toUtf8().constData()), 0);
    start(QStringLiteral("kaputt.jpg"));
    for (TFileSelType k : {fstImageWidth, fstEXIFCamera, fstEXIFFlash, fstEXIFExposureTime})
        EXPECT_EQ(col(k), (Cell{QString(), QString()})) << k;
    EXPECT_EQ(col(fstFileNameExtReal).display, QStringLiteral("kaputt.jpg"));
    EXPECT_FALSE(col(fstFileSizeBytes).display.isEmpty());

    // A file that only claims to be a picture.
    write(QStringLiteral("falsch.jpg"), QByteArray(100, '\xFF'));
    start(QStringLiteral("falsch.jpg"));
    EXPECT_EQ(col(fstImageWidth), (Cell{QString(), QString()}));
    EXPECT_EQ(col(fstEXIFFlash), (Cell{QString(), QString()}));
}

TEST_F(ColumnValuesReaderTest, ExposureTimesSortByTheirValue)
{
    // Each file is named from the part after "1/": "1/250" gives b250.jpg.
    for (const char *t : {"1/30", "1/250", "1/60"})
        picture(QStringLiteral("b%1.jpg").arg(QString::fromLatin1(t).mid(2)), "JPEG",
                {QStringLiteral("-ExposureTime=") + QString::fromLatin1(t)});
    std::vector<Cell> cells;
    for (const char *n : {"b30.jpg", "b250.jpg", "b60.jpg"})
        cells.push_back(cell(QString::fromLatin1(n), fstEXIFExposureTime));
    // Sorted by sort text as exposure-time content: as plain text "1/250", "1/30", "1/60" would
    // sort alphabetically, but by value 1/250 s < 1/60 s < 1/30 s.
    std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return CompareContent(a.sort, b.sort, FileSelToContentType(fstEXIFExposureTime), true, noAuto) < 0;
    });
    std::vector<QString> shown;
    for (const Cell &c : cells)
        shown.push_back(c.display);
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("1/250 sec"), QStringLiteral("1/60 sec"),
                                           QStringLiteral("1/30 sec")}));
}

TEST_F(ColumnValuesReaderTest, ExiftoolRunsOncePerFileAndOnlyWhenPresent)
{
    picture(QStringLiteral("bild.png"), "PNG", {QStringLiteral("-FNumber=4")});
    // A PNG's camera data come through the exiftool command, as the later run without the program
    // shows; the display keeps the tool's "4.0" with a dot, unlike the JPEG's "F4,0".
    EXPECT_EQ(cell(QStringLiteral("bild.png"), fstEXIFFNumber).display, QStringLiteral("F4.0"));

    const QString log = path(QStringLiteral("aufrufe.log"));
    const QString fake = path(QStringLiteral("fake-exiftool"));
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The fake tool appends one line to the log per run and prints tab-separated name/value
        // lines in place of real output.
        f.write("#!/bin/sh\necho run >> '" + log.toUtf8() +
                "'\nprintf 'Model\\tX100\\nExposureTime\\t1/125\\nFNumber\\t2.8\\nFocalLength\\t23.0 mm\\n'\n");
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    values.ExifToolCommand = {QFile::encodeName(fake)};
    write(QStringLiteral("r.raf"), "raw");
    start(QStringLiteral("r.raf"));
    EXPECT_EQ(col(fstEXIFCamera).display, QStringLiteral("X100"));
    // The sort text is the value in the local format: 1/125 = 0,008.
    EXPECT_EQ(col(fstEXIFExposureTime), (Cell{QStringLiteral("1/125 sec"), QStringLiteral("0,008")}));
    EXPECT_EQ(col(fstEXIFFNumber), (Cell{QStringLiteral("F2.8"), QStringLiteral("2,8")}));
    EXPECT_EQ(col(fstEXIFFocalLength), (Cell{QStringLiteral("23.0 mm"), QStringLiteral("23")}));
    EXPECT_EQ(col(fstEXIFISO).display, QString());
    // With no flash entry in the output the column shows "Nein".
    EXPECT_EQ(col(fstEXIFFlash).display, QStringLiteral("Nein"));
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    // Six columns were read from r.raf but the tool ran once, so its output serves the whole file.
    EXPECT_EQ(l.readAll(), "run\n");

    // Without the program the raw file stays empty; JPEG files are still read.
    values.ExifToolCommand = {"catalox-no-such-exiftool", "-tab", "-s"};
    EXPECT_EQ(cell(QStringLiteral("bild.png"), fstEXIFFNumber).display, QString());
    picture(QStringLiteral("k.jpg"), "JPEG", {QStringLiteral("-Model=EOS R")});
    EXPECT_EQ(cell(QStringLiteral("k.jpg"), fstEXIFCamera).display, QStringLiteral("EOS R"));
}

}  // namespace

namespace {

// A PCM WAV file: 48 kHz, stereo, 16 bit, one second of silence.
QByteArray wav()
{
    // The lambdas copy the value's bytes in host order; WAV header fields are little-endian.
    const auto u32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // One second of 16-bit stereo at 48 kHz: 48000 frames × 4 bytes = 192000 data bytes.
    const uint32_t data = 48000 * 4;
    // The RIFF size counts everything after its own field: "WAVE" (4) + fmt chunk (8 + 16) + data
    // header (8) = 36, plus the data; the fmt chunk gives PCM (1), 2 channels, 48000 Hz, 192000
    // bytes per second, 4 bytes per frame and 16 bits.
    return "RIFF" + u32(36 + data) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(48000) + u32(48000 * 4) + u16(4) +
           u16(16) + "data" + u32(data) + QByteArray(int(data), '\0');
}

// A one-page A4 PDF with document information; its cross-reference table is
// left out, as readers rebuild it.
QByteArray pdf()
{
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
           "4 0 obj<</Title(Bericht)/Author(Anna)/CreationDate(D:20180404102030)>>endobj\n"
           "trailer<</Root 1 0 R/Info 4 0 R>>\n%%EOF\n";
}

}  // namespace

TEST_F(ColumnValuesReaderTest, OneOfTheDocumentVersionAndMediaReadersPerFile)
{
    write(QStringLiteral("ton.wav"), wav());
    start(QStringLiteral("ton.wav"));
    // A WAV file yields only the audio columns here; the document, year, film and version columns
    // stay empty.
    EXPECT_EQ(col(fstOfficeTitle), (Cell{QString(), QString()}));
    EXPECT_EQ(col(fstMmChannels).display, QStringLiteral("2"));
    // The sample rate is shown in kHz and the bit rate in kbit/s: 48000 × 2 × 16 / 1000 = 1536.
    EXPECT_EQ(col(fstMmSampleRate).display, QStringLiteral("48"));
    EXPECT_EQ(col(fstAudioBitRate).display, QStringLiteral("1536"));
    EXPECT_EQ(col(fstMmDuration).display, QStringLiteral("00:00:01"));
    EXPECT_EQ(col(fstMmYear).display, QString());
    EXPECT_EQ(col(fstFilmWidth).display, QString());
    EXPECT_EQ(col(fstVerFileVersion).display, QString());

    write(QStringLiteral("bericht.pdf"), pdf());
    start(QStringLiteral("bericht.pdf"));
    EXPECT_EQ(col(fstOfficeTitle).display, QStringLiteral("Bericht"));
    EXPECT_EQ(col(fstOfficeAuthor).display, QStringLiteral("Anna"));
    EXPECT_EQ(col(fstOfficePageCount).display, QStringLiteral("1"));
    // The page has no text, so the word count is 0.
    EXPECT_EQ(col(fstOfficeWordCount).display, QStringLiteral("0"));
    // The PDF's creation date is shown as a local date and sorted in ISO form; it gives no
    // modification date, so that column is empty.
    EXPECT_EQ(col(fstOfficeCreateDate), (Cell{QStringLiteral("04.04.2018"), QStringLiteral("2018-04-04")}));
    EXPECT_EQ(col(fstOfficeModifyDate), (Cell{QString(), QString()}));
    // Document data read: the picture reader is not tried any more.
    EXPECT_EQ(col(fstImageWidth), (Cell{QString(), QString()}));
    EXPECT_EQ(col(fstMmDuration), (Cell{QString(), QString()}));

    // The next file starts afresh.
    start(QStringLiteral("ton.wav"));
    EXPECT_EQ(col(fstOfficeTitle).display, QString());
    EXPECT_EQ(col(fstMmChannels).display, QStringLiteral("2"));
}

TEST_F(ColumnValuesReaderTest, ChecksumsOfTheWholeFile)
{
    write(QStringLiteral("abc.txt"), "abc");
    start(QStringLiteral("abc.txt"));
    // The same fixed values as in the CRC tests, here reached through the column reader.
    EXPECT_EQ(col(fstChecksumMD5).display, QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(col(fstChecksumSHA1).display, QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(col(fstChecksumCRC32).display, QStringLiteral("352441C2"));
    // Both columns stay empty for a plain text file.
    EXPECT_EQ(col(fstFileInfoTitle).display, QString());
    EXPECT_EQ(col(fstLinkDesc).display, QString());
}
