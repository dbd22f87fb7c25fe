/*
 * Builds small PDF files through TPDFEngine and checks them byte by byte and with qpdf and
 * poppler's tools. BuildDocument writes one page of text in a standard font, optionally
 * flate-compressed and encrypted, and TTestContent supplies its content stream. CheckXref parses
 * the cross-reference table of the finished file and holds every entry against the object it
 * names. Further tests drive the engine on memory and counting streams, checking its range checks
 * on object numbers and offsets, the exact table and trailer, and the free entries left for
 * numbers that were never written.
 */
#include "PdfTestUtil.h"

#include "pdf/PDFEngine.h"
#include "pdf/PDFMisc.h"
#include "pdf/PDFStream.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <zlib.h>

using namespace std::string_literals;

namespace {

// A content stream object: the lines of a page, optionally flate-compressed.
class TTestContent : public TPDFObject {
public:
    TTestContent(TPDFEngine *Engine, PDFString Text) : TPDFObject(Engine), FText(std::move(Text)) {}
    // Builds the finished stream bytes before anything is written, so that /Length is known when
    // the dictionary is opened. The order StartObj, dictionary entries, StartStream, data,
    // CloseStream must be kept.
    void Save() override
    {
        TPDFMemoryStream data;
        PDFString bytes = FText;
        if (FEngine->FCompression == ctFlate) {
            // compressBound gives zlib's worst-case output size. The buffer is grown to it, and
            // then cut back to the length compress actually reports.
            uLongf len = compressBound(uLong(FText.size()));
            bytes.resize(len);
            compress(reinterpret_cast<Bytef *>(bytes.data()), &len,
                     reinterpret_cast<const Bytef *>(FText.data()), uLong(FText.size()));
            bytes.resize(len);
        }
        data.WriteString(bytes);
        FEngine->StartObj(GetID());
        if (FEngine->FCompression == ctFlate)
            FEngine->SaveToStream("/Filter /FlateDecode");
        // /Length must count the bytes that CryptStream emits, which may differ from the plain
        // size under encryption. So it is taken from CryptedSize rather than from data.GetSize().
        FEngine->SaveToStream("/Length " + std::to_string(CryptedSize(FEngine->SecurityInfo, data.GetSize())));
        FEngine->StartStream();
        CryptStream(data);
        FEngine->CloseStream();
    }

private:
    PDFString FText;
};

// A default-constructed setup describes an unencrypted, uncompressed document with empty
// passwords.
struct TDocSetup {
    TPDFSecurityState State = ssNone;
    TPDFSecurityPermissions Permissions;
    PDFString User, Owner;
    TCompressionType Compression = ctNone;
};

// Catalog, page tree, one page with a text in a standard font, information.
void BuildDocument(const std::string &FileName, const TDocSetup &Setup)
{
    TPDFEngine e;
    TPDFFileStream f(FileName);
    e.SetStream(&f);
    e.FCompression = Setup.Compression;
    e.InitSecurity(Setup.State, Setup.Permissions, Setup.User, Setup.Owner, FileName);
    // The header version follows the security state: 1.7 for 128-bit AES, 1.5 for 128-bit RC4, and
    // 1.4 for everything else. The encryption test expects exactly these headers.
    e.SaveHeader(Setup.State == ss128AES ? pdfver17 : Setup.State == ss128RC4 ? pdfver15 : pdfver14);

    // Numbers are reserved before any object is written, so the page can refer to the page tree
    // and font ahead of them. Forward references are harmless because the xref table records each
    // object's own offset.
    const int info = e.GetNextID();
    const int pages = e.GetNextID();
    const int font = e.GetNextID();
    // FormatFloat writes two decimals with a point whatever the locale, and trims trailing zeros.
    // The true flag keeps three: 12.5 becomes "12.5", 72.125 becomes "72.12", 700.255 becomes
    // "700.255" and 0.333333 becomes "0.33".
    TTestContent content(&e, "BT /F1 " + FormatFloat(12.5) + " Tf " + FormatFloat(72.125) + " " + FormatFloat(700.255, true)
                                 + " Td (Hallo Welt) Tj ET\r\n" + FormatFloat(0.333333) + " w");
    const int page = e.GetNextID();

    e.StartObj(info);
    // Strings in an encrypted file are encrypted per object, so the info object's own number is
    // passed in.
    e.SaveToStream("/Producer " + CryptString(e.SecurityInfo, UnicodeChar(u"Catalox (Test)"), info, true));
    e.SaveToStream("/Title " + CryptString(e.SecurityInfo, UnicodeChar(u"Prüfung"), info, true));
    e.CloseObj();

    content.Save();

    e.StartObj(page);
    e.SaveToStream("/Type /Page");
    e.SaveToStream("/Parent " + GetRef(pages));
    e.SaveToStream("/MediaBox [" + RectToStr(0, 0, 595, 842) + "]");
    e.SaveToStream("/Resources <</Font <</F1 " + GetRef(font) + ">>>>");
    e.SaveToStream("/Contents " + GetRef(content.GetID()));
    e.CloseObj();

    e.StartObj(font);
    e.SaveToStream("/Type /Font");
    e.SaveToStream("/Subtype /Type1");
    e.SaveToStream("/BaseFont /Helvetica");
    e.SaveToStream("/Encoding /WinAnsiEncoding");
    e.CloseObj();

    WritePageTree(e, pages, page);
    FinishDocument(e, f, pages, info, Setup.State);
}

// Every xref entry is 20 bytes and points at its "n 0 obj"; startxref at "xref".
void CheckXref(const std::string &pdf)
{
    // Searches from the end, because only the last startxref is the one a reader follows.
    const std::size_t sx = pdf.rfind("startxref\r\n");
    ASSERT_NE(sx, std::string::npos);
    // 11 is the length of "startxref\r\n". stoull reads the decimal offset and stops at the
    // following line break.
    const std::size_t p = std::stoull(pdf.substr(sx + 11));
    ASSERT_EQ(pdf.compare(p, 6, "xref\r\n"), 0);
    std::size_t q = p + 6;
    const std::size_t lineEnd = pdf.find("\r\n", q);
    const std::string head = pdf.substr(q, lineEnd - q);
    // The table must be a single subsection starting at object 0. Its count includes entry 0, so
    // object numbers run from 1 to count-1.
    ASSERT_EQ(head.substr(0, 2), "0 ");
    const int count = std::stoi(head.substr(2));
    q = lineEnd + 2;
    // Entry 0 is the head of the free list, with generation 65535.
    ASSERT_EQ(pdf.substr(q, 20), "0000000000 65535 f\r\n");
    for (int n = 1; n < count; ++n) {
        // Every entry is exactly 20 bytes, so entry n starts 20*n bytes after entry 0.
        const std::string entry = pdf.substr(q + 20 * std::size_t(n), 20);
        ASSERT_TRUE(std::regex_match(entry, std::regex("[0-9]{10} 00000 n\r\n"))) << entry;
        const std::size_t off = std::stoull(entry.substr(0, 10));
        const std::string obj = std::to_string(n) + " 0 obj";
        EXPECT_EQ(pdf.compare(off, obj.size(), obj), 0) << "object " << n;
    }
    // The trailer must follow the last entry directly, and /Size must equal the count in the
    // subsection header.
    EXPECT_EQ(pdf.compare(q + 20 * std::size_t(count), 9, "trailer\r\n"), 0);
    EXPECT_NE(pdf.find("/Size " + std::to_string(count) + "\r\n"), std::string::npos);
}

} // namespace

