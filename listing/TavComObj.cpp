/*
 * Reads document properties such as title, author, dates and counts into TOfficeDocInfo from three
 * kinds of package. These are zip packages with docProps/core.xml and app.xml, zip packages with
 * meta.xml, and OLE compound files with a summary-information property set. Each public
 * Get...DocInfo on a TReaderInput wraps its reader in Guarded, so any exception ends in cleared
 * info and false. The file-name variants pick the reader by extension and open the file through
 * OnFile. Timestamps with a zone suffix become a UTC instant before conversion, and ISO-style
 * durations become seconds clamped to int32.
 */
#include "TavComObj.h"

#include "OleStorage.h"
#include "XMLFile.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilText.h"
#include "platform/rtl/FileNames.h"

#include <QStringList>
#include <limits>
#include <memory>
#include <zip.h>

// Saturates instead of wrapping: a value outside the int32 range becomes its minimum or maximum.
int32_t ClampInt32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

namespace {

// An entry larger than this (uncompressed) counts as missing.
constexpr int64_t MaxZipEntry = 16 << 20;

bool ExtIn(const QString &FileName, std::initializer_list<const char *> Exts)
{
    // The extension is lowercased and compared with entries that include their dot, so the match
    // ignores case.
    const QString ext = ExtractFileExt(FileName).toLower();
    for (const char *e : Exts)
        if (ext == QLatin1String(e))
            return true;
    return false;
}


// ---------------------------------------------------------------- zip packages

struct ZipCloser {
    // zip_discard closes the archive without writing anything back, as fits the read-only open.
    void operator()(zip_t *z) const { zip_discard(z); }
};

// Builds a read-only archive on either a duplicated stdio stream or the in-memory bytes. The
// buffer source refers to Input's bytes without copying them, so the archive must be released
// before Input goes away; the readers below reset it right after reading.
std::unique_ptr<zip_t, ZipCloser> OpenZip(const TReaderInput &Input)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = nullptr;
    if (Input.IsFile()) {
        FILE *f = Input.DupFile();
        if (!f)
            return nullptr;
        src = zip_source_filep_create(f, 0, -1, &err);
        // Once the file source is created it owns the stream; the stream is closed here only when
        // creation fails.
        if (!src)
            std::fclose(f);
    } else {
        src = zip_source_buffer_create(Input.Bytes().constData(), zip_uint64_t(Input.Bytes().size()), 0, &err);
    }
    zip_t *z = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    // zip_open_from_source leaves the source with the caller when it fails, so it is freed here.
    if (src && !z)
        zip_source_free(src);
    zip_error_fini(&err);
    return std::unique_ptr<zip_t, ZipCloser>(z);
}

// The entry Name (without regard to case); empty when missing, unreadable or too large.
QByteArray ReadZipEntry(zip_t *Zip, const char *Name)
{
    const zip_int64_t index = zip_name_locate(Zip, Name, ZIP_FL_NOCASE);
    if (index < 0)
        return {};
    zip_stat_t st;
    zip_stat_init(&st);
    // A stated size over the limit rejects the entry at once. When no size is stated, the read
    // loop below enforces the limit.
    if (zip_stat_index(Zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size > zip_uint64_t(MaxZipEntry))
        return {};
    zip_file_t *f = zip_fopen_index(Zip, zip_uint64_t(index), 0);
    if (!f)
        return {};
    // the stated size may lie: read to the limit at most
    QByteArray data;
    char buf[1 << 16];
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            data.clear();
            break;
        }
        if (n == 0)
            break;
        // The limit is checked before appending, so data never grows past MaxZipEntry. An
        // oversized entry or a read error gives an empty result, the same as a missing entry.
        if (data.size() + n > MaxZipEntry) {
            data.clear();
            break;
        }
        data.append(buf, qsizetype(n));
    }
    zip_fclose(f);
    return data;
}

// ---------------------------------------------------------------- dates

