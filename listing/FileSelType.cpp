/*
 * Describes each file-listing column kind through one table row: internal name, German caption,
 * output caption, default width, a slow flag and content type. The name, content type and caption
 * lookups all go through info(), which gives fstNone its own row and rejects values outside the
 * enum. Captions for the column chooser add markers for slow and sorted columns, and the filter
 * matches against these marked captions and the category. FillProperties copies a row into a
 * column, then sets the alignment from the kind and content type.
 */
#include "FileSelType.h"

#include "export/ExpFieldObj.h"

#include <iterator>

namespace {

// One row per column kind; the strings are UTF-16 literals, turned into QString at each lookup.
struct KindInfo {
    const char16_t *name;
    const char16_t *caption;
    const char16_t *outputCaption;
    int widthInMM;      // 0: from the characters
    int widthInChars;   // 0: from the millimetres
    // Set only for the four localized name kinds and the preview; FileSelTypeToCaption appends "
    // (langsam)" for these.
    bool slow;
    TContentType contentType;
};

// fstNone sits outside kKinds, so the array index of a kind is its value minus one.
const KindInfo kNone = {u"fstNone", u"", u"", 0, 0, false, ctString};

// Rows must stay in enum order; the trailing numbers are the kind values, and
// FileSelTypeToCategory and AddFieldsOrder rely on the same numbering. Only the two counters have
// an output caption, "Nr.".
const KindInfo kKinds[] = {
    {u"fstFileNameNoExtReal", u"Dateiname ohne Dateiendung", u"", 60, 0, false, ctString},  // 1
    {u"fstFileNameExtReal", u"Dateiname mit Dateiendung", u"", 60, 0, false, ctString},  // 2
    {u"fstDirReal", u"Ordner", u"", 50, 0, false, ctString},  // 3
    {u"fstDirAndFileNameReal", u"Ordner und Dateiname", u"", 70, 0, false, ctString},  // 4
    {u"fstDirRealDepth", u"Die letzten X Ordner", u"", 50, 0, false, ctString},  // 5
    {u"fstFileNameNoExtDisplay", u"Dateiname ohne Dateiendung (lokalisiert)", u"", 60, 0, true, ctString},  // 6
    {u"fstFileNameExtDisplay", u"Dateiname mit Dateiendung (lokalisiert)", u"", 60, 0, true, ctString},  // 7
    {u"fstDirDisplay", u"Ordner (lokalisiert)", u"", 50, 0, true, ctString},  // 8
    {u"fstDirAndFileNameDisplay", u"Ordner und Dateiname (lokalisiert)", u"", 70, 0, true, ctString},  // 9
    {u"fstFileNameShort", u"8.3-Dateiname", u"", 0, 12, false, ctString},  // 10
    {u"fstFileSizeBytes", u"Größe in Bytes", u"", 0, 17, false, ctInteger},  // 11
    {u"fstFileSizeBiggestUnit", u"Größe in größter Maßeinheit", u"", 30, 0, false, ctInteger},  // 12
    {u"fstFileExtDesc", u"Dateityp, beschreibend", u"", 0, 0, false, ctString},  // 13
    {u"fstFileExt", u"Dateiendung", u"", 15, 6, false, ctString},  // 14
    {u"fstFileCreateTime", u"Erstellt Uhrzeit", u"", 0, 8, false, ctTime},  // 15
    {u"fstFileCreateDate", u"Erstellt Datum", u"", 20, 10, false, ctString},  // 16
    {u"fstFileModifyTime", u"Geändert Uhrzeit", u"", 0, 8, false, ctTime},  // 17
    {u"fstFileModifyDate", u"Geändert Datum", u"", 20, 10, false, ctString},  // 18
    {u"fstFileAccessTime", u"Letzter Zugriff Uhrzeit", u"", 0, 8, false, ctString},  // 19
    {u"fstFileAccessDate", u"Letzter Zugriff Datum", u"", 20, 10, false, ctString},  // 20
    {u"fstFileAttrib", u"Attribute", u"", 0, 0, false, ctString},  // 21
    {u"fstFileType", u"Typ", u"", 0, 0, false, ctString},  // 22
    {u"fstFileIcon", u"Icon", u"", 6, 0, false, ctImageFileName},  // 23
    {u"fstImagePreview", u"Vorschaubild", u"", 50, 0, true, ctImageFileName},  // 24
    {u"fstImageWidth", u"Breite", u"", 0, 5, false, ctInteger},  // 25
    {u"fstImageHeight", u"Höhe", u"", 0, 5, false, ctInteger},  // 26
    {u"fstEXIFPhotoDate", u"Aufnahmedatum", u"", 0, 10, false, ctString},  // 27
    {u"fstEXIFCamera", u"Kamera", u"", 0, 0, false, ctString},  // 28
    {u"fstEXIFWidth", u"Breite", u"", 0, 5, false, ctInteger},  // 29
    {u"fstEXIFHeight", u"Höhe", u"", 0, 5, false, ctInteger},  // 30
    {u"fstEXIFExposureTime", u"Belichtungszeit", u"", 0, 8, false, ctFloat},  // 31
    {u"fstEXIFFocalLength", u"Brennweite", u"", 0, 5, false, ctFloat},  // 32
    {u"fstEXIFFNumber", u"Blende", u"", 0, 5, false, ctFloat},  // 33
    {u"fstEXIFISO", u"ISO", u"", 0, 4, false, ctInteger},  // 34
    {u"fstEXIFFlash", u"Blitz", u"", 0, 4, false, ctString},  // 35
    {u"fstEXIFLensID", u"Objektiv", u"", 0, 0, false, ctString},  // 36
    {u"fstFilmWidth", u"Breite", u"", 0, 5, false, ctInteger},  // 37
    {u"fstFilmHeight", u"Höhe", u"", 0, 5, false, ctInteger},  // 38
    {u"fstFilmAspectRatio", u"Seitenverhältnis", u"", 0, 5, false, ctString},  // 39
    {u"fstFilmFrames", u"Frames", u"", 0, 7, false, ctInteger},  // 40
    {u"fstFilmFPS", u"Frames/Sek", u"", 0, 4, false, ctFloat},  // 41
    {u"fstFilmBitRate", u"Bitrate [KB/s]", u"", 0, 5, false, ctFloat},  // 42
    {u"fstMMArtist", u"Interpret", u"", 0, 0, false, ctString},  // 43
    {u"fstMmTitle", u"Titel", u"", 0, 0, false, ctString},  // 44
    {u"fstMmAlbum", u"Album", u"", 0, 0, false, ctString},  // 45
    {u"fstMmComment", u"Kommentar", u"", 0, 0, false, ctString},  // 46
    {u"fstMmSampleRate", u"Samplerate [kHz]", u"", 0, 5, false, ctFloat},  // 47
    {u"fstMmChannels", u"Kanäle", u"", 0, 12, false, ctString},  // 48
    {u"fstMmDuration", u"Dauer", u"", 0, 8, false, ctTime},  // 49
    {u"fstMmYear", u"Jahr", u"", 0, 4, false, ctInteger},  // 50
    {u"fstMmGenre", u"Genre", u"", 0, 25, false, ctString},  // 51
    {u"fstMmTrack", u"Titel-Nr.", u"", 0, 3, false, ctInteger},  // 52
    {u"fstMmCodec", u"Codec", u"", 0, 0, false, ctString},  // 53
    {u"fstAudioBitRate", u"Bitrate [KB/s]", u"", 0, 5, false, ctInteger},  // 54
    {u"fstVerCompanyName", u"Firmenname", u"", 0, 0, false, ctString},  // 55
    {u"fstVerFileDescription", u"Beschreibung", u"", 0, 0, false, ctString},  // 56
    {u"fstVerFileVersion", u"Dateiversion", u"", 0, 15, false, ctString},  // 57
    {u"fstVerInternalName", u"Interner Name", u"", 0, 0, false, ctString},  // 58
    {u"fstVerCopyright", u"Copyright", u"", 0, 0, false, ctString},  // 59
    {u"fstVerTrademarks", u"Warenzeichen", u"", 0, 0, false, ctString},  // 60
    {u"fstVerOriginalFileName", u"Originaldateiname", u"", 0, 0, false, ctString},  // 61
    {u"fstVerProductName", u"Produktname", u"", 0, 0, false, ctString},  // 62
    {u"fstVerProductVersion", u"Produktversion", u"", 0, 15, false, ctString},  // 63
    {u"fstVerComments", u"Kommentar", u"", 0, 0, false, ctString},  // 64
    {u"fstVerFileFunction", u"Typ", u"", 0, 0, false, ctString},  // 65
    {u"fstHTMLTitle", u"HTML-Titel", u"", 0, 0, false, ctString},  // 66
    {u"fstURL", u"URL", u"", 0, 0, false, ctString},  // 67
    {u"fstLinkDesc", u"Verknüpfung - Kommentar", u"", 0, 0, false, ctString},  // 68
    {u"fstCounter", u"Fortlaufende Nr.", u"Nr.", 0, 5, false, ctInteger},  // 69
    {u"fstCounterZeros", u"Fortlaufende Nr. mit führenden Nullen", u"Nr.", 0, 5, false, ctInteger},  // 70
    {u"fstChecksumMD5", u"MD5", u"", 0, 0, false, ctString},  // 71
    {u"fstChecksumSHA1", u"SHA1", u"", 0, 0, false, ctString},  // 72
    {u"fstChecksumCRC32", u"CRC32", u"", 0, 0, false, ctString},  // 73
    {u"fstOfficeTitle", u"Titel", u"", 0, 0, false, ctString},  // 74
    {u"fstOfficeSubject", u"Thema", u"", 0, 0, false, ctString},  // 75
    {u"fstOfficeAuthor", u"Autor", u"", 0, 0, false, ctString},  // 76
    {u"fstOfficeKeywords", u"Stichwörter", u"", 0, 0, false, ctString},  // 77
    {u"fstOfficeComments", u"Kommentar", u"", 0, 0, false, ctString},  // 78
    {u"fstOfficeCategory", u"Kategorie", u"", 0, 0, false, ctString},  // 79
    {u"fstOfficeTemplate", u"Vorlage", u"", 0, 0, false, ctString},  // 80
    {u"fstOfficeLastSavedBy", u"Zuletzt gespeichert von", u"", 0, 0, false, ctString},  // 81
    {u"fstOfficeRevisionNumber", u"Version", u"", 0, 0, false, ctString},  // 82
    {u"fstOfficeEditingTimeSec", u"Bearbeitungszeit [Std:Min]", u"", 0, 8, false, ctString},  // 83
    {u"fstOfficeLastPrinted", u"Zuletzt gedruckt", u"", 0, 19, false, ctTimeStamp},  // 84
    {u"fstOfficePageCount", u"Seitenanzahl", u"", 0, 4, false, ctInteger},  // 85
    {u"fstOfficeWordCount", u"Wortanzahl", u"", 0, 8, false, ctInteger},  // 86
    {u"fstOfficeCharCount", u"Zeichenanzahl", u"", 0, 10, false, ctInteger},  // 87
    {u"fstOfficeCreatingApplication", u"Erstellt mit", u"", 0, 0, false, ctString},  // 88
    {u"fstOfficePageSizes", u"Seitengröße [mm]", u"", 0, 0, false, ctString},  // 89
    {u"fstOfficeCreateTime", u"Erstellt Uhrzeit", u"", 0, 8, false, ctTime},  // 90
    {u"fstOfficeCreateDate", u"Erstellt Datum", u"", 20, 10, false, ctString},  // 91
    {u"fstOfficeModifyTime", u"Geändert Uhrzeit", u"", 0, 8, false, ctTime},  // 92
    {u"fstOfficeModifyDate", u"Geändert Datum", u"", 20, 10, false, ctString},  // 93
    {u"fstFileInfoTitle", u"Titel", u"", 0, 0, false, ctString},  // 94
    {u"fstFileInfoSubject", u"Thema", u"", 0, 0, false, ctString},  // 95
    {u"fstFileInfoCategory", u"Kategorie", u"", 0, 0, false, ctString},  // 96
    {u"fstFileInfoKeyWords", u"Stichwörter", u"", 0, 0, false, ctString},  // 97
    {u"fstFileInfoComments", u"Kommentare", u"", 0, 0, false, ctString},  // 98
    {u"fstFileInfoSource", u"Quelle", u"", 0, 0, false, ctString},  // 99
    {u"fstFileInfoAuthor", u"Autor", u"", 0, 0, false, ctString},  // 100
    {u"fstFileInfoRevNumber", u"Version", u"", 0, 0, false, ctString},  // 101
};
// Adding a kind to the enum without a row here, or a row without a kind, stops the build.
static_assert(std::size(kKinds) == FileSelTypeCount - 1);

// Valid kinds run from fstNone up to, but not including, FileSelTypeCount.
bool inRange(TFileSelType kind)
{
    return kind >= fstNone && kind < FileSelTypeCount;
}

// Returns null only for out-of-range values. Example: kind 11 reads kKinds[10], the "Größe in
// Bytes" row.
const KindInfo *info(TFileSelType kind)
{
    if (kind == fstNone)
        return &kNone;
    if (!inRange(kind))
        return nullptr;
    return &kKinds[kind - 1];
}

} // namespace

