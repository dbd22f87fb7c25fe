/*
 * Helpers around Qt widgets: access to list, tree, combo, spin box and radio-group items, page
 * switching and focus, placing a control inside its container, screen and scroll-bar metrics,
 * small drawings, a message box built from button and icon flags, and filters for typed keys and
 * finished edit text. Most entry points return early, or give false, -1, 0 or a default, when
 * handed a null widget. The key filters share refuse, which zeroes the character and beeps. beep
 * only sounds when a QApplication exists, so the code also runs in a non-GUI core application.
 */
#include "TavUtilControls.h"

#include "foundation/HSLUtils.h"
#include "foundation/Dialogs.h"
#include "foundation/TavUtilConvert.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

void beep()
{
    // QApplication::beep needs a widget application; under a plain QCoreApplication the cast
    // yields null and nothing sounds.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

// The editing keys: Ctrl+C, Backspace, Ctrl+V, Ctrl+X, Ctrl+Z.
bool isEditingKey(QChar key)
{
    const char16_t c = key.unicode();
    return c == 3 || c == 8 || c == 22 || c == 24 || c == 26;
}

bool refuse(QChar &key)
{
    // Zeroing the key through the reference tells the caller's key handler to drop the character;
    // the false result says the same.
    key = QChar(0);
    beep();
    return false;
}

bool acceptNumberKey(QChar &key, bool negative, bool decimal)
{
    const char16_t c = key.unicode();
    // Only Latin-1 characters can pass, so a digit or decimal separator from a higher code point
    // is refused too.
    if (c <= 255) {
        if ((c >= u'0' && c <= u'9') || isEditingKey(key))
            return true;
        if (negative && c == u'-')
            return true;
        // The decimal separator comes from the current format settings, so "," or "." is accepted
        // depending on them, while the other one is refused.
        if (decimal && key == FormatSettings().DecimalSeparator)
            return true;
    }
    return refuse(key);
}

int clientWidth(const QWidget *w)
{
    // Scroll areas measure their viewport, which excludes frame and scroll bars; other widgets use
    // their contents rectangle.
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(w))
        return area->viewport()->width();
    return w->contentsRect().width();
}

int clientHeight(const QWidget *w)
{
    if (auto *area = qobject_cast<const QAbstractScrollArea *>(w))
        return area->viewport()->height();
    return w->contentsRect().height();
}

void clearWithBeep(QLineEdit *edit)
{
    edit->clear();
    beep();
}

QWidget *pageOf(QWidget *control, bool tabSheet)
{
    // Starts at the parent, so a page itself is never returned for its own call. Stacks of the
    // other kind are passed over: a tab-sheet search climbs through plain stacked pages until it
    // reaches a page whose stack sits in a QTabWidget.
    for (QWidget *w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        // A QTabWidget keeps its pages in a QStackedWidget child, so a stack whose parent is a tab
        // widget marks a tab page.
        const bool inTabs = qobject_cast<QTabWidget *>(stack->parentWidget()) != nullptr;
        if (inTabs == tabSheet)
            return w;
    }
    return nullptr;
}

} // namespace

bool LB_DelItem(QListWidget *aListBox, int Index, bool SelectNext)
{
    if (!aListBox || Index < 0 || Index >= aListBox->count())
        return false;
    // The text is read before deletion so the confirmation can name the item.
    const QString text = aListBox->item(Index)->text();
    if (MessageDlg(QStringLiteral("Eintrag \"%1\" löschen?").arg(text), mtConfirmation, MsgBtns(mbYes, mbNo)) != mrYes)
        return false;
    // takeItem hands over ownership, so the removed item is deleted here.
    delete aListBox->takeItem(Index);
    if (SelectNext && aListBox->count() > 0)
        aListBox->setCurrentRow(std::min(Index, aListBox->count() - 1));
    return true;
}

QTreeWidgetItem *TV_Find(QTreeWidget *TreeView, const QString &Caption)
{
    if (!TreeView)
        return nullptr;
    // The iterator visits every node, children included, and only column 0 is compared.
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (AnsiSameText((*it)->text(0), Caption))
            return *it;
    return nullptr;
}

int CB_GetObj(const QComboBox *ComboBox, int Default)
{
    if (!ComboBox || ComboBox->currentIndex() < 0)
        return Default;
    // Item data that is no number converts to 0, not to Default.
    return ComboBox->itemData(ComboBox->currentIndex()).toInt();
}

void UD_SetPosition(QSpinBox *UpDown, int Position)
{
    if (!UpDown)
        return;
    UpDown->setValue(std::clamp(Position, UpDown->minimum(), UpDown->maximum()));
}

bool RG_ItemIsEnabled(const QWidget *RadioGroup, int Index)
{
    if (!RadioGroup)
        return false;
    // findChildren searches recursively, so radio buttons nested deeper in the group are counted
    // too.
    const QList<QRadioButton *> buttons = RadioGroup->findChildren<QRadioButton *>();
    return Index >= 0 && Index < buttons.size() && buttons.at(Index)->isEnabled();
}

