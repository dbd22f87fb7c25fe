/*
 * Draws a push button itself, with a face of plain colour, a picture or a gradient, an optional
 * square or rounded border, a glyph (still image, image list entry or animated GIF) and two
 * captions with fonts per state. Setters store a value, flag the face images (MustRefreshImagesFX)
 * or the window mask (MustCrop) as stale and repaint. paintEvent rebuilds what is flagged, then
 * paints face, focus rectangle, border, glyph and captions. The look follows FDrawState's hot,
 * selected and focused bits, read through the Has* checks. An event filter on the top-level window
 * lets the button take Enter, Escape and its caption's accelerator.
 */
#include "TavButton.h"

#include <QApplication>
#include <QBitmap>
#include <QImageReader>
#include <QKeyEvent>
#include <QMovie>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>

namespace {

// Used as the face colour for disabled buttons with FAutoDisable.
TColor grayOf(TColor c)
{
    return ColorToGray(GetRealColor(c));
}

// The top colour of a state's gradient: 30 % of the colour on white.
TColor tintOf(TColor c)
{
    return MixColor(GetRealColor(c), clWhite, 30);
}

// Finds the first single '&' and compares the next character without case; "&&" stands for a
// literal ampersand and is skipped. Example: "Save && &Load" with 'l' skips "&&", reaches "&L" and
// returns true. A '&' at the very end is never read, and only the first marker counts.
bool isAccel(const QString &caption, QChar c)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper() == c.toUpper();
    }
    return false;
}

} // namespace

TTavButton::TTavButton(QWidget *parent) : TdxCustomControl(parent)
{
    // Strong focus lets the button take focus by Tab and by click; mouse tracking delivers moves
    // without a pressed mouse button.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(75, 25);
    // All five state slots of both captions start as the widget font in the button text colour, so
    // each slot is valid before SetFontUse turns it on.
    for (TTavFont *fonts : {FFonts1, FFonts2}) {
        for (int i = 0; i < 5; ++i)
            fonts[i] = {font(), clBtnText};
    }
    SetColSteps();
}

TTavButton::~TTavButton()
{
    // Removes the filter set by InstallWindowFilter from the window it was installed on.
    if (FFilteredWindow)
        FFilteredWindow->removeEventFilter(this);
}

// ---------------------------------------------------------------- states

bool TTavButton::HasDown() const
{
    // The pressed look needs both bits: held on the button, or space held down, which sets both.
    return (FDrawState & dsHotLight) && (FDrawState & dsSelected);
}

// Selected but not hot (held and dragged off) counts as special, while selected and hot is left to
// HasDown. Otherwise hot or focused counts, and finally a default button that is not IsSibling,
// unless IgnoreDefault.
bool TTavButton::IsSpecialDrawState(bool IgnoreDefault) const
{
    if (FDrawState & dsSelected)
        return !(FDrawState & dsHotLight);
    if (FDrawState & (dsHotLight | dsFocused))
        return true;
    return !IgnoreDefault && FDefault && !IsSibling;
}

bool TTavButton::HasMouseMove() const
{
    // Hot and special means hot without selected, that is hovering and not pressed.
    return IsSpecialDrawState(false) && (FDrawState & dsHotLight);
}

bool TTavButton::HasFocus() const
{
    // Special without hot: focused, held and dragged off, or the default button.
    return IsSpecialDrawState(false) && !(FDrawState & dsHotLight);
}

bool TTavButton::HasUp() const
{
    return isEnabled() && !HasMouseMove() && !HasFocus() && !HasDown();
}

bool TTavButton::CanFocusNow() const
{
    return isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus;
}

// ---------------------------------------------------------------- layout

void TTavButton::CalcConsts()
{
    // The border is dropped only with FBorderHover when the button is plain: not special and not
    // down. Example: 75×25 with a 3D border gives widths of 2 and a client area of 71×21.
    ShowBorder = !(FBorderHover && !IsSpecialDrawState(false) && !HasDown());
    int bw = 0;
    if (ShowBorder)
        bw = FBorderStyle == bdsSingle ? 1 : FBorderStyle == bds3D ? 2 : 0;
    BwTop = BwLeft = BwBottom = BwRight = bw;
    BwWidth = BwLeft + BwRight;
    BwHeight = BwTop + BwBottom;
    ClWidth = width() - BwWidth;
    ClHeight = height() - BwHeight;
}

void TTavButton::SetColSteps()
{
    // Gradient steps: low 8, middle 16, any other quality 32.
    ColSteps = FGradientQuality == bqLow ? 8 : FGradientQuality == bqMiddle ? 16 : 32;
}

