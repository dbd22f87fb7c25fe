/*
 * Tests TimgData, which reads EXIF data from JPEG and TIFF files itself and from other files
 * through an external exiftool command. TTiffFixture builds well-formed and crafted directories
 * byte by byte, real pictures are saved by QImage and tagged by exiftool, and shell scripts stand
 * in for exiftool to check the arguments, the output parsing, cancelling and the time limit. Each
 * JPEG or TIFF fixture is also saved as a fuzz seed. The global format settings are reset to
 * defaults for each test and restored afterwards.
 */
#include "listing/ExifReader.h"

#include "ExifFixture.h"
#include "common/SeedCorpus.h"
#include "common/TestFiles.h"

#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

using E = TIfdEntryFixture;

// A TIFF ASCII value with its terminating zero, which the fixture counts include: "Olympus" gives
// 8.
QByteArray ascii(const char *s) { return QByteArray(s) + '\0'; }

class ExifReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { FormatSettings() = m_saved; }

    // Writes a fixture; JPEG and TIFF ones also seed the fuzz targets.
    QString file(const QString &name, const QByteArray &content)
    {
        // The extension after the last dot, lowercased, picks the fuzz target.
        const QString ext = name.section(u'.', -1).toLower();
        if (ext == u"jpg" || ext == u"jpeg") {
            SaveSeed("exif_jpeg", content);
        } else if (ext == u"tif" || ext == u"nef") {
            SaveSeed("exif_tiff", content);
            // The directory walk's target: start, order and kind, then the data from offset 8.
            if (content.size() > 8)
                SaveSeed("exif_dir", QByteArray("\0\x11", 2) + char(content.startsWith("MM") ? 1 : 0) + '\x01' +
                                         content.mid(8));
        }
        return writeFile(m_dir, name, content);
    }

    // A small picture saved by Qt, with tags written by exiftool.
    QString picture(const QString &name, const char *format, const QStringList &tags)
    {
        // Returns an empty path if Qt cannot save the format, or if exiftool fails, exits non-zero
        // or runs longer than a minute. Callers assert on the empty path.
        const QString path = m_dir.filePath(name);
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        if (!img.save(path, format))
            return {};
        QProcess p;
        p.start(QStringLiteral("exiftool"), QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")}
                                                 << tags << path);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return path;
    }

    // A shell script standing in for exiftool.
    QString fakeTool(const QString &name, const QByteArray &body)
    {
        // Written through file(), so it lands in the test folder; it gets owner-only read, write
        // and execute rights.
        const QString path = file(name, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    TFormatSettings m_saved;
    QTemporaryDir m_dir;
};

TEST_F(ExifReaderTest, CameraDataOfAJpegFromACamera)
{
    const QString path = picture(QStringLiteral("foto.jpg"), "JPEG",
                                 {QStringLiteral("-Make=Canon"), QStringLiteral("-Model=Canon EOS 5D"),
                                  QStringLiteral("-DateTimeOriginal=2018:04:04 10:20:30"),
                                  QStringLiteral("-ExposureTime=1/60"), QStringLiteral("-FNumber=4"),
                                  QStringLiteral("-FocalLength=50"), QStringLiteral("-ISO=200"),
                                  QStringLiteral("-EXIF:Flash#=25"), QStringLiteral("-GPSLatitude=48.1425"),
                                  QStringLiteral("-GPSLatitudeRef=N")});
    ASSERT_FALSE(path.isEmpty());

    QFile real(path);
    ASSERT_TRUE(real.open(QIODevice::ReadOnly));
    SaveSeed("exif_jpeg", real.readAll());
    TimgData img(255);
    ASSERT_TRUE(img.ProcessFile(path)) << img.ErrStr.toStdString();
    ASSERT_TRUE(img.HasEXIF());
    EXPECT_TRUE(img.ErrStr.isEmpty());
    const TImageInfo &info = *img.ExifObj;
    EXPECT_EQ(info.CameraMake, "Canon");
    EXPECT_EQ(info.CameraModel, "Canon EOS 5D");
    // The capture time comes out with dashes in the date, unlike the colons it was written with.
    EXPECT_EQ(info.DateTime, "2018-04-04 10:20:30");
    EXPECT_EQ(info.FlashUsed, 25);
    EXPECT_EQ(img.GetExifValue("ExposureTime"), QStringLiteral("1/60 sec"));
    EXPECT_EQ(img.GetExifValue("FNumber"), QStringLiteral("F4,0"));
    EXPECT_EQ(img.GetExifValue("FocalLength"), QStringLiteral("50,00 mm"));
    EXPECT_EQ(img.GetExifValue("ISOSpeedRatings"), QStringLiteral("200"));
    // Flash 25 is turned into a text, while FlashUsed keeps the raw number.
    EXPECT_EQ(img.GetExifValue("Flash"), QStringLiteral("On, auto mode"));
    // 48.1425 degrees: 0.1425 x 60 = 8.55 minutes, and 0.55 x 60 = 33 seconds.
    EXPECT_EQ(img.GetExifValue("GPSLatitude"), QStringLiteral("48 Degrees 8 Minutes 33 Seconds"));
    // The absent LensID gives an empty string, not the second argument.
    EXPECT_EQ(img.GetExifValue("LensID", QStringLiteral("none")), QString());
    EXPECT_TRUE(info.TraceStr.contains("Exposure Time = 1/60 sec"));
}

// Each case: the file, and the make and model still read from it.
TEST_F(ExifReaderTest, BrokenDirectoriesEndWithoutFault)
{
    struct Case {
        const char *what;
        QByteArray jpeg;
        QByteArray make, model;
    };
    std::vector<Case> cases;

    {  // an EXIF sub-directory pointing back at the first directory and at itself
        TTiffFixture t;
        // The sub-directory follows the 8-byte header, the first directory of 2 + 3 x 12 + 4 = 42
        // bytes and the 8-byte make value stored after it: 8 + 42 + 8 = 58. "E-M1" fits inline.
        const uint32_t first = 8, sub = first + 2 + 3 * 12 + 4 + 8;
        t.SetFirstIfd(first);
        t.AddIfd({{0x010F, 2, 8, ascii("Olympus")}, {0x8769, 4, 1, t.u32(sub)}, {0x0110, 2, 4, "E-M1"}});
        // The assert confirms that the second directory lands at the computed 58. Its entries
        // point back at the first directory and at itself.
        ASSERT_EQ(t.AddIfd({{0x8769, 4, 1, t.u32(first)}, {0xA005, 4, 1, t.u32(sub)}, {0x9209, 3, 1, t.u16(1)}}), sub);
        cases.push_back({"directories pointing at each other", t.Jpeg(), "Olympus", "E-M1"});
    }
    {  // a sub-directory claiming 0xFFFF entries
        TTiffFixture t;
        t.SetFirstIfd(8);
        // The same layout as above, so 58 is where the appended count 0xFFFF sits, followed by
        // only 40 bytes instead of 0xFFFF x 12.
        const uint32_t sub = 8 + 2 + 3 * 12 + 4 + 8;
        t.AddIfd({{0x010F, 2, 8, ascii("Olympus")}, {0x8769, 4, 1, t.u32(sub)}, {0x0110, 2, 4, "E-M1"}});
        t.Append(t.u16(0xFFFF) + QByteArray(40, '\x11'));
        cases.push_back({"count 0xFFFF", t.Jpeg(), "Olympus", "E-M1"});
    }
    {  // 0x40000000 rationals (8 GiB) at an offset inside the data
        TTiffFixture t;
        t.SetFirstIfd(8);
        // Counts of 0x40000000 eight-byte rationals, one at an offset inside the data and one near
        // the 32-bit limit. Only the make between them must survive.
        t.AddIfd({{0x829A, 5, 0x40000000, t.u32(8)}, {0x010F, 2, 4, "Sony"}, {0x920A, 5, 0x40000000, t.u32(0xFFFFFFF0)}});
        cases.push_back({"0x40000000 rationals", t.Jpeg(), "Sony", ""});
    }
    {  // 10,000 sub-directories, each inside the one before
        TTiffFixture t;
        t.SetFirstIfd(8);
        // Each directory is 2 + 2 x 12 + 4 = 30 bytes with both values inline, so the
        // sub-directory pointer targets the directory appended in the next round.
        const uint32_t entry = 2 + 2 * 12 + 4;
        for (uint32_t i = 0; i < 10000; ++i) {
            const uint32_t next = t.Size() + entry;
            // Only the third directory (i == 2) carries the model tag; all the others use 0x9999
            // in that place.
            t.AddIfd({{0x8769, 4, 1, t.u32(next)}, {i == 2 ? uint16_t(0x0110) : uint16_t(0x9999), 2, 4, "Deep"}});
        }
        t.AddIfd({{0x010F, 2, 4, "Lost"}});
        // Above the 64 KiB an APP1 can hold: the fixture keeps only the part that fits.
        QByteArray jpeg = t.Jpeg();
        // The model from the third level is read. The make in the last directory lies beyond the
        // part that is kept, so it stays empty.
        cases.push_back({"10,000 nested directories", jpeg, "", "Deep"});
    }
    {  // the file ends inside the EXIF segment
        TTiffFixture t;
        t.SetFirstIfd(8);
        t.AddIfd({{0x010F, 2, 4, "Sony"}, {0x0110, 2, 12, ascii("DSC-RX100 M")}});
        // indexOf finds the model text, and keeping 3 bytes past its start ends the file inside
        // the EXIF segment, after "DSC".
        const QByteArray jpeg = t.Jpeg();
        // The model keeps the part of its value that is there.
        cases.push_back({"APP1 cut off", jpeg.left(jpeg.indexOf("DSC-RX") + 3), "Sony", "DSC"});
    }
    for (int len : {0, 1}) {  // a segment length that does not cover its own two bytes
        TTiffFixture t;
        t.SetFirstIfd(8);
        t.AddIfd({{0x010F, 2, 4, "Sony"}});
        QByteArray jpeg = t.Jpeg();
        // The APP2 with length 0 or 1 is inserted before the quantisation table, which puts it
        // after APP1, so the make has already been read when the bad length is met.
        jpeg.insert(jpeg.indexOf("\xFF\xDB"), QByteArray("\xFF\xE2\x00", 3) + char(len));
        cases.push_back({len ? "segment length 1" : "segment length 0", jpeg, "Sony", ""});
    }

    for (const Case &c : cases) {
        // Every file is cut to 65535 + 100 = 65635 bytes. Only the nested case is long enough to
        // be trimmed.
        const QString path = file(QStringLiteral("crafted.jpg"), c.jpeg.left(65535 + 100));
        TimgData img(255);
        const bool ok = img.ProcessFile(path);
        // A case that expects neither make nor model requires the read to fail rather than return
        // empty values.
        if (c.make.isEmpty() && c.model.isEmpty()) {
            EXPECT_FALSE(ok) << c.what;
            continue;
        }
        ASSERT_TRUE(ok) << c.what;
        ASSERT_TRUE(img.ExifObj) << c.what;
        EXPECT_EQ(img.ExifObj->CameraMake, c.make) << c.what;
        EXPECT_EQ(img.ExifObj->CameraModel, c.model) << c.what;
    }
}

TEST_F(ExifReaderTest, TiffWithItsFirstDirectoryAnywhereInTheWindow)
{
    for (bool bigEndian : {false, true}) {
        TTiffFixture t(bigEndian);
        // Padding to 1000 bytes puts the first directory at offset 1000, in both byte orders.
        t.Pad(1000);
        t.SetFirstIfd(1000);
        t.AddIfd({{0x010F, 2, 6, ascii("Nikon")}, {0x0110, 2, 5, ascii("D850")}, {0x0100, 3, 1, t.u16(8256)},
                  {0x0101, 4, 1, t.u32(5504)}});
        TimgData img;
        ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("scan.tif"), t.Data()))) << bigEndian;
        EXPECT_EQ(img.ExifObj->CameraMake, "Nikon");
        EXPECT_EQ(img.ExifObj->CameraModel, "D850");
        EXPECT_EQ(img.ExifObj->Width, 8256);
        EXPECT_EQ(img.ExifObj->Height, 5504);
        EXPECT_TRUE(img.HasEXIF());
    }
    // The first directory beyond the window, or inside the header: no values.
    for (uint32_t at : {uint32_t(4), uint32_t(300000)}) {
        TTiffFixture t;
        t.Pad(at);
        t.SetFirstIfd(at);
        t.AddIfd({{0x010F, 2, 6, ascii("Nikon")}});
        TimgData img;
        ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("far.nef"), t.Data())));
        // ProcessFile still succeeds for a TIFF; only the make is left empty.
        EXPECT_EQ(img.ExifObj->CameraMake, "") << at;
    }
    TimgData img;
    // Content without a TIFF header fails with the not-found message, and a missing path fails
    // with a message of its own.
    EXPECT_FALSE(img.ProcessFile(file(QStringLiteral("text.tif"), "kein TIFF")));
    EXPECT_EQ(img.ErrStr, QStringLiteral("Keine Exif-Daten gefunden."));
    EXPECT_FALSE(img.ProcessFile(m_dir.filePath(QStringLiteral("fehlt.tif"))));
    EXPECT_EQ(img.ErrStr, QStringLiteral("Datei existiert nicht."));
}

