// The name trees of the document: named destinations, document-level
// scripts and embedded files.
#pragma once

#include "PDFAction.h"

#include <string>
#include <vector>

class TPDFNames : public TPDFManager {
public:
    TPDFNames(TPDFEngine *Engine, TPDFPageTargets *Pages);

    void AddJavaScriptFunction(const PDFString &AName, const PDFString &AParams, const PDFString &ABody);
    // Raises "Out of range" for a page outside the document and "Top Offset
    // cannot be negative".
    void AppendNamedDestination(const PDFString &Dest, int Page, int TopOffset);
    // FileName in file-system bytes; the file is read when the document is stored.
    void AppendEmbeddedFile(const std::string &FileName, const std::u16string &Title);

    // 1 when any of the three lists holds something.
    int GetCount() override;
    void Clear() override;
    void Save() override;

private:
    struct TJavaScript {
        int ID = 0;
        PDFString Body, Name, Params;
    };
    struct TNamedDestination {
        PDFString Name;
        int Page = 0;
        int TopOffset = 0;
        int ID = 0;
    };
    struct TEmbeddedFile {
        std::u16string Title;
        std::string FileName;
        int ID = 0;
    };

    int SaveDestinations();
    int SaveJavaScripts();
    int SaveEmbeddedFiles();
    // A literal string encrypted with the key of object ID.
    PDFString Literal(const PDFString &s, int ID) const;

    TPDFPageTargets *FPages;
    std::vector<TJavaScript> FJavaScripts;
    std::vector<TNamedDestination> FNamedDestinations;
    std::vector<TEmbeddedFile> FEmbeddedFiles;
};
