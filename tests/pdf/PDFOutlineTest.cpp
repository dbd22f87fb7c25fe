// Outlines, actions, links, radio buttons and name trees, written into small
// documents and read back with qpdf and poppler's tools.
#include "FontTestUtil.h"
#include "PdfTestUtil.h"

#include "pdf/PDFAction.h"
#include "pdf/PDFAnnotation.h"
#include "pdf/PDFNames.h"
#include "pdf/PDFOutline.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// A page as the document's page list makes them: a canvas that owns the
// annotations made on it.
class TTestPage : public TPDFCanvas, public TPDFAnnotationPage {
public:
    // Width and Height are in the canvas's units; TTestDoc passes A4 scaled by its resolution.
    // Parent is the object number of the /Pages node, reserved before any page exists.
    TTestPage(TPDFEngine *Engine, TPDFFonts *Fonts, int Width, int Height, int Parent)
        : TPDFCanvas(Engine, Fonts), FParent(Parent)
    {
        SetWidth(Width);
        SetHeight(Height);
    }
    // These overrides let the annotation Create functions reach the engine and canvas and hand the
    // page ownership of each new annotation.
    TPDFEngine *AnnotationEngine() override { return FEngine; }
    TPDFCanvas &AnnotationCanvas() override { return *this; }
    void AddAnnotation(std::unique_ptr<TPDFAnnotation> Annotation) override
    {
        Annotations.push_back(std::move(Annotation));
    }
    // Writes the content stream first and then the page dictionary under GetID(). CloseContent
    // runs first so that Content() holds the finished operators. The annotations write their own
    // objects before the page dictionary lists them in /Annots.
    void Save() override
    {
        CloseContent();
        for (auto &a : Annotations)
            a->Save();
        // The content stream takes a fresh object number at save time.
        const int content = FEngine->GetNextID();
        TPDFMemoryStream data;
        data.WriteString(Content().GetTextStr());
        FEngine->StartObj(content);
        // /Length must be the stored size, which under encryption differs from the plain size (AES
        // adds a vector and padding), hence CryptedSize rather than data.GetSize().
        FEngine->SaveToStream("/Length " + std::to_string(CryptedSize(FEngine->SecurityInfo, data.GetSize())));
        FEngine->StartStream();
        // The object number enters the encryption so that each object is encrypted with its own
        // key, as the standard security handler requires.
        CryptStreamToStream(FEngine->SecurityInfo, data, *FEngine->GetStream(), content);
        FEngine->CloseStream();
        FEngine->StartObj(GetID());
        FEngine->SaveToStream("/Type /Page");
        FEngine->SaveToStream("/Parent " + GetRef(FParent));
        FEngine->SaveToStream("/MediaBox [0 0 " + IStr(FWidth) + " " + IStr(FHeight) + "]");
        FEngine->SaveToStream("/Resources <<>>");
        FEngine->SaveToStream("/Contents " + GetRef(content));
        // /Annots is written only when the page has annotations, which EmptyManagersWriteNothing
        // checks.
        if (!Annotations.empty()) {
            PDFString s = "/Annots [";
            for (auto &a : Annotations)
                s += GetRef(a->GetID()) + " ";
            FEngine->SaveToStream(s + "]");
        }
        FEngine->CloseObj();
    }

    // Public so that tests can count what a page owns.
    std::vector<std::unique_ptr<TPDFAnnotation>> Annotations;

private:
    int FParent;
};

// A document of A4 pages with the managers of the interactive objects,
// written in the order the document writes them.
class TTestDoc : public TPDFPageTargets {
public:
    // Opens the file and sets up security with user password "lesen" and owner password "owner".
    // Writes the header (1.7 for AES, 1.5 for 128-bit RC4, 1.4 otherwise) and makes the pages.
    // Resolution scales the A4 size: at 144 a page is 1190 × 1684 units.
    explicit TTestDoc(int PageCount, TPDFSecurityState State = ssNone, int Resolution = 72)
        : Name(Dir.File("liste.pdf")), FState(State)
    {
        Engine.FResolution = Resolution;
        Stream = std::make_unique<TPDFFileStream>(Name);
        Engine.SetStream(Stream.get());
        Engine.InitSecurity(State, {}, "lesen", "owner", Name);
        Engine.SaveHeader(State == ss128AES ? pdfver17 : State == ss128RC4 ? pdfver15 : pdfver14);
        // The /Pages number is reserved now so that each page can name it as /Parent before Finish
        // writes the node.
        FPagesID = Engine.GetNextID();
        for (int i = 0; i < PageCount; ++i)
            Pages.push_back(std::make_unique<TTestPage>(&Engine, &Fonts, 595 * Resolution / 72,
                                                        842 * Resolution / 72, FPagesID));
    }

    // These three serve TPDFPageTargets for actions and name trees: page count, page object
    // number, and a top offset turned into a page y by that page's canvas.
    int TargetCount() override { return int(Pages.size()); }
    int TargetPageID(int Index) override { return Pages.at(std::size_t(Index))->GetID(); }
    double TargetTop(int Index, int TopOffset) override { return Pages.at(std::size_t(Index))->ExtToIntY(TopOffset); }