TEST_F(ExifReaderTest, AFailingValueLosesOnlyItsEntry)
{
    TTiffFixture t;
    t.SetFirstIfd(8);
    t.AddIfd({{0x9209, 3, 2, t.u16(1) + t.u16(2)},  // two flash values: the callback cannot read them
              {0x0132, 2, 20, ascii("2018:04:04 10:20:30")},
              {0x9003, 2, 20, ascii("                   ")},  // blank capture time
              {0x010F, 2, 6, ascii("Canon")}});
    TimgData img;
    ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("a.jpg"), t.Jpeg())));
    EXPECT_EQ(img.ExifObj->CameraMake, "Canon");
    // The flash entry with count 2 is dropped entirely, so LookupTag gives -1, while the entries
    // after it are still read.
    EXPECT_EQ(img.ExifObj->LookupTag("Flash"), -1);
    // The blank stamp shows empty and does not hide the one read before.
    EXPECT_EQ(img.GetExifValue("DateTimeOriginal"), QString());
    EXPECT_EQ(img.ExifObj->DateTime, "2018-04-04 10:20:30");
}

TEST_F(ExifReaderTest, MetadataSegmentsMustComeEarly)
{
    TTiffFixture t;
    t.SetFirstIfd(8);
    t.AddIfd({{0x010F, 2, 4, "Sony"}});
    const QByteArray app1 = TTiffFixture::segment(0xE1, QByteArray("Exif\0\0", 6) + t.Data());
    // Five quantisation segments before APP1 put the EXIF too late to be found, so the read fails.
    QByteArray late("\xFF\xD8", 2);
    for (int i = 0; i < 5; ++i)
        late += TTiffFixture::segment(0xDB, QByteArray(8, '\x01'));
    late += app1 + QByteArray("\xFF\xD9", 2);
    TimgData img;
    EXPECT_FALSE(img.ProcessFile(file(QStringLiteral("late.jpg"), late)));
    EXPECT_EQ(img.ErrStr, QStringLiteral("Keine Exif-Daten gefunden."));

    // An XMP packet in the first APP1 takes the EXIF place and yields nothing.
    const QByteArray xmpFirst = QByteArray("\xFF\xD8", 2) +
                                TTiffFixture::segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x/>") + app1 +
                                QByteArray("\xFF\xD9", 2);
    ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("xmp.jpg"), xmpFirst)));
    EXPECT_EQ(img.ExifObj->CameraMake, "");

    // A comment segment alone is metadata too, but no EXIF.
    const QByteArray comment = QByteArray("\xFF\xD8", 2) + TTiffFixture::segment(0xFE, "Urlaub") + QByteArray("\xFF\xD9", 2);
    // A comment segment alone still lets ProcessFile succeed, but without EXIF.
    ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("c.jpeg"), comment)));
    EXPECT_FALSE(img.HasEXIF());
}

