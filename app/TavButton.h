// A push button that draws itself: flat colour, vertical gradient or pictures,
// each with a look per state, with borders, an optional shaped outline, a glyph
// (also animated) and two captions.
#pragma once

#include "DxsCore.h"
#include "foundation/ui/TavFont.h"

#include <QPointer>
#include <memory>

class QMovie;

enum TTavBorderStyle { bdsNone, bdsSingle, bds3D };
enum TShapeForm { sfmRect, sfmRound };
enum TTavBtnStyle { btsColor, btsImage, btsGradient };
enum TVAlignment { taTop, taMiddle, taBottom };
// bsUnknown is where FButtonState and OldButtonState both start, so any real state compares as
// different from it.
enum TTavBtnState { bsUnknown, bsUp, bsDown, bsFocus, bsDisabled, bsMouseMove };

// The look is kept per TTavBtnState, and the ...FX bitmaps hold one face per state. Setters fall
// into two groups: SetAndRepaint for values that only change drawing, and SetAndRebuild for values
// that also mark those bitmaps as out of date.
class TTavButton : public TdxCustomControl {
    Q_OBJECT
public:
    explicit TTavButton(QWidget *parent = nullptr);
    ~TTavButton() override;

    // Behaviour
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    bool Default() const { return FDefault; }
    virtual void SetDefault(bool Value);
    bool HideDisabled() const { return FHideDisabled; }
    void SetHideDisabled(bool Value);