    // Writes everything and closes the file; returns its bytes.
    std::string Finish()
    {
        // The info object is written empty; its number goes into the trailer.
        const int info = Engine.GetNextID();
        Engine.StartObj(info);
        Engine.CloseObj();
        // Pages come first, then the encryption dictionary, the page tree, fonts and the managers.
        // The catalog follows their Save calls and refers to them by GetID().
        for (auto &p : Pages)
            p->Save();
        int encrypt = 0;
        // encrypt stays 0 for ssNone.
        if (FState != ssNone) {
            encrypt = Engine.GetNextID();
            Engine.StartObj(encrypt);
            for (const PDFString &line : EncryptDictionaryEntries(Engine.SecurityInfo))
                Engine.SaveToStream(line);
            Engine.CloseObj();
        }
        Engine.StartObj(FPagesID);
        Engine.SaveToStream("/Type /Pages");
        PDFString kids = "/Kids [";
        for (auto &p : Pages)
            kids += GetRef(p->GetID()) + " ";
        Engine.SaveToStream(kids + "]");
        Engine.SaveToStream("/Count " + IStr(int(Pages.size())));
        Engine.CloseObj();
        Fonts.Save();
        Outlines.Save();
        Names.Save();
        AcroForms.Save();
        Actions.Save();
        const int catalog = Engine.GetNextID();
        Engine.StartObj(catalog);
        Engine.SaveToStream("/Type /Catalog");
        Engine.SaveToStream("/Pages " + GetRef(FPagesID));
        // A manager is linked from the catalog only when it holds something, so empty ones leave
        // no key.
        if (Outlines.GetCount() > 0)
            Engine.SaveToStream("/Outlines " + GetRef(Outlines.GetID()));
        if (Names.GetCount() > 0)
            Engine.SaveToStream("/Names " + GetRef(Names.GetID()));
        if (AcroForms.GetCount() > 0)
            Engine.SaveToStream("/AcroForm " + GetRef(AcroForms.GetID()));
        Engine.CloseObj();
        Engine.SaveXREFAndTrailer(catalog, info, encrypt, Engine.GetFileID());
        // The stream is closed before reading so that all bytes are in the file.
        Stream->Close();
        return ReadFile(Name);
    }

    // Returns the page as the annotation interface that the annotation Create functions take.
    TPDFAnnotationPage *Page(int Index) { return Pages.at(std::size_t(Index)).get(); }

    // Member order matters. Dir precedes Name, which the constructor builds from it. Engine
    // precedes Fonts and the managers, which take its address when they are constructed.
    TempDir Dir;
    std::string Name;
    TPDFEngine Engine;
    std::unique_ptr<TPDFFileStream> Stream;
    TPDFFonts Fonts{&Engine};
    TPDFActions Actions{&Engine, this};
    TPDFOutlines Outlines{&Engine};
    TPDFNames Names{&Engine, this};
    TPDFAcroForms AcroForms{&Engine, &Fonts};
    std::vector<std::unique_ptr<TTestPage>> Pages;

private:
    TPDFSecurityState FState;
    int FPagesID = 0;
};

// The qpdf option for encrypted files; "lesen" is the user password TTestDoc sets.
std::string Password(TPDFSecurityState State) { return State == ssNone ? "" : " --password=lesen"; }

// One line per outline item: two blanks per level, the title, " open" or
// " closed" for items with kids.
std::string OutlineTree(const std::string &File, TPDFSecurityState State = ssNone)
{
    // The Python reads qpdf's outline JSON and prints the tree depth-first, for example "Inhalt
    // closed" followed by "  Übersicht".
    const std::string py =
        "import json,sys\n"
        "def walk(items, depth):\n"
        "    for o in items:\n"
        "        s = '  ' * depth + o['title']\n"
        "        if o['kids']: s += ' open' if o['open'] else ' closed'\n"
        "        print(s)\n"
        "        walk(o['kids'], depth + 1)\n"
        "walk(json.load(sys.stdin)['outlines'], 0)\n";
    // PYTHONIOENCODING makes Python print non-ASCII titles as UTF-8 whatever the environment's
    // locale.
    ToolResult r = RunTool("qpdf --json --json-key=outlines" + Password(State) + " " + Quote(File)
                           + " | PYTHONIOENCODING=utf-8 python3 -c " + Quote(py));
    return r.Output;
}

// The object's dictionary as qpdf shows it (strings decrypted), one
// "key=value" line per entry.
std::string ObjectJson(const std::string &File, int ID, TPDFSecurityState State = ssNone)
{
    // qpdf --json=2 lists objects under "obj:N 0 R", and a stream keeps its dictionary under
    // stream.dict. Keys are printed sorted and values as JSON with non-ASCII kept, so text strings
    // appear in qpdf's form, such as "u:Q1".
    const std::string py = "import json,sys\n"
                           "d = json.load(sys.stdin)['qpdf'][1]['obj:" + std::to_string(ID) + " 0 R']\n"
                           "v = d.get('value', d.get('stream', {}).get('dict'))\n"
                           "for k in sorted(v): print(k + '=' + json.dumps(v[k], ensure_ascii=False))\n";
    return RunTool("qpdf --json=2 --json-key=qpdf" + Password(State) + " " + Quote(File)
                   + " | PYTHONIOENCODING=utf-8 python3 -c " + Quote(py))
        .Output;
}

// Runs Call and returns the message of any std::exception it throws, or "" when it returns
// normally; other exception types propagate.
template <typename F>
std::string ErrorOf(F &&Call)
{
    try {
        Call();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "";
}

} // namespace

// ---------------------------------------------------------------- outlines

TEST(PDFOutline, ThreeTopLevelNodesTheSecondCollapsedWithUnicodeChildren)
{
    // One plain run and one AES run, so that titles must also survive string encryption.
    for (TPDFSecurityState state : {ssNone, ss128AES}) {
        SCOPED_TRACE(state);
        TTestDoc doc(2, state);
        // Add(X, …) puts the node after X on X's level, so Inhalt follows Anfang and Schluss
        // follows Inhalt, while AddChild appends to Inhalt's children.
        TPDFOutlineNode *a = doc.Outlines.Add(nullptr, u"Anfang");
        TPDFOutlineNode *b = doc.Outlines.Add(a, u"Inhalt");
        TPDFOutlineNode *c = doc.Outlines.Add(b, u"Schluss", TPDFGotoPageAction::Create(&doc.Actions, 1, 0, true));
        doc.Outlines.AddChild(b, u"\u00dcbersicht");
        doc.Outlines.AddChild(b, u"Gr\u00f6\u00dfe");
        doc.Outlines.AddChild(b, u"\u20ac");
        c->SetExpanded(true); // no children: written without /Count
        const std::string pdf = doc.Finish();
        EXPECT_EQ(RunTool("qpdf --check" + Password(state) + " " + Quote(doc.Name)).Exit, 0);
        // Inhalt was never expanded, so it reads closed; Schluss has no kids and so no state.
        EXPECT_EQ(OutlineTree(doc.Name, state),
                  "Anfang\nInhalt closed\n  \u00dcbersicht\n  Gr\u00f6\u00dfe\n  \u20ac\nSchluss\n");
        // The raw file is searched only when unencrypted. The collapsed node's /Count is minus its
        // three children, and the root's /Count is 6, every node in this tree.
        if (state == ssNone) {
            EXPECT_NE(pdf.find("/Count -3\r\n"), std::string::npos);
            EXPECT_NE(pdf.find("/Type /Outlines\r\n/Count 6\r\n"), std::string::npos);
        }
    }
}