TEST_F(ExifReaderTest, FocalLengthIn35mmIsEstimatedFromTheSensor)
{
    TTiffFixture t;
    t.SetFirstIfd(8);
    // 36 x 24 mm sensor: 3600 x 2400 pixels at 100 pixels per mm (2540 per inch).
    t.AddIfd({{0xA002, 4, 1, t.u32(3600)}, {0xA003, 4, 1, t.u32(2400)}, {0x920A, 5, 1, t.u32(50) + t.u32(1)},
              {0xA20E, 5, 1, t.u32(2540) + t.u32(1)}, {0xA20F, 5, 1, t.u32(2540) + t.u32(1)},
              {0xA210, 3, 1, t.u16(2)}});
    TimgData img;
    ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("ff.jpg"), t.Jpeg())));
    // Resolution unit 2 means inches, so 2540 per inch is 100 per mm and 3600 x 2400 pixels is a
    // 36 x 24 mm sensor. With that crop factor of 1, 50 mm stays "50,00".
    EXPECT_EQ(img.GetExifValue("FocalLengthin35mmFilm"), QStringLiteral("50,00"));
}

// A decoder for a made-up maker: its note holds "TESTMK\0\0" and a directory.
class TTestMakerDecoder : public TMakerNoteDecoder {
public:
    // Five tags numbered 0 to 4, each with the same name and description. Mode's code maps the
    // value 7 to "Sport", and Hidden's description SKIP keeps it out of the found tags.
    static TTagTable Table()
    {
        TTagTable t(5);
        const char *names[] = {"Version", "Mode", "Hidden", "Lens", "Remote"};
        for (int i = 0; i < 5; ++i) {
            t[size_t(i)].Tag = uint16_t(i);
            t[size_t(i)].Name = names[i];
            t[size_t(i)].Desc = names[i];
        }
        t[1].Code = "7:Sport";
        t[2].Desc = "SKIP";
        return t;
    }
    // Declines any note that does not start with TESTMK. Otherwise it sets the maker name, reads
    // the note's directory through ProcessHWSpecific with the table above, and adds LensID
    // directly.
    bool Decode(TImageInfo &Info, bool) override
    {
        if (!Info.MakerNote.startsWith("TESTMK"))
            return false;
        Info.msName = "Test";
        Info.ProcessHWSpecific(Info.MakerNote, Table(), 9, Info.MakerOffset, 8);
        Info.AddMSTag("LensID", "EF50mm f/1.8", 2);
        return true;
    }
};

