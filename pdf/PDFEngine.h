// The lowest layer of the writer: object numbers, byte offsets, the
// cross-reference table and the trailer, and the base classes of everything
// written as an object.
#pragma once

#include "PDFSecurity.h"
#include "PDFTypes.h"

#include <cstdint>
#include <vector>

class TPDFStream;
class TPDFMemoryStream;
class TPDFObject;
class TPDFManager;
class TPDFFont;
class TPDFImage;

struct TPDFResources {
    std::vector<TPDFFont *> Fonts;   // owned by the font manager
    std::vector<TPDFImage *> Images; // owned by the image manager
    TPDFFont *LastFont = nullptr;
};

class TPDFEngine {
public:
    // Ten digits per xref offset.
    static constexpr std::int64_t MaxOffset = 9999999999LL;

    TPDFEngine() = default;
    TPDFEngine(const TPDFEngine &) = delete;
    TPDFEngine &operator=(const TPDFEngine &) = delete;

    // Forgets every object number and offset: the next file starts at 1.
    void Reset();
    void SetStream(TPDFStream *Stream) { FStream = Stream; }
    TPDFStream *GetStream() const { return FStream; }
    int GetNextID();
    int GetCurrentID() const { return FCurrentID; }
    void InitSecurity(TPDFSecurityState KeyLength, TPDFSecurityPermissions Options, const PDFString &UserPassword,
                      const PDFString &OwnerPassword, const PDFString &FileName);
    void SaveHeader(TPDFMinVersion MinVersion);
    void SaveToStream(const PDFString &st, bool CR = true);
    void StartObj(int ID, bool IsDictionary = true);
    void CloseObj(bool IsDictionary = true);
    void StartStream();
    void CloseStream();
    void SaveXREFAndTrailer(int CatalogID, int InfoID, int EncryptID, const PDFString &FileID);
    PDFString GetFileID() const { return SecurityInfo.FileID; }
    void SaveObject(TPDFObject *Obj);
    void SaveManager(TPDFManager *M);
    void ClearManager(TPDFManager *M);

    TCompressionType FCompression = ctNone;
    int FResolution = 72;
    TPDFResources Resources;
    TPDFSecurity SecurityInfo;

private:
    int FCapacity = 0;
    int FCurrentID = 0;
    std::vector<std::int64_t> FIDOffset;
    TPDFStream *FStream = nullptr;
};

class TPDFObject {
public:
    explicit TPDFObject(TPDFEngine *Engine) : FEngine(Engine) {}
    virtual ~TPDFObject() = default;
    TPDFObject(const TPDFObject &) = delete;
    TPDFObject &operator=(const TPDFObject &) = delete;
    virtual void Save() = 0;
    // Numbered on first reference or first save.
    int GetID();
    // A finished literal string, encrypted with this object's key when the document is.
    PDFString CryptString(const PDFString &s);
    // Writes the whole data, encrypted with this object's key when the document is.
    void CryptStream(TPDFMemoryStream &Data);

protected:
    int FID = 0;
    TPDFEngine *FEngine;
};

class TPDFManager {
public:
    explicit TPDFManager(TPDFEngine *PDFEngine) : FEngine(PDFEngine) {}
    virtual ~TPDFManager() = default;
    TPDFManager(const TPDFManager &) = delete;
    TPDFManager &operator=(const TPDFManager &) = delete;
    virtual void Clear() = 0;
    virtual int GetCount() = 0;
    virtual void Save() = 0;
    int GetID();
    // Forgets the number taken for an earlier file.
    void ResetID() { FID = 0; }

protected:
    TPDFEngine *FEngine;
    int FID = 0;
};
