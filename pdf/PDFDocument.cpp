/*
 * Drives the writing of one PDF file from start to finish. BeginDoc clears every manager, resets
 * the engine, opens the target, writes the header and adds the first page. NewPage adds pages, and
 * in one-pass mode it writes the previous page at once and frees its content. EndDoc writes the
 * document info, the pages, the encryption dictionary, every manager, the catalog, the
 * cross-reference table and the trailer, then publishes the file. Abort, or any failure during
 * BeginDoc or EndDoc, clears the managers and deletes the temporary file. Most page and image
 * accessors raise unless a document is being generated, and most settings raise while one is.
 */
#include "PDFDocument.h"

#include "PDFAction.h"
#include "PDFAnnotation.h"
#include "PDFFont.h"
#include "PDFImage.h"
#include "PDFMisc.h"
#include "PDFNames.h"
#include "PDFOutline.h"
#include "PDFStream.h"
#include "platform/gdi/EmfCanvas.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Messages raised by CheckIdle and CheckPrinting.
const char *const InProgress = "Generation PDF file in progress";
const char *const NotActivated = "Generation PDF file not activated";

// The temporary file a document is written to: every write checked, closed
// only when all data reached the file.
class TTempFileStream : public TPDFStream {
public:
    // Takes over the descriptor; Name appears only in error messages.
    TTempFileStream(int Fd, std::string Name) : FFd(Fd), FName(std::move(Name)) { FBuffer.reserve(BufferSize); }
    // Closes the descriptor only when Close did not; errors here are not reported.
    ~TTempFileStream() override
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    // Small writes collect in a 64 KiB buffer; when a write would overflow it, the buffer is
    // flushed first, and a chunk of at least the buffer size goes straight to the file. Example:
    // with 60000 bytes buffered, a 10000-byte write flushes 60000 and buffers 10000, while a
    // 70000-byte write flushes and then writes all 70000 directly.
    void Write(const void *Buffer, std::size_t Count) override
    {
        // After Close the descriptor is -1, so any later write raises.
        if (FFd < 0)
            throw EPDFError("Stream write error");
        const auto *p = static_cast<const char *>(Buffer);
        if (FBuffer.size() + Count > BufferSize) {
            Flush();
            if (Count >= BufferSize) {
                WriteAll(p, Count);
                FPosition += std::int64_t(Count);
                return;
            }
        }
        FBuffer.insert(FBuffer.end(), p, p + Count);
        FPosition += std::int64_t(Count);
    }
    // Counts every byte accepted, buffered or not, so it is the file offset the next byte will
    // have.
    std::int64_t GetPosition() const override { return FPosition; }
    // Writes what is buffered, syncs and closes; raises when any of it failed.
    void Close()
    {
        Flush();
        // EINVAL and EROFS mean the file cannot be synced at all, so they are not treated as a
        // write failure.
        if (::fsync(FFd) != 0 && errno != EINVAL && errno != EROFS)
            Fail();
        // The descriptor is marked closed before close runs, so the destructor never closes it a
        // second time, even when close raises.
        const int fd = FFd;
        FFd = -1;
        if (::close(fd) != 0)
            throw EPDFError("Cannot write file \"" + FName + "\": " + std::strerror(errno));
    }

private:
    static constexpr std::size_t BufferSize = 1 << 16;
    void Flush()
    {
        if (!FBuffer.empty())
            WriteAll(FBuffer.data(), FBuffer.size());
        FBuffer.clear();
    }
    // write may take fewer bytes than asked, so the loop continues from where it stopped; EINTR
    // retries, and a write of zero bytes raises rather than looping forever.
    void WriteAll(const char *p, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(FFd, p, n);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                Fail();
            }
            if (w == 0)
                Fail();
            p += w;
            n -= std::size_t(w);
        }
    }
    [[noreturn]] void Fail() { throw EPDFError("Cannot write file \"" + FName + "\": " + std::strerror(errno)); }

    int FFd;
    std::string FName;
    std::vector<char> FBuffer;
    std::int64_t FPosition = 0;
};