TEST(PDFEngine, PlainDocumentIsValidAndItsTableExact)
{
    TempDir dir;
    for (TCompressionType c : {ctNone, ctFlate}) {
        const std::string name = dir.File(c == ctNone ? "plain.pdf" : "flate.pdf");
        BuildDocument(name, TDocSetup{ssNone, {}, "", "", c});
        const std::string pdf = ReadFile(name);
        // 17 bytes: the version line (10 bytes), then a comment line of "%" with four high bytes
        // and CRLF (7 bytes).
        EXPECT_EQ(pdf.substr(0, 17), "%PDF-1.4\r\n%\xD2\xE5\xD1\xF2\r\n"s);
        CheckXref(pdf);
        EXPECT_EQ(pdf.find("/Encrypt"), std::string::npos);
        // The backreference \1 requires both halves of /ID to carry the same 32 hex digits.
        EXPECT_TRUE(std::regex_search(pdf, std::regex("/ID \\[<([0-9A-F]{32})><\\1>\\]\r\n")));
        EXPECT_TRUE(pdf.ends_with("%%EOF\r\n"));
        ToolResult check = RunTool("qpdf --check " + Quote(name));
        EXPECT_EQ(check.Exit, 0) << check.Output;
        ToolResult text = RunTool("pdftotext " + Quote(name) + " -");
        EXPECT_NE(text.Output.find("Hallo Welt"), std::string::npos) << text.Output;
    }
}