TEST(PDFOutline, PlacesNodesWhereEachAddFunctionSays)
{
    // Each case applies an edit to A and B and gives the expected OutlineTree text. Add after A1
    // keeps N on A1's level, and Add or Insert with nullptr appends at the end of the top level.
    // AddFirst puts N first on B's level. AddChild on the leaf B makes B a parent, shown closed
    // because B is not expanded. Delete removes A with its child, and DeleteChildren leaves A
    // without a state.
    struct Case {
        const char *What;
        std::function<void(TPDFOutlines &, TPDFOutlineNode *A, TPDFOutlineNode *B)> Do;
        const char *Tree;
    };
    // Start: A (expanded, child A1), B.
    const std::vector<Case> cases = {
        {"Add after a child", [](TPDFOutlines &o, auto *a, auto *) { o.Add(a->GetFirstChild(), u"N"); },
         "A open\n  A1\n  N\nB\n"},
        {"Add nil", [](TPDFOutlines &o, auto *, auto *) { o.Add(nullptr, u"N"); }, "A open\n  A1\nB\nN\n"},
        {"AddFirst", [](TPDFOutlines &o, auto *, auto *b) { o.AddFirst(b, u"N"); }, "N\nA open\n  A1\nB\n"},
        {"AddChildFirst", [](TPDFOutlines &o, auto *a, auto *) { o.AddChildFirst(a, u"N"); },
         "A open\n  N\n  A1\nB\n"},
        {"AddChild to a leaf", [](TPDFOutlines &o, auto *, auto *b) { o.AddChild(b, u"N"); },
         "A open\n  A1\nB closed\n  N\n"},
        {"Insert after the first", [](TPDFOutlines &o, auto *a, auto *) { o.Insert(a, u"N"); },
         "A open\n  A1\nN\nB\n"},
        {"Insert nil", [](TPDFOutlines &o, auto *, auto *) { o.Insert(nullptr, u"N"); }, "A open\n  A1\nB\nN\n"},
        {"Delete a node with children", [](TPDFOutlines &o, auto *a, auto *) { o.Delete(a); }, "B\n"},
        {"DeleteChildren", [](TPDFOutlines &, auto *a, auto *) { a->DeleteChildren(); }, "A\nB\n"},
        {"Delete the last, then add", [](TPDFOutlines &o, auto *, auto *b) { b->Delete(); o.Add(nullptr, u"N"); },
         "A open\n  A1\nN\n"},
    };
    // Every case starts from the same tree: A expanded with child A1, then B.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TTestDoc doc(1);
        TPDFOutlineNode *a = doc.Outlines.Add(nullptr, u"A");
        a->SetExpanded(true);
        doc.Outlines.AddChild(a, u"A1");
        TPDFOutlineNode *b = doc.Outlines.Add(nullptr, u"B");
        c.Do(doc.Outlines, a, b);
        doc.Finish();
        EXPECT_EQ(RunTool("qpdf --check " + Quote(doc.Name)).Exit, 0);
        EXPECT_EQ(OutlineTree(doc.Name), c.Tree);
    }
}

TEST(PDFOutline, NavigationFollowsSiblingsChildrenAndCreationOrder)
{
    // No file is written here; the manager needs only an engine.
    TPDFEngine e;
    TPDFOutlines o(&e);
    TPDFOutlineNode *a = o.Add(nullptr, u"A");
    TPDFOutlineNode *b = o.Add(nullptr, u"B");
    TPDFOutlineNode *a2 = o.AddChild(a, u"A2");
    TPDFOutlineNode *a1 = o.AddChildFirst(a, u"A1");
    // GetNext and GetPrev follow creation order across all levels (A, B, A2, A1), so B's next is
    // the child A2 and A1, made last, has no next. The sibling and child functions keep to one
    // level.
    EXPECT_EQ(o.GetFirstNode(), a);
    EXPECT_EQ(a->GetNext(), b);
    EXPECT_EQ(b->GetNext(), a2);
    EXPECT_EQ(a2->GetPrev(), b);
    EXPECT_EQ(a1->GetNext(), nullptr);
    EXPECT_EQ(a->GetFirstChild(), a1);
    EXPECT_EQ(a->GetLastChild(), a2);
    EXPECT_EQ(a->GetNextChild(a1), a2);
    EXPECT_EQ(a->GetPrevChild(a1), nullptr);
    // GetNextChild gives nullptr for a node that is not among a's children.
    EXPECT_EQ(a->GetNextChild(b), nullptr);
    EXPECT_EQ(a1->GetNextSibling(), a2);
    EXPECT_EQ(a2->GetPrevSibling(), a1);
    EXPECT_EQ(b->GetPrevSibling(), a);
    // a->Count() counts a's children, while o.Count() counts every node.
    EXPECT_EQ(a->Count(), 2);
    EXPECT_TRUE(a->HasChildren());
    EXPECT_EQ(o.Count(), 4);
    // Deleting A1 unlinks it from the creation order and from a's children alike.
    a1->Delete();
    EXPECT_EQ(o.Count(), 3);
    EXPECT_EQ(a2->GetPrevSibling(), nullptr);
    EXPECT_EQ(a->GetFirstChild(), a2);
    o.Clear();
    EXPECT_EQ(o.Count(), 0);
    EXPECT_EQ(o.GetFirstNode(), nullptr);
}