// The mode a new file gets: 0666 without the process's umask. The mask is
// read where the system shows it, so that no other thread ever runs under a
// changed one.
mode_t NewFileMode()
{
    // On Linux the status file has a line "Umask: 0022", and the mode is then 0666 & ~0022 = 0644.
    if (std::FILE *f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found)
            return 0666 & ~mode_t(mask);
    }
    // Used when that file or its Umask line is absent: the mask is read by setting it to 0 and
    // putting it back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// UTF-8 file-system bytes as Windows-1252; what it cannot hold becomes "?".
PDFString AnsiFileName(const std::string &Name)
{
    // Each lead byte sets the sequence length; a stray continuation byte, a lead byte from 0x80 to
    // 0xC1 or above 0xF4, a sequence cut off at the end, or a bad continuation byte gives one "?"
    // and skips only that byte. Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is then
    // mapped by ANSIUNICODEToByte.
    PDFString r;
    std::size_t i = 0;
    while (i < Name.size()) {
        const auto c = static_cast<unsigned char>(Name[i]);
        char32_t cp = c;
        std::size_t len = 1;
        if (c >= 0xC2 && c <= 0xDF && i + 1 < Name.size())
            len = 2, cp = char32_t(c & 0x1F);
        else if (c >= 0xE0 && c <= 0xEF && i + 2 < Name.size())
            len = 3, cp = char32_t(c & 0x0F);
        else if (c >= 0xF0 && c <= 0xF4 && i + 3 < Name.size())
            len = 4, cp = char32_t(c & 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(Name[i + k]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok || (c >= 0x80 && len == 1)) {
            r += '?';
            ++i;
            continue;
        }
        i += len;
        if (cp < 0x80)
            r += char(cp);
        else if (cp <= 0xFFFF && IsANSICode(std::uint16_t(cp)))
            r += char(ANSIUNICODEToByte(std::uint16_t(cp)));
        else
            r += '?';
    }
    return r;
}

// Days since 1970-01-01 to the civil date.
void CivilFromDays(long long z, long long &y, unsigned &m, unsigned &d)
{
    // Counts days from a March-based year start, so a leap day falls at a year's end, in 400-year
    // eras of 146097 days; negative days round the era toward minus infinity. Example: z = 0 gives
    // era 4, doe 135080, yoe 369, doy 306, mp 10, day 1, month 1, and the year becomes 1970
    // because the month is at most 2.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
}

// Pads with zeros on the left to the given width; the callers pass only non-negative values.
PDFString Digits(long long v, int width)
{
    PDFString s = std::to_string(v);
    while (int(s.size()) < width)
        s.insert(s.begin(), '0');
    return s;
}

} // namespace

// ---------------------------------------------------------------- TPDFDocInfo

PDFString PDFDateTimeText(TPDFDateTime Value)
{
    // The bound keeps llround and the later sums far from overflow; the year check below then
    // rejects what is still out of range.
    if (!std::isfinite(Value) || std::fabs(Value) > 3000000)
        return {};
    // The integer part is the day (also before 1899-12-30), the fraction
    // the time of day whatever the sign.
    long long day = (long long)std::trunc(Value);
    // Example: Value -1.25 gives day -1 and 0.25 * 86400 = 21600 seconds, written as 060000.
    long long secs = std::llround(std::fabs(Value - double(day)) * 86400.0);
    // A fraction close to 1 rounds to 86400 seconds; it is carried to the next day as 000000.
    if (secs >= 86400) {
        ++day;
        secs -= 86400;
    }
    long long y;
    unsigned m, d;
    // 25569 is the day number of 1970-01-01 in this date scale.
    CivilFromDays(day - 25569, y, m, d);
    // Only years with four digits fit the date text; others give an empty result, and the date is
    // then left out.
    if (y < 1 || y > 9999)
        return {};
    return Digits(y, 4) + Digits(m, 2) + Digits(d, 2) + Digits(secs / 3600, 2) + Digits(secs / 60 % 60, 2)
           + Digits(secs % 60, 2);
}