// "+01:00", "-0530", "Z" after the seconds (and any fraction): the offset in
// seconds east of UTC. False when no zone is given.
bool ZoneOffset(const QString &Text, int &Seconds)
{
    // Index 19 is just past the seconds of a text of the form YYYY-MM-DDTHH:MM:SS, and an optional
    // fraction after a dot is skipped.
    qsizetype i = 19;
    if (i < Text.size() && Text[i] == u'.') {
        ++i;
        while (i < Text.size() && Text[i].isDigit())
            ++i;
    }
    const QString zone = Text.mid(i).trimmed();
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
        Seconds = 0;
        return true;
    }
    if (zone.size() < 3 || (zone[0] != u'+' && zone[0] != u'-'))
        return false;
    QString digits = zone.mid(1);
    digits.remove(u':');
    // With the colon removed, "+05:30" and "+0530" both give "0530", which is 5*3600 + 30*60 =
    // 19800 seconds. A sign with only two digits gives whole hours, so "-08" gives -28800.
    if (digits.size() != 2 && digits.size() != 4)
        return false;
    for (QChar c : digits)
        if (!c.isDigit())
            return false;
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() == 4 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return false;
    Seconds = (hours * 3600 + minutes * 60) * (zone[0] == u'-' ? -1 : 1);
    return true;
}

TDateTime TimeStampToDateTime(const QString &Text, TDateTime Default)
{
    // An empty text gives 0, not Default.
    if (Text.isEmpty())
        return 0;
    const TDateTime written = StrToDateFormat(QStringLiteral("YYYY-MM-DD_HH:NN:SS"), Text, Default);
    int offset = 0;
    // A text that fails to parse, detected by a result equal to Default, is returned as written.
    // So is a text without a zone.
    if (written == Default || !ZoneOffset(Text, offset))
        return written;
    // the instant in UTC, then local time by the zone rules of that instant
    const double unixSecs = std::round((written - UnixDateDelta) * SecsPerDay) - offset;
    // This constant is the number of seconds between the FILETIME epoch and the Unix epoch. An
    // instant before the FILETIME epoch cannot be expressed and keeps the written value.
    constexpr double FileTimeEpoch = 11644473600.0;
    if (unixSecs + FileTimeEpoch < 0)
        return written;
    // FILETIME counts 100-nanosecond ticks, hence the factor 1e7.
    return FileTimeToDateTime(uint64_t((unixSecs + FileTimeEpoch) * 1e7));
}

// ---------------------------------------------------------------- readers

bool ReadOOXML(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    ClearOfficeDocInfo(Info);
    auto zip = OpenZip(Input);
    if (!zip)
        return false;
    const QByteArray core = ReadZipEntry(zip.get(), "docProps/core.xml");
    const QByteArray app = ReadZipEntry(zip.get(), "docProps/app.xml");
    // The archive is released before parsing, since it refers into Input's buffer for bytes in
    // memory and holds a duplicated stream for a file.
    zip.reset();

    TXMLFile x;
    for (TXMLOption o : {xoHideInstructionNodes, xoHideTypedefNodes, xoHideCDataNodes, xoHideCommentNodes,
                         xoHideUnknownNodes, xoNodeAutoCreate})
        x.Options.Include(o);
    // Case sensitivity is switched off for the core properties only; app.xml below is read with
    // the default options.
    x.Options.Exclude(xoCaseSensitive);
    // A missing or oversized core.xml arrives as empty bytes, so every field reads as empty and
    // the call still succeeds.
    x.LoadFromBytes(core);
    const QString p = QStringLiteral("cp:coreProperties\\");
    Info.Title = x.ReadString(p + "dc:title", QString());
    Info.Subject = x.ReadString(p + "dc:subject", QString());
    Info.Author = x.ReadString(p + "dc:creator", QString());
    Info.Keywords = x.ReadString(p + "cp:keywords", QString());
    Info.Comments = x.ReadString(p + "dc:description", QString());
    Info.Category = x.ReadString(p + "cp:category", QString());
    Info.LastSavedBy = x.ReadString(p + "cp:lastModifiedBy", QString());
    Info.RevisionNumber = x.ReadString(p + "cp:version", QString());
    Info.LastPrinted = MSOTimeStampToDateTime(x.ReadString(p + "cp:LastPrinted", QString()));
    Info.Created = MSOTimeStampToDateTime(x.ReadString(p + "dcterms:created", QString()));
    Info.LastSaved = MSOTimeStampToDateTime(x.ReadString(p + "dcterms:modified", QString()));

    TXMLFile a;
    a.LoadFromBytes(app);
    Info.Template = a.ReadString("Properties\\Template", QString());
    // TotalTime is stored in minutes, and the product is formed in 64 bits before clamping, so a
    // huge count saturates rather than overflows.
    Info.EditingTimeSec = ClampInt32(int64_t(a.ReadInteger("Properties\\TotalTime", 0)) * 60);
    Info.PageCount = a.ReadInteger("Properties\\Pages", 0);
    Info.WordCount = a.ReadInteger("Properties\\Words", 0);
    Info.CharCount = a.ReadInteger("Properties\\Characters", 0);
    Info.CreatingApplication = a.ReadString("Properties\\Application", QString());
    return true;
}