bool RG_ItemIsEnabled(const QButtonGroup *RadioGroup, int Index)
{
    if (!RadioGroup)
        return false;
    const QList<QAbstractButton *> buttons = RadioGroup->buttons();
    return Index >= 0 && Index < buttons.size() && buttons.at(Index)->isEnabled();
}

void SetProgressMarquee(QProgressBar *ProgressBar)
{
    // A range of 0 to 0 makes QProgressBar show its busy animation.
    if (ProgressBar)
        ProgressBar->setRange(0, 0);
}

QWidget *GetParentTabSheet(QWidget *Control)
{
    return pageOf(Control, true);
}

QWidget *GetParentPage(QWidget *Control)
{
    return pageOf(Control, false);
}

bool SetActiveControl(QWidget *Form, QWidget *Control)
{
    if (!Control)
        return false;
    // The page is made current before the visibility test, because a control on a hidden page is
    // not visible to its window.
    if (QWidget *sheet = GetParentTabSheet(Control)) {
        // pageOf only returns a sheet whose stack lies in a QTabWidget, so two steps up is that
        // tab widget.
        auto *tabs = qobject_cast<QTabWidget *>(sheet->parentWidget()->parentWidget());
        tabs->setCurrentWidget(sheet);  // fires currentChanged when the page changes
    } else if (QWidget *page = GetParentPage(Control)) {
        qobject_cast<QStackedWidget *>(page->parentWidget())->setCurrentWidget(page);
    }
    QWidget *window = Form ? Form : Control->window();
    if (!Control->isEnabled() || !Control->isVisibleTo(window))
        return false;
    Control->setFocus(Qt::OtherFocusReason);
    // true only when the focus really landed on the control; a control that refuses focus gives
    // false.
    return Control->window()->focusWidget() == Control;
}

void POP_PopUpLeftBottom(QMenu *PopupMenu, QWidget *Control)
{
    if (PopupMenu && Control)
        PopupMenu->popup(Control->mapToGlobal(QPoint(0, Control->height())));
}

void CTRL_AlignC(QWidget *Control, QWidget *CenterContainer, double LeftPercent, int ScrollBoxBorder)
{
    if (!Control || !CenterContainer)
        return;
    // Places the control at LeftPercent of the free width: client 400, control 100, 0.5 gives 150.
    int left = int(std::nearbyint((clientWidth(CenterContainer) - Control->width()) * LeftPercent));
    // In a scroll area a control wider than the client width minus both borders is pinned at the
    // border instead, so its left part stays reachable: border 10 and width 390 in 400 give 10.
    if (qobject_cast<QScrollArea *>(CenterContainer)
        && Control->width() + 2 * ScrollBoxBorder > clientWidth(CenterContainer))
        left = ScrollBoxBorder;
    Control->move(left, Control->y());
}

void CTRL_AlignM(QWidget *Control, QWidget *CenterContainer, double TopPercent, int ScrollBoxBorder)
{
    if (!Control || !CenterContainer)
        return;
    // Same rule vertically: client height 300, control 100 and TopPercent 0.25 give 50.
    int top = int(std::nearbyint((clientHeight(CenterContainer) - Control->height()) * TopPercent));
    if (qobject_cast<QScrollArea *>(CenterContainer)
        && Control->height() + 2 * ScrollBoxBorder > clientHeight(CenterContainer))
        top = ScrollBoxBorder;
    Control->move(Control->x(), top);
}

void CTRL_AlignCM(QWidget *Control, QWidget *CenterContainer, int TopPercent, int ScrollBoxBorder)
{
    CTRL_AlignC(Control, CenterContainer, 0.5, ScrollBoxBorder);
    // TopPercent comes in whole percent here, so 50 becomes 0.5; horizontal placement is always
    // centred.
    CTRL_AlignM(Control, CenterContainer, TopPercent / 100.0, ScrollBoxBorder);
}

bool GetWorkArea(const QScreen *Monitor, QRect &Rect)
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    // A null monitor means the primary screen; with no screen at all the result is an empty
    // rectangle and false.
    if (!Monitor)
        Monitor = primary;
    if (!Monitor) {
        Rect = QRect();
        return false;
    }
    if (primary) {
        const QRect work = primary->availableGeometry();
        if (Monitor->geometry().contains(work)) {
            Rect = work;
            return true;
        }
    }
    Rect = Monitor->geometry();
    return false;
}

int GetScrollBarThickness()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 16;
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

bool HasVertScrollBar(const QWidget *ControlHandle)
{
    auto *area = qobject_cast<const QAbstractScrollArea *>(ControlHandle);
    if (!area)
        return false;
    const QScrollBar *bar = area->verticalScrollBar();
    // isVisibleTo judges the bar relative to the area, so it is answered even while the area
    // itself is hidden.
    return bar && bar->isVisibleTo(area);
}