// Every string is passed through CryptString with this object's ID; a CreationDate of 0, or one
// that cannot be written, omits the /CreationDate entry.
void TPDFDocInfo::Save(int ID, TPDFEngine *Engine) const
{
    auto lit = [&](const PDFString &s) { return CryptString(Engine->SecurityInfo, s, ID, true); };
    Engine->StartObj(ID);
    Engine->SaveToStream("/Creator " + lit(UnicodeChar(Creator)));
    if (CreationDate != 0) {
        const PDFString date = PDFDateTimeText(CreationDate);
        if (!date.empty())
            Engine->SaveToStream("/CreationDate " + lit("D:" + date));
    }
    Engine->SaveToStream("/Producer " + lit(UnicodeChar(Producer)));
    Engine->SaveToStream("/Author " + lit(UnicodeChar(Author)));
    Engine->SaveToStream("/Title " + lit(UnicodeChar(Title)));
    Engine->SaveToStream("/Subject " + lit(UnicodeChar(Subject)));
    Engine->SaveToStream("/Keywords " + lit(UnicodeChar(Keywords)));
    Engine->CloseObj();
}

// ---------------------------------------------------------------- TPDFDocument

TPDFDocument::TPDFDocument()
{
    // All managers share the one engine; the pages get the image and action managers as pointers
    // they do not own.
    FEngine = std::make_unique<TPDFEngine>();
    FEngine->FResolution = 72;
    FEngine->FCompression = ctFlate;
    FFonts = std::make_unique<TPDFFonts>(FEngine.get());
    FPages = std::make_unique<TPDFPages>(FEngine.get(), FFonts.get());
    FImages = std::make_unique<TPDFImages>(FEngine.get());
    FActions = std::make_unique<TPDFActions>(FEngine.get(), FPages.get());
    FOutlines = std::make_unique<TPDFOutlines>(FEngine.get());
    FAcroForms = std::make_unique<TPDFAcroForms>(FEngine.get(), FFonts.get());
    FForms = std::make_unique<TPDFForms>(FEngine.get());
    FGStates = std::make_unique<TPDFGStates>(FEngine.get());
    FNames = std::make_unique<TPDFNames>(FEngine.get(), FPages.get());
    FPages->SetImages(FImages.get());
    FPages->SetActions(FActions.get());
    FDocumentInfo = std::make_unique<TPDFDocInfo>();
}

// An unfinished document is aborted first, and its errors are swallowed because a destructor must
// not throw; the engine is released last, after every manager built on it.
TPDFDocument::~TPDFDocument()
{
    if (FPrinting) {
        try {
            Abort();
        } catch (...) {
        }
    }
    FNames.reset();
    FPages.reset();
    FDocumentInfo.reset();
    FActions.reset();
    FFonts.reset();
    FImages.reset();
    FOutlines.reset();
    FForms.reset();
    FAcroForms.reset();
    FGStates.reset();
    FEngine.reset();
}

void TPDFDocument::CheckPrinting() const
{
    if (!FPrinting)
        throw EPDFError(NotActivated);
}

void TPDFDocument::CheckIdle() const
{
    if (FPrinting)
        throw EPDFError(InProgress);
}

bool TPDFDocument::AutoCreateURL() const { return FPages->AutoURLCreate(); }

void TPDFDocument::SetAutoCreateURL(bool Value) { FPages->SetAutoURLCreate(Value); }

// Kept both here and in the engine, because BeginDoc's engine reset is followed by applying the
// stored value again.
void TPDFDocument::SetCompression(TCompressionType Value)
{
    FCompression = Value;
    FEngine->FCompression = Value;
}

void TPDFDocument::SetDocumentInfo(const TPDFDocInfo &Value)
{
    FDocumentInfo->Creator = Value.Creator;
    FDocumentInfo->CreationDate = Value.CreationDate;
    FDocumentInfo->Author = Value.Author;
    FDocumentInfo->Title = Value.Title;
    FDocumentInfo->Subject = Value.Subject;
    FDocumentInfo->Keywords = Value.Keywords;
}

TPDFEMFParseOptions &TPDFDocument::EMFOptions() { return FPages->EMFOptions(); }

void TPDFDocument::SetFileName(const std::string &Value)
{
    CheckIdle();
    FFileName = Value;
}

// Images receive the quality at BeginDoc; while a document is in progress it is also applied at
// once.
void TPDFDocument::SetJPEGQuality(int Value)
{
    FJPEGQuality = Value;
    if (FPrinting)
        FImages->FJPEGQuality = Value;
}

void TPDFDocument::SetOnePass(bool Value)
{
    CheckIdle();
    FOnePass = Value;
}