// The normal gradient runs from the tint of Color at the top to Color at the bottom; reversed,
// used for the down face, from Color to the tint of FColorUp. The image matches the client area.
void TTavButton::BuildGradient(TBitmap &Image, TColor Color, bool Reverse) const
{
    Image = QImage();
    const TColor top = Reverse ? GetRealColor(Color) : tintOf(Color);
    const TColor bottom = Reverse ? tintOf(FColorUp) : GetRealColor(Color);
    dxCreateGradientRect(ClWidth, ClHeight, top, bottom, ColSteps, gsTop, FGradientQuality == bqHigh, Image);
}

void TTavButton::BuildPictureImage(TBitmap &Image, const TPicture &Picture) const
{
    // An empty picture yields an empty image, so paintEvent falls back to the up image.
    if (Picture.isNull()) {
        Image = QImage();
        return;
    }
    // Tiling builds an image of client size from the picture, passing the four image borders and
    // FColor; otherwise the picture is taken as it is.
    if (FImageTile) {
        Image = QImage();
        TileSkin(Picture, Image, 0, 0, ClHeight, ClWidth, FImgBorderLeft, FImgBorderRight, FImgBorderTop,
                 FImgBorderBottom, FColor);
    } else {
        Image = Picture;
    }
}

void TTavButton::RefreshImagesFX()
{
    // Cleared first, so the next paint does not rebuild again.
    MustRefreshImagesFX = false;
    // A plain colour face needs no images; all are dropped.
    if (FStyle == btsColor) {
        ImageUpFX = ImageDownFX = ImageFocusFX = ImageMouseMoveFX = ImageDisabledFX = QImage();
        return;
    }
    if (FStyle == btsImage) {
        BuildPictureImage(ImageUpFX, FImageUp);
        BuildPictureImage(ImageDownFX, FImageDown);
        // With its auto flag set and an up image present, a state image is the up image lightened
        // (focus 35, mouse-over 50) or darkened (disabled 50); otherwise it is built from its own
        // picture.
        auto derived = [this](TBitmap &image, const TPicture &own, bool automatic, auto recolour) {
            if (automatic && !ImageUpFX.isNull()) {
                image = ImageUpFX;
                recolour(image);
            } else {
                BuildPictureImage(image, own);
            }
        };
        derived(ImageFocusFX, FImageFocus, FAutoFocus, [](TBitmap &b) { ImageLight(b, 35); });
        derived(ImageMouseMoveFX, FImageMouseMove, FAutoMouseMove, [](TBitmap &b) { ImageLight(b, 50); });
        derived(ImageDisabledFX, FImageDisabled, FAutoDisable, [](TBitmap &b) { ImageDark(b, 50); });
        return;
    }
    BuildGradient(ImageUpFX, FColorUp, false);
    BuildGradient(ImageDownFX, FColorDown, true);
    // Without a focus colour fill the focus image stays empty, and paintEvent then draws no focus
    // gradient.
    if (FShowFocusColorRect)
        BuildGradient(ImageFocusFX, FColorFocus, false);
    else
        ImageFocusFX = QImage();
    BuildGradient(ImageMouseMoveFX, FColorMouseMove, false);
    BuildGradient(ImageDisabledFX, FAutoDisable ? grayOf(FColorUp) : FColorDisabled, false);
}

void TTavButton::CropButton()
{
    MustCrop = false;
    // A mask is built only for a round shape with a border, or for a picture face without border,
    // and only once an up image exists.
    const bool shaped = (FShape == sfmRound && FBorderStyle != bdsNone) || (FStyle == btsImage && FBorderStyle == bdsNone);
    const QRect whole = rect();
    FRegion = QRegion(whole);
    if (shaped && !ImageUpFX.isNull()) {
        if (FShape == sfmRound) {
            // A rounded rectangle of corner 3: one pixel off each corner.
            FRegion -= QRegion(whole.left(), whole.top(), 1, 1);
            FRegion -= QRegion(whole.right(), whole.top(), 1, 1);
            FRegion -= QRegion(whole.left(), whole.bottom(), 1, 1);
            FRegion -= QRegion(whole.right(), whole.bottom(), 1, 1);
        } else if (FTransparentMode != tmNone) {
            // The key colour is the up image's top-left or bottom-left pixel, or FTransparentColor
            // in any other mode; the bitmap made from it is shifted by the border widths before it
            // leaves the region.
            const QImage &up = ImageUpFX;
            QColor key;
            switch (FTransparentMode) {
            case tmPixelTopLeft: key = up.pixelColor(0, 0); break;
            case tmPixelBottomLeft: key = up.pixelColor(0, up.height() - 1); break;
            default: key = ColorToQColor(FTransparentColor); break;
            }
            const QBitmap holes = QBitmap::fromImage(up.createMaskFromColor(key.rgb(), Qt::MaskOutColor));
            FRegion -= QRegion(holes).translated(BwLeft, BwTop);
        }
    }
    // An unchanged region clears the mask, which also removes a mask left from an earlier shape.
    if (FRegion == QRegion(whole))
        clearMask();
    else
        setMask(FRegion);
}

