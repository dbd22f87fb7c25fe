/*
 * Checks the file-column kinds. The tests cover the spelling each kind is stored under and read
 * back from, and the caption, widths, content type and alignment that FillProperties puts into a
 * TFileInfoCol. They also cover each kind's category, its list text with slow and sort markers,
 * the order kinds are offered in, and the text filter over that order. Most tests loop over every
 * kind from 1 to FileSelTypeCount - 1, so a kind added to the enum is checked against the
 * whole-table rules at once.
 */
#include "listing/FileSelType.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// A fresh column for each call, so no result depends on what an earlier FillProperties left
// behind.
TFileInfoCol filled(TFileSelType kind)
{
    TFileInfoCol col;
    col.FillProperties(kind);
    return col;
}

// Every kind except fstNone, in enum order: 101 values for a count of 102.
std::vector<TFileSelType> allKinds()
{
    std::vector<TFileSelType> v;
    for (int i = fstNone + 1; i < FileSelTypeCount; ++i)
        v.push_back(TFileSelType(i));
    return v;
}

} // namespace

TEST(FileSelType, NamesRoundTripAndAreUnique)
{
    // The count includes fstNone, so names run from value 0 to 101.
    EXPECT_EQ(FileSelTypeCount, 102);
    QSet<QString> names;
    for (int i = fstNone; i < FileSelTypeCount; ++i) {
        const auto kind = TFileSelType(i);
        const QString name = FileSelTypeToStr(kind);
        ASSERT_TRUE(name.startsWith(QStringLiteral("fst"))) << i;
        // Unique even without regard to case, since names are read back that way.
        EXPECT_FALSE(names.contains(name.toUpper())) << name.toStdString();
        names.insert(name.toUpper());
        // The fallback differs from the kind being read, so a match cannot come from the fallback.
        const TFileSelType other = kind == fstCounter ? fstNone : fstCounter;
        EXPECT_EQ(StrToFileSelType(name, other), kind) << name.toStdString();
    }
    // Each of the 102 names went in once, so 102 distinct upper-case names mean no two kinds share
    // a spelling.
    EXPECT_EQ(names.size(), FileSelTypeCount);
}

TEST(FileSelType, StoredSpellingsAndPositions)
{
    struct Case {
        TFileSelType kind;
        int value;
        const char *name;
    } cases[] = {
        {fstNone, 0, "fstNone"},
        {fstFileNameNoExtReal, 1, "fstFileNameNoExtReal"},
        {fstFileSizeBytes, 11, "fstFileSizeBytes"},
        {fstFileIcon, 23, "fstFileIcon"},
        {fstEXIFFNumber, 33, "fstEXIFFNumber"},
        {fstFilmFPS, 41, "fstFilmFPS"},
        {fstMMArtist, 43, "fstMMArtist"},
        {fstMmTitle, 44, "fstMmTitle"},
        {fstAudioBitRate, 54, "fstAudioBitRate"},
        {fstCounter, 69, "fstCounter"},
        {fstCounterZeros, 70, "fstCounterZeros"},
        {fstChecksumCRC32, 73, "fstChecksumCRC32"},
        {fstOfficeEditingTimeSec, 83, "fstOfficeEditingTimeSec"},
        {fstFileInfoKeyWords, 97, "fstFileInfoKeyWords"},
        {fstFileInfoRevNumber, 101, "fstFileInfoRevNumber"},
    };
    // Pins both number and spelling of sample kinds across the enum, so a kind inserted in the
    // middle or renamed is caught.
    for (const Case &c : cases) {
        EXPECT_EQ(int(c.kind), c.value) << c.name;
        EXPECT_EQ(FileSelTypeToStr(c.kind), QString::fromUtf8(c.name));
    }
}

TEST(FileSelType, UnknownNamesGiveTheDefault)
{
    // A missing or extra prefix, a blank inside, a leading blank or another enum's prefix all fall
    // back to the given default.
    for (const char *name : {"", "Counter", "FileSizeBytes", "fst", "fstCounterX", "fstFileSize Bytes", "fstNone2",
                             "efPDF", " fstCounter"})
        EXPECT_EQ(StrToFileSelType(QString::fromUtf8(name), fstDirAndFileNameReal), fstDirAndFileNameReal) << name;
    EXPECT_EQ(StrToFileSelType(QStringLiteral("fstCounter"), fstNone), fstCounter);
    // Stored names are read without regard to ASCII case.
    EXPECT_EQ(StrToFileSelType(QStringLiteral("fstMmArtist"), fstNone), fstMMArtist);
    // One past the last kind has no name.
    EXPECT_EQ(FileSelTypeToStr(TFileSelType(102)), QString());
}