// Stored twice for the same reason as the compression.
void TPDFDocument::SetResolution(int Value)
{
    FResolution = Value;
    FEngine->FResolution = Value;
}

void TPDFDocument::SetSecurity(const TPDFSecurityOptions &Value)
{
    CheckIdle();
    FSecurity.State = Value.State;
    FSecurity.OwnerPassword = Value.OwnerPassword;
    FSecurity.UserPassword = Value.UserPassword;
    FSecurity.Permissions = Value.Permissions;
}

void TPDFDocument::SetEmulateStandardFont(bool Value)
{
    FEmulateStandardFont = Value;
    FFonts->FEmulateStandardFont = Value;
}

void TPDFDocument::SetNonEmbeddedFonts(const std::vector<std::string> &Value) { FFonts->SetNonEmbeddedFonts(Value); }

void TPDFDocument::SetOutputStream(TPDFStream *Value)
{
    CheckIdle();
    FOutputStream = Value;
}

TPDFImages *TPDFDocument::Images() const
{
    CheckPrinting();
    return FImages.get();
}

// Marks the canvas as requested, so closing it converts its recording; the result is nullptr when
// the page has no open canvas.
TMetafileCanvas *TPDFDocument::Canvas()
{
    CheckPrinting();
    FPages->RequestCanvas();
    return FPages->CurrentPage()->Canvas();
}

TPDFPage *TPDFDocument::CurrentPage() const
{
    CheckPrinting();
    return FPages->CurrentPage();
}

int TPDFDocument::CurrentPageIndex() const
{
    CheckPrinting();
    return FPages->CurrentPageIndex();
}

void TPDFDocument::SetCurrentPageIndex(int Value)
{
    CheckPrinting();
    // In one-pass mode earlier pages are already written and released, so going back is refused.
    if (FOnePass)
        throw EPDFError("Cannot change page in one pass mode");
    if (Value < 0 || Value >= FPages->Count())
        throw EPDFError("Out of range");
    FPages->SetCurrentPage(Value);
}

int TPDFDocument::PageCount() const
{
    CheckPrinting();
    return FPages->Count();
}

int TPDFDocument::PageNumber() const
{
    CheckPrinting();
    // The index is 0-based and the number is 1-based.
    return FPages->CurrentPageIndex() + 1;
}

TPDFPage *TPDFDocument::GetPage(int Index) const
{
    CheckPrinting();
    if (FOnePass)
        throw EPDFError("Cannot access to page in One Pass mode");
    if (Index < 0 || Index >= FPages->Count())
        throw EPDFError("Out of range");
    return FPages->GetPage(Index);
}

void TPDFDocument::SetOpenDocumentAction(TPDFAction *Value)
{
    CheckPrinting();
    FOpenDocumentAction = Value;
}

// The manager owns the state; the pointer stays valid until ClearManagers runs in BeginDoc, EndDoc
// or Abort.
TPDFGState *TPDFDocument::AppendExtGState()
{
    auto state = std::make_unique<TPDFGState>(FEngine.get());
    TPDFGState *r = state.get();
    FGStates->Add(std::move(state));
    return r;
}

TPDFForm *TPDFDocument::AppendForm()
{
    auto form = std::make_unique<TPDFForm>(FEngine.get(), FFonts.get());
    TPDFForm *r = form.get();
    FForms->Add(std::move(form));
    return r;
}

void TPDFDocument::ClearManagers()
{
    // The open action lives in the action manager that is about to be cleared.
    FOpenDocumentAction = nullptr;
    TPDFManager *const managers[] = {FForms.get(),    FPages.get(),    FImages.get(),
                                     FFonts.get(),    FActions.get(),  FOutlines.get(),
                                     FAcroForms.get(), FGStates.get(), FNames.get()};
    for (TPDFManager *m : managers) {
        m->Clear();
        // The next file numbers its objects anew.
        m->ResetID();
    }
}