void TTavButton::LockSize()
{
    // Only an untiled picture face with an up picture fixes the size.
    if (FStyle != btsImage || FImageTile || FImageUp.isNull())
        return;
    // Border widths are recalculated first, since the wanted size is the picture plus the border:
    // a 60×20 picture with a single border gives 62×22.
    CalcConsts();
    const QSize wanted(FImageUp.width() + BwWidth, FImageUp.height() + BwHeight);
    // Resizing only on a difference keeps a call from HookResized at the wanted size from resizing
    // again.
    if (size() != wanted)
        resize(wanted);
}

// ---------------------------------------------------------------- setters

void TTavButton::SetDefault(bool Value)
{
    FDefault = Value;
}

void TTavButton::SetHideDisabled(bool Value)
{
    if (FHideDisabled == Value)
        return;
    FHideDisabled = Value;
    // Only a disabled button changes visibility now; later changes follow in HookEnabledChanged.
    if (!isEnabled())
        setVisible(!FHideDisabled);
}

void TTavButton::SetStyle(TTavBtnStyle Value)
{
    if (FStyle == Value)
        return;
    FStyle = Value;
    // A picture face may fix the size, so LockSize runs before the images and mask are rebuilt at
    // the next paint.
    LockSize();
    MustRefreshImagesFX = true;
    MustCrop = true;
    Repaint();
}

void TTavButton::SetShape(TShapeForm Value)
{
    if (FShape == Value)
        return;
    FShape = Value;
    // Only the mask depends on the shape; the face images stay.
    MustCrop = true;
    Repaint();
}

void TTavButton::SetBorderStyle(TTavBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    // The border width changes the client area and the locked size, so images and mask go stale.
    LockSize();
    MustRefreshImagesFX = true;
    MustCrop = true;
    Repaint();
}

void TTavButton::SetBorderHover(bool Value)
{
    if (FBorderHover == Value)
        return;
    FBorderHover = Value;
    // Hovering decides whether the border shows, which changes the client size the images are
    // built for.
    MustRefreshImagesFX = true;
    MustCrop = true;
    Repaint();
}

void TTavButton::SetGradientQuality(TdxQuality Value)
{
    if (FGradientQuality == Value)
        return;
    FGradientQuality = Value;
    SetColSteps();
    MustRefreshImagesFX = true;
    Repaint();
}

// Shared by the other pictures; only the up picture drives size and mask, so no LockSize or crop
// here.
void TTavButton::SetPicture(TPicture &Field, const TPicture &Value)
{
    if (Field == Value)
        return;
    Field = Value;
    MustRefreshImagesFX = true;
    Repaint();
}

void TTavButton::SetImageUp(const TPicture &Value)
{
    if (FImageUp == Value)
        return;
    FImageUp = Value;
    LockSize();
    MustRefreshImagesFX = true;
    MustCrop = true;
    Repaint();
}

void TTavButton::SetImgBorders(int Left, int Top, int Right, int Bottom)
{
    // No equality check: each call rebuilds the images. In picture style without content borders
    // these margins also shrink the focus and text area.
    FImgBorderLeft = Left;
    FImgBorderTop = Top;
    FImgBorderRight = Right;
    FImgBorderBottom = Bottom;
    MustRefreshImagesFX = true;
    Repaint();
}

void TTavButton::SetTransparentMode(TTransparentModeEx Value)
{
    if (FTransparentMode == Value)
        return;
    FTransparentMode = Value;
    MustCrop = true;
    Repaint();
}

void TTavButton::SetTransparentColor(TColor Value)
{
    if (FTransparentColor == Value)
        return;
    FTransparentColor = Value;
    // The colour only matters in tmColor mode; in other modes it is stored without a repaint.
    if (FTransparentMode == tmColor) {
        MustCrop = true;
        Repaint();
    }
}

void TTavButton::SetGlyph(const TPicture &Value)
{
    // A still glyph replaces any running animation, and the cached glyph is dropped.
    FMovie.reset();
    FGlyph = Value;
    GlyphCache = QImage();
    Repaint();
}

bool TTavButton::LoadGlyph(const QString &FileName)
{
    QImageReader reader(FileName);
    // A GIF with more than one frame plays as an animation with every frame cached, repainting on
    // each frame change; the still glyph is cleared.
    if (reader.format() == "gif" && reader.imageCount() > 1) {
        auto movie = std::make_unique<QMovie>(FileName);
        // On failure the current glyph, still or animated, stays as it was.
        if (!movie->isValid())
            return false;
        FGlyph = QImage();
        GlyphCache = QImage();
        FMovie = std::move(movie);
        FMovie->setCacheMode(QMovie::CacheAll);
        connect(FMovie.get(), &QMovie::frameChanged, this, [this] { Repaint(); });
        FMovie->start();
        Repaint();
        return true;
    }
    // Anything else is read as one still image and set through SetGlyph, which ends an animation.
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    SetGlyph(image);
    return true;
}

