/*
 * Builds the document's action objects (open a web address, jump to a page, run a script) and
 * writes each one as a single PDF dictionary. Each kind's Create checks its input, then hands the
 * new action to the TPDFActions list. That list owns every action and, in Save, calls each
 * action's Save in creation order. Each kind's Save passes its own entries to WriteAction, which
 * wraps them in the object and appends a /Next reference when another action was chained with
 * AddNext.
 */
#include "PDFAction.h"

#include "PDFCanvas.h"
#include "PDFMisc.h"

namespace {

TPDFEngine *EngineOf(TPDFActions *Actions)
{
    // The constructor and every Create call go through this check, so a null owner throws before
    // anything dereferences it.
    if (!Actions)
        throw EPDFError("Action must have owner");
    return Actions->GetEngine();
}

} // namespace

TPDFAction::TPDFAction(TPDFActions *Actions) : TPDFObject(EngineOf(Actions)), FOwner(Actions) {}

void TPDFAction::WriteAction(const std::vector<PDFString> &Entries)
{
    FEngine->StartObj(GetID());
    for (const PDFString &e : Entries)
        FEngine->SaveToStream(e);
    // Only the reference is written here; the chained action's own object comes from its own Save
    // call in the list.
    if (FNext)
        FEngine->SaveToStream("/Next " + GetRef(FNext->GetID()));
    FEngine->CloseObj();
}

// ---------------------------------------------------------------- kinds

TPDFUrlAction *TPDFUrlAction::Create(TPDFActions *Actions, const PDFString &URL)
{
    // Checked here so that a null owner throws before Actions->Adopt is evaluated.
    EngineOf(Actions);
    return Actions->Adopt(std::unique_ptr<TPDFUrlAction>(new TPDFUrlAction(Actions, URL)));
}

void TPDFUrlAction::Save()
{
    WriteAction({"/S /URI /URI " + CryptString(FUrl)});
}

TPDFGotoPageAction *TPDFGotoPageAction::Create(TPDFActions *Actions, int PageIndex, int TopOffset,
                                               bool NoChangeZoom)
{
    EngineOf(Actions);
    if (PageIndex < 0)
        throw EPDFError("PageIndex cannot be negative");
    if (TopOffset < 0)
        throw EPDFError("Top Offset cannot be negative");
    return Actions->Adopt(
        std::unique_ptr<TPDFGotoPageAction>(new TPDFGotoPageAction(Actions, PageIndex, TopOffset, NoChangeZoom)));
}

void TPDFGotoPageAction::Save()
{
    // The page is looked up at save time, so an index that was valid at Create can still fail here
    // if pages were removed in between.
    TPDFPageTargets *pages = FOwner->GetPages();
    if (!pages || FPageIndex >= pages->TargetCount())
        throw EPDFError("Out of range");
    const PDFString page = GetRef(pages->TargetPageID(FPageIndex));
    const PDFString top = IStr(PDFRound(pages->TargetTop(FPageIndex, FTopOffset)));
    // FNoChange selects the /FitH destination; otherwise /XYZ is written with a null left and a
    // null zoom, so only the top is given.
    if (FNoChange)
        WriteAction({"/S /GoTo /D [" + page + "/FitH " + top + "]"});
    else
        WriteAction({"/S /GoTo /D [" + page + "/XYZ null " + top + " null ]"});
}

TPDFJavaScriptAction *TPDFJavaScriptAction::Create(TPDFActions *Actions, const PDFString &JavaScript)
{
    EngineOf(Actions);
    if (JavaScript.empty())
        throw EPDFError("JavaScript cannot be empty");
    return Actions->Adopt(std::unique_ptr<TPDFJavaScriptAction>(new TPDFJavaScriptAction(Actions, JavaScript)));
}

void TPDFJavaScriptAction::Save() { WriteAction({"/S /JavaScript /JS " + CryptString(FJavaScript)}); }

// ---------------------------------------------------------------- list

TPDFActions::TPDFActions(TPDFEngine *Engine, TPDFPageTargets *Pages) : TPDFManager(Engine), FPages(Pages) {}

TPDFActions::~TPDFActions() = default;

TPDFAction *TPDFActions::GetAction(int Index) const
{
    if (Index < 0 || std::size_t(Index) >= FList.size())
        throw EPDFError("Out of range");
    return FList[std::size_t(Index)].get();
}

void TPDFActions::Clear() { FList.clear(); }

void TPDFActions::Save()
{
    for (const auto &a : FList)
        a->Save();
}
