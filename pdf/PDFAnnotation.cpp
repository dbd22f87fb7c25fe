/*
 * Writes page annotations: links that run an action, and radio-button form fields together with
 * their groups and the form dictionary. Each annotation converts its box to page coordinates when
 * it is constructed, and Place hands it to its page once every check has passed; the page owns it
 * from then on. Radio buttons share the TPDFAcroForms object: Create finds or makes the group of
 * the same name, and the form owns the groups and lists them in /Fields. At save time each button
 * paints and writes two appearance forms, then writes its widget dictionary, which refers to them
 * and to its group. The form saves its groups first and then its own dictionary.
 */
#include "PDFAnnotation.h"

#include "PDFMisc.h"

#include <algorithm>

namespace {

TPDFEngine *PageEngine(TPDFAnnotationPage *Page)
{
    if (!Page)
        throw EPDFError("Annotation must have page");
    return Page->AnnotationEngine();
}

// A name token: bytes that would end or break the name are written as #xx.
PDFString NameToken(const PDFString &s)
{
    static const char Hex[] = "0123456789ABCDEF";
    PDFString r;
    for (unsigned char c : s) {
        // Bytes are escaped as # plus two hex digits, c>>4 giving the high digit and c&15 the low
        // one. Example: "My value" becomes "My#20value", and "#" becomes "#23".
        if (c <= 0x20 || c >= 0x7F || c == '#' || PDFString("()<>[]{}/%").find(char(c)) != PDFString::npos) {
            r += '#';
            r += Hex[c >> 4];
            r += Hex[c & 15];
        } else {
            r += char(c);
        }
    }
    return r;
}

PDFString ColorOperator(const TPDFColor &c)
{
    // Gray is written with g and RGB with rg; any other colour space is written with k.
    switch (c.ColorSpace) {
    case csGray: return PDFColorToStr(c) + " g";
    case csRGB: return PDFColorToStr(c) + " rg";
    default: return PDFColorToStr(c) + " k";
    }
}

// Compares group names and export values without regard to case, by upper-casing both strings.
bool SameText(const PDFString &a, const PDFString &b) { return UCase(a) == UCase(b); }

} // namespace

// ---------------------------------------------------------------- TPDFAnnotation

TPDFAnnotation::TPDFAnnotation(TPDFAnnotationPage *Page, const TPDFRect &Box)
    : TPDFObject(PageEngine(Page)), FOwner(Page)
{
    TPDFRect r = Box;
    NormalizeRect(r);
    TPDFCanvas &c = Page->AnnotationCanvas();
    // Each edge is converted on its own axis by the page canvas and then rounded to a whole
    // number.
    FLeft = PDFRound(c.ExtToIntX(r.Left));
    FTop = PDFRound(c.ExtToIntY(r.Top));
    FBottom = PDFRound(c.ExtToIntY(r.Bottom));
    FRight = PDFRound(c.ExtToIntX(r.Right));
}

int TPDFAnnotation::CalcFlags() const { return int(FFlags.Bits()); }

void TPDFAnnotation::SetBorderStyle(const std::u16string &Value)
{
    PDFString s;
    for (std::size_t i = 0; i < Value.size(); ++i) {
        const char16_t w = Value[i];
        // A high surrogate followed by a low one counts as one character: i skips the low half,
        // and only w, the high half, is tested by IsANSICode.
        if (w >= 0xD800 && w <= 0xDBFF && i + 1 < Value.size() && Value[i + 1] >= 0xDC00 && Value[i + 1] <= 0xDFFF)
            ++i; // one character, one "?"
        s += IsANSICode(w) ? char(ANSIUNICODEToByte(w)) : '?';
    }
    FBorderStyle = s;
}

PDFString TPDFAnnotation::RectText() const { return "/Rect [" + RectToStr(FLeft, FBottom, FRight, FTop) + "]"; }

// ---------------------------------------------------------------- link