void TTavButton::SetGlyphLayout(TdxLayout Value)
{
    SetAndRepaint(FGlyphLayout, Value);
}

void TTavButton::SetGlyphSpacing(int Value)
{
    SetAndRepaint(FGlyphSpacing, Value);
}

void TTavButton::SetImages(const TImageList *Images, int ImageIndex)
{
    // A list entry whose index is in range takes precedence over FGlyph in CurrentGlyph.
    FImages = Images;
    FImageIndex = ImageIndex;
    GlyphCache = QImage();
    Repaint();
}

void TTavButton::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    HookTextChanged();
}

void TTavButton::SetAlignmentH(Qt::Alignment Value)
{
    // Only horizontal bits are kept; the vertical alignment is set by SetAlignmentV.
    SetAndRepaint(FAlignmentH, Value & Qt::AlignHorizontal_Mask);
}

void TTavButton::SetAlignmentV(TVAlignment Value)
{
    SetAndRepaint(FAlignmentV, Value);
}

void TTavButton::SetContentBorders(int Left, int Top, int Right, int Bottom)
{
    FContentBorderLeft = Left;
    FContentBorderTop = Top;
    FContentBorderRight = Right;
    FContentBorderBottom = Bottom;
    // The borders are stored either way, but only repaint while they are in use.
    if (FContentBorderUse)
        Repaint();
}

void TTavButton::SetContentBorderUse(bool Value)
{
    SetAndRepaint(FContentBorderUse, Value);
}

void TTavButton::SetFontUse(TFontSlot Slot, bool Caption1, bool Value)
{
    // The normal slot is the fallback of StateFont, so it cannot be switched off.
    if (Slot == fsNormal)
        return;
    (Caption1 ? FFontUse1 : FFontUse2)[Slot] = Value;
    Repaint();
}

// Picks a slot by priority: disabled, down, mouse-over, focus, else normal; a slot not turned on
// falls back to normal. Example: hovering with the mouse-over slot off uses the normal font.
const TTavFont &TTavButton::StateFont(const TTavFont *Fonts, const bool *Use) const
{
    TFontSlot slot = fsNormal;
    if (!isEnabled())
        slot = fsDisabled;
    else if (HasDown())
        slot = fsDown;
    else if (HasMouseMove())
        slot = fsMouseMove;
    else if (HasFocus())
        slot = fsFocus;
    return Use[slot] ? Fonts[slot] : Fonts[fsNormal];
}

// ---------------------------------------------------------------- hooks and events

void TTavButton::HookEnabledChanged()
{
    // The disabled glyph may be greyed, so the cache is dropped; with FHideDisabled visibility
    // follows the enabled state.
    GlyphCache = QImage();
    if (FHideDisabled)
        setVisible(isEnabled());
    TdxCustomControl::HookEnabledChanged();
}

void TTavButton::HookResized()
{
    // LockSize may undo a size that does not fit the picture; both caches are rebuilt at the next
    // paint.
    LockSize();
    CalcConsts();
    MustRefreshImagesFX = true;
    MustCrop = true;
}

void TTavButton::HookTextChanged()
{
    TdxCustomControl::HookTextChanged();
}

void TTavButton::InstallWindowFilter()
{
    // The filter follows the current top-level window, which can change on reparenting; a button
    // that is its own window gets none.
    QWidget *w = window();
    if (w == FFilteredWindow)
        return;
    if (FFilteredWindow)
        FFilteredWindow->removeEventFilter(this);
    FFilteredWindow = w != this ? w : nullptr;
    if (FFilteredWindow)
        FFilteredWindow->installEventFilter(this);
}

bool TTavButton::event(QEvent *Event)
{
    if (Event->type() == QEvent::ParentChange || Event->type() == QEvent::Show)
        InstallWindowFilter();
    return TdxCustomControl::event(Event);
}

