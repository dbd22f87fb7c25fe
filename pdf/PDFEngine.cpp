/*
 * Numbers the objects of one PDF file, records where each one starts, and writes the header, the
 * object brackets and the closing cross-reference table and trailer. Numbers come from GetNextID,
 * either directly or lazily through TPDFObject::GetID and TPDFManager::GetID. StartObj stores the
 * current stream offset under that number, and SaveXREFAndTrailer turns the stored offsets into
 * the table. An output stream must be set before any writing call, and any number passed to
 * StartObj must already have been issued. Reset clears the numbering, so the next file starts
 * again at 1.
 */
#include "PDFEngine.h"

#include "PDFMisc.h"
#include "PDFStream.h"

#include <charconv>

void TPDFEngine::Reset()
{
    FCapacity = 0;
    FCurrentID = 0;
    FIDOffset.clear();
    Resources = {};
}

int TPDFEngine::GetNextID()
{
    // Capacity grows by 4 while it is at most 8, by 16 while it is at most 64, then by a quarter:
    // 0, 4, 8, 12, 28, 44, 60, 76, 95. New slots are set to -1, so a number that was issued but
    // never started shows as free in the xref.
    if (FCapacity <= FCurrentID) {
        int delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
        FCapacity += delta;
        FIDOffset.resize(std::size_t(FCapacity), -1); // -1: not written (yet)
    }
    return ++FCurrentID;
}

void TPDFEngine::InitSecurity(TPDFSecurityState KeyLength, TPDFSecurityPermissions Options,
                              const PDFString &UserPassword, const PDFString &OwnerPassword,
                              const PDFString &FileName)
{
    InitDocumentSecurity(SecurityInfo, KeyLength, Options, UserPassword, OwnerPassword, FileName);
}

void TPDFEngine::SaveHeader(TPDFMinVersion MinVersion)
{
    switch (MinVersion) {
    case pdfver14: SaveToStream("%PDF-1.4"); break;
    case pdfver15: SaveToStream("%PDF-1.5"); break;
    case pdfver17: SaveToStream("%PDF-1.7"); break;
    }
    SaveToStream("%\xD2\xE5\xD1\xF2");
}

void TPDFEngine::SaveToStream(const PDFString &st, bool CR)
{
    if (!FStream)
        throw EPDFError("Not set output stream.");
    FStream->WriteString(st);
    if (CR)
        FStream->Write("\r\n", 2);
}

// Precondition: the ID must have been issued already.
void TPDFEngine::StartObj(int ID, bool IsDictionary)
{
    if (ID < 1 || ID > FCurrentID)
        throw EPDFError("Out of range");
    if (!FStream)
        throw EPDFError("Not set output stream.");
    const std::int64_t pos = FStream->GetPosition();
    if (pos > MaxOffset)
        throw EPDFError("PDF file too large for the cross-reference table");
    // The offset is taken before the "N 0 obj" text is written, so it points at the object's first
    // byte. The index is ID-1 because numbers start at 1.
    FIDOffset[std::size_t(ID) - 1] = pos;
    SaveToStream(IStr(ID) + (IsDictionary ? " 0 obj<<" : " 0 obj"));
}

void TPDFEngine::CloseObj(bool IsDictionary) { SaveToStream(IsDictionary ? ">>\nendobj" : "\nendobj"); }

// This closes the open dictionary and opens the data. CloseStream then ends both the stream and
// the object, so CloseObj is not called for stream objects.
void TPDFEngine::StartStream() { SaveToStream(">>\nstream"); }

void TPDFEngine::CloseStream() { SaveToStream("endstream\nendobj"); }

void TPDFEngine::SaveXREFAndTrailer(int CatalogID, int InfoID, int EncryptID, const PDFString &FileID)
{
    if (!FStream)
        throw EPDFError("Not set output stream.");
    for (int n = 0; n < FCurrentID; ++n)
        if (FIDOffset[std::size_t(n)] > MaxOffset)
            throw EPDFError("PDF file too large for the cross-reference table");
    // This is the offset of the xref keyword, which is written after startxref.
    const std::int64_t p = FStream->GetPosition();
    PDFString t;
    // Each entry is 20 bytes: ten digits, a space, five digits, a space, the type letter and CRLF.
    t.reserve(std::size_t(FCurrentID) * 20 + 256);
    t += "xref\r\n0 " + IStr(FCurrentID + 1) + "\r\n";
    // Numbers never written are free entries, linked from entry 0 in ascending
    // order; an in-use entry at offset 0 would make readers rebuild the table.
    auto nextFree = [&](int n) {
        while (n < FCurrentID && FIDOffset[std::size_t(n)] >= 0)
            ++n;
        return n < FCurrentID ? n + 1 : 0;
    };
    // Example: three numbers with offsets 100, unused and 300 give entry 0 pointing to 2, and
    // entry 2 pointing to 0, which ends the free list.
    t += IntToStrWithZero(nextFree(0), 10) + " 65535 f\r\n";
    for (int n = 0; n < FCurrentID; ++n) {
        if (FIDOffset[std::size_t(n)] < 0)
            t += IntToStrWithZero(nextFree(n + 1), 10) + " 00001 f\r\n";
        else
            t += IntToStrWithZero(FIDOffset[std::size_t(n)], 10) + " 00000 n\r\n";
    }
    t += "trailer\r\n<<\r\n/Size " + IStr(FCurrentID + 1) + "\r\n";
    t += "/Root " + GetRef(CatalogID) + "\r\n";
    t += "/Info " + GetRef(InfoID) + "\r\n";
    if (EncryptID > 0)
        t += "/Encrypt " + GetRef(EncryptID) + "\r\n";
    t += "/ID [<" + FileID + "><" + FileID + ">]\r\n";
    t += ">>\r\nstartxref\r\n";
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, p);
    t.append(buf, r.ptr);
    t += "\r\n%%EOF\r\n";
    FStream->WriteString(t);
}

void TPDFEngine::SaveObject(TPDFObject *Obj) { Obj->Save(); }
void TPDFEngine::SaveManager(TPDFManager *M) { M->Save(); }
void TPDFEngine::ClearManager(TPDFManager *M) { M->Clear(); }

int TPDFObject::GetID()
{
    if (FID == 0)
        FID = FEngine->GetNextID();
    return FID;
}

PDFString TPDFObject::CryptString(const PDFString &s)
{
    return ::CryptString(FEngine->SecurityInfo, s, GetID(), true);
}

void TPDFObject::CryptStream(TPDFMemoryStream &Data)
{
    if (!FEngine->GetStream())
        throw EPDFError("Not set output stream.");
    CryptStreamToStream(FEngine->SecurityInfo, Data, *FEngine->GetStream(), GetID());
}

int TPDFManager::GetID()
{
    if (FID == 0)
        FID = FEngine->GetNextID();
    return FID;
}