TPDFActionAnnotation *TPDFActionAnnotation::Create(TPDFAnnotationPage *Page, const TPDFRect &Box,
                                                   TPDFAction *Action)
{
    return Place(std::unique_ptr<TPDFActionAnnotation>(new TPDFActionAnnotation(Page, Box, Action)));
}

void TPDFActionAnnotation::Save()
{
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /Annot");
    FEngine->SaveToStream("/Subtype /Link");
    FEngine->SaveToStream("/Border " + FBorderStyle);
    switch (FHilightMode) {
    case aahlNone: FEngine->SaveToStream("/H /N"); break;
    // Invert writes no /H entry, which leaves the PDF default highlight, and that default is
    // invert.
    case aahlInvert: break;
    case aalhOutline: FEngine->SaveToStream("/H /O"); break;
    case aahlPush: FEngine->SaveToStream("/H /P"); break;
    }
    FEngine->SaveToStream("/F " + IStr(CalcFlags()));
    FEngine->SaveToStream("/C [" + PDFColorToStr(FBorderColor) + " ]");
    FEngine->SaveToStream(RectText());
    // A link without an action is still written, only without /A.
    if (FAction)
        FEngine->SaveToStream("/A " + GetRef(FAction->GetID()));
    FEngine->CloseObj();
}

// ---------------------------------------------------------------- form fields

namespace {

TPDFAcroForms *CheckedForm(TPDFAcroForms *AcroForm)
{
    if (!AcroForm)
        throw EPDFError("Field must have form");
    return AcroForm;
}

} // namespace

// The base constructor runs first, so a null page is reported before a null form.
TPDFAcroFormAnnotation::TPDFAcroFormAnnotation(TPDFAcroForms *AcroForm, TPDFAnnotationPage *Page,
                                               const TPDFRect &Box)
    : TPDFAnnotation(Page, Box), FAcroForm(CheckedForm(AcroForm))
{
}

void TPDFAcroFormAnnotation::SetFont(TPDFStdFont StdFnt, double Size, const TPDFColor &FontColor)
{
    // The font joins the form's default resources, and FFN becomes its resource name for use in
    // /DA.
    TPDFFont *font = FAcroForm->GetFontManager()->GetFontByInfo(StdFnt);
    FFN = FAcroForm->AddFont(font);
    FTrueType = false;
    FStdFont = StdFnt;
    FSize = Size;
    FFontColor = FontColor;
}

void TPDFAcroFormAnnotation::SetFont(const PDFString &FontName, TPDFFontStyles FontStyle, double Size,
                                     const TPDFColor &FontColor)
{
    TPDFFont *font = FAcroForm->GetFontManager()->GetFontByInfo(FontName, FontStyle, false);
    // A viewer may show any character of the field with it.
    font->SetAllANSI();
    FFN = FAcroForm->AddFont(font);
    FTrueType = true;
    FFontName = FontName;
    FStyle = FontStyle;
    FSize = Size;
    FFontColor = FontColor;
}

std::vector<PDFString> TPDFAcroFormAnnotation::ActionLines()
{
    std::vector<PDFString> r;
    // An entry is added only when its action is set.
    auto add = [&r](const char *Key, TPDFAction *A) {
        if (A)
            r.push_back(Key + GetRef(A->GetID()));
    };
    // The mouse-up action goes in /A, outside /AA. "/AA <<" is pushed even when no event action is
    // set, so the caller always has an open dictionary to close.
    add("/A ", OnMouseUp);
    r.push_back("/AA <<");
    add("/E ", OnMouseEnter);
    add("/X ", OnMouseExit);
    add("/D ", OnMouseDown);
    add("/Bl ", OnLostFocus);
    add("/Fo ", OnSetFocus);
    return r;
}

PDFString TPDFAcroFormAnnotation::DefaultAppearance() const
{
    // Uses FFN and FSize from SetFont, or the values the radio button's Save puts in place just
    // before it writes /DA.
    return "/" + FFN + " " + FormatFloat(FSize) + " Tf " + ColorOperator(FFontColor);
}