TEST_F(ExifReaderTest, MakerNoteDecoderCallsBack)
{
    TTiffFixture t;
    t.SetFirstIfd(8);
    const QByteArray software = ascii("ParentValue");
    // The maker note: its own directory with values inside it and one outside.
    TTiffFixture mk;
    QByteArray note = QByteArray("TESTMK\0\0", 8);
    // One 12-byte directory entry, with its value padded to 4 bytes.
    const auto entry = [&](int tag, int fmt, uint32_t count, const QByteArray &v) {
        return mk.u16(tag) + mk.u16(fmt) + mk.u32(count) + v + QByteArray(4 - v.size(), '\0');
    };
    const int n = 5;
    // Header (8), count (2), five entries (60) and next pointer (4) come to 74 bytes into the
    // note, where "LensABC" and its zero sit.
    const uint32_t lensAt = 8 + 2 + 12 * n + 4;  // 0-based in the note
    note += mk.u16(n);
    // Stored offset so that offset + SpOffset - MakerOffset + 2 is the lens text's 1-based position.
    QByteArray lensEntryPlaceholder = entry(3, 2, 8, mk.u32(0));
    note += entry(0, 3, 1, mk.u16(1)) + entry(1, 3, 1, mk.u16(7)) + entry(2, 3, 1, mk.u16(5)) + lensEntryPlaceholder;
    note += entry(4, 2, 12, mk.u32(0)) + mk.u32(0) + ascii("LensABC");
    // "ParentValue" with its zero is 12 bytes, stored right after the 42-byte first directory at 8
    // + 42 = 50. "Test" fits inline, so the note's bytes follow at 62.
    const uint32_t softwareAt = 8 + 2 + 3 * 12 + 4;  // after the first directory
    const uint32_t noteAt = softwareAt + uint32_t(software.size());
    t.AddIfd({{0x0131, 2, uint32_t(software.size()), software}, {0x010F, 2, 4, "Test"},
              {0x927C, 7, uint32_t(note.size()), note}});
    ASSERT_EQ(t.Data().mid(softwareAt, software.size()), software);
    ASSERT_EQ(t.Data().mid(noteAt, 6), "TESTMK");
    QByteArray tiff = t.Data();
    const int64_t makerOffset = 9 + noteAt;  // 1-based in the segment
    // With the numbers above: 74 + 1 - 8 + 71 - 2 = 136.
    const uint32_t lensStored = uint32_t(lensAt + 1 - 8 + makerOffset - 2);
    // The value field of the Lens entry in the TIFF data: the note at 62, its 8-byte header and
    // 2-byte count, three entries, then 8 bytes into the fourth entry, so 62 + 8 + 2 + 36 + 8 =
    // 116.
    const int lensEntry = int(noteAt + 8 + 2 + 3 * 12 + 8);
    tiff.replace(lensEntry, 4, mk.u32(lensStored));
    // The Remote entry lies 12 bytes further on. Its offset, 50, points at the software text
    // outside the note.
    tiff.replace(lensEntry + 12, 4, mk.u32(softwareAt));  // beyond the note: read from the EXIF data
    TTiffFixture jpeg;
    const QByteArray file = QByteArray("\xFF\xD8", 2) +
                            TTiffFixture::segment(0xE1, QByteArray("Exif\0\0", 6) + tiff) + QByteArray("\xFF\xD9", 2);

    TimgData img;
    img.MakerNoteDecoder = [] { return std::make_unique<TTestMakerDecoder>(); };
    ASSERT_TRUE(img.ProcessFile(this->file(QStringLiteral("mk.jpg"), file)));
    const TImageInfo &info = *img.ExifObj;
    EXPECT_TRUE(info.msAvailable);
    EXPECT_EQ(info.msName, "Test");
    // The code "7:Sport" turns the stored 7 into its text.
    EXPECT_EQ(info.LookupTagVal("Mode"), "Sport");
    EXPECT_EQ(info.LookupTag("Version"), -1);  // the table's first entry is never added
    EXPECT_EQ(info.LookupTag("Hidden"), -1);
    // Text values from the note are shown in quotes.
    EXPECT_EQ(info.LookupTagVal("Lens"), "\"LensABC\"");
    EXPECT_EQ(info.LookupTagVal("Remote"), "\"ParentValue\"");
    EXPECT_EQ(img.GetExifValue("LensID"), QStringLiteral("EF50mm f/1.8"));
    EXPECT_EQ(info.GetTagByName("Mode").TID, 1);
    EXPECT_TRUE(info.msTraceStr.contains("Mode = Sport"));

    // Without a decoder the note is kept but not read.
    TimgData plain;
    ASSERT_TRUE(plain.ProcessFile(this->file(QStringLiteral("mk.jpg"), file)));
    EXPECT_FALSE(plain.ExifObj->msAvailable);
    EXPECT_EQ(plain.GetExifValue("Lens"), QString());
    EXPECT_TRUE(plain.ExifObj->MakerNote.startsWith("TESTMK"));
}