bool TTavButton::TakesDialogKey(const QKeyEvent *Event) const
{
    // Enter goes to the focused button, else to the default one unless the focus sits on another
    // such control or a push button. Escape goes to a cancel button without Shift. Any other
    // single character is matched as the accelerator.
    if (!CanFocusNow())
        return false;
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (hasFocus())
            return true;
        // Another button of this kind, or a plain push button, keeps Enter for itself.
        QWidget *focus = QApplication::focusWidget();
        const bool otherButton = focus && focus != this &&
                                 (qobject_cast<TdxCustomControl *>(focus) || focus->inherits("QPushButton"));
        return FDefault && !otherButton;
    }
    case Qt::Key_Escape:
        return FCancel && !(Event->modifiers() & Qt::ShiftModifier);
    default:
        break;
    }
    // The caption's accelerator: with Alt, or typed while the button has the focus.
    const QString text = Event->text();
    if (text.size() == 1 && (hasFocus() || (Event->modifiers() & Qt::AltModifier)))
        return isAccel(FCaption, text[0]);
    return false;
}

bool TTavButton::eventFilter(QObject *Watched, QEvent *Event)
{
    // Both event types go through TakesDialogKey; the key press that follows an accepted override
    // clicks and is consumed.
    if (Watched == FFilteredWindow && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (TakesDialogKey(key)) {
            if (Event->type() == QEvent::ShortcutOverride) {
                Event->accept();  // the key press comes to us, not to a shortcut
                return false;
            }
            Click();
            return true;
        }
    }
    return TdxCustomControl::eventFilter(Watched, Event);
}

void TTavButton::keyPressEvent(QKeyEvent *Event)
{
    // Space gives the pressed look without clicking; the click comes on release. Auto-repeat does
    // not repaint, and the key never reaches the base class.
    if (Event->key() == Qt::Key_Space && !(Event->modifiers() & Qt::ShiftModifier)) {
        if (!Event->isAutoRepeat()) {
            FDrawState |= dsHotLight | dsSelected;
            Repaint();
        }
        return;
    }
    TdxCustomControl::keyPressEvent(Event);
}

void TTavButton::keyReleaseEvent(QKeyEvent *Event)
{
    // A release while selected ends the press; hover stays only while the cursor is over the
    // button.
    if (!Event->isAutoRepeat() && (FDrawState & dsSelected)) {
        if (!rect().contains(mapFromGlobal(QCursor::pos())))
            FDrawState &= ~unsigned(dsHotLight);
        FDrawState &= ~unsigned(dsSelected);
        Repaint();
        Click();
        return;
    }
    TdxCustomControl::keyReleaseEvent(Event);
}

// ---------------------------------------------------------------- painting

QImage TTavButton::CurrentGlyph()
{
    // Animation frames are returned uncached, so each frame is drawn.
    if (FMovie)
        return FMovie->currentImage();
    // The state is ranked as in StateFont; the cache holds until the state changes or a setter
    // clears it.
    TTavBtnState state = !isEnabled() ? bsDisabled : HasDown() ? bsDown : HasMouseMove() ? bsMouseMove
                                                                        : HasFocus()     ? bsFocus
                                                                                         : bsUp;
    if (!GlyphCache.isNull() && state == OldButtonState)
        return GlyphCache;
    OldButtonState = state;
    QImage glyph;
    // A list entry is drawn onto a clear ARGB image of the list's picture size.
    if (FImages && FImageIndex >= 0 && FImageIndex < FImages->Count()) {
        // The list's pictures carry their own alpha: start from a clear glyph.
        glyph = QImage(FImages->Width(), FImages->Height(), QImage::Format_ARGB32);
        glyph.fill(Qt::transparent);
        QPainter p(&glyph);
        FImages->Draw(p, 0, 0, FImageIndex);
    } else {
        glyph = FGlyph;
    }
    // Auto grey recolours the glyph toward the disabled colour mixed half with white, passing the
    // bottom-left pixel's colour as kept; glyphs with alpha get it copied back per pixel from the
    // ARGB copy.
    if (!glyph.isNull() && FAutoGray && !isEnabled()) {
        const bool alpha = glyph.hasAlphaChannel();
        const QImage original = glyph.convertToFormat(QImage::Format_ARGB32);
        const TColor keep = QColorToColor(original.pixelColor(0, original.height() - 1));
        ImageToColorscale(glyph, MixColor(GetRealColor(FColorDisabled), clWhite, 50), clNone, keep);
        if (alpha) {
            glyph.convertTo(QImage::Format_ARGB32);
            for (int y = 0; y < glyph.height(); ++y) {
                for (int x = 0; x < glyph.width(); ++x) {
                    QColor c = glyph.pixelColor(x, y);
                    c.setAlpha(original.pixelColor(x, y).alpha());
                    glyph.setPixelColor(x, y, c);
                }
            }
        }
    }
    GlyphCache = glyph;
    return GlyphCache;
}