TPDFInputAnnotation::TPDFInputAnnotation(TPDFAcroForms *AcroForm, TPDFAnnotationPage *Page, const PDFString &Name,
                                         const TPDFRect &Box)
    : TPDFAcroFormAnnotation(AcroForm, Page, Box), FName(Name)
{
    // Fields start with a white background and a black border.
    Color = GrayToPDFColor(1);
    FBorderColor = GrayToPDFColor(0);
}

std::vector<PDFString> TPDFInputAnnotation::ActionLines()
{
    // The base leaves /AA open, so these keystroke, format, validate and calculate entries land
    // inside that dictionary.
    std::vector<PDFString> r = TPDFAcroFormAnnotation::ActionLines();
    auto add = [&r](const char *Key, TPDFAction *A) {
        if (A)
            r.push_back(Key + GetRef(A->GetID()));
    };
    add("/K ", OnKeyPress);
    add("/F ", OnBeforeFormatting);
    add("/V ", OnChange);
    add("/C ", OnOtherControlChanged);
    return r;
}

// ---------------------------------------------------------------- radio buttons

TPDFRadioButton::TPDFRadioButton(TPDFAcroForms *AcroForm, TPDFAnnotationPage *Page, const PDFString &Name,
                                 const TPDFRect &Box, const PDFString &ExportValue, bool Checked,
                                 TPDFRadioGroup *Group)
    : TPDFInputAnnotation(AcroForm, Page, Name, Box), FRG(Group), FChecked(Checked), FExportValue(ExportValue)
{
}

TPDFRadioButton *TPDFRadioButton::Create(TPDFAcroForms *AcroForm, TPDFAnnotationPage *Page, const PDFString &Name,
                                         const TPDFRect &Box, const PDFString &ExportValue, bool Checked)
{
    // Both are checked first, before FindGroup dereferences AcroForm.
    CheckedForm(AcroForm);
    PageEngine(Page);
    TPDFRadioGroup *group = AcroForm->FindGroup(Name);
    PDFString ev = ReplStr(ExportValue, ' ', "_");
    if (ev.empty())
        ev = Name + IStr(group ? int(group->FItems.size()) : 0);
    // Duplicates are found without regard to case, so "Yes" and "yes" collide.
    if (group)
        for (const TPDFRadioButton *b : group->FItems)
            if (SameText(b->FExportValue, ev))
                throw EPDFError("In this radiogroup such exportvalue present");
    // Everything that can fail is done before the button joins its group and page.
    std::unique_ptr<TPDFRadioButton> button(new TPDFRadioButton(AcroForm, Page, Name, Box, ev, Checked, group));
    // A new group is created only after every check has passed, so a failed check leaves no empty
    // group behind. The button was built with a null group and receives the new one here.
    if (!group) {
        AcroForm->FRadioGroups.push_back(std::make_unique<TPDFRadioGroup>(AcroForm->GetEngine(), Name));
        group = AcroForm->FRadioGroups.back().get();
        button->FRG = group;
    }
    // This runs before the new button joins, so only earlier buttons are unchecked and at most one
    // button stays checked.
    if (Checked)
        for (TPDFRadioButton *b : group->FItems)
            b->FChecked = false;
    // The group keeps a non-owning pointer; Place then gives ownership of the button to the page.
    group->FItems.push_back(button.get());
    return Place(std::move(button));
}

void TPDFRadioButton::Paint(TPDFForm &Form, bool Checked)
{
    // Example: a 20 by 20 box gives an outer circle centred at (10,10) with radius 9.5 and, when
    // checked, a dot of radius 4.5. The radius follows h, so a wide box gets a circle that fits
    // its height and sits centred horizontally.
    const double w = FRight - FLeft, h = FTop - FBottom;
    Form.SetLineWidth(Form.D2P()); // one point
    Form.SetColorFill(Color);
    Form.SetColorStroke(FBorderColor);
    // Half a unit is taken off the radius so that the one-point line stays within the form.
    Form.RawCircle(w / 2, h / 2, h / 2 - 0.5);
    Form.FillAndStroke();
    if (Checked) {
        Form.SetColorFill(FFontColor);
        Form.RawCircle(w / 2, h / 2, h / 4 - 0.5);
        Form.Fill();
    }
}