bool ReadOLE(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    ClearOfficeDocInfo(Info);
    TPropertySet props;
    if (!ReadCompoundPropertySet(Input, FMTID_SummaryInformation, props))
        return false;
    bool any = false;
    // Only property ids 2 through 19 count; a set with none of them is treated as having no
    // document information.
    for (uint32_t id = 2; id <= 19; ++id)
        any = any || props.count(id);
    if (!any)
        return false;
    auto text = [&](uint32_t id) {
        auto it = props.find(id);
        // Each accessor checks the stored type, so a value of another type, including VT_LPWSTR
        // text, reads as empty or zero.
        return it != props.end() && it->second.Type == VT_LPSTR ? it->second.Text : QString();
    };
    auto fileTime = [&](uint32_t id) -> const uint64_t * {
        auto it = props.find(id);
        return it != props.end() && it->second.Type == VT_FILETIME ? &it->second.FileTime : nullptr;
    };
    auto date = [&](uint32_t id) -> TDateTime {
        const uint64_t *ft = fileTime(id);
        // A zero FILETIME means no date and gives 0 instead of the epoch.
        return ft && *ft ? FileTimeToDateTime(*ft) : 0;
    };
    auto number = [&](uint32_t id) -> int32_t {
        auto it = props.find(id);
        return it != props.end() && it->second.Type == VT_I4 ? int32_t(it->second.Int) : 0;
    };
    Info.Title = text(2);
    Info.Subject = text(3);
    Info.Author = text(4);
    Info.Keywords = text(5);
    Info.Comments = text(6);
    Info.Template = text(7);
    Info.LastSavedBy = text(8);
    Info.RevisionNumber = text(9);
    // Property 10 is a FILETIME used as a duration in 100-ns ticks, so 36,000,000,000 ticks give
    // 3600 seconds.
    if (const uint64_t *ft = fileTime(10))
        Info.EditingTimeSec = ClampInt32(TavRound(double(*ft) / 1e7));
    Info.LastPrinted = date(11);
    Info.Created = date(12);
    Info.LastSaved = date(13);
    Info.PageCount = number(14);
    Info.WordCount = number(15);
    Info.CharCount = number(16);
    Info.CreatingApplication = text(18);
    return true;
}