// Both stamps are text values stored after the directory, so they can be rewritten in place.
TEST_F(ExifReaderTest, StoredTimeStampsCanBeShifted)
{
    TTiffFixture t;
    t.SetFirstIfd(8);
    // The second stamp is one second before midnight, so a shift carries it into the next day.
    t.AddIfd({{0x0132, 2, 20, ascii("2018:04:04 10:20:30")}, {0x9004, 2, 20, ascii("2018:04:04 23:59:59")}});
    TimgData img;
    ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("t.jpg"), t.Jpeg())));
    TImageInfo &info = *img.ExifObj;
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), info.GetImgDateTime()),
              QStringLiteral("2018-04-04 10:20:30"));
    // As the expected texts show, this shifts by one hour and one second: 10:20:30 becomes
    // 11:20:31, and 23:59:59 rolls over to 01:00:00 on 2018:04:05. The offsets are 1-based, hence
    // the - 1.
    info.AdjDateTime(0, 1, 0, 1);
    EXPECT_EQ(info.GetDataBuff().mid(info.dt_oset - 1, 19), "2018:04:04 11:20:31");
    EXPECT_EQ(info.GetDataBuff().mid(info.dt_digi_oset - 1, 19), "2018:04:05 01:00:00");

    TTagEntry e;
    int found = 0;
    // Iterating until it returns false visits as many tags as FITagCount reports; afterwards the
    // entry holds tag 0.
    while (info.IterateFoundTags(0, e))
        ++found;
    EXPECT_EQ(found, info.FITagCount());
    EXPECT_EQ(e.Tag, 0);
}