void TPDFRadioButton::Save()
{
    TPDFFonts *fonts = FAcroForm->GetFontManager();
    // Both appearance forms are built afresh on every Save and sized to the box scaled by D2P.
    FCheck = std::make_unique<TPDFForm>(FEngine, fonts);
    FUnCheck = std::make_unique<TPDFForm>(FEngine, fonts);
    for (TPDFForm *f : {FCheck.get(), FUnCheck.get()}) {
        f->SetWidth(PDFRound((FRight - FLeft) * f->D2P()));
        f->SetHeight(PDFRound((FTop - FBottom) * f->D2P()));
    }
    Paint(*FCheck, true);
    Paint(*FUnCheck, false);
    // This overrides any font set with SetFont, so /DA names ZaDb at size 0.
    FFN = "ZaDb";
    FSize = 0;
    // The forms are written before the widget and released once their references are taken, so
    // they exist only during Save.
    FCheck->Save();
    FUnCheck->Save();
    const PDFString ev = NameToken(FExportValue);
    const PDFString on = GetRef(FCheck->GetID()), off = GetRef(FUnCheck->GetID());
    FCheck.reset();
    FUnCheck.reset();

    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/Type /Annot");
    FEngine->SaveToStream("/Subtype /Widget");
    FEngine->SaveToStream(RectText());
    FEngine->SaveToStream("/P " + GetRef(FOwner->AnnotationCanvas().GetID()));
    // The state is the export-value name when checked and /Off otherwise, matching the two keys of
    // /AP below.
    FEngine->SaveToStream(FChecked ? "/AS /" + ev : PDFString("/AS /Off"));
    FEngine->SaveToStream("/MK <</CA " + CryptString("l"));
    FEngine->SaveToStream("/AC " + CryptString(UnicodeChar(u"")));
    FEngine->SaveToStream("/RC " + CryptString(UnicodeChar(u"")));
    FEngine->SaveToStream("/BC [" + PDFColorToStr(FBorderColor) + " ]");
    FEngine->SaveToStream("/BG [" + PDFColorToStr(Color) + " ]");
    FEngine->SaveToStream(">>");
    FEngine->SaveToStream("/DA " + CryptString(DefaultAppearance()));
    FEngine->SaveToStream("/F " + IStr(CalcFlags()));
    FEngine->SaveToStream("/Parent " + GetRef(FRG->GetID()));
    // Both the normal (/N) and the down (/D) appearance map the export value to the checked form
    // and /Off to the unchecked one.
    FEngine->SaveToStream("/AP <</N << /" + ev + " " + on + "/Off  " + off + ">> " + "/D << /" + ev + " " + on
                          + "/Off  " + off + ">> " + ">>");
    FEngine->SaveToStream("/H /T");
    // ActionLines leaves /AA open; the ">>" that follows closes it before the object ends.
    for (const PDFString &line : ActionLines())
        FEngine->SaveToStream(line);
    FEngine->SaveToStream(">>");
    FEngine->CloseObj();
}

// ---------------------------------------------------------------- TPDFRadioGroup