    // Look
    TTavBtnStyle Style() const { return FStyle; }
    void SetStyle(TTavBtnStyle Value);
    TShapeForm Shape() const { return FShape; }
    void SetShape(TShapeForm Value);
    TTavBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TTavBorderStyle Value);
    TColor BorderColor() const { return FBorderColor; }
    // Border colours go through SetAndRepaint, so they repaint without marking the cached faces as
    // out of date.
    void SetBorderColor(TColor Value) { SetAndRepaint(FBorderColor, Value); }
    TColor BorderColorLight() const { return FBorderColorLight; }
    void SetBorderColorLight(TColor Value) { SetAndRepaint(FBorderColorLight, Value); }
    TColor BorderColorDarkShadow() const { return FBorderColorDarkShadow; }
    void SetBorderColorDarkShadow(TColor Value) { SetAndRepaint(FBorderColorDarkShadow, Value); }
    bool BorderHover() const { return FBorderHover; }
    void SetBorderHover(bool Value);
    TdxQuality GradientQuality() const { return FGradientQuality; }
    virtual void SetGradientQuality(TdxQuality Value);
    // The control's own colour, under the face.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { SetAndRepaint(FColor, Value); }

    // State colours
    TColor ColorUp() const { return FColorUp; }
    // State colours and the Auto switches go through SetAndRebuild, which also raises
    // MustRefreshImagesFX, marking the cached per-state faces as out of date.
    void SetColorUp(TColor Value) { SetAndRebuild(FColorUp, Value); }
    TColor ColorDown() const { return FColorDown; }
    void SetColorDown(TColor Value) { SetAndRebuild(FColorDown, Value); }
    TColor ColorFocus() const { return FColorFocus; }
    void SetColorFocus(TColor Value) { SetAndRebuild(FColorFocus, Value); }
    TColor ColorDisabled() const { return FColorDisabled; }
    void SetColorDisabled(TColor Value) { SetAndRebuild(FColorDisabled, Value); }
    TColor ColorMouseMove() const { return FColorMouseMove; }
    void SetColorMouseMove(TColor Value) { SetAndRebuild(FColorMouseMove, Value); }
    bool AutoDisable() const { return FAutoDisable; }
    void SetAutoDisable(bool Value) { SetAndRebuild(FAutoDisable, Value); }
    bool AutoFocus() const { return FAutoFocus; }
    void SetAutoFocus(bool Value) { SetAndRebuild(FAutoFocus, Value); }
    bool AutoMouseMove() const { return FAutoMouseMove; }
    void SetAutoMouseMove(bool Value) { SetAndRebuild(FAutoMouseMove, Value); }

    // Pictures (btsImage)
    const TPicture &ImageUp() const { return FImageUp; }
    void SetImageUp(const TPicture &Value);
    // The other four state pictures share SetPicture, which takes the target field by reference,
    // so one helper serves them all.
    void SetImageDown(const TPicture &Value) { SetPicture(FImageDown, Value); }
    void SetImageFocus(const TPicture &Value) { SetPicture(FImageFocus, Value); }
    void SetImageDisabled(const TPicture &Value) { SetPicture(FImageDisabled, Value); }
    void SetImageMouseMove(const TPicture &Value) { SetPicture(FImageMouseMove, Value); }
    bool ImageTile() const { return FImageTile; }
    void SetImageTile(bool Value) { SetAndRebuild(FImageTile, Value); }
    void SetImgBorders(int Left, int Top, int Right, int Bottom);
    TTransparentModeEx TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentModeEx Value);
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value);

    // Focus
    bool ShowFocusRect() const { return FShowFocusRect; }
    virtual void SetShowFocusRect(bool Value) { SetAndRepaint(FShowFocusRect, Value); }
    bool ShowFocusColorRect() const { return FShowFocusColorRect; }
    void SetShowFocusColorRect(bool Value) { FShowFocusColorRect = Value; }
    bool ShowFocusColorRectLineOnly() const { return FShowFocusColorRectLineOnly; }
    void SetShowFocusColorRectLineOnly(bool Value) { SetAndRepaint(FShowFocusColorRectLineOnly, Value); }

    // Glyph: a still picture, or an animated one from a GIF file.
    const TPicture &Glyph() const { return FGlyph; }
    virtual void SetGlyph(const TPicture &Value);
    // Loads the glyph from a file; a GIF of several frames runs as an animation. False when unreadable.
    bool LoadGlyph(const QString &FileName);
    // Animation is recognised by FMovie holding a movie, not by anything stored in FGlyph.
    bool GlyphAnimated() const { return FMovie != nullptr; }
    TdxLayout GlyphLayout() const { return FGlyphLayout; }
    virtual void SetGlyphLayout(TdxLayout Value);
    int GlyphSpacing() const { return FGlyphSpacing; }
    virtual void SetGlyphSpacing(int Value);
    bool GlyphTransparent() const { return FGlyphTransparent; }
    void SetGlyphTransparent(bool Value) { SetAndRepaint(FGlyphTransparent, Value); }
    bool AutoGray() const { return FAutoGray; }
    virtual void SetAutoGray(bool Value) { SetAndRepaint(FAutoGray, Value); }
    // A glyph from an image list instead of Glyph (index -1: none).
    void SetImages(const TImageList *Images, int ImageIndex);

    // Captions
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    QString Caption2() const { return FCaption2; }
    void SetCaption2(const QString &Value) { SetAndRepaint(FCaption2, Value); }
    bool ShowAccelChar() const { return FShowAccelChar; }
    virtual void SetShowAccelChar(bool Value) { SetAndRepaint(FShowAccelChar, Value); }
    Qt::Alignment AlignmentH() const { return FAlignmentH; }
    void SetAlignmentH(Qt::Alignment Value);
    TVAlignment AlignmentV() const { return FAlignmentV; }
    void SetAlignmentV(TVAlignment Value);
    void SetContentBorders(int Left, int Top, int Right, int Bottom);
    bool ContentBorderUse() const { return FContentBorderUse; }
    void SetContentBorderUse(bool Value);

    // Fonts: the caption's Font (the widget font with FontColor) and Font2, and
    // per state a font that counts while its switch is on.
    enum TFontSlot { fsNormal, fsDown, fsFocus, fsDisabled, fsMouseMove };
    // Slot indexes the five-element arrays with no check, so it must be one of the TFontSlot
    // values. The returned reference lets callers change a state font in place.
    TTavFont &Font1(TFontSlot Slot) { return FFonts1[Slot]; }
    TTavFont &Font2(TFontSlot Slot) { return FFonts2[Slot]; }
    void SetFontUse(TFontSlot Slot, bool Caption1, bool Value);
    // These are plain public fields rather than properties, so changing them runs no setter and
    // asks for no repaint.
    bool AutoDisableFont1 = true;
    bool AutoDisableFont2 = true;

    // Sounds are kept but never played.
    bool SoundEnabled = false;
    QString SoundFileEnter;
    QString SoundFileClick;

    // The state the face and glyph were last drawn in.
    TTavBtnState ButtonState() const { return FButtonState; }
    // The outline of the button: the whole rectangle unless shaped.
    QRegion Region() const { return FRegion; }
    // Border width on each side as the last layout found it.
    int BorderWidth() const { return BwLeft; }
    bool BorderShown() const { return ShowBorder; }

protected:
    void HookEnabledChanged() override;
    void HookResized() override;
    void HookTextChanged() override;
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool event(QEvent *Event) override;

