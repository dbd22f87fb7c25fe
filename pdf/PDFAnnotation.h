// Page annotations: the common base (position, flags, border), link
// annotations that carry an action, and the interactive form with its radio
// buttons and radio groups.
#pragma once

#include "PDFAction.h"
#include "PDFCanvas.h"
#include "PDFFont.h"

#include <memory>
#include <string>
#include <vector>

class TPDFAnnotation;

// The page side of annotations; the page implements it. An annotation made
// on a page is handed to it and owned by it from then on.
class TPDFAnnotationPage {
public:
    virtual ~TPDFAnnotationPage() = default;
    virtual TPDFEngine *AnnotationEngine() = 0;
    // The page as a canvas: its coordinate conversion and its object number.
    virtual TPDFCanvas &AnnotationCanvas() = 0;
    virtual void AddAnnotation(std::unique_ptr<TPDFAnnotation> Annotation) = 0;
};

enum TPDFAnnotationFlag { afInvisible, afHidden, afPrint, afNoZoom, afNoRotate, afNoView, afReadOnly };
using TPDFAnnotationFlags = TPDFSet<TPDFAnnotationFlag>;

class TPDFAnnotation : public TPDFObject {
public:
    // The flags as PDF annotation flag bits.
    int CalcFlags() const;
    // The /Border array text; characters outside Windows-1252 become "?".
    void SetBorderStyle(const std::u16string &Value);
    const PDFString &GetBorderStyle() const { return FBorderStyle; }
    TPDFAnnotationFlags GetFlags() const { return FFlags; }
    void SetFlags(TPDFAnnotationFlags Value) { FFlags = Value; }
    const TPDFColor &GetBorderColor() const { return FBorderColor; }
    void SetBorderColor(const TPDFColor &Value) { FBorderColor = Value; }
    TPDFAnnotationPage *GetOwner() const { return FOwner; }
    // The rectangle in points, y upwards (Top is the larger y).
    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetRight() const { return FRight; }
    int GetBottom() const { return FBottom; }

protected:
    // Box in device units of the page; not yet handed to the page.
    TPDFAnnotation(TPDFAnnotationPage *Page, const TPDFRect &Box);
    // Hands the finished annotation to its page.
    template <typename T>
    static T *Place(std::unique_ptr<T> Annotation)
    {
        T *p = Annotation.get();
        TPDFAnnotation *base = p;
        base->FOwner->AddAnnotation(std::move(Annotation));
        return p;
    }
    PDFString RectText() const;

    TPDFAnnotationPage *FOwner;
    PDFString FBorderStyle = "[0 0 1]";
    TPDFAnnotationFlags FFlags{afPrint};
    TPDFColor FBorderColor; // gray 0: black
    int FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
};

enum TActionAnnotationHilightMode { aahlNone, aahlInvert, aalhOutline, aahlPush };

// A link: a rectangle that runs an action.
class TPDFActionAnnotation : public TPDFAnnotation {
public:
    static TPDFActionAnnotation *Create(TPDFAnnotationPage *Page, const TPDFRect &Box, TPDFAction *Action);
    TPDFAction *GetAction() const { return FAction; }
    TActionAnnotationHilightMode GetHiLightMode() const { return FHilightMode; }
    void SetHiLightMode(TActionAnnotationHilightMode Value) { FHilightMode = Value; }
    void Save() override;

private:
    TPDFActionAnnotation(TPDFAnnotationPage *Page, const TPDFRect &Box, TPDFAction *Action)
        : TPDFAnnotation(Page, Box), FAction(Action)
    {
    }
    TPDFAction *FAction;
    TActionAnnotationHilightMode FHilightMode = aahlInvert;
};

class TPDFAcroForms;
class TPDFRadioGroup;

// A field of the interactive form.
class TPDFAcroFormAnnotation : public TPDFAnnotation {
public:
    void SetFont(TPDFStdFont StdFnt, double Size, const TPDFColor &FontColor);
    void SetFont(const PDFString &FontName, TPDFFontStyles FontStyle, double Size, const TPDFColor &FontColor);
    void AddHint(const std::u16string &Caption) { FHintCaption = Caption; }
    const std::u16string &GetHint() const { return FHintCaption; }

