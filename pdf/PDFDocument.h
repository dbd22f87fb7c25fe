// The PDF document: set its properties, BeginDoc, draw on the pages (NewPage
// between them), EndDoc. It owns the object writer and every object
// collection and writes the information dictionary, the encryption
// dictionary and the catalog. The file is written under a temporary name in
// the target's folder and renamed over the target at EndDoc, so a failed or
// aborted run leaves an existing file as it was.
#pragma once

#include "PDFCanvas.h"
#include "PDFEngine.h"
#include "PDFSecurity.h"
#include "PDFTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TMetafileCanvas;
class TPDFAcroForms;
class TPDFAction;
class TPDFActions;
class TPDFFonts;
class TPDFImages;
class TPDFMemoryStream;
class TPDFNames;
class TPDFOutlines;
class TPDFStream;

enum TPageLayout { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPageMode { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TViewerPreference { vpHideToolBar, vpHideMenuBar, vpHideWindowUI, vpFitWindow, vpCenterWindow };
using TViewerPreferences = TPDFSet<TViewerPreference>;

// A date-time as days since 1899-12-30 (local time), the fraction the time of day.
using TPDFDateTime = double;

// "yyyymmddhhnnss" of a date-time, rounded to the second first.
PDFString PDFDateTimeText(TPDFDateTime Value);

class TPDFDocInfo {
public:
    std::u16string Author;
    std::u16string Creator;
    std::u16string Keywords;
    std::u16string Subject;
    std::u16string Title;
    TPDFDateTime CreationDate = 0; // 0: not set
    std::u16string Producer;

    // Writes the information dictionary as object ID.
    void Save(int ID, TPDFEngine *Engine) const;
};

class TPDFDocument {
public:
    TPDFDocument();
    ~TPDFDocument();
    TPDFDocument(const TPDFDocument &) = delete;
    TPDFDocument &operator=(const TPDFDocument &) = delete;

    // ---- set before BeginDoc
    bool AutoCreateURL() const;
    void SetAutoCreateURL(bool Value);
    bool AutoLaunch() const { return FAutoLaunch; }
    void SetAutoLaunch(bool Value) { FAutoLaunch = Value; }
    TCompressionType Compression() const { return FCompression; }
    void SetCompression(TCompressionType Value);
    // Copies Creator, CreationDate, Author, Title, Subject and Keywords (not Producer).
    const TPDFDocInfo &DocumentInfo() const { return *FDocumentInfo; }
    TPDFDocInfo &DocumentInfo() { return *FDocumentInfo; }
    void SetDocumentInfo(const TPDFDocInfo &Value);
    TPDFEMFParseOptions &EMFOptions();
    // File-system bytes of the target file.
    const std::string &FileName() const { return FFileName; }
    void SetFileName(const std::string &Value);
    int JPEGQuality() const { return FJPEGQuality; }
    void SetJPEGQuality(int Value);
    bool OnePass() const { return FOnePass; }
    void SetOnePass(bool Value);
    TPageLayout PageLayout() const { return FPageLayout; }
    void SetPageLayout(TPageLayout Value) { FPageLayout = Value; }
    TPageMode PageMode() const { return FPageMode; }
    void SetPageMode(TPageMode Value) { FPageMode = Value; }
    int Resolution() const { return FResolution; }
    void SetResolution(int Value);
    const TPDFSecurityOptions &Security() const { return FSecurity; }
    void SetSecurity(const TPDFSecurityOptions &Value);
    TViewerPreferences ViewerPreferences() const { return FViewerPreferences; }
    void SetViewerPreferences(TViewerPreferences Value) { FViewerPreferences = Value; }
    bool EmulateStandardFont() const { return FEmulateStandardFont; }
    void SetEmulateStandardFont(bool Value);
    // Face names that are never embedded.
    void SetNonEmbeddedFonts(const std::vector<std::string> &Value);
    // Receives the finished file instead of FileName (not owned).
    TPDFStream *OutputStream() const { return FOutputStream; }
    void SetOutputStream(TPDFStream *Value);

    // Asked to open the finished file when AutoLaunch is set and no output
    // stream is given; whatever it raises is ignored.
    std::function<void(const std::string &FileName)> OnAutoLaunch;

    // ---- state
    bool Aborted() const { return FAborted; }
    bool Printing() const { return FPrinting; }

    // ---- the managers
    TPDFAcroForms *AcroForms() const { return FAcroForms.get(); }
    TPDFActions *Actions() const { return FActions.get(); }
    TPDFNames *Names() const { return FNames.get(); }
    TPDFOutlines *Outlines() const { return FOutlines.get(); }
    TPDFImages *Images() const;

    // ---- pages (these raise "Generation PDF file not activated" when idle)
    // The current page's drawing canvas (it is converted when the page closes).
    TMetafileCanvas *Canvas();
    TPDFPage *CurrentPage() const;
    int CurrentPageIndex() const;
    void SetCurrentPageIndex(int Value);
    int PageCount() const;
    int PageNumber() const;
    TPDFPage *GetPage(int Index) const;
    void SetOpenDocumentAction(TPDFAction *Value);

    void BeginDoc();
    void NewPage();
    void EndDoc();
    // Ends the generation: the temporary file is deleted, an existing file
    // under FileName is left alone. Allowed at any time.
    void Abort();

    TPDFGState *AppendExtGState();
    TPDFForm *AppendForm();

private:
    void CheckPrinting() const;
    void CheckIdle() const;
    void ClearManagers();
    void StoreDocument();
    void OpenTarget();
    void CloseTarget();
    void DropTarget();

    bool FAborted = false;
    std::unique_ptr<TPDFAcroForms> FAcroForms;
    std::unique_ptr<TPDFActions> FActions;
    bool FAutoLaunch = false;
    TCompressionType FCompression = ctFlate;
    std::unique_ptr<TPDFDocInfo> FDocumentInfo;
    std::unique_ptr<TPDFEngine> FEngine;
    bool FEmulateStandardFont = false;
    std::string FFileName;
    std::unique_ptr<TPDFImages> FImages;
    std::unique_ptr<TPDFFonts> FFonts;
    std::unique_ptr<TPDFForms> FForms;
    std::unique_ptr<TPDFGStates> FGStates;
    int FJPEGQuality = 80;
    std::unique_ptr<TPDFNames> FNames;
    bool FOnePass = false;
    TPDFAction *FOpenDocumentAction = nullptr;
    std::unique_ptr<TPDFOutlines> FOutlines;
    TPDFStream *FOutputStream = nullptr;
    TPageLayout FPageLayout = plSinglePage;
    TPageMode FPageMode = pmUseNone;
    std::unique_ptr<TPDFPages> FPages;
    bool FPrinting = false;
    int FResolution = 72;
    TPDFSecurityOptions FSecurity;
    std::unique_ptr<TPDFStream> FStream;
    TViewerPreferences FViewerPreferences;
    // The temporary file written while generating (empty when none), and
    // the file it replaces at the end (FileName, or the file a link names).
    std::string FTempName;
    std::string FTarget;
};
