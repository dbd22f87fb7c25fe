// Actions of the document: open a web address, go to a page, run a script.
// Each is one dictionary object, written by the action list in creation order.
#pragma once

#include "PDFEngine.h"

#include <memory>
#include <vector>

// What actions, named destinations and links need of the document's page
// list; the page list implements it.
class TPDFPageTargets {
public:
    virtual ~TPDFPageTargets() = default;
    virtual int TargetCount() = 0;
    // The object number of page Index (0-based).
    virtual int TargetPageID(int Index) = 0;
    // A top offset in device units on page Index as that page's y coordinate in points.
    virtual double TargetTop(int Index, int TopOffset) = 0;
};

class TPDFActions;

class TPDFAction : public TPDFObject {
public:
    // Chains a following action (not owned; usually one of the same list).
    void AddNext(TPDFAction *Next) { FNext = Next; }
    TPDFAction *GetNext() const { return FNext; }
    TPDFActions *GetOwner() const { return FOwner; }

protected:
    explicit TPDFAction(TPDFActions *Actions);
    // The object: the kind's entries, then /Next when chained.
    void WriteAction(const std::vector<PDFString> &Entries);

    TPDFActions *FOwner;
    TPDFAction *FNext = nullptr;
};

class TPDFUrlAction : public TPDFAction {
public:
    static TPDFUrlAction *Create(TPDFActions *Actions, const PDFString &URL);
    const PDFString &GetUrl() const { return FUrl; }
    void Save() override;

private:
    TPDFUrlAction(TPDFActions *Actions, const PDFString &URL) : TPDFAction(Actions), FUrl(URL) {}
    PDFString FUrl;
};

class TPDFGotoPageAction : public TPDFAction {
public:
    // TopOffset in device units from the top of the page.
    static TPDFGotoPageAction *Create(TPDFActions *Actions, int PageIndex, int TopOffset, bool NoChangeZoom);
    int GetPageIndex() const { return FPageIndex; }
    int GetTopOffset() const { return FTopOffset; }
    bool GetNoChangeZoom() const { return FNoChange; }
    // Raises "Out of range" when the page does not exist (any more).
    void Save() override;

private:
    TPDFGotoPageAction(TPDFActions *Actions, int PageIndex, int TopOffset, bool NoChangeZoom)
        : TPDFAction(Actions), FPageIndex(PageIndex), FTopOffset(TopOffset), FNoChange(NoChangeZoom)
    {
    }
    int FPageIndex;
    int FTopOffset;
    bool FNoChange;
};

class TPDFJavaScriptAction : public TPDFAction {
public:
    static TPDFJavaScriptAction *Create(TPDFActions *Actions, const PDFString &JavaScript);
    const PDFString &GetJavaScript() const { return FJavaScript; }
    void Save() override;

private:
    TPDFJavaScriptAction(TPDFActions *Actions, const PDFString &JavaScript)
        : TPDFAction(Actions), FJavaScript(JavaScript)
    {
    }
    PDFString FJavaScript;
};

// Owns the actions; the Create functions of the action kinds add to it.
class TPDFActions : public TPDFManager {
public:
    TPDFActions(TPDFEngine *Engine, TPDFPageTargets *Pages);
    ~TPDFActions() override;
    TPDFAction *GetAction(int Index) const;
    TPDFPageTargets *GetPages() const { return FPages; }
    TPDFEngine *GetEngine() const { return FEngine; }
    void Clear() override;
    int GetCount() override { return int(FList.size()); }
    void Save() override;

private:
    friend class TPDFUrlAction;
    friend class TPDFGotoPageAction;
    friend class TPDFJavaScriptAction;
    template <typename T>
    T *Adopt(std::unique_ptr<T> Action)
    {
        T *p = Action.get();
        FList.push_back(std::move(Action));
        return p;
    }

    std::vector<std::unique_ptr<TPDFAction>> FList;
    TPDFPageTargets *FPages;
};