    TPDFAction *OnMouseUp = nullptr;
    TPDFAction *OnMouseDown = nullptr;
    TPDFAction *OnMouseEnter = nullptr;
    TPDFAction *OnMouseExit = nullptr;
    TPDFAction *OnSetFocus = nullptr;
    TPDFAction *OnLostFocus = nullptr;
    TPDFColor Color; // the field's background

protected:
    TPDFAcroFormAnnotation(TPDFAcroForms *AcroForm, TPDFAnnotationPage *Page, const TPDFRect &Box);
    // Paints an appearance form of the field.
    virtual void Paint(TPDFForm &Form, bool Checked) = 0;
    // "/A" with the mouse-up action, then "/AA <<" and the entries of the
    // set actions; the caller closes the inner dictionary with ">>".
    virtual std::vector<PDFString> ActionLines();
    // The /DA value: font resource, size and font colour operator.
    PDFString DefaultAppearance() const;

    TPDFAcroForms *FAcroForm;
    bool FTrueType = false;
    TPDFStdFont FStdFont = stdfHelvetica;
    PDFString FFontName;
    TPDFFontStyles FStyle;
    double FSize = 8;
    TPDFColor FFontColor; // black
    std::u16string FHintCaption;
    PDFString FFN;        // resource name of the appearance font
};

// A field with a name, a required and a read-only mark and script actions.
class TPDFInputAnnotation : public TPDFAcroFormAnnotation {
public:
    const PDFString &GetName() const { return FName; }
    bool Required = false;
    bool ReadOnly = false;
    TPDFAction *OnOtherControlChanged = nullptr;
    TPDFAction *OnKeyPress = nullptr;
    TPDFAction *OnBeforeFormatting = nullptr;
    TPDFAction *OnChange = nullptr;

protected:
    TPDFInputAnnotation(TPDFAcroForms *AcroForm, TPDFAnnotationPage *Page, const PDFString &Name,
                        const TPDFRect &Box);
    std::vector<PDFString> ActionLines() override;

    PDFString FName;
};

class TPDFRadioButton : public TPDFInputAnnotation {
public:
    // Joins the radio group Name (case-insensitive) or starts it. Blanks of
    // the export value become "_"; an empty one becomes Name and the
    // button's position in the group. A checked button unchecks the others.
    static TPDFRadioButton *Create(TPDFAcroForms *AcroForm, TPDFAnnotationPage *Page, const PDFString &Name,
                                   const TPDFRect &Box, const PDFString &ExportValue, bool Checked);
    bool GetChecked() const { return FChecked; }
    const PDFString &GetExportValue() const { return FExportValue; }
    TPDFRadioGroup *GetGroup() const { return FRG; }
    void Save() override;

protected:
    void Paint(TPDFForm &Form, bool Checked) override;

private:
    friend class TPDFRadioGroup;
    TPDFRadioButton(TPDFAcroForms *AcroForm, TPDFAnnotationPage *Page, const PDFString &Name, const TPDFRect &Box,
                    const PDFString &ExportValue, bool Checked, TPDFRadioGroup *Group);

    TPDFRadioGroup *FRG;
    bool FChecked;
    PDFString FExportValue;
    std::unique_ptr<TPDFForm> FCheck, FUnCheck;
};

// The field that holds radio buttons of one name; owned by the form.
class TPDFRadioGroup : public TPDFObject {
public:
    TPDFRadioGroup(TPDFEngine *Engine, const PDFString &Name) : TPDFObject(Engine), FName(Name) {}
    const PDFString &GetName() const { return FName; }
    const std::vector<TPDFRadioButton *> &GetItems() const { return FItems; }
    void Save() override;

private:
    friend class TPDFRadioButton;
    std::vector<TPDFRadioButton *> FItems; // owned by their pages
    PDFString FName;
};

// The interactive form: its fields, the fonts of its default resources and
// the radio groups.
class TPDFAcroForms : public TPDFManager {
public:
    TPDFAcroForms(TPDFEngine *Engine, TPDFFonts *FontManager);
    ~TPDFAcroForms() override;
    TPDFEngine *GetEngine() const { return FEngine; }
    TPDFFonts *GetFontManager() const { return FFontManager; }
    std::vector<TPDFRadioGroup *> RadioGroups() const;
    void Clear() override;
    // Fields and radio groups.
    int GetCount() override;
    void Save() override;

private:
    friend class TPDFAcroFormAnnotation;
    friend class TPDFRadioButton;
    // The font joins the default resources; returns its resource name.
    PDFString AddFont(TPDFFont *Font);
    TPDFRadioGroup *FindGroup(const PDFString &Name) const;

    TPDFFonts *FFontManager;
    std::vector<TPDFInputAnnotation *> FAcros; // fields other than radio buttons
    std::vector<TPDFFont *> FFonts;
    std::vector<std::unique_ptr<TPDFRadioGroup>> FRadioGroups;
};