TEST(PDFEngine, NumbersUseAPointUnderAGermanLocale)
{
    // The locale name is copied, because the pointer setlocale returns may be overwritten by the
    // next call.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 missing (scripts/setup makes it)";
    char probe[16];
    // A comma in the output proves the C library itself formats with a comma, so a point in the
    // PDF comes from the engine.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5"); // the locale is really in force
    TempDir dir;
    const std::string name = dir.File("de.pdf");
    BuildDocument(name, TDocSetup{});
    // Restored before any assertion that could return early, so later tests run under the old
    // locale.
    std::setlocale(LC_ALL, old.c_str());
    const std::string pdf = ReadFile(name);
    EXPECT_NE(pdf.find("BT /F1 12.5 Tf 72.12 700.255 Td (Hallo Welt) Tj ET\r\n0.33 w"), std::string::npos);
    EXPECT_EQ(RunTool("qpdf --check " + Quote(name)).Exit, 0);
}

TEST(PDFEngine, EncryptedDocumentsOpenWithTheirPasswords)
{
    struct Case {
        TPDFSecurityState State;
        const char *R;
        const char *Header;
        const char *P;
    };
    const Case cases[] = {{ss40RC4, "R = 2", "%PDF-1.4", "P = -60"},
                          {ss128RC4, "R = 3", "%PDF-1.5", "P = -3900"},
                          {ss128AES, "R = 4", "%PDF-1.7", "P = -3900"}};
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.R);
        // c.R[4] is the digit in "R = 2", "R = 3" or "R = 4", which gives enc2.pdf, enc3.pdf and
        // enc4.pdf.
        const std::string name = dir.File(std::string("enc") + c.R[4] + ".pdf");
        BuildDocument(name, TDocSetup{c.State, {coPrint}, "lesen", "alles", ctFlate});
        const std::string pdf = ReadFile(name);
        EXPECT_EQ(pdf.substr(0, 8), c.Header);
        CheckXref(pdf);
        // The content is both compressed and encrypted, so the plain text must not appear anywhere
        // in the file.
        EXPECT_EQ(pdf.find("Hallo"), std::string::npos);
        for (const char *pw : {"lesen", "alles"}) {
            // poppler takes the owner password under its own option
            const std::string popplerPw = std::string(pw == std::string("lesen") ? "-upw " : "-opw ") + pw;
            ToolResult check = RunTool(std::string("qpdf --check --password=") + pw + " " + Quote(name));
            EXPECT_EQ(check.Exit, 0) << pw << "\n" << check.Output;
            ToolResult text = RunTool("pdftotext " + popplerPw + " " + Quote(name) + " -");
            EXPECT_NE(text.Output.find("Hallo Welt"), std::string::npos) << pw << "\n" << text.Output;
            ToolResult info = RunTool("pdfinfo " + popplerPw + " " + Quote(name));
            EXPECT_NE(info.Output.find("Catalox (Test)"), std::string::npos) << info.Output;
        }
        // Shown with the owner password, so qpdf can report the revision, the permission value
        // and, for AES, the recovered user password.
        ToolResult enc = RunTool("qpdf --show-encryption --password=alles " + Quote(name));
        EXPECT_NE(enc.Output.find(c.R), std::string::npos) << enc.Output;
        EXPECT_NE(enc.Output.find(c.P), std::string::npos) << enc.Output;
        if (c.State == ss128AES) {
            EXPECT_NE(enc.Output.find("AESv2"), std::string::npos) << enc.Output;
            EXPECT_NE(enc.Output.find("User password = lesen"), std::string::npos) << enc.Output;
        }
        // With no password at all, the file must not open.
        ExpectPasswordRefused(RunTool("qpdf --check " + Quote(name)));
    }
}