TEST(FileInfoCol, WholeTableInvariants)
{
    QSet<QString> rightAligned;
    for (TFileSelType kind : allKinds()) {
        const TFileInfoCol col = filled(kind);
        const std::string name = FileSelTypeToStr(kind).toStdString();
        EXPECT_FALSE(col.Caption.isEmpty()) << name;
        EXPECT_EQ(col.Caption, col.Caption.trimmed()) << name;
        EXPECT_GE(col.WidthInMM, 5) << name;
        EXPECT_LE(col.WidthInMM, 70) << name;
        EXPECT_GE(col.WidthInChars, 3) << name;
        EXPECT_LE(col.WidthInChars, 63) << name;
        EXPECT_FALSE(FileSelTypeToCategory(kind).isEmpty()) << name;
        EXPECT_EQ(col.ContentType, FileSelToContentType(kind)) << name;
        EXPECT_NE(col.ContentType, ctUnknown) << name;
        EXPECT_NE(col.Alignment, taCenter) << name;
        // Right alignment goes with exactly the integer, float and currency types, in both
        // directions.
        const bool numeric = col.ContentType == ctInteger || col.ContentType == ctFloat
                             || col.ContentType == ctCurrency;
        EXPECT_EQ(col.Alignment == taRightJustify, numeric) << name;   // every right-aligned kind is numeric
        // An output caption, when set, must differ from the caption.
        if (!col.OutputCaption.isEmpty()) {
            EXPECT_NE(col.OutputCaption, col.Caption) << name;
        }
        // Filling again gives the same, whatever the object held before.
        TFileInfoCol again = filled(fstImagePreview);
        // Refilling over the preview kind's values must overwrite caption, slow flag and both
        // widths.
        again.FillProperties(kind);
        EXPECT_EQ(again.Caption, col.Caption);
        EXPECT_EQ(again.Slow, col.Slow);
        EXPECT_EQ(again.WidthInMM, col.WidthInMM);
        EXPECT_EQ(again.WidthInChars, col.WidthInChars);
    }
}