int ClientWidthWithoutScrollBar(const QWidget *AControl)
{
    if (!AControl)
        return 0;
    const int width = clientWidth(AControl);
    return HasVertScrollBar(AControl) ? width : width - GetScrollBarThickness();
}

int GetMaxFontHeight(const QFont &Font, QPaintDevice *Canvas)
{
    const QFontMetrics fm = Canvas ? QFontMetrics(Font, Canvas) : QFontMetrics(Font);
    // The size of a sample line in the font; the sample holds tall, descending and accented
    // letters so the height covers them.
    return fm.size(Qt::TextSingleLine, QStringLiteral("AjpQqyEÄ[_")).height();
}

void IL_GetBitmap(const TImageList &ImageList, int Index, TColor TransparentColor, TBitmap &Bitmap)
{
    // RGB32 has no alpha, so the picture is filled with the background colour first; clNone gives
    // white.
    Bitmap = QImage(ImageList.Width(), ImageList.Height(), QImage::Format_RGB32);
    Bitmap.fill(ColorToQColor(TransparentColor == clNone ? clWhite : TransparentColor));
    QPainter p(&Bitmap);
    ImageList.Draw(p, 0, 0, Index);
}

void SplitGripV(QPainter &Canvas, int Width, int Height, TColor SplitterColor)
{
    const QColor c = ColorToQColor(ColorLuminaceChange(SplitterColor, 0.8));
    // Centres a 4 by 8 triangle: Width 10 and Height 20 give x 3 and y 6, so the rectangle runs
    // from (3,6) to (7,14).
    const int x = (Width - 4) / 2;
    const int y = (Height - 8) / 2;
    // save and restore keep the caller's pen and brush.
    Canvas.save();
    Canvas.setPen(c);
    Canvas.setBrush(c);
    DrawTriangleRight(Canvas, Rect(x, y, x + 4, y + 8));
    Canvas.restore();
}

void DrawTriangleRight(QPainter &Canvas, const TRect &R)
{
    QPolygon triangle;
    // Left top, middle of the right edge, left bottom: a triangle pointing right.
    triangle << QPoint(R.Left, R.Top) << QPoint(R.Right, R.Top + (R.Bottom - R.Top) / 2) << QPoint(R.Left, R.Bottom);
    Canvas.drawPolygon(triangle);
}

void AppMessageDlg(const QString &Msg, const QString &Caption, unsigned Flags)
{
    TMsgDlgType type = mtCustom;
    // The high nibble selects the icon and the low nibble the buttons; Flags 0x24 give a
    // confirmation box with Yes and No. An unknown icon value gives mtCustom, an unknown button
    // value a single OK.
    switch (Flags & 0xF0) {
    case MB_ICONERROR: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONWARNING: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    }
    TMsgDlgButtons buttons = MsgBtn(mbOK);
    switch (Flags & 0x0F) {
    case MB_OKCANCEL: buttons = MsgBtns(mbOK, mbCancel); break;
    case MB_ABORTRETRYIGNORE: buttons = MsgBtns(mbAbort, mbRetry, mbIgnore); break;
    case MB_YESNOCANCEL: buttons = MsgBtns(mbYes, mbNo, mbCancel); break;
    case MB_YESNO: buttons = MsgBtns(mbYes, mbNo); break;
    case MB_RETRYCANCEL: buttons = MsgBtns(mbRetry, mbCancel); break;
    }
    // An empty caption is replaced with the application's display name.
    MessageDlgCaption(Caption.isEmpty() ? QGuiApplication::applicationDisplayName() : Caption, Msg, type, buttons);
}

bool AcceptKeyInt(QChar &Key, bool Negative)
{
    return acceptNumberKey(Key, Negative, false);
}

bool AcceptKeyFloat(QChar &Key, bool Negative)
{
    return acceptNumberKey(Key, Negative, true);
}

bool AcceptKeyPath(QChar &Key)
{
    // Editing keys lie within 1 to 31, so they are let through before the control-character test
    // below.
    if (isEditingKey(Key))
        return true;
    const char16_t c = Key.unicode();
    // "/" is the folder separator here; the other characters are not portable in names.
    if ((c >= 1 && c <= 31) || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|')
        return refuse(Key);
    return true;
}

void AcceptIntEmpty(QLineEdit *Edit, bool ThsdSep)
{
    // Empty text is allowed; only text that fails the check is cleared.
    if (Edit && !Edit->text().isEmpty() && !IsInt(Edit->text(), ThsdSep))
        clearWithBeep(Edit);
}

void AcceptInt64Empty(QLineEdit *Edit)
{
    if (Edit && !Edit->text().isEmpty() && !IsInt64(Edit->text()))
        clearWithBeep(Edit);
}

void AcceptFloatEmpty(QLineEdit *Edit)
{
    if (Edit && !Edit->text().isEmpty() && !IsFloat(Edit->text()))
        clearWithBeep(Edit);
}