TEST(PDFEngine, PermissionsReachTheReader)
{
    TempDir dir;
    const std::string name = dir.File("aes.pdf");
    // Compression is left at ctNone here; only the security settings matter.
    BuildDocument(name, TDocSetup{ss128AES, {coPrint}, "lesen", "alles"});
    // With the user password only printing is allowed.
    ToolResult enc = RunTool("qpdf --show-encryption --password=lesen " + Quote(name));
    EXPECT_NE(enc.Output.find("P = -3900"), std::string::npos) << enc.Output;
    EXPECT_NE(enc.Output.find("print low resolution: allowed"), std::string::npos) << enc.Output;
    EXPECT_NE(enc.Output.find("print high resolution: not allowed"), std::string::npos) << enc.Output;
    EXPECT_NE(enc.Output.find("extract for any purpose: not allowed"), std::string::npos) << enc.Output;
    EXPECT_NE(enc.Output.find("modify other: not allowed"), std::string::npos) << enc.Output;
}

TEST(PDFEngine, EmptyOwnerPasswordDoesNotOpenTheDocument)
{
    TempDir dir;
    for (TPDFSecurityState s : {ss40RC4, ss128RC4, ss128AES}) {
        // int(s) keeps one file per security state.
        const std::string name = dir.File("geheim" + std::to_string(int(s)) + ".pdf");
        BuildDocument(name, TDocSetup{s, {}, "geheim", ""});
        ExpectPasswordRefused(RunTool("qpdf --check " + Quote(name)));
        ExpectPasswordRefused(RunTool("pdftotext " + Quote(name) + " -"));
        // The empty owner password is passed to poppler explicitly as well, not just left out.
        ExpectPasswordRefused(RunTool("pdftotext -opw '' " + Quote(name) + " -"));
        EXPECT_EQ(RunTool("qpdf --check --password=geheim " + Quote(name)).Exit, 0);
    }
}

TEST(PDFEngine, ObjectNumbersAndOffsetsAreChecked)
{
    TPDFEngine e;
    TPDFMemoryStream m;
    e.SetStream(&m);
    // StartObj accepts only numbers GetNextID has already handed out, which here is none.
    EXPECT_THROW(e.StartObj(1), EPDFError); // never handed out
    EXPECT_EQ(e.GetNextID(), 1);
    EXPECT_THROW(e.StartObj(0), EPDFError);
    EXPECT_THROW(e.StartObj(-3), EPDFError);
    EXPECT_THROW(e.StartObj(2), EPDFError);
    // Every rejected call throws before writing anything.
    EXPECT_EQ(m.GetSize(), 0);
    for (int i = 2; i <= 100; ++i)
        EXPECT_EQ(e.GetNextID(), i);
    // The false argument leaves out the "<<" that StartObj otherwise adds after "obj", as the next
    // test shows with "1 0 obj<<".
    e.StartObj(100, false);
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), "100 0 obj\r\n");
}

namespace {
// Pretends to be far into a huge file.
class TFarStream : public TPDFStream {
public:
    // Writes nothing and only advances FPos, so a test can set the position to offsets no real
    // file here would reach.
    void Write(const void *, std::size_t Count) override { FPos += std::int64_t(Count); }
    std::int64_t GetPosition() const override { return FPos; }
    std::int64_t FPos = 0;
};
} // namespace