QString FileSelTypeToStr(TFileSelType Kind)
{
    const KindInfo *k = info(Kind);
    // Out-of-range kinds give an empty name.
    return k ? QString::fromUtf16(k->name) : QString();
}

// Every kind is tried, fstNone included, so "fstNone" reads back as fstNone rather than Default;
// an unknown name gives Default.
TFileSelType StrToFileSelType(const QString &Name, TFileSelType Default)
{
    // Matched as stored names were always read back: without regard to the
    // case of ASCII letters.
    for (int i = fstNone; i < FileSelTypeCount; ++i)
        if (SameText(QString::fromUtf16(info(TFileSelType(i))->name), Name))
            return TFileSelType(i);
    return Default;
}

TContentType FileSelToContentType(TFileSelType Kind)
{
    const KindInfo *k = info(Kind);
    // Out-of-range kinds are treated as plain text.
    return k ? k->contentType : ctString;
}

QString FileSelTypeToCategory(TFileSelType Kind)
{
    struct Range {
        int last;
        const char16_t *category;
    };
    // Each range holds the last kind value of its category; a kind belongs to the first range
    // whose last is not below it. Example: kind 25 (fstImageWidth) passes 23 and stops at 26,
    // "Bilder"; kind 54 falls in "Audio MP3".
    static const Range ranges[] = {
        {23, u"Dateien"},        {26, u"Bilder"},        {36, u"Bilder EXIF"},
        {42, u"Video"},          {53, u"Video Audio MP3"}, {54, u"Audio MP3"},
        {65, u"VerInfo"},        {70, u"Sonstiges"},     {73, u"Checksummen"},
        {93, u"Office"},         {101, u"Datei-Info"},
    };
    // fstNone and negative values have no category.
    if (Kind <= fstNone)
        return QString();
    for (const Range &r : ranges)
        if (Kind <= r.last)
            return QString::fromUtf16(r.category);
    // Values above 101 have no category.
    return QString();
}