private:
    // Skipping equal values spares a repaint on every redundant set. T needs operator== and copy
    // assignment.
    template <typename T>
    void SetAndRepaint(T &Field, const T &Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Repaint();
    }
    // Works like SetAndRepaint but also marks the per-state faces as out of date. The flag is
    // raised before Repaint, so a paint run from there already sees it.
    template <typename T>
    void SetAndRebuild(T &Field, const T &Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        MustRefreshImagesFX = true;
        Repaint();
    }
    void SetPicture(TPicture &Field, const TPicture &Value);

    bool HasDown() const;
    bool IsSpecialDrawState(bool IgnoreDefault) const;
    bool HasMouseMove() const;
    bool HasFocus() const;
    bool HasUp() const;
    bool CanFocusNow() const;

    void CalcConsts();
    void SetColSteps();
    void RefreshImagesFX();
    void BuildGradient(TBitmap &Image, TColor Color, bool Reverse) const;
    void BuildPictureImage(TBitmap &Image, const TPicture &Picture) const;
    void CropButton();
    void LockSize();
    void InstallWindowFilter();
    bool TakesDialogKey(const QKeyEvent *Event) const;
    QImage CurrentGlyph();
    const TTavFont &StateFont(const TTavFont *Fonts, const bool *Use) const;

    bool FCancel = false;
    bool FDefault = false;
    bool FHideDisabled = false;
    TTavBtnStyle FStyle = btsGradient;
    TShapeForm FShape = sfmRound;
    TTavBorderStyle FBorderStyle = bdsSingle;
    TColor FBorderColor = clBlack;
    TColor FBorderColorLight = clBtnHighlight;
    TColor FBorderColorDarkShadow = cl3DDkShadow;
    bool FBorderHover = false;
    TdxQuality FGradientQuality = bqHigh;
    TColor FColor = clBtnFace;
    TColor FColorUp = RGB(239, 235, 231);
    TColor FColorDown = RGB(214, 207, 198);
    TColor FColorFocus = RGB(109, 132, 239);
    TColor FColorDisabled = clBtnFace;
    TColor FColorMouseMove = RGB(231, 150, 0);
    bool FAutoDisable = false;
    bool FAutoFocus = false;
    bool FAutoMouseMove = false;
    // The five state pictures used with btsImage, each with a matching ...FX bitmap below.
    TPicture FImageUp, FImageDown, FImageFocus, FImageDisabled, FImageMouseMove;
    bool FImageTile = false;
    // Image border widths in pixels, one per edge, set together by SetImgBorders; all zero by
    // default.
    int FImgBorderLeft = 0, FImgBorderTop = 0, FImgBorderRight = 0, FImgBorderBottom = 0;
    TTransparentModeEx FTransparentMode = tmPixelBottomLeft;
    TColor FTransparentColor = clFuchsia;
    bool FShowFocusRect = true;
    bool FShowFocusColorRect = true;
    bool FShowFocusColorRectLineOnly = false;
    TPicture FGlyph;
    // Owns the animation, and unique_ptr frees it with the button. A forward-declared QMovie is
    // enough here because the destructor is declared out of line.
    std::unique_ptr<QMovie> FMovie;
    const TImageList *FImages = nullptr;
    // -1 means no glyph from the image list, as in the SetImages contract.
    int FImageIndex = -1;
    TdxLayout FGlyphLayout = blGlyphLeft;
    int FGlyphSpacing = 3;
    bool FGlyphTransparent = true;
    bool FAutoGray = true;
    QString FCaption, FCaption2;
    bool FShowAccelChar = true;
    Qt::Alignment FAlignmentH = Qt::AlignHCenter;
    TVAlignment FAlignmentV = taMiddle;
    int FContentBorderLeft = 0, FContentBorderTop = 0, FContentBorderRight = 0, FContentBorderBottom = 0;
    bool FContentBorderUse = false;
    // One font per TFontSlot for each caption. FFontUse1 and FFontUse2 mark which slots count, and
    // only fsNormal starts switched on.
    TTavFont FFonts1[5];
    TTavFont FFonts2[5];
    bool FFontUse1[5] = {true, false, false, false, false};
    bool FFontUse2[5] = {true, false, false, false, false};

    // Layout results taken from the size: the client extent and the border width on each side,
    // read back through BorderWidth and BorderShown.
    int ClWidth = 0, ClHeight = 0;
    int BwTop = 0, BwLeft = 0, BwBottom = 0, BwRight = 0, BwWidth = 0, BwHeight = 0;
    bool ShowBorder = true;
    // Both start raised, so the first pass that checks them finds work to do.
    bool MustRefreshImagesFX = true;
    bool MustCrop = true;
    TdxColorSteps ColSteps = 32;
    TBitmap ImageUpFX, ImageDownFX, ImageFocusFX, ImageMouseMoveFX, ImageDisabledFX;
    QImage GlyphCache;
    TTavBtnState FButtonState = bsUnknown;
    // Kept beside FButtonState so that a state change can be seen by comparing the two.
    TTavBtnState OldButtonState = bsUnknown;
    QRegion FRegion;
    // QPointer resets itself to null when the watched window is destroyed, so a later check never
    // sees a dangling pointer.
    QPointer<QWidget> FFilteredWindow;
};