void TTavButton::paintEvent(QPaintEvent *)
{
    // Order: border sizes, rebuild of stale images and mask, background, face, focus rectangle,
    // border, glyph, captions.
    CalcConsts();
    const bool pressed = HasDown();
    const bool highlighted = IsSpecialDrawState(false);
    if (MustRefreshImagesFX)
        RefreshImagesFX();
    if (MustCrop)
        CropButton();

    QPainter canvas(this);
    // The background fill shows where the mask or a rounded border leaves the face uncovered.
    canvas.fillRect(rect(), ColorToQColor(FColor));

    // Face colour and the state it stands for.
    TColor C = FColorUp;
    FButtonState = bsUp;
    // Hovering uses the mouse-over colour; focus or default uses the focus colour only as a fill;
    // held uses the down colour; disabled uses grey of the up colour with FAutoDisable, else the
    // disabled colour.
    if (isEnabled() && highlighted) {
        if (HasMouseMove()) {
            C = FColorMouseMove;
            FButtonState = bsMouseMove;
        } else if (FShowFocusColorRect && !FShowFocusColorRectLineOnly) {
            C = FColorFocus;
            FButtonState = bsFocus;
        }
    } else if (isEnabled() && pressed) {
        C = FColorDown;
    } else if (!isEnabled()) {
        if (FAutoDisable) {
            C = grayOf(FColorUp);
        } else {
            C = FColorDisabled;
            FButtonState = bsDisabled;
        }
    }
    // C also serves as the focus rectangle's background and in the border mixes below.
    C = GetRealColor(C);
    const QRect client(BwLeft, BwTop, ClWidth, ClHeight);

    auto drawImage = [&](const TBitmap &image, const TBitmap &fallback) {
        // A missing state image falls back to the up image.
        canvas.drawImage(BwLeft, BwTop, image.isNull() ? fallback : image);
    };
    switch (FStyle) {
    case btsColor:
        canvas.fillRect(client, ColorToQColor(C));
        break;
    case btsImage:
        if (!isEnabled())
            drawImage(ImageDisabledFX, ImageUpFX);
        else if (pressed)
            drawImage(ImageDownFX, ImageUpFX);
        else if (HasMouseMove())
            drawImage(ImageMouseMoveFX, ImageUpFX);
        else if (HasFocus())
            drawImage(ImageFocusFX, ImageUpFX);
        else
            drawImage(ImageUpFX, ImageUpFX);
        break;
    case btsGradient:
        if (!isEnabled()) {
            canvas.drawImage(BwLeft, BwTop, ImageDisabledFX);
            break;
        }
        if (highlighted) {
            if (HasMouseMove())
                canvas.drawImage(BwLeft, BwTop, ImageMouseMoveFX);
            else if (FShowFocusColorRect && !ImageFocusFX.isNull())
                canvas.drawImage(BwLeft, BwTop, ImageFocusFX);
        }
        // Held, the down gradient covers the whole face; otherwise the up gradient is drawn inside
        // the highlight gradient painted before it.
        if (pressed) {
            canvas.drawImage(BwLeft, BwTop, ImageDownFX);
        } else if (highlighted && (FShowFocusColorRect || HasMouseMove())) {
            // A 2-pixel frame of the focus or mouse-over gradient stays visible.
            canvas.drawImage(QPoint(BwLeft + 2, BwTop + 2), ImageUpFX, QRect(2, 2, ClWidth - 4, ClHeight - 4));
        } else {
            canvas.drawImage(BwLeft, BwTop, ImageUpFX);
        }
        break;
    }

    // Focus rectangle and the text area inside it.
    QRect focusRect(QPoint(BwLeft + 1, BwTop + 1), QPoint(width() - BwRight - 2, height() - BwBottom - 2));
    // The focus rectangle lies one pixel inside the border; its corners are inclusive. Example:
    // 75×25 with a 3D border gives (3,3) to (70,20). Content borders shrink it further, or, in
    // picture style without them, the image borders.
    if (FContentBorderUse)
        focusRect.adjust(FContentBorderLeft, FContentBorderTop, -FContentBorderRight, -FContentBorderBottom);
    else if (FStyle == btsImage)
        focusRect.adjust(FImgBorderLeft, FImgBorderTop, -FImgBorderRight, -FImgBorderBottom);
    if (hasFocus() && FShowFocusRect) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = focusRect;
        option.backgroundColor = ColorToQColor(C);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &canvas, this);
    }
    // The text area lies 2 pixels inside the focus rectangle.
    QRect textArea = focusRect.adjusted(2, 2, -2, -2);

    // Border.
    if (ShowBorder && FBorderStyle != bdsNone) {
        canvas.setBrush(Qt::NoBrush);
        const QColor dark = ColorToQColor(FBorderColorDarkShadow);
        const QColor light = ColorToQColor(FBorderColorLight);
        const QColor darkMix = ColorToQColor(MixColor(GetRealColor(FBorderColorDarkShadow), C, 50));
        const int w = width(), h = height();
        if (FShape == sfmRect) {
            if (FBorderStyle == bdsSingle) {
                // With a line-only focus colour a focused single border becomes a 2-pixel line in
                // the focus colour.
                if (hasFocus() && FShowFocusColorRectLineOnly) {
                    canvas.setPen(QPen(ColorToQColor(FColorFocus), 2));
                    canvas.drawRect(QRect(1, 1, w - 2, h - 2));
                } else {
                    canvas.setPen(ColorToQColor(FBorderColor));
                    canvas.drawRect(QRect(0, 0, w - 1, h - 1));
                }
            } else if (pressed) {
                canvas.setPen(dark);
                canvas.drawRect(QRect(0, 0, w - 1, h - 1));
                canvas.setPen(darkMix);
                canvas.drawRect(QRect(1, 1, w - 3, h - 3));
            } else {
                const TColor innerLightBase = FStyle == btsGradient ? tintOf(C) : C;
                canvas.setPen(light);
                dxDrawLine(canvas, 0, 0, w - 1, 0);
                dxDrawLine(canvas, 0, 0, 0, h - 1);
                canvas.setPen(dark);
                dxDrawLine(canvas, w - 1, 0, w - 1, h - 1);
                dxDrawLine(canvas, 0, h - 1, w - 1, h - 1);
                canvas.setPen(ColorToQColor(MixColor(GetRealColor(FBorderColorLight), innerLightBase, 50)));
                dxDrawLine(canvas, 1, 1, w - 2, 1);
                dxDrawLine(canvas, 1, 1, 1, h - 2);
                canvas.setPen(darkMix);
                dxDrawLine(canvas, w - 2, 1, w - 2, h - 2);
                dxDrawLine(canvas, 1, h - 2, w - 2, h - 2);
            }
        } else {
            canvas.setPen(ColorToQColor(FBorderColor));
            // Half-pixel offsets put the one-pixel pen on pixel centres.
            canvas.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
            // Corners softened by short diagonals.
            canvas.setPen(ColorToQColor(MixColor(GetRealColor(FColor), GetRealColor(FBorderColor), 50)));
            dxDrawLine(canvas, 0, 2, 2, 0);
            dxDrawLine(canvas, w - 3, 0, w - 1, 2);
            dxDrawLine(canvas, 0, h - 3, 2, h - 1);
            dxDrawLine(canvas, w - 3, h - 1, w - 1, h - 3);
            if (FBorderStyle == bds3D) {
                if (pressed) {
                    canvas.setPen(ColorToQColor(C));
                    canvas.drawRoundedRect(QRectF(1.5, 1.5, w - 3, h - 3), 3, 3);
                } else {
                    canvas.setPen(darkMix);
                    dxDrawLine(canvas, 2, h - 2, w - 3, h - 2);
                    dxDrawLine(canvas, w - 2, 2, w - 2, h - 3);
                    dxDrawLine(canvas, w - 3, h - 3, w - 3, h - 3);
                    canvas.setPen(light);
                    dxDrawLine(canvas, 2, 1, w - 3, 1);
                    dxDrawLine(canvas, 1, 2, 1, h - 3);
                }
            }
        }
    }

    // Glyph and captions.
    const QImage glyph = CurrentGlyph();
    const bool hasGlyph = !glyph.isNull();
    const bool hasCaption = !FCaption.isEmpty() || !FCaption2.isEmpty();
    // The glyph spacing only applies when there is a caption.
    const int spacing = hasCaption ? FGlyphSpacing : 0;
    // The text area gives up the glyph's size plus spacing on the glyph's side.
    if (hasGlyph) {
        switch (FGlyphLayout) {
        case blGlyphLeft: textArea.setLeft(textArea.left() + glyph.width() + spacing); break;
        case blGlyphRight: textArea.setRight(textArea.right() - glyph.width() - spacing); break;
        case blGlyphTop: textArea.setTop(textArea.top() + glyph.height() + spacing); break;
        case blGlyphBottom: textArea.setBottom(textArea.bottom() - glyph.height() - spacing); break;
        }
    }
    // With a glyph the captions align left, or right for a right glyph; FAlignmentH applies only
    // without one.
    Qt::Alignment h = Qt::AlignLeft;
    if (!hasGlyph)
        h = FAlignmentH;
    else if (FGlyphLayout == blGlyphRight)
        h = Qt::AlignRight;
    const int flags = Qt::TextWordWrap | Qt::AlignVCenter | int(h);
    const TTavFont &font1 = StateFont(FFonts1, FFontUse1);
    const TTavFont &font2 = StateFont(FFonts2, FFontUse2);
    // Each caption is measured at the text area's width, at least 1, to get its wrapped height.
    QRect r1(0, 0, std::max(1, textArea.width()), 0), r2 = r1;
    if (!FCaption.isEmpty())
        dxRenderText(this, canvas, FCaption, font1.Font, QColor(), true, FShowAccelChar, r1, flags | dxCalcRect);
    else
        r1 = QRect();
    if (!FCaption2.isEmpty())
        dxRenderText(this, canvas, FCaption2, font2.Font, QColor(), true, FShowAccelChar, r2, flags | dxCalcRect);
    else
        r2 = QRect();
    // Both captions form one block: as wide as the wider, the heights summed plus a 2-pixel gap
    // when both exist.
    const int gap = !FCaption.isEmpty() && !FCaption2.isEmpty() ? 2 : 0;
    const int blockW = std::max(r1.width(), r2.width());
    const int blockH = r1.height() + gap + r2.height();
    // Mode 0 keeps the start, 1 takes all free room, 2 half of it. Example: width 60 and block 40,
    // centred, gives 10.
    auto offset = [](int free, int mode) { return mode == 0 ? 0 : mode == 1 ? free : free / 2; };
    const int hMode = h & Qt::AlignRight ? 1 : h & Qt::AlignHCenter ? 2 : 0;
    const int vMode = FAlignmentV == taTop ? 0 : FAlignmentV == taBottom ? 1 : 2;
    QRect block(textArea.left() + offset(textArea.width() - blockW, hMode),
                textArea.top() + offset(textArea.height() - blockH, vMode), blockW, blockH);
    // Held, the block moves one pixel right and down.
    const int shift = pressed ? 1 : 0;
    block.translate(shift, shift);

    if (hasGlyph) {
        // Without a caption the glyph sits 3 pixels from the start or end of the client area, or
        // centred; left and right layouts are centred across.
        auto base = [](int room, int size, int mode) { return mode == 0 ? 3 : mode == 1 ? room - 3 - size : (room - size) / 2; };
        int gx = base(ClWidth, glyph.width(), hMode);
        int gy = base(ClHeight, glyph.height(), vMode);
        if (hasCaption) {
            switch (FGlyphLayout) {
            // With a caption the glyph sits beside the block on its layout side, in client
            // coordinates, hence minus the border.
            case blGlyphLeft: gx = block.left() - spacing - glyph.width() - BwLeft; break;
            case blGlyphRight: gx = block.right() + 1 + spacing - BwLeft; break;
            case blGlyphTop: gy = block.top() - spacing - glyph.height() - BwTop; break;
            case blGlyphBottom: gy = block.bottom() + 1 + spacing - BwTop; break;
            }
        } else if (FGlyphLayout == blGlyphLeft || FGlyphLayout == blGlyphRight) {
            gx = base(ClWidth, glyph.width(), 2);
        }
        // Along the axis where the glyph follows the block, the block's press shift already
        // applies, so it is not added again.
        const bool movedX = hasCaption && (FGlyphLayout == blGlyphLeft || FGlyphLayout == blGlyphRight);
        const bool movedY = hasCaption && (FGlyphLayout == blGlyphTop || FGlyphLayout == blGlyphBottom);
        const QPoint at(gx + BwLeft + (movedX ? 0 : shift), gy + BwTop + (movedY ? 0 : shift));
        QImage shown = glyph;
        // For a still glyph without alpha, every pixel whose RGB matches the bottom-left pixel
        // becomes fully transparent.
        if (!FMovie && FGlyphTransparent && !shown.hasAlphaChannel()) {
            const QRgb key = shown.pixel(0, shown.height() - 1);
            shown = shown.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < shown.height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(shown.scanLine(y));
                for (int x = 0; x < shown.width(); ++x) {
                    if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                        line[x] = 0;
                }
            }
        }
        canvas.drawImage(at, shown);
    }

    // Each caption is aligned inside the block by the same horizontal mode; the second starts
    // below the first plus the gap.
    auto placeInBlock = [&](QRect r, int top) {
        r.moveTopLeft(QPoint(block.left() + offset(blockW - r.width(), hMode), top));
        return r;
    };
    if (!FCaption.isEmpty()) {
        QRect r = placeInBlock(r1, block.top());
        // The enabled flag passed on is false only when the button is disabled and
        // AutoDisableFont1 is set; AutoDisableFont2 does the same for the second caption.
        dxRenderText(this, canvas, FCaption, font1.Font, ColorToQColor(font1.Color), isEnabled() || !AutoDisableFont1,
                     FShowAccelChar, r, flags);
    }
    if (!FCaption2.isEmpty()) {
        QRect r = placeInBlock(r2, block.top() + r1.height() + gap);
        dxRenderText(this, canvas, FCaption2, font2.Font, ColorToQColor(font2.Color), isEnabled() || !AutoDisableFont2,
                     FShowAccelChar, r, flags);
    }
}