TEST(FileInfoCol, SpotChecks)
{
    struct Case {
        TFileSelType kind;
        const char *caption, *output;
        int mm, chars;
        bool slow;
        TContentType type;
        TAlignment align;
    } cases[] = {
        {fstFileNameShort, "8.3-Dateiname", "", 23, 12, false, ctString, taLeftJustify},
        {fstFileSizeBytes, "Größe in Bytes", "", 32, 17, false, ctInteger, taRightJustify},
        {fstFileSizeBiggestUnit, "Größe in größter Maßeinheit", "", 30, 27, false, ctInteger, taRightJustify},
        {fstFileExtDesc, "Dateityp, beschreibend", "", 50, 45, false, ctString, taLeftJustify},
        {fstFileIcon, "Icon", "", 6, 5, false, ctImageFileName, taLeftJustify},
        {fstDirAndFileNameDisplay, "Ordner und Dateiname (lokalisiert)", "", 70, 63, true, ctString, taLeftJustify},
        {fstImagePreview, "Vorschaubild", "", 50, 45, true, ctImageFileName, taLeftJustify},
        {fstFileCreateTime, "Erstellt Uhrzeit", "", 15, 8, false, ctTime, taLeftJustify},
        {fstFileModifyDate, "Geändert Datum", "", 20, 10, false, ctString, taLeftJustify},
        {fstFileAccessTime, "Letzter Zugriff Uhrzeit", "", 15, 8, false, ctString, taLeftJustify},
        {fstEXIFExposureTime, "Belichtungszeit", "", 15, 8, false, ctFloat, taRightJustify},
        {fstMmChannels, "Kanäle", "", 23, 12, false, ctString, taLeftJustify},
        {fstMmGenre, "Genre", "", 48, 25, false, ctString, taLeftJustify},
        {fstMmTrack, "Titel-Nr.", "", 6, 3, false, ctInteger, taRightJustify},
        {fstCounter, "Fortlaufende Nr.", "Nr.", 10, 5, false, ctInteger, taRightJustify},
        {fstCounterZeros, "Fortlaufende Nr. mit führenden Nullen", "Nr.", 10, 5, false, ctInteger, taRightJustify},
        {fstOfficeEditingTimeSec, "Bearbeitungszeit [Std:Min]", "", 15, 8, false, ctString, taLeftJustify},
        {fstOfficeLastPrinted, "Zuletzt gedruckt", "", 36, 19, false, ctTimeStamp, taLeftJustify},
        {fstOfficePageSizes, "Seitengröße [mm]", "", 50, 45, false, ctString, taLeftJustify},
        {fstFileInfoComments, "Kommentare", "", 50, 45, false, ctString, taLeftJustify},
    };
    for (const Case &c : cases) {
        const TFileInfoCol col = filled(c.kind);
        const std::string name = FileSelTypeToStr(c.kind).toStdString();
        EXPECT_EQ(col.Caption, QString::fromUtf8(c.caption)) << name;
        EXPECT_EQ(col.OutputCaption, QString::fromUtf8(c.output)) << name;
        EXPECT_EQ(col.WidthInMM, c.mm) << name;
        EXPECT_EQ(col.WidthInChars, c.chars) << name;
        EXPECT_EQ(col.Slow, c.slow) << name;
        EXPECT_EQ(col.ContentType, c.type) << name;
        EXPECT_EQ(col.Alignment, c.align) << name;
    }

    // Exactly five kinds are slow; the filter test finds the same five through the slow marker of
    // their list text.
    int slow = 0;
    for (TFileSelType kind : allKinds())
        slow += filled(kind).Slow;
    EXPECT_EQ(slow, 5);
}

TEST(FileInfoCol, NoneAndNewObject)
{
    TFileInfoCol fresh;
    // A new column is empty, while fstNone fills the string defaults of 50 mm and 45 characters
    // but leaves caption and category empty.
    EXPECT_EQ(fresh.WidthInMM, 0);
    EXPECT_EQ(fresh.ContentType, ctUnknown);
    EXPECT_TRUE(fresh.Caption.isEmpty());

    const TFileInfoCol none = filled(fstNone);
    EXPECT_TRUE(none.Caption.isEmpty());
    EXPECT_EQ(none.ContentType, ctString);
    EXPECT_EQ(none.Alignment, taLeftJustify);
    EXPECT_EQ(none.WidthInMM, 50);
    EXPECT_EQ(none.WidthInChars, 45);
    EXPECT_EQ(FileSelToContentType(fstNone), ctString);
    EXPECT_TRUE(FileSelTypeToCategory(fstNone).isEmpty());
}

TEST(FileSelType, CategoriesAtTheirBounds)
{
    struct Case {
        int first, last;
        const char *category;
    } cases[] = {
        {1, 23, "Dateien"},    {24, 26, "Bilder"},         {27, 36, "Bilder EXIF"}, {37, 42, "Video"},
        {43, 53, "Video Audio MP3"}, {54, 54, "Audio MP3"}, {55, 65, "VerInfo"},    {66, 70, "Sonstiges"},
        {71, 73, "Checksummen"}, {74, 93, "Office"},         {94, 101, "Datei-Info"},
    };
    // The ranges run from 1 to 101 without gaps, and the check on first - 1 shows each category
    // begins exactly where the one before it ends.
    int covered = 0;
    for (const Case &c : cases) {
        for (int i = c.first; i <= c.last; ++i, ++covered)
            EXPECT_EQ(FileSelTypeToCategory(TFileSelType(i)), QString::fromUtf8(c.category)) << i;
        if (c.first > 1) {
            EXPECT_NE(FileSelTypeToCategory(TFileSelType(c.first - 1)), QString::fromUtf8(c.category));
        }
    }
    EXPECT_EQ(covered, 101);
}

