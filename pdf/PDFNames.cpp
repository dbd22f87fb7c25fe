/*
 * Collects named destinations, document scripts and embedded files, and writes each group as a
 * one-node name tree when the document is saved. Save writes every leaf object first, numbering it
 * with the engine's next ID. It then writes a tree node whose /Names array pairs each sorted key
 * with a reference to its leaf. Last comes the names dictionary under this manager's own ID,
 * pointing at each tree present. Nothing is written or read before Save, so embedded files are
 * read from disk only then.
 */
#include "PDFNames.h"

#include "PDFCanvas.h"
#include "PDFMisc.h"
#include "PDFSecurity.h"
#include "PDFStream.h"
#include "platform/gdi/PageDisplayList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

TPDFNames::TPDFNames(TPDFEngine *Engine, TPDFPageTargets *Pages) : TPDFManager(Engine), FPages(Pages) {}

void TPDFNames::AddJavaScriptFunction(const PDFString &AName, const PDFString &AParams, const PDFString &ABody)
{
    TJavaScript j;
    j.Name = AName;
    j.Params = AParams;
    j.Body = ABody;
    FJavaScripts.push_back(j);
}

// The page is checked against the current target count here and again at save, where the count is
// read anew; a null FPages also counts as out of range.
void TPDFNames::AppendNamedDestination(const PDFString &Dest, int Page, int TopOffset)
{
    if (Page < 0 || !FPages || Page >= FPages->TargetCount())
        throw EPDFError("Out of range");
    if (TopOffset < 0)
        throw EPDFError("Top Offset cannot be negative");
    TNamedDestination d;
    d.Name = Dest;
    d.Page = Page;
    d.TopOffset = TopOffset;
    FNamedDestinations.push_back(d);
}

void TPDFNames::AppendEmbeddedFile(const std::string &FileName, const std::u16string &Title)
{
    TEmbeddedFile f;
    f.FileName = FileName;
    f.Title = Title;
    FEmbeddedFiles.push_back(f);
}

// Returns 0 or 1 rather than an item total, because this manager writes at most the one names
// dictionary under its ID.
int TPDFNames::GetCount()
{
    return FJavaScripts.empty() && FNamedDestinations.empty() && FEmbeddedFiles.empty() ? 0 : 1;
}

void TPDFNames::Clear()
{
    FJavaScripts.clear();
    FNamedDestinations.clear();
    FEmbeddedFiles.clear();
}

// Strings are encrypted with the key of the object they are written into. Tree keys therefore use
// the tree node's ID and leaf contents their leaf's ID.
PDFString TPDFNames::Literal(const PDFString &s, int ID) const
{
    return CryptString(FEngine->SecurityInfo, s, ID, true);
}

// Only called for a non-empty list, as Save checks, because /Limits reads the first and last
// sorted names. The sort is stable, so equal names keep their order of appending.
int TPDFNames::SaveDestinations()
{
    std::vector<TNamedDestination> list = FNamedDestinations;
    std::stable_sort(list.begin(), list.end(),
                     [](const TNamedDestination &a, const TNamedDestination &b) { return a.Name < b.Name; });
    for (TNamedDestination &d : list) {
        if (d.Page >= FPages->TargetCount())
            throw EPDFError("Out of range");
        d.ID = FEngine->GetNextID();
        FEngine->StartObj(d.ID);
        // Each leaf holds a /D array with /FitH: the page reference and the top offset converted
        // by TargetTop, rounded to an integer.
        FEngine->SaveToStream("/D [" + GetRef(FPages->TargetPageID(d.Page)) + "/FitH "
                              + IStr(PDFRound(FPages->TargetTop(d.Page, d.TopOffset))) + "]");
        FEngine->CloseObj();
    }
    const int id = FEngine->GetNextID();
    FEngine->StartObj(id);
    // The limits are the smallest and largest key of this single leaf node.
    FEngine->SaveToStream("/Limits [" + Literal(list.front().Name, id) + " " + Literal(list.back().Name, id) + "]");
    FEngine->SaveToStream("/Names [");
    for (const TNamedDestination &d : list)
        FEngine->SaveToStream(Literal(d.Name, id) + " " + GetRef(d.ID));
    FEngine->SaveToStream("]");
    FEngine->CloseObj();
    return id;
}