bool ReadODF(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    ClearOfficeDocInfo(Info);
    auto zip = OpenZip(Input);
    if (!zip)
        return false;
    const QByteArray meta = ReadZipEntry(zip.get(), "meta.xml");
    zip.reset();

    TXMLFile x;
    x.LoadFromBytes(meta);
    const QString p = QStringLiteral("office:document-meta\\office:meta\\");
    Info.Title = x.ReadString(p + "dc:title", QString());
    Info.Subject = x.ReadString(p + "dc:subject", QString());
    Info.Author = x.ReadString(p + "meta:initial-creator", QString());
    Info.Keywords = x.ReadString(p + "meta:keyword", QString());
    Info.Comments = x.ReadString(p + "dc:description", QString());
    // The template name comes from the xlink:title attribute of meta:template, not from its text.
    Info.Template = x.ReadString(p + "meta:template", "xlink:title", QString());
    Info.LastSavedBy = x.ReadString(p + "dc:creator", QString());
    Info.RevisionNumber = x.ReadString(p + "meta:editing-cycles", QString());
    Info.EditingTimeSec = OOTimeToSeconds(x.ReadString(p + "meta:editing-duration", QString()));
    // a date that does not parse empties only its own field
    Info.LastPrinted = OOTimeStampToDateTime(x.ReadString(p + "meta:print-date", QString()));
    Info.Created = OOTimeStampToDateTime(x.ReadString(p + "meta:creation-date", QString()));
    Info.LastSaved = OOTimeStampToDateTime(x.ReadString(p + "dc:date", QString()));
    const QString stat = p + "meta:document-statistic";
    // The three counts are attributes of a single document-statistic element.
    Info.PageCount = x.ReadInteger(stat, "meta:page-count", 0);
    Info.WordCount = x.ReadInteger(stat, "meta:word-count", 0);
    Info.CharCount = x.ReadInteger(stat, "meta:character-count", 0);
    Info.CreatingApplication = x.ReadString(p + "meta:generator", QString());
    return true;
}

// The opened input lives only for the call to Read and closes its descriptor when OnFile returns.
template <class Fn> bool OnFile(const QString &FileName, TOfficeDocInfo &Info, Fn Read)
{
    ClearOfficeDocInfo(Info);
    TReaderInput in{QByteArray()};
    if (!in.Open(FileName))
        return false;
    return Read(in, Info);
}

// Any exception thrown while reading ends in cleared info and false, so partial fields never reach
// the caller.
template <class Fn> bool Guarded(Fn Read, TOfficeDocInfo &Info)
{
    try {
        return Read();
    } catch (...) {
        ClearOfficeDocInfo(Info);
        return false;
    }
}

} // namespace

void ClearOfficeDocInfo(TOfficeDocInfo &Info) { Info = TOfficeDocInfo(); }

bool IsMSOfficeDocInfoFile(const QString &FileName)
{
    return ExtIn(FileName, {".doc", ".dot", ".docx", ".xls", ".xlt", ".xla", ".xlsx", ".pps", ".ppt", ".pptx"});
}

bool IsOpenOfficeDocInfoFile(const QString &FileName)
{
    return ExtIn(FileName, {".odt", ".ott", ".sxw", ".stw", ".ods", ".ots", ".sxc", ".stc", ".odp", ".otp", ".sxi",
                            ".sti", ".odg", ".otg", ".sxd", ".std"});
}

bool IsFileVersionInfoFile(const QString &FileName) { return ExtIn(FileName, {".exe", ".dll", ".ocx", ".vdx"}); }

bool GetOOXMLDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    return Guarded([&] { return ReadOOXML(Input, Info); }, Info);
}

bool GetOLEDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    return Guarded([&] { return ReadOLE(Input, Info); }, Info);
}

bool GetODFDocInfo(const TReaderInput &Input, TOfficeDocInfo &Info)
{
    return Guarded([&] { return ReadODF(Input, Info); }, Info);
}