// ---------------------------------------------------------------- exiftool

TEST_F(ExifReaderTest, RawFormatsAreReadByExiftool)
{
    // The PNG's values arrive through exiftool, so FNumber has that tool's form "4.0" rather than
    // the comma text of the JPEG path.
    const QString png = picture(QStringLiteral("bild.png"), "PNG", {QStringLiteral("-FNumber=4"),
                                                                     QStringLiteral("-Model=Pixel 7")});
    ASSERT_FALSE(png.isEmpty());
    TimgData img;
    ASSERT_TRUE(img.ProcessFile(png));
    ASSERT_TRUE(img.HasEXIF());
    EXPECT_EQ(img.GetExifValue("FNumber"), QStringLiteral("4.0"));
    EXPECT_EQ(img.ExifObj->CameraModel, "Pixel 7");
    EXPECT_EQ(img.ExifObj->Width, 64);
    EXPECT_EQ(img.ExifObj->Height, 48);
    EXPECT_EQ(img.ExifObj->CameraMake, "");
}

TEST_F(ExifReaderTest, ExiftoolGetsTheRawNameAndTheFirstLineOfANameWins)
{
    const QString log = m_dir.filePath(QStringLiteral("calls.log"));
    // The same lines the fake tool prints, saved as a seed for the output parser.
    SaveSeed("exif_tool_lines", "Model\tErste\r\nModel\tZweite\nImageWidth\t640\nNoTab\n");
    const QString tool = fakeTool(QStringLiteral("fake-exiftool"),
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log.toUtf8() + "'\n"
                                  "printf 'Model\\tErste\\r\\nModel\\tZweite\\nImageWidth\\t640\\nDateTimeOriginal\\t2018:04:04 10:20:30\\nLensID\\tEF 50mm f/1.8 \\303\\274\\nNoTab\\n'\n");
    const QByteArray rawName("-bild-\xE4.cr2");  // not UTF-8, and like an option
    const QString name = DecodeFileName(rawName);
    // The file is created from the raw bytes, so the name on disk is the one that is not UTF-8.
    const int fd = ::open(EncodeFileName(m_dir.filePath(name)).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString cwd = QDir::currentPath();
    // With the test folder as working directory the relative name resolves. The log shows the tool
    // gets "./" before the raw name, so a name starting with a dash is not taken as an option.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    TimgData img;
    img.ExifToolCommand = {EncodeFileName(tool), "-tab", "-s"};
    const bool ok = img.ProcessFile(name);
    ::unlink(rawName.constData());
    QDir::setCurrent(cwd);
    ASSERT_TRUE(ok);
    // The first Model line wins over the second, and its trailing carriage return is dropped.
    EXPECT_EQ(img.ExifObj->CameraModel, "Erste");
    EXPECT_EQ(img.ExifObj->Width, 640);
    EXPECT_EQ(img.ExifObj->DateTime, "2018:04:04 10:20:30");
    EXPECT_EQ(img.GetExifValue("LensID"), QStringLiteral("EF 50mm f/1.8 ü"));
    // A line without a tab is still recorded as a tag name.
    EXPECT_TRUE(img.ExifTags.contains("NoTab"));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "-tab\n-s\n./" + rawName + "\n");
}