// Returns the ID of the tree node, for the names dictionary.
int TPDFNames::SaveJavaScripts()
{
    // A name tree lists its keys sorted, as the other trees here do.
    std::vector<TJavaScript> list = FJavaScripts;
    std::stable_sort(list.begin(), list.end(),
                     [](const TJavaScript &a, const TJavaScript &b) { return a.Name < b.Name; });
    for (TJavaScript &j : list) {
        j.ID = FEngine->GetNextID();
        FEngine->StartObj(j.ID);
        FEngine->SaveToStream("/S /JavaScript /JS "
                              + Literal("function " + j.Name + "(" + j.Params + ")" + "{" + j.Body + "}", j.ID));
        FEngine->CloseObj();
    }
    const int id = FEngine->GetNextID();
    FEngine->StartObj(id);
    FEngine->SaveToStream("/Names [");
    for (const TJavaScript &j : list)
        FEngine->SaveToStream(Literal(j.Name, id) + " " + GetRef(j.ID));
    FEngine->SaveToStream("]");
    FEngine->CloseObj();
    return id;
}

namespace {

// Reads the file in binary as a whole. Failure to open raises with the system's error text; a read
// error raises with just the name.
std::vector<char> ReadWholeFile(const std::string &FileName)
{
    std::ifstream f(FileName, std::ios::binary);
    if (!f)
        throw EPDFError("Cannot open file \"" + FileName + "\": " + std::strerror(errno));
    std::vector<char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad())
        throw EPDFError("Cannot read file \"" + FileName + "\"");
    return data;
}

// Only '/' separates folders: "docs/a.txt" gives "a.txt", and a name without '/' comes back
// unchanged.
std::string WithoutFolder(const std::string &FileName)
{
    const std::size_t p = FileName.find_last_of('/');
    return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

} // namespace

// Files are sorted by title, the tree's key, with equal titles kept in order. Each file gets two
// objects: the compressed stream, then the file specification pointing to it.
int TPDFNames::SaveEmbeddedFiles()
{
    std::vector<TEmbeddedFile> list = FEmbeddedFiles;
    std::stable_sort(list.begin(), list.end(),
                     [](const TEmbeddedFile &a, const TEmbeddedFile &b) { return a.Title < b.Title; });
    for (TEmbeddedFile &e : list) {
        const std::vector<char> bytes = ReadWholeFile(e.FileName);
        TPDFMemoryStream data, packed;
        // An empty file writes nothing, so compression works on an empty stream.
        if (!bytes.empty())
            data.Write(bytes.data(), bytes.size());
        FlateCompress(data, packed, 9);
        const int stream = FEngine->GetNextID();
        FEngine->StartObj(stream);
        // /Length is the size after encryption, which AES grows by the IV and padding. /Params
        // /Size keeps the uncompressed size.
        FEngine->SaveToStream("/Filter /FlateDecode /Length "
                              + std::to_string(CryptedSize(FEngine->SecurityInfo, packed.GetSize())));
        FEngine->SaveToStream("/Params <</Size " + std::to_string(data.GetSize()) + ">>");
        FEngine->StartStream();
        // The stream is encrypted with its own object ID, which is why that ID is taken before
        // StartObj.
        CryptStreamToStream(FEngine->SecurityInfo, packed, *FEngine->GetStream(), stream);
        FEngine->CloseStream();
        e.ID = FEngine->GetNextID();
        FEngine->StartObj(e.ID);
        // /F carries the file name without its folder, converted from UTF-8 to a UTF-16 text
        // string; the title serves only as the tree key.
        FEngine->SaveToStream("/Type /Filespec /F "
                              + Literal(UnicodeChar(Utf8ToUtf16(WithoutFolder(e.FileName))), e.ID));
        FEngine->SaveToStream("/EF <</F " + GetRef(stream) + ">>");
        FEngine->CloseObj();
    }
    const int id = FEngine->GetNextID();
    FEngine->StartObj(id);
    FEngine->SaveToStream("/Names [");
    for (const TEmbeddedFile &e : list)
        FEngine->SaveToStream(Literal(UnicodeChar(e.Title), id) + " " + GetRef(e.ID));
    FEngine->SaveToStream("]");
    FEngine->CloseObj();
    return id;
}

void TPDFNames::Save()
{
    if (GetCount() == 0)
        return;
    // Each tree is written fully before the dictionary so that its ID is known. An empty list
    // yields 0 and no entry.
    const int dests = FNamedDestinations.empty() ? 0 : SaveDestinations();
    const int scripts = FJavaScripts.empty() ? 0 : SaveJavaScripts();
    const int files = FEmbeddedFiles.empty() ? 0 : SaveEmbeddedFiles();
    FEngine->StartObj(GetID());
    if (dests)
        FEngine->SaveToStream("/Dests " + GetRef(dests));
    if (scripts)
        FEngine->SaveToStream("/JavaScript " + GetRef(scripts));
    if (files)
        FEngine->SaveToStream("/EmbeddedFiles " + GetRef(files));
    FEngine->CloseObj();
}