bool GetMSOfficeDocInfo(const QString &FileName, TOfficeDocInfo &Info)
{
    // Only .docx, .xlsx and .pptx go to the zip reader; every other Office extension, templates
    // included, goes to the compound-file reader.
    const bool ooxml = EndsWith(FileName, QStringLiteral(".docx")) || EndsWith(FileName, QStringLiteral(".xlsx")) ||
                       EndsWith(FileName, QStringLiteral(".pptx"));
    return OnFile(FileName, Info, ooxml ? GetOOXMLDocInfo : GetOLEDocInfo);
}

bool GetOpenOfficeDocInfo(const QString &FileName, TOfficeDocInfo &Info)
{
    return OnFile(FileName, Info, GetODFDocInfo);
}

bool GetPDFDocInfo(const QString &FileName, TOfficeDocInfo &Info)
{
    // The cast picks the overload that takes a TReaderInput; the bare name would also match this
    // QString function.
    return OnFile(FileName, Info, static_cast<bool (*)(const TReaderInput &, TOfficeDocInfo &)>(GetPDFDocInfo));
}

bool GetDocInfo(const QString &FileName, TOfficeDocInfo &Info)
{
    if (IsMSOfficeDocInfoFile(FileName))
        return GetMSOfficeDocInfo(FileName, Info);
    if (IsOpenOfficeDocInfoFile(FileName))
        return GetOpenOfficeDocInfo(FileName, Info);
    if (EndsWith(FileName, QStringLiteral(".pdf")))
        return GetPDFDocInfo(FileName, Info);
    // An unknown extension also leaves Info cleared.
    ClearOfficeDocInfo(Info);
    return false;
}

TDateTime MSOTimeStampToDateTime(const QString &Text, TDateTime Default)
{
    return TimeStampToDateTime(Text, Default);
}

TDateTime OOTimeStampToDateTime(const QString &Text, TDateTime Default)
{
    return TimeStampToDateTime(Text, Default);
}

int32_t OOTimeToSeconds(const QString &Text)
{
    // Sums an ISO 8601 duration of the form PnDTnHnMnS: digits gather in pending until a unit
    // letter multiplies them. For PT1H30M, P and T add 0, then 1*3600 and 30*60 give 5400. Any
    // other character just joins pending.
    int64_t sum = 0;
    QString pending;
    for (QChar c : Text) {
        int64_t factor = -1;
        switch (c.unicode()) {
        case u'D': factor = 86400; break;
        case u'H': factor = 3600; break;
        case u'M': factor = 60; break;
        case u'S': factor = 1; break;
        case u'P':
        case u'T': factor = 0; break;
        default: pending += c; continue;
        }
        // The running sum is held within plus or minus 2^40 at each step, so repeated large parts
        // cannot overflow 64 bits before the final int32 clamp.
        sum = std::clamp<int64_t>(sum + int64_t(StrToIntDef(pending, 0)) * factor, -(int64_t(1) << 40),
                                  int64_t(1) << 40);
        pending.clear();
    }
    return ClampInt32(sum);
}

bool PdfTimeStampToDateTime(const QString &Text, TDateTime &DateTime)
{
    if (!Text.startsWith(QLatin1String("D:"), Qt::CaseInsensitive))
        return false;
    const QString s = Text.mid(2);
    // Missing trailing parts take defaults: 1900 for the year and 01 for month, day, hour, minute
    // and second. Only the first 14 characters after "D:" are used, so a zone suffix is ignored.
    auto part = [&](int from, int len, const char *def) {
        return s.size() >= from + len ? s.mid(from, len) : QString::fromLatin1(def);
    };
    const QString joined = part(0, 4, "1900") + '-' + part(4, 2, "01") + '-' + part(6, 2, "01") + ' ' +
                           part(8, 2, "01") + ':' + part(10, 2, "01") + ':' + part(12, 2, "01");
    // When the conversion throws EConvertError, DateTime is left unchanged.
    try {
        DateTime = StrToDateFormat(QStringLiteral("YYYY-MM-DD HH:NN:SS"), joined, 2000);
    } catch (const EConvertError &) {
        return false;  // a bad date empties only its own field
    }
    return true;
}