void TPDFRadioGroup::Save()
{
    FEngine->StartObj(GetID());
    FEngine->SaveToStream("/FT /Btn");
    FEngine->SaveToStream("/T " + CryptString(FName));
    // Create keeps at most one button checked, so the first checked button gives /V and /DV; with
    // none checked, neither entry is written.
    for (const TPDFRadioButton *b : FItems)
        if (b->FChecked) {
            const PDFString ev = NameToken(b->FExportValue);
            FEngine->SaveToStream("/V /" + ev);
            FEngine->SaveToStream("/DV /" + ev);
            break;
        }
    PDFString kids = "/Kids [";
    for (TPDFRadioButton *b : FItems)
        kids += GetRef(b->GetID()) + " ";
    FEngine->SaveToStream(kids + "]");
    // These are PDF field flags: 0x8000 marks a radio field, and 0x4000 (no toggle to off) is
    // added when the group has more than one button. Required (2) and read-only (1) come from the
    // first button only. Example: three buttons with the first required give 0x8000|0x4000|2 =
    // 49154.
    int flags = 0x8000;
    if (FItems.size() > 1)
        flags |= 0x4000;
    if (!FItems.empty()) {
        if (FItems.front()->Required)
            flags |= 2;
        if (FItems.front()->ReadOnly)
            flags |= 1;
    }
    FEngine->SaveToStream("/Ff " + IStr(flags));
    FEngine->CloseObj();
}

// ---------------------------------------------------------------- TPDFAcroForms

TPDFAcroForms::TPDFAcroForms(TPDFEngine *Engine, TPDFFonts *FontManager)
    : TPDFManager(Engine), FFontManager(FontManager)
{
}

TPDFAcroForms::~TPDFAcroForms() = default;

// Returns non-owning pointers, which stay valid until Clear or until the form is destroyed.
std::vector<TPDFRadioGroup *> TPDFAcroForms::RadioGroups() const
{
    std::vector<TPDFRadioGroup *> r;
    for (const auto &g : FRadioGroups)
        r.push_back(g.get());
    return r;
}

// FAcros and FFonts hold non-owning pointers, so only the groups are destroyed here.
void TPDFAcroForms::Clear()
{
    FAcros.clear();
    FFonts.clear();
    FRadioGroups.clear();
}

// Radio buttons are counted through their groups, not one by one.
int TPDFAcroForms::GetCount() { return int(FAcros.size() + FRadioGroups.size()); }

PDFString TPDFAcroForms::AddFont(TPDFFont *Font)
{
    // SetUsed runs on every call, but each font appears only once in FFonts, compared by pointer.
    Font->SetUsed();
    if (std::find(FFonts.begin(), FFonts.end(), Font) == FFonts.end())
        FFonts.push_back(Font);
    return Font->GetAlias();
}

TPDFRadioGroup *TPDFAcroForms::FindGroup(const PDFString &Name) const
{
    // Returns the first group whose name matches without regard to case, or null when none does.
    for (const auto &g : FRadioGroups)
        if (SameText(g->GetName(), Name))
            return g.get();
    return nullptr;
}

void TPDFAcroForms::Save()
{
    // A form with no fields and no groups writes no object at all.
    if (GetCount() == 0)
        return;
    // The group objects are written before the form dictionary that refers to them.
    for (const auto &g : FRadioGroups)
        g->Save();
    FEngine->StartObj(GetID());
    PDFString fields = "/Fields [";
    for (TPDFInputAnnotation *a : FAcros)
        fields += GetRef(a->GetID()) + " ";
    // Radio fields enter /Fields through their groups, after all the other fields.
    for (const auto &g : FRadioGroups)
        fields += GetRef(g->GetID()) + " ";
    FEngine->SaveToStream(fields + "]");
    FEngine->SaveToStream("/DR <<");
    FEngine->SaveToStream("/Font <<");
    for (TPDFFont *f : FFonts)
        FEngine->SaveToStream("/" + f->GetAlias() + " " + GetRef(f->GetID()));
    FEngine->SaveToStream(">> >>");
    PDFString co = "/CO [";
    // /CO lists, in FAcros order, only the fields that have an OnOtherControlChanged action.
    for (TPDFInputAnnotation *a : FAcros)
        if (a->OnOtherControlChanged)
            co += GetRef(a->GetID()) + " ";
    FEngine->SaveToStream(co + "]");
    FEngine->CloseObj();
}