TEST(FileSelType, ListTexts)
{
    struct Case {
        TFileSelType kind, sortField;
        bool asc;
        const char *text;
    } cases[] = {
        {fstImagePreview, fstImagePreview, false, "Vorschaubild (langsam)   ***Sortiert Z-A***"},
        {fstImagePreview, fstNone, true, "Vorschaubild (langsam)"},
        {fstFileSizeBytes, fstFileSizeBytes, true, "Größe in Bytes   ***Sortiert A-Z***"},
        {fstFileSizeBytes, fstFileSizeBiggestUnit, true, "Größe in Bytes"},
        {fstCounter, fstNone, true, "Fortlaufende Nr."},
    };
    // The sort marker is added only when the kind is the sort field, with A-Z when ascending and
    // Z-A when not; slow kinds also carry the langsam suffix.
    for (const Case &c : cases)
        EXPECT_EQ(FileSelTypeToCaption(c.kind, c.sortField, c.asc), QString::fromUtf8(c.text));
}

TEST(FileSelType, OfferOrder)
{
    const std::vector<TFileSelType> &order = AddFieldsOrder();
    // Each kind except fstNone is offered exactly once.
    ASSERT_EQ(order.size(), 101u);
    QSet<int> seen;
    for (TFileSelType k : order)
        seen.insert(k);
    EXPECT_EQ(seen.size(), 101);
    EXPECT_FALSE(seen.contains(fstNone));

    // The first 20 kinds come in this fixed permutation; from 21 up to 89 kind k sits at index k -
    // 1, which the loop below checks with k - 21 + 20.
    const std::vector<int> head = {2, 7, 1, 6, 3, 5, 8, 4, 9, 10, 11, 12, 13, 14, 16, 15, 18, 17, 20, 19, 21};
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(order[i], head[i]) << i;
    // 21 to 89 in order, then the office dates before their times.
    for (int k = 21; k <= 89; ++k)
        EXPECT_EQ(order[size_t(k - 21 + 20)], k);
    // The last twelve entries swap 90/91 and 92/93, then run 94 to 101 in order.
    const std::vector<int> tail = {91, 90, 93, 92, 94, 95, 96, 97, 98, 99, 100, 101};
    for (size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(order[order.size() - tail.size() + i], tail[i]) << i;
}

TEST(FileSelType, FilterMatchesListTextOrCategory)
{
    // Collects the kinds the filter keeps, in offer order; sortField and asc decide whether the
    // sort marker is part of the text being matched.
    auto offered = [](const QString &filter, TFileSelType sortField = fstNone, bool asc = true) {
        std::vector<TFileSelType> v;
        for (TFileSelType k : AddFieldsOrder())
            if (FileSelTypeMatchesFilter(k, filter, sortField, asc))
                v.push_back(k);
        return v;
    };

    // Every EXIF kind by its category, although no caption holds the word.
    const auto exif = offered(QStringLiteral("exif"));
    // Kinds 27 to 36 form the EXIF category, ten in all.
    ASSERT_EQ(exif.size(), 10u);
    for (TFileSelType k : exif)
        EXPECT_EQ(FileSelTypeToCategory(k), QStringLiteral("Bilder EXIF"));

    // An empty filter keeps every offered kind.
    EXPECT_EQ(offered(QString()).size(), 101u);
    // Matching ignores case; the five slow kinds match through the langsam suffix of their list
    // text.
    EXPECT_EQ(offered(QStringLiteral("LANGSAM")).size(), 5u);
    EXPECT_EQ(offered(QStringLiteral("GRÖßE")).size(), 3u);   // two size kinds and the office page size
    // Without a sort field no list text holds the marker. With fstMmGenre sorted descending, only
    // that kind's text holds it.
    EXPECT_TRUE(offered(QStringLiteral("sortiert")).empty());
    const auto sorted = offered(QStringLiteral("sortiert z-a"), fstMmGenre, false);
    ASSERT_EQ(sorted.size(), 1u);
    EXPECT_EQ(sorted[0], fstMmGenre);
    EXPECT_TRUE(offered(QStringLiteral("keine solche Spalte")).empty());

    // Values past the last kind match nothing, even with an empty filter.
    EXPECT_FALSE(FileSelTypeMatchesFilter(TFileSelType(102), QString(), fstNone, true));
    EXPECT_FALSE(FileSelTypeMatchesFilter(TFileSelType(110), QString(), fstNone, true));
}