TEST(PDFEngine, OffsetsBeyondTenDigitsRaiseInsteadOfCorruptingTheTable)
{
    TPDFEngine e;
    TFarStream s;
    e.SetStream(&s);
    const int a = e.GetNextID(), b = e.GetNextID();
    // Five billion does not fit in 32 bits but still has ten digits, so the xref entry can hold
    // it.
    s.FPos = 5'000'000'000; // beyond 32 bits, still described by ten digits
    e.StartObj(a);
    // One past MaxOffset must throw, rather than write an entry that breaks the fixed 20-byte
    // layout.
    s.FPos = TPDFEngine::MaxOffset + 1;
    EXPECT_THROW(e.StartObj(b), EPDFError);
}

TEST(PDFEngine, TableAndTrailerHaveTheirExactForm)
{
    TPDFEngine e;
    TPDFMemoryStream m;
    e.SetStream(&m);
    const int a = e.GetNextID();
    e.StartObj(a);
    e.CloseObj();
    // Object 1 starts at offset 0, and "1 0 obj<<\r\n>>\nendobj\r\n" is 22 bytes long, so the
    // table begins at 22.
    e.SaveXREFAndTrailer(a, a, 0, "00112233445566778899AABBCCDDEEFF");
    const std::string t(m.Bytes().begin(), m.Bytes().end());
    EXPECT_EQ(t,
              "1 0 obj<<\r\n>>\nendobj\r\nxref\r\n0 2\r\n0000000000 65535 f\r\n0000000000 00000 n\r\ntrailer\r\n<<\r\n"
              "/Size 2\r\n/Root 1 0 R\r\n/Info 1 0 R\r\n"
              "/ID [<00112233445566778899AABBCCDDEEFF><00112233445566778899AABBCCDDEEFF>]\r\n>>\r\nstartxref\r\n22\r\n"
              "%%EOF\r\n");
}

TEST(PDFEngine, NumbersNeverWrittenBecomeFreeEntries)
{
    // A number handed out but never written must not claim an object at offset 0.
    TempDir dir;
    const std::string name = dir.File("gap.pdf");
    {
        TPDFEngine e;
        TPDFFileStream f(name);
        e.SetStream(&f);
        e.InitSecurity(ssNone, {}, "", "", name);
        e.SaveHeader(pdfver14);
        // A fresh engine hands out 1 to 4: info=1, unused1=2, pages=3, unused2=4. The catalog then
        // takes 5, so the table has 6 entries.
        const int info = e.GetNextID(), unused1 = e.GetNextID(), pages = e.GetNextID(), unused2 = e.GetNextID();
        e.StartObj(info);
        e.CloseObj();
        e.StartObj(pages);
        e.SaveToStream("/Type /Pages");
        e.SaveToStream("/Kids []");
        e.SaveToStream("/Count 0");
        e.CloseObj();
        const int catalog = e.GetNextID();
        e.StartObj(catalog);
        e.SaveToStream("/Type /Catalog");
        e.SaveToStream("/Pages " + GetRef(pages));
        e.SaveToStream("/Outlines " + GetRef(unused1)); // a dangling reference reads as null
        e.CloseObj();
        e.SaveXREFAndTrailer(catalog, info, 0, e.GetFileID());
        f.Close();
        EXPECT_EQ(unused2, 4);
    }
    const std::string pdf = ReadFile(name);
    // +2 skips the CRLF that ends the object before "xref".
    const std::size_t x = pdf.find("\r\nxref\r\n") + 2;
    ASSERT_EQ(pdf.compare(x, 11, "xref\r\n0 6\r\n"), 0);
    // The free list runs 0 -> 2 -> 4 -> 0.
    EXPECT_EQ(pdf.substr(x + 6 + 5, 20), "0000000002 65535 f\r\n");
    // Entry 0 lies at x+6+5, past "xref\r\n" and "0 6\r\n". Entries 2 and 4 lie 40 and 80 bytes
    // further on. The freed numbers carry generation 00001, while the head keeps 65535.
    EXPECT_EQ(pdf.substr(x + 6 + 5 + 40, 20), "0000000004 00001 f\r\n");
    EXPECT_EQ(pdf.substr(x + 6 + 5 + 80, 20), "0000000000 00001 f\r\n");
    const ToolResult check = RunTool("qpdf --check " + Quote(name));
    EXPECT_EQ(check.Exit, 0) << check.Output;
}