// Builds the caption shown when picking columns: the table caption, " (langsam)" for slow kinds
// and a sort marker when Kind is SortField. Example: fstFileSizeBytes sorted descending gives
// "Größe in Bytes   ***Sortiert Z-A***".
QString FileSelTypeToCaption(TFileSelType Kind, TFileSelType SortField, bool SortAsc)
{
    // A temporary column supplies the caption and slow flag, so they match what FillProperties
    // puts into real columns.
    TFileInfoCol col;
    col.FillProperties(Kind);
    QString s = col.Caption;
    if (col.Slow)
        s += QStringLiteral(" (langsam)");
    if (Kind == SortField)
        s += QStringLiteral("   ***Sortiert ") + (SortAsc ? QStringLiteral("A-Z") : QStringLiteral("Z-A"))
             + QStringLiteral("***");
    return s;
}

// Order in which kinds are offered for adding: kinds 1 to 20 regrouped with the names first and
// each date before its time, then 21 to 89 in table order, the four Office dates and times again
// date first, then 94 to 101. Each kind from 1 to 101 appears once and fstNone not at all. The
// list is built on the first call.
const std::vector<TFileSelType> &AddFieldsOrder()
{
    static const std::vector<TFileSelType> order = [] {
        std::vector<TFileSelType> v = {
            fstFileNameExtReal,    fstFileNameExtDisplay,    fstFileNameNoExtReal,  fstFileNameNoExtDisplay,
            fstDirReal,            fstDirRealDepth,          fstDirDisplay,         fstDirAndFileNameReal,
            fstDirAndFileNameDisplay, fstFileNameShort,      fstFileSizeBytes,      fstFileSizeBiggestUnit,
            fstFileExtDesc,        fstFileExt,               fstFileCreateDate,     fstFileCreateTime,
            fstFileModifyDate,     fstFileModifyTime,        fstFileAccessDate,     fstFileAccessTime,
        };
        // This span also holds the counters and checksums, in table order.
        for (int i = fstFileAttrib; i <= fstOfficePageSizes; ++i)
            v.push_back(TFileSelType(i));
        v.insert(v.end(), {fstOfficeCreateDate, fstOfficeCreateTime, fstOfficeModifyDate, fstOfficeModifyTime});
        for (int i = fstFileInfoTitle; i <= fstFileInfoRevNumber; ++i)
            v.push_back(TFileSelType(i));
        return v;
    }();
    return order;
}

