// Base of the self-drawn controls: turns mouse, focus, enabled, size and text
// notifications into hook operations and keeps a draw-state set; drawing helpers.
#pragma once

#include "foundation/TavUtilImage.h"

#include <QWidget>
#include <functional>

class QPainter;

enum TdxDrawStateItem : unsigned { dsDefault = 1u << 0, dsHotLight = 1u << 1, dsFocused = 1u << 2, dsSelected = 1u << 3 };
using TdxDrawState = unsigned;
using TdxColorSteps = int;  // 2..255
enum TdxQuality { bqLow, bqMiddle, bqHigh };
enum TdxLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// Where a gradient starts: top and bottom paint horizontal bands, left and right vertical ones.
enum TdxGradientStyle { gsTop, gsBottom, gsLeft, gsRight };

class TdxCustomControl : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;

    explicit TdxCustomControl(QWidget *parent = nullptr);

    virtual QString GetVersion() const { return QString(); }

    // While locked the hooks do not repaint.
    void LockUpdate() { FLocked = true; }
    void UnlockUpdate();
    bool Locked() const { return FLocked; }

    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }
    TdxDrawState DrawState() const { return FDrawState; }

    // Ends a modal dialog holding the control with ModalResult (when not 0), then fires OnClick.
    virtual void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    virtual void HookEnabledChanged();
    virtual void HookFocusedChanged();
    virtual void HookMouseDown();
    virtual void HookMouseEnter();
    virtual void HookMouseLeave();
    virtual void HookMouseMove(const QPoint &) {}
    virtual void HookMouseUp();
    virtual void HookParentColorChanged();
    virtual void HookResized() {}
    virtual void HookTextChanged();

    void Repaint();

    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;

    TdxDrawState FDrawState = dsDefault;
    // The window's focused control is another control of this kind.
    bool IsSibling = false;

private:
    bool FLocked = false;
    int FModalResult = 0;
    bool FMousePressed = false;
};

// A random number 0 <= n < Range.
using TdxRandom = std::function<int(int Range)>;

void dxDrawLine(QPainter &Canvas, int X1, int Y1, int X2, int Y2);
// Bitmap becomes Width x Height filled with ColorSteps bands from StartColor to
// EndColor; dithering scatters pixels of each band's predecessor into its first
// rows (columns). Nothing for an empty size. Random defaults to a fixed-seed source.
void dxCreateGradientRect(int Width, int Height, TColor StartColor, TColor EndColor, TdxColorSteps ColorSteps,
                          TdxGradientStyle Style, bool Dithered, TBitmap &Bitmap, const TdxRandom &Random = {});
// The colour of band i of n between two colours.
TColor dxGradientBandColor(TColor Low, TColor High, int Band, int Bands);

// Flag of dxRenderText: only measure, Rect receives the text's extent.
constexpr int dxCalcRect = 0x40000000;
// Draws (or measures) the text with Qt text flags; a disabled text is drawn embossed.
void dxRenderText(const QWidget *Parent, QPainter &Canvas, const QString &Text, const QFont &Font, const QColor &Color,
                  bool Enabled, bool ShowAccelChar, QRect &Rect, int Flags);