TEST_F(ExifReaderTest, ExiftoolStopsOnCancelAndTimeLimit)
{
    const QString pids = m_dir.filePath(QStringLiteral("pids"));
    // The script records its own pid and the pid of a 30-second sleep, prints one line, then waits
    // for the sleep.
    const QString tool = fakeTool(QStringLiteral("slow-exiftool"),
                                  "echo $$ >> '" + pids.toUtf8() + "'\nprintf 'Model\\tHalb\\n'\n"
                                  "sleep 30 & echo $! >> '" + pids.toUtf8() + "'\nwait\n");
    const QString raw = file(QStringLiteral("a.dng"), "raw");

    // A listed pid counts as ended when /proc has no entry for it or its state after the closing
    // parenthesis is Z.
    const auto noneRunningNow = [&] {
        QFile f(pids);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(line)));
            if (stat.open(QIODevice::ReadOnly)) {
                const QByteArray s = stat.readAll();
                const qsizetype close = s.lastIndexOf(')');
                if (close > 0 && s.mid(close + 2, 1) != "Z")
                    return false;
            }
        }
        return true;
    };
    // A killed process may take a moment to end.
    const auto noneRunning = [&] {
        for (int i = 0; i < 100; ++i) {
            if (noneRunningNow())
                return true;
            QThread::msleep(10);
        }
        return false;
    };

    QElapsedTimer clock;
    {
        TimgData img;
        img.ExifToolCommand = {EncodeFileName(tool)};
        clock.start();
        // Cancelled turns true after 300 ms. The read must return well before the sleep ends,
        // report no EXIF although one line was printed, and leave no process running.
        img.Cancelled = [&] { return clock.elapsed() > 300; };
        EXPECT_TRUE(img.ProcessFile(raw));
        EXPECT_LT(clock.elapsed(), 1300);
        EXPECT_FALSE(img.HasEXIF());
        EXPECT_TRUE(noneRunning());
    }
    QFile::remove(pids);
    {
        TimgData img;
        img.ExifToolCommand = {EncodeFileName(tool)};
        // Nothing cancels here, so the 2000 ms limit is what ends the tool, hence the window of
        // 1900 to 4000 ms.
        img.ExifToolTimeLimitMs = 2000;
        clock.start();
        EXPECT_TRUE(img.ProcessFile(raw));
        EXPECT_GE(clock.elapsed(), 1900);
        EXPECT_LT(clock.elapsed(), 4000);
        EXPECT_FALSE(img.HasEXIF());
        EXPECT_TRUE(noneRunning());
    }
}

TEST_F(ExifReaderTest, WithoutExiftoolRawFilesStayEmpty)
{
    TimgData img;
    // A command that does not exist: the PNG still reads as a success without EXIF, and the JPEG
    // is parsed in-process as before.
    img.ExifToolCommand = {"catalox-no-such-exiftool", "-tab", "-s"};
    ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("b.png"), "png")));
    EXPECT_FALSE(img.HasEXIF());
    TTiffFixture t;
    t.SetFirstIfd(8);
    t.AddIfd({{0x010F, 2, 4, "Sony"}});
    ASSERT_TRUE(img.ProcessFile(file(QStringLiteral("b.jpg"), t.Jpeg())));
    EXPECT_EQ(img.ExifObj->CameraMake, "Sony");
}

}  // namespace