TEST(PDFOutline, WritesColourStyleAndActionOnlyWhenSet)
{
    TTestDoc doc(1);
    TPDFUrlAction *url = TPDFUrlAction::Create(&doc.Actions, "http://example.com/");
    TPDFOutlineNode *plain = doc.Outlines.Add(nullptr, u"Schwarz");
    // Colour 0 is the default black, so no /C is written.
    plain->SetColor(0);
    TPDFOutlineNode *red = doc.Outlines.Add(nullptr, u"Rot", url);
    // The low byte is red: 0x0000FF gives [1, 0, 0], and 0x800000 gives blue 128/255, written as
    // 0.5.
    red->SetColor(0x0000FF);
    // /F is bold 2 plus italic 1 = 3. Underline has no bit, so the blue node's italic and
    // underline give 1.
    red->SetStyle({TPDFFontStyle::fsBold, TPDFFontStyle::fsItalic});
    TPDFOutlineNode *blue = doc.Outlines.Add(nullptr, u"Blau");
    blue->SetColor(0x800000);
    blue->SetStyle({TPDFFontStyle::fsItalic, TPDFFontStyle::fsUnderline});
    doc.Finish();
    const std::string p = ObjectJson(doc.Name, plain->GetID());
    EXPECT_EQ(p.find("/C="), std::string::npos) << p;
    EXPECT_EQ(p.find("/F="), std::string::npos) << p;
    EXPECT_EQ(p.find("/A="), std::string::npos) << p;
    const std::string r = ObjectJson(doc.Name, red->GetID());
    EXPECT_NE(r.find("/C=[1, 0, 0]"), std::string::npos) << r;
    EXPECT_NE(r.find("/F=3"), std::string::npos) << r;
    EXPECT_NE(r.find("/A=\"" + std::to_string(url->GetID()) + " 0 R\""), std::string::npos) << r;
    const std::string b = ObjectJson(doc.Name, blue->GetID());
    EXPECT_NE(b.find("/C=[0, 0, 0.5]"), std::string::npos) << b;
    EXPECT_NE(b.find("/F=1"), std::string::npos) << b;
}

TEST(PDFOutline, NodeWithoutOwnerIsRefused)
{
    // A null owner is refused in the constructor with this message.
    EXPECT_EQ(ErrorOf([] { TPDFOutlineNode n(nullptr); }), "Outline node must have owner");
}

TEST(PDFOutline, EmptyManagersWriteNothing)
{
    TTestDoc doc(1);
    const std::string pdf = doc.Finish();
    EXPECT_EQ(RunTool("qpdf --check " + Quote(doc.Name)).Exit, 0);
    // None of these keys appear anywhere in the file when nothing was added.
    for (const char *key : {"/Outlines", "/Names", "/AcroForm", "/Annots"})
        EXPECT_EQ(pdf.find(key), std::string::npos) << key;
}

// ---------------------------------------------------------------- actions and links

TEST(PDFAction, UriLinkAndGotoLinkAreReadBack)
{
    // Plain, 40-bit RC4 and AES, so URIs and destinations must read back after decryption.
    for (TPDFSecurityState state : {ssNone, ss40RC4, ss128AES}) {
        SCOPED_TRACE(state);
        TTestDoc doc(3, state);
        TPDFAction *uri = TPDFUrlAction::Create(&doc.Actions, "http://example.com/a(1).html");
        TPDFActionAnnotation::Create(doc.Page(0), {100, 100, 300, 120}, uri);
        // Page index 1 with top offset 42; at resolution 72 the FitH top is 842 - 42 = 800.
        TPDFAction *go = TPDFGotoPageAction::Create(&doc.Actions, 1, 42, true);
        TPDFActionAnnotation *link = TPDFActionAnnotation::Create(doc.Page(0), {100, 200, 300, 220}, go);
        // An empty dash array; qpdf --check must still accept the annotation.
        link->SetBorderStyle(u"[]");
        const std::string pdf = doc.Finish();
        EXPECT_EQ(RunTool("qpdf --check" + Password(state) + " " + Quote(doc.Name)).Exit, 0);
        // pdfinfo -url lists URI links only, so the goto link is absent and exactly one line
        // follows the header.
        ToolResult urls = RunTool("pdfinfo -url" + std::string(state == ssNone ? "" : " -upw lesen") + " "
                                  + Quote(doc.Name));
        EXPECT_EQ(urls.Exit, 0) << urls.Output;
        const std::regex oneUrl("^Page +Type +URL\n +1 +Annotation +http://example\\.com/a\\(1\\)\\.html\n$");
        EXPECT_TRUE(std::regex_search(urls.Output, oneUrl))
            << urls.Output;
        const std::string g = ObjectJson(doc.Name, go->GetID(), state);
        EXPECT_NE(g.find("/D=[\"" + std::to_string(doc.Pages[1]->GetID()) + " 0 R\", \"/FitH\", 800]"),
                  std::string::npos)
            << g;
        if (state == ssNone) {
            // Unencrypted, the URI appears in the file with its parentheses escaped.
            EXPECT_NE(pdf.find("/S /URI /URI (http://example.com/a\\(1\\).html)\r\n"), std::string::npos);
        }
    }
}

TEST(PDFAction, DestinationTopIsThePagesYInPoints)
{
    // NoChange chooses /FitH; otherwise /XYZ with only the top set. The offset is in page units,
    // scaled by 72/Resolution and measured down from the top: 100 at 144 is 50 points, 842 - 50 =
    // 792; 1000 at 300 is 240, 842 - 240 = 602.
    struct Case {
        int Resolution, TopOffset;
        bool NoChange;
        const char *D;
    };
    const std::vector<Case> cases = {
        {72, 0, true, "/FitH 842]"},
        {72, 100, false, "/XYZ null 742 null ]"},
        {144, 100, true, "/FitH 792]"},
        {300, 1000, false, "/XYZ null 602 null ]"}, // 842 - 240
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.D);
        TTestDoc doc(1, ssNone, c.Resolution);
        TPDFGotoPageAction::Create(&doc.Actions, 0, c.TopOffset, c.NoChange);
        const std::string pdf = doc.Finish();
        // The action's /S and /D sit on one line ending in CRLF.
        EXPECT_NE(pdf.find("/S /GoTo /D [" + std::to_string(doc.Pages[0]->GetID()) + " 0 R" + c.D + "\r\n"),
                  std::string::npos);
        EXPECT_EQ(RunTool("qpdf --check " + Quote(doc.Name)).Exit, 0);
    }
}