// With an output stream the whole file is built in memory and copied at the end. Otherwise it goes
// to a temporary file in the target's folder, so the final rename replaces the target within one
// file system.
void TPDFDocument::OpenTarget()
{
    if (FOutputStream) {
        FStream = std::make_unique<TPDFMemoryStream>();
        return;
    }
    if (FFileName.empty())
        throw EPDFError("Cannot create file \"\": " + std::string(std::strerror(ENOENT)));
    // A link to a file stays a link: the file it names is replaced.
    FTarget = FFileName;
    struct stat st {};
    // When realpath fails, as for a dangling link, the target stays the link's own name, and the
    // link itself is replaced.
    if (::lstat(FFileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char *real = ::realpath(FFileName.c_str(), nullptr)) {
            FTarget = real;
            std::free(real);
        }
    }
    const std::size_t slash = FTarget.rfind('/');
    // The folder keeps its trailing slash; with no slash the file goes to the current directory.
    const std::string dir = slash == std::string::npos ? std::string() : FTarget.substr(0, slash + 1);
    // The temporary name (dot, name, dot, six characters) stays within the
    // folder's limit however long the target's name is.
    const std::string base = (slash == std::string::npos ? FTarget : FTarget.substr(slash + 1)).substr(0, 200);
    // At most 1 + 200 + 7 = 208 bytes.
    std::string templ = dir + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(templ.data());
    if (fd < 0)
        throw EPDFError("Cannot create file \"" + FFileName + "\": " + std::strerror(errno));
    // An existing regular file keeps all its permission bits, including setuid, setgid and sticky;
    // a new one gets 0666 less the umask.
    const mode_t mode = ::stat(FTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777
                                                                                 : NewFileMode();
    if (::fchmod(fd, mode) != 0) {
        // errno is saved because close and unlink may overwrite it.
        const int e = errno;
        ::close(fd);
        ::unlink(templ.c_str());
        throw EPDFError("Cannot create file \"" + FFileName + "\": " + std::strerror(e));
    }
    FTempName = templ;
    FStream = std::make_unique<TTempFileStream>(fd, templ);
}

// The temporary file is completely flushed, synced and closed before the rename, so the target
// only ever names a complete file.
void TPDFDocument::CloseTarget()
{
    if (FOutputStream) {
        static_cast<TPDFMemoryStream &>(*FStream).SaveToStream(*FOutputStream);
        return;
    }
    static_cast<TTempFileStream &>(*FStream).Close();
    if (::rename(FTempName.c_str(), FTarget.c_str()) != 0)
        throw EPDFError("Cannot create file \"" + FFileName + "\": " + std::strerror(errno));
    // Cleared so DropTarget has nothing left to delete.
    FTempName.clear();
}

void TPDFDocument::DropTarget()
{
    // The engine's stream points into FStream, so it is detached before FStream is freed.
    FEngine->SetStream(nullptr);
    FStream.reset();
    if (!FTempName.empty()) {
        ::unlink(FTempName.c_str());
        FTempName.clear();
    }
}

// The order matters: old state is dropped before the engine reset, security is initialised before
// the header is written, and FPrinting is set only once the header is written. The header version
// follows the security: 1.7 for AES, 1.5 for 128-bit RC4, 1.4 otherwise.
void TPDFDocument::BeginDoc()
{
    CheckIdle();
    ClearManagers();
    DropTarget();
    FEngine->Reset();
    FEngine->FResolution = FResolution;
    FEngine->FCompression = FCompression;
    FEngine->InitSecurity(FSecurity.State, FSecurity.Permissions, FSecurity.UserPassword, FSecurity.OwnerPassword,
                          AnsiFileName(FFileName));
    OpenTarget();
    try {
        FEngine->SetStream(FStream.get());
        FEngine->SaveHeader(FSecurity.State == ss128AES   ? pdfver17
                            : FSecurity.State == ss128RC4 ? pdfver15
                                                          : pdfver14);
        FPrinting = true;
        FAborted = false;
        FPages->Add();
        FImages->FJPEGQuality = FJPEGQuality;
    } catch (...) {
        // Any failure after the target is open undoes everything, including the temporary file,
        // and raises the error again.
        FPrinting = false;
        ClearManagers();
        DropTarget();
        throw;
    }
}

void TPDFDocument::NewPage()
{
    CheckPrinting();
    // The page current before Add is the one that one-pass mode writes.
    const int previous = FPages->CurrentPageIndex();
    FPages->Add();
    if (FOnePass) {
        FPages->SaveIndex(previous);
        // Only the object number of a written page is needed any more.
        FPages->GetPage(previous)->ReleaseContent();
    }
}

void TPDFDocument::StoreDocument()
{
    // The info object takes the first free number, before any page is saved.
    const int infoID = FEngine->GetNextID();
    FDocumentInfo->Save(infoID, FEngine.get());
    // The canvas is closed first, so its recording is converted onto the page before that page is
    // written.
    FPages->CloseCanvas();
    // In one-pass mode only the last page is still unwritten.
    if (FOnePass)
        FPages->SaveIndex(FPages->Count() - 1);
    else
        for (int i = 0; i < FPages->Count(); ++i)
            FPages->SaveIndex(i);
    int encryptID = 0;
    if (FSecurity.State != ssNone) {
        encryptID = FEngine->GetNextID();
        FEngine->StartObj(encryptID);
        for (const PDFString &line : EncryptDictionaryEntries(FEngine->SecurityInfo))
            FEngine->SaveToStream(line);
        FEngine->CloseObj();
    }
    FEngine->SaveManager(FPages.get());
    FEngine->SaveManager(FFonts.get());
    FEngine->SaveManager(FOutlines.get());
    FEngine->SaveManager(FNames.get());
    FEngine->SaveManager(FAcroForms.get());
    FEngine->SaveManager(FActions.get());
    FEngine->SaveManager(FGStates.get());
    FEngine->SaveManager(FForms.get());

    // The catalog is written after the managers, so every ID it refers to is already assigned.
    const int catalogID = FEngine->GetNextID();
    FEngine->StartObj(catalogID);
    FEngine->SaveToStream("/Type /Catalog");
    FEngine->SaveToStream("/Pages " + GetRef(FPages->GetID()));
    // Indexed by FPageLayout, so the four entries must keep the enum's order; the same holds for
    // prefs and modes below.
    static const char *const layouts[] = {"/PageLayout /SinglePage", "/PageLayout /OneColumn",
                                          "/PageLayout /TwoColumnLeft", "/PageLayout /TwoColumnRight"};
    FEngine->SaveToStream(layouts[FPageLayout]);
    if (!FViewerPreferences.Empty()) {
        FEngine->SaveToStream("/ViewerPreferences <<");
        static const char *const prefs[] = {"/HideToolbar true", "/HideMenubar true", "/HideWindowUI true",
                                            "/FitWindow true", "/CenterWindow true"};
        for (int i = vpHideToolBar; i <= vpCenterWindow; ++i)
            if (FViewerPreferences.Contains(TViewerPreference(i)))
                FEngine->SaveToStream(prefs[i]);
        FEngine->SaveToStream(">>");
    }
    static const char *const modes[] = {"/PageMode /UseNone", "/PageMode /UseOutlines", "/PageMode /UseThumbs",
                                        "/PageMode /FullScreen"};
    FEngine->SaveToStream(modes[FPageMode]);
    if (FOutlines->GetCount() > 0)
        FEngine->SaveToStream("/Outlines " + GetRef(FOutlines->GetID()));
    if (FNames->GetCount() > 0)
        FEngine->SaveToStream("/Names " + GetRef(FNames->GetID()));
    if (FAcroForms->GetCount() > 0)
        FEngine->SaveToStream("/AcroForm " + GetRef(FAcroForms->GetID()));
    if (FOpenDocumentAction)
        FEngine->SaveToStream("/OpenAction " + GetRef(FOpenDocumentAction->GetID()));
    FEngine->CloseObj();
    // encryptID stays 0 when the document is not encrypted.
    FEngine->SaveXREFAndTrailer(catalogID, infoID, encryptID, FEngine->GetFileID());
}

void TPDFDocument::EndDoc()
{
    CheckPrinting();
    try {
        StoreDocument();
        CloseTarget();
    } catch (...) {
        Abort();
        throw;
    }
    ClearManagers();
    DropTarget();
    FPrinting = false;
    FAborted = false;
    // Runs only for a file, after the state is reset; an exception from the handler is ignored.
    if (!FOutputStream && FAutoLaunch && OnAutoLaunch) {
        try {
            OnAutoLaunch(FFileName);
        } catch (...) {
        }
    }
}

// Checks no state, so it can run while idle; it only clears and drops what is there.
void TPDFDocument::Abort()
{
    ClearManagers();
    DropTarget();
    FAborted = true;
    FPrinting = false;
}