// Keeps a kind when the filter is empty or, ignoring case, occurs in its chooser caption or its
// category. Because the caption carries the markers, filtering on "langsam" or "Sortiert" finds
// the slow or sorted kinds, and "exif" finds kinds 27 to 36 through "Bilder EXIF".
bool FileSelTypeMatchesFilter(TFileSelType Kind, const QString &Filter, TFileSelType SortField, bool SortAsc)
{
    // Only the upper bound is checked, so fstNone is kept when the filter is empty.
    if (Kind >= FileSelTypeCount)
        return false;
    if (Filter.isEmpty())
        return true;
    const QString f = AnsiUpperCase(Filter);
    return AnsiUpperCase(FileSelTypeToCaption(Kind, SortField, SortAsc)).contains(f)
           || AnsiUpperCase(FileSelTypeToCategory(Kind)).contains(f);
}

// Resets every field first, so fstNone or an out-of-range kind leaves an empty caption and zero
// widths rather than the previous kind's values.
void TFileInfoCol::FillProperties(TFileSelType Kind)
{
    Caption.clear();
    OutputCaption.clear();
    Slow = false;
    WidthInMM = 0;
    WidthInChars = 0;
    if (Kind != fstNone) {
        if (const KindInfo *k = info(Kind)) {
            Caption = QString::fromUtf16(k->caption);
            OutputCaption = QString::fromUtf16(k->outputCaption);
            Slow = k->slow;
            WidthInMM = k->widthInMM;
            WidthInChars = k->widthInChars;
        }
    }
    // Runs even for fstNone and unknown kinds, where both widths are zero.
    CorrectFieldWith(WidthInMM, WidthInChars);
    ContentType = FileSelToContentType(Kind);
    // Right alignment for the size and counter kinds and for every numeric content type, so
    // fstEXIFISO (ctInteger) is right-aligned while fstFileCreateDate (ctString) stays left.
    const bool right = Kind == fstFileSizeBytes || Kind == fstFileSizeBiggestUnit || Kind == fstCounter
                       || Kind == fstCounterZeros || ContentType == ctInteger || ContentType == ctFloat
                       || ContentType == ctCurrency;
    Alignment = right ? taRightJustify : taLeftJustify;
}