TEST(PDFAction, ChainedActionsAndScripts)
{
    TTestDoc doc(1);
    // The script holds quotes, parentheses and a backslash; qpdf shows it decoded as u: text,
    // which confirms the escapes in the file.
    TPDFAction *first = TPDFJavaScriptAction::Create(&doc.Actions, "app.alert(\"(Hallo)\\n\");");
    TPDFAction *second = TPDFUrlAction::Create(&doc.Actions, "mailto:info@example.com");
    // AddNext gives the first action a /Next reference; the second gets none.
    first->AddNext(second);
    const std::string pdf = doc.Finish();
    EXPECT_EQ(RunTool("qpdf --check " + Quote(doc.Name)).Exit, 0);
    const std::string j = ObjectJson(doc.Name, first->GetID());
    EXPECT_NE(j.find("/JS=\"u:app.alert(\\\"(Hallo)\\\\n\\\");\""), std::string::npos) << j;
    EXPECT_NE(j.find("/Next=\"" + std::to_string(second->GetID()) + " 0 R\""), std::string::npos) << j;
    EXPECT_EQ(ObjectJson(doc.Name, second->GetID()).find("/Next"), std::string::npos);
}

TEST(PDFAction, MisuseMessages)
{
    // Each case makes one bad call on a fresh four-page document and expects its message. A goto
    // to page index 5 passes Create and fails only when Actions.Save resolves it against the
    // pages. Named destinations check page and offset at once. The radio case shows group names
    // and export values compare without case.
    struct Case {
        const char *Message;
        std::function<void(TTestDoc &)> Do;
    };
    const std::vector<Case> cases = {
        {"PageIndex cannot be negative", [](TTestDoc &d) { TPDFGotoPageAction::Create(&d.Actions, -1, 0, true); }},
        {"Top Offset cannot be negative", [](TTestDoc &d) { TPDFGotoPageAction::Create(&d.Actions, 0, -1, false); }},
        {"JavaScript cannot be empty", [](TTestDoc &d) { TPDFJavaScriptAction::Create(&d.Actions, ""); }},
        {"Out of range",
         [](TTestDoc &d) {
             TPDFGotoPageAction::Create(&d.Actions, 5, 0, true);
             d.Actions.Save();
         }},
        {"Out of range", [](TTestDoc &d) { d.Names.AppendNamedDestination("Ziel", 4, 0); }},
        {"Out of range", [](TTestDoc &d) { d.Names.AppendNamedDestination("Ziel", -1, 0); }},
        {"Top Offset cannot be negative", [](TTestDoc &d) { d.Names.AppendNamedDestination("Ziel", 0, -5); }},
        {"In this radiogroup such exportvalue present",
         [](TTestDoc &d) {
             TPDFRadioButton::Create(&d.AcroForms, d.Page(0), "Q1", {0, 0, 10, 10}, "Ja", true);
             TPDFRadioButton::Create(&d.AcroForms, d.Page(0), "q1", {20, 0, 30, 10}, "JA", false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Message);
        TTestDoc doc(4);
        const int actions = doc.Actions.GetCount();
        EXPECT_EQ(ErrorOf([&] { c.Do(doc); }), c.Message);
        // For "Out of range" the action count is not checked, because the goto action is created
        // before Save refuses it.
        if (std::string(c.Message) != "Out of range") {
            EXPECT_EQ(doc.Actions.GetCount(), actions); // a refused action is not kept
        }
    }
}

// ---------------------------------------------------------------- annotations

TEST(PDFAnnotation, RectangleFlagsAndBorder)
{
    TTestDoc doc(1);
    // The rectangle is left, y, right, y in page units from the top. Each y becomes 842 - y and
    // the higher one is the top: 50 → 792 top, 100 → 742 bottom.
    TPDFActionAnnotation *a = TPDFActionAnnotation::Create(doc.Page(0), {100, 100, 200, 50}, nullptr);
    EXPECT_EQ(a->GetLeft(), 100);
    EXPECT_EQ(a->GetRight(), 200);
    EXPECT_EQ(a->GetTop(), 792);
    EXPECT_EQ(a->GetBottom(), 742);
    // A new link starts with border [0 0 1] and flags 4, and the page now owns it.
    EXPECT_EQ(a->GetBorderStyle(), "[0 0 1]");
    EXPECT_EQ(a->CalcFlags(), 4);
    EXPECT_EQ(doc.Pages[0]->Annotations.size(), 1u);

    struct Flags {
        TPDFAnnotationFlags Set;
        int Bits;
    };
    // The bits are the PDF annotation flags: print 4 + read-only 64 = 68; invisible 1 + hidden 2 +
    // no-zoom 8 + no-rotate 16 + no-view 32 = 59; the empty set gives 0.
    for (const Flags &f : std::vector<Flags>{{{afPrint, afReadOnly}, 68},
                                             {{}, 0},
                                             {{afInvisible, afHidden, afNoZoom, afNoRotate, afNoView}, 59}}) {
        a->SetFlags(f.Set);
        EXPECT_EQ(a->CalcFlags(), f.Bits);
    }

    struct Border {
        std::u16string In;
        PDFString Out;
    };
    // The style is stored as single bytes. The euro sign becomes the Windows-1252 byte 0x80 and
    // other characters become '?', the surrogate pair of U+1F600 giving a single '?'.
    for (const Border &b : std::vector<Border>{{u"[]", "[]"},
                                               {u"[0 0 2 [3 \u20ac]]", "[0 0 2 [3 \x80]]"},
                                               {u"[\u0416\U0001F600]", "[??]"}}) {
        a->SetBorderStyle(b.In);
        EXPECT_EQ(a->GetBorderStyle(), b.Out);
    }
}

TEST(PDFAnnotation, HighlightModesAndColours)
{
    struct Case {
        TActionAnnotationHilightMode Mode;
        const char *H; // nullptr: no entry
    };
    // aahlInvert writes no /H; the others write /N, /O or /P.
    const std::vector<Case> cases = {{aahlNone, "/N"}, {aahlInvert, nullptr}, {aalhOutline, "/O"}, {aahlPush, "/P"}};
    TTestDoc doc(1);
    std::vector<TPDFActionAnnotation *> links;
    for (const Case &c : cases) {
        TPDFActionAnnotation *l = TPDFActionAnnotation::Create(
            doc.Page(0), {10, 10, 50, 20}, TPDFUrlAction::Create(&doc.Actions, "http://example.com/"));
        l->SetHiLightMode(c.Mode);
        // 0x0000FF becomes [1, 0, 0]; print and no-zoom give flags 4 + 8 = 12.
        l->SetBorderColor(ColorToPDFColor(0x0000FF));
        l->SetFlags({afPrint, afNoZoom});
        links.push_back(l);
    }
    EXPECT_EQ(links[1]->GetHiLightMode(), aahlInvert);
    doc.Finish();
    EXPECT_EQ(RunTool("qpdf --check " + Quote(doc.Name)).Exit, 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string j = ObjectJson(doc.Name, links[i]->GetID());
        SCOPED_TRACE(j);
        if (cases[i].H)
            EXPECT_NE(j.find("/H=\""s + cases[i].H + "\""), std::string::npos);
        else
            EXPECT_EQ(j.find("/H="), std::string::npos);
        EXPECT_NE(j.find("/C=[1, 0, 0]"), std::string::npos);
        EXPECT_NE(j.find("/F=12"), std::string::npos);
        // Rect {10, 10, 50, 20} becomes [10, 822, 50, 832] on the 842-high page.
        EXPECT_NE(j.find("/Rect=[10, 822, 50, 832]"), std::string::npos);
        EXPECT_NE(j.find("/Subtype=\"/Link\""), std::string::npos);
    }
}

// ---------------------------------------------------------------- radio buttons

TEST(PDFRadioButton, GroupOfTwoWithTheFirstChecked)
{
    // The 128-bit RC4 run checks that field names and values survive string encryption.
    for (TPDFSecurityState state : {ssNone, ss128RC4}) {
        SCOPED_TRACE(state);
        TTestDoc doc(1, state);
        // Both buttons share the name "Q1", so they form one group, the single field AcroForms
        // counts.
        TPDFRadioButton *ja =
            TPDFRadioButton::Create(&doc.AcroForms, doc.Page(0), "Q1", {100, 100, 112, 112}, "Ja", true);
        TPDFRadioButton *nein =
            TPDFRadioButton::Create(&doc.AcroForms, doc.Page(0), "Q1", {150, 100, 162, 112}, "Nein", false);
        // OnMouseUp becomes the widget's /A. OnChange goes into /AA under /V, and a widget without
        // it gets an empty /AA.
        ja->OnMouseUp = TPDFJavaScriptAction::Create(&doc.Actions, "app.alert('Ja');");
        nein->OnChange = TPDFJavaScriptAction::Create(&doc.Actions, "app.alert('Nein');");
        EXPECT_EQ(ja->GetGroup(), nein->GetGroup());
        EXPECT_EQ(doc.AcroForms.GetCount(), 1);
        doc.Finish();
        ToolResult check = RunTool("qpdf --check" + Password(state) + " " + Quote(doc.Name));
        EXPECT_EQ(check.Exit, 0) << check.Output;
        const std::string g = ObjectJson(doc.Name, ja->GetGroup()->GetID(), state);
        EXPECT_NE(g.find("/V=\"/Ja\""), std::string::npos) << g;
        EXPECT_NE(g.find("/DV=\"/Ja\""), std::string::npos) << g;
        // 49152 is the radio flag 32768 plus the no-toggle-to-off flag 16384; the single button in
        // the next test lacks the latter.
        EXPECT_NE(g.find("/Ff=49152"), std::string::npos) << g;
        EXPECT_NE(g.find("/T=\"u:Q1\""), std::string::npos) << g;
        EXPECT_NE(g.find("/Kids=[\"" + std::to_string(ja->GetID()) + " 0 R\", \"" + std::to_string(nein->GetID())
                         + " 0 R\"]"),
                  std::string::npos)
            << g;
        const std::string w = ObjectJson(doc.Name, ja->GetID(), state);
        EXPECT_NE(w.find("/AS=\"/Ja\""), std::string::npos) << w;
        // /DA selects ZapfDingbats by resource name at automatic size 0 with black fill.
        EXPECT_NE(w.find("/DA=\"u:/ZaDb 0 Tf 0 g\""), std::string::npos) << w;
        EXPECT_NE(w.find("/P=\"" + std::to_string(doc.Pages[0]->GetID()) + " 0 R\""), std::string::npos) << w;
        EXPECT_NE(w.find("/A=\"" + std::to_string(ja->OnMouseUp->GetID()) + " 0 R\""), std::string::npos) << w;
        EXPECT_NE(w.find("/AA={}"), std::string::npos) << w;
        // The unchecked widget shows the /Off state.
        EXPECT_NE(ObjectJson(doc.Name, nein->GetID(), state).find("/AS=\"/Off\""), std::string::npos);
        const std::string n = ObjectJson(doc.Name, nein->GetID(), state);
        EXPECT_NE(n.find("/AA={\"/V\": \"" + std::to_string(nein->OnChange->GetID()) + " 0 R\"}"), std::string::npos)
            << n;
        // qpdf's form view: one radio field with both widgets, "Ja" on.
        ToolResult form = RunTool("qpdf --json --json-key=acroform" + Password(state) + " " + Quote(doc.Name));
        EXPECT_NE(form.Output.find("\"hasacroform\": true"), std::string::npos) << form.Output;
        EXPECT_NE(form.Output.find("\"fullname\": \"Q1\""), std::string::npos) << form.Output;
        EXPECT_NE(form.Output.find("\"isradiobutton\": true"), std::string::npos) << form.Output;
        EXPECT_NE(form.Output.find("\"value\": \"/Ja\""), std::string::npos) << form.Output;
        EXPECT_NE(form.Output.find("\"appearancestate\": \"/Ja\""), std::string::npos) << form.Output;
    }
}

TEST(PDFRadioButton, ExportValuesCheckingAndFieldFlags)
{
    TTestDoc doc(1);
    // Every button shares one 10×10 rectangle; only names, values and checking matter here.
    auto add = [&](const PDFString &Name, const PDFString &Value, bool Checked) {
        return TPDFRadioButton::Create(&doc.AcroForms, doc.Page(0), Name, {0, 0, 10, 10}, Value, Checked);
    };
    TPDFRadioButton *a = add("Farbe", "hell blau", true);
    TPDFRadioButton *b = add("FARBE", "", true); // same group; checking it unchecks the first
    TPDFRadioButton *c = add("farbe", "", false);
    TPDFRadioButton *single = add("Einzeln", "A/B (x)", false);
    single->Required = true;
    single->ReadOnly = true;
    // Spaces in an export value become underscores. An empty value gets the group name as typed
    // plus the button's position in the group, 1 and 2 here.
    EXPECT_EQ(a->GetExportValue(), "hell_blau");
    EXPECT_EQ(b->GetExportValue(), "FARBE1");
    EXPECT_EQ(c->GetExportValue(), "farbe2");
    // Checking b unchecked a, so a group keeps at most one button checked.
    EXPECT_FALSE(a->GetChecked());
    EXPECT_TRUE(b->GetChecked());
    EXPECT_FALSE(c->GetChecked());
    EXPECT_EQ(a->GetGroup(), c->GetGroup());
    EXPECT_EQ(a->GetGroup()->GetItems().size(), 3u);
    EXPECT_EQ(doc.AcroForms.GetCount(), 2);
    // A refused button joins neither its group nor its page.
    EXPECT_EQ(ErrorOf([&] { add("Farbe", "Hell Blau", false); }), "In this radiogroup such exportvalue present");
    EXPECT_EQ(a->GetGroup()->GetItems().size(), 3u);
    EXPECT_EQ(doc.Pages[0]->Annotations.size(), 4u);
    doc.Finish();
    ToolResult check = RunTool("qpdf --check " + Quote(doc.Name));
    EXPECT_EQ(check.Exit, 0) << check.Output;
    const std::string g = ObjectJson(doc.Name, a->GetGroup()->GetID());
    EXPECT_NE(g.find("/V=\"/FARBE1\""), std::string::npos) << g;
    // 32771 = radio 32768 + required 2 + read-only 1.
    const std::string s = ObjectJson(doc.Name, single->GetGroup()->GetID());
    EXPECT_NE(s.find("/Ff=32771"), std::string::npos) << s; // radio, required, read-only; one button may toggle off
    // With no button checked, the group has no /V.
    EXPECT_EQ(s.find("/V="), std::string::npos) << s;
    // A value with delimiters stays one name.
    const std::string w = ObjectJson(doc.Name, single->GetID());
    // The slash and parentheses stay inside one name; only the space was replaced.
    EXPECT_NE(w.find("\"/A/B_(x)\""), std::string::npos) << w;
}

TEST(PDFRadioButton, FieldFontsJoinTheDefaultResourcesOnce)
{
    TScopedFonts fonts({LiberationDir + "/LiberationSans-Regular.ttf"});
    TTestDoc doc(1);
    TPDFRadioButton *a = TPDFRadioButton::Create(&doc.AcroForms, doc.Page(0), "F", {0, 0, 10, 10}, "A", false);
    TPDFRadioButton *b = TPDFRadioButton::Create(&doc.AcroForms, doc.Page(0), "F", {20, 0, 30, 10}, "B", false);
    // Times-Roman is set twice with different size and colour yet enters /DR once; Arial adds the
    // second entry.
    a->SetFont(stdfTimesRoman, 10, ColorToPDFColor(0x0000FF));
    b->SetFont(stdfTimesRoman, 12, GrayToPDFColor(0.5));
    b->SetFont("Arial", {}, 9, GrayToPDFColor(0));
    doc.Finish();
    ToolResult check = RunTool("qpdf --check " + Quote(doc.Name));
    EXPECT_EQ(check.Exit, 0) << check.Output;
    const std::string f = ObjectJson(doc.Name, doc.AcroForms.GetID());
    // /DR must hold exactly two font entries, with different resource names.
    const std::regex dr(R"re(/DR=\{"/Font": \{"/(\w+)": "\d+ 0 R", "/(\w+)": "\d+ 0 R"\}\})re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(f, m, dr)) << f;
    EXPECT_NE(m[1], m[2]);
    // /Fields lists the group rather than its widgets, and /CO is written empty.
    EXPECT_NE(f.find("/Fields=[\"" + std::to_string(a->GetGroup()->GetID()) + " 0 R\"]"), std::string::npos) << f;
    EXPECT_NE(f.find("/CO=[]"), std::string::npos) << f;
    // Both fonts are written, not only referred to.
    const std::string pdf = ReadFile(doc.Name);
    EXPECT_NE(pdf.find("/BaseFont /Times-Roman"), std::string::npos);
    // The embedded font's BaseFont carries a six-letter subset tag before its name, the PDF form
    // for font subsets.
    EXPECT_TRUE(std::regex_search(pdf, std::regex("/BaseFont /[A-Z]{6}\\+Arial\r\n"))) << pdf;
}

TEST(PDFRadioButton, AppearanceCirclesArePainted)
{
    TTestDoc doc(1);
    // A checked 60×60 button with Color white. At 72 dpi pdftoppm pixels match page units, so the
    // square spans pixels 100 to 160.
    TPDFRadioButton *b =
        TPDFRadioButton::Create(&doc.AcroForms, doc.Page(0), "R", {100, 100, 160, 160}, "An", true);
    b->Color = GrayToPDFColor(1);
    doc.Finish();
    ASSERT_EQ(RunTool("qpdf --check " + Quote(doc.Name)).Exit, 0);
    ASSERT_EQ(RunTool("pdftoppm -r 72 -singlefile " + Quote(doc.Name) + " " + Quote(doc.Dir.File("p"))).Exit, 0);
    const TPnm p = ReadPnm(doc.Dir.File("p.ppm"));
    // At returns 0xRRGGBB. The centre dot is black, the ring between dot and rim white, the rim
    // black at least in its low byte, and the corner outside the circle shows the white page.
    EXPECT_EQ(p.At(130, 130), 0u);          // the dot in the middle, in the font colour
    EXPECT_EQ(p.At(152, 130), 0xFFFFFFu);   // the white ring
    EXPECT_EQ(p.At(130, 100) & 0xFF, 0u);   // the black rim at the top
    EXPECT_EQ(p.At(101, 101), 0xFFFFFFu);   // outside the circle
}

// ---------------------------------------------------------------- name trees

TEST(PDFNames, NamedDestinationsSortedWithTheirPages)
{
    TTestDoc doc(3);
    // Added unsorted; all destinations go into one names dictionary, so the count is 1.
    doc.Names.AppendNamedDestination("Zusammenfassung", 2, 0);
    doc.Names.AppendNamedDestination("Anfang", 0, 100);
    doc.Names.AppendNamedDestination("Mitte", 1, 421);
    EXPECT_EQ(doc.Names.GetCount(), 1);
    const std::string pdf = doc.Finish();
    ToolResult check = RunTool("qpdf --check " + Quote(doc.Name));
    EXPECT_EQ(check.Exit, 0) << check.Output;
    ToolResult d = RunTool("pdfinfo -dests " + Quote(doc.Name));
    // pdfinfo lists them sorted by name with FitH tops of 842 - offset: 100 → 742, 421 → 421, 0 →
    // 842.
    const std::regex sorted("\n +1 \\[ FitH +742 +\\] \"Anfang\"\n"
                            " +2 \\[ FitH +421 +\\] \"Mitte\"\n"
                            " +3 \\[ FitH +842 +\\] \"Zusammenfassung\"\n$");
    EXPECT_TRUE(std::regex_search(d.Output, sorted))
        << d.Output;
    // The tree's /Limits holds its first and last keys.
    EXPECT_NE(pdf.find("/Limits [(Anfang) (Zusammenfassung)]"), std::string::npos);
}

TEST(PDFNames, JavaScriptFunctions)
{
    TTestDoc doc(1);
    doc.Names.AddJavaScriptFunction("Summe", "a, b", "return a + b;");
    doc.Names.AddJavaScriptFunction("Gruss", "", "app.alert(\"Hallo (Welt)\");");
    const std::string pdf = doc.Finish();
    EXPECT_EQ(RunTool("qpdf --check " + Quote(doc.Name)).Exit, 0);
    // Each function becomes "function Name(params){body}" in a JavaScript action, with its
    // parentheses escaped in the literal string.
    EXPECT_NE(pdf.find("/S /JavaScript /JS (function Summe\\(a, b\\){return a + b;})"), std::string::npos);
    EXPECT_NE(pdf.find("/S /JavaScript /JS (function Gruss\\(\\){app.alert\\(\"Hallo \\(Welt\\)\"\\);})"),
              std::string::npos);
    EXPECT_NE(pdf.find("/JavaScript "), std::string::npos);
    // A name tree lists its keys sorted.
    const std::size_t gruss = pdf.find("(Gruss) "), summe = pdf.find("(Summe) ");
    ASSERT_NE(gruss, std::string::npos);
    ASSERT_NE(summe, std::string::npos);
    EXPECT_LT(gruss, summe);
}

TEST(PDFNames, EmbeddedFilesComeBackByteForByte)
{
    for (TPDFSecurityState state : {ssNone, ss40RC4, ss128AES}) {
        SCOPED_TRACE(state);
        TTestDoc doc(1, state);
        std::string data;
        // 5000 bytes cycling through the values 0 to 250.
        for (int i = 0; i < 5000; ++i)
            data += char(i * 7 % 251);
        const std::string first = doc.Dir.File("b\xc3\xa4r.bin"), second = doc.Dir.File("leer.txt");
        WriteFile(first, data);
        WriteFile(second, "");
        // "Zweite" is added first, but names are sorted as UTF-16: 'Z' 0x5A precedes 'Ä' 0xC4, so
        // leer.txt is file 1 and bär.bin file 2.
        doc.Names.AppendEmbeddedFile(second, u"Zweite");
        doc.Names.AppendEmbeddedFile(first, u"\u00c4rger \u20ac"); // sorts after "Zweite" as UTF-16
        doc.Finish();
        const std::string pw = state == ssNone ? "" : " -upw lesen";
        ToolResult check = RunTool("qpdf --check" + Password(state) + " " + Quote(doc.Name));
        EXPECT_EQ(check.Exit, 0) << check.Output;
        ToolResult list = RunTool("pdfdetach -list" + pw + " " + Quote(doc.Name));
        EXPECT_NE(list.Output.find("2 embedded files\n1: leer.txt\n2: b\u00e4r.bin\n"), std::string::npos)
            << list.Output;
        const std::string out = doc.Dir.File("out.bin");
        ToolResult save = RunTool("pdfdetach" + pw + " -save 2 -o " + Quote(out) + " " + Quote(doc.Name));
        EXPECT_EQ(save.Exit, 0) << save.Output;
        EXPECT_EQ(ReadFile(out), data);
        // The empty file also comes back intact.
        ToolResult save1 = RunTool("pdfdetach" + pw + " -save 1 -o " + Quote(out) + " " + Quote(doc.Name));
        EXPECT_EQ(save1.Exit, 0) << save1.Output;
        EXPECT_EQ(ReadFile(out), "");
    }
}

TEST(PDFNames, MissingEmbeddedFileFailsWhenStored)
{
    TTestDoc doc(1);
    // Appending does not read the file. Finish does, and its exception message names the missing
    // file.
    doc.Names.AppendEmbeddedFile(doc.Dir.File("fehlt.bin"), u"Fehlt");
    const std::string e = ErrorOf([&] { doc.Finish(); });
    EXPECT_NE(e.find("fehlt.bin"), std::string::npos) << e;
    // Clear removes the entry, leaving the names manager empty.
    doc.Names.Clear();
    EXPECT_EQ(doc.Names.GetCount(), 0);
}
