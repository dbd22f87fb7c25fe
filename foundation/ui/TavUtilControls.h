// Routines for the common controls: list boxes, trees, combos, spin boxes,
// radio groups, pages, popups, alignment, scroll bars, clipboard and key filters.
#pragma once

#include "foundation/TavUtilClipboard.h"
#include "foundation/TavUtilImage.h"

#include <QChar>
#include <QFont>
#include <QRect>
#include <QString>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPaintDevice;
class QPainter;
class QProgressBar;
class QScreen;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TStringList;

// Asks before deleting the item; true when it was deleted.
bool LB_DelItem(QListWidget *aListBox, int Index, bool SelectNext);
// First node in tree order whose text equals Caption without regard to case.
QTreeWidgetItem *TV_Find(QTreeWidget *TreeView, const QString &Caption);
// The integer kept as item data of the selected item; Default when none is selected.
int CB_GetObj(const QComboBox *ComboBox, int Default);
// Clamped to the spin box's range.
void UD_SetPosition(QSpinBox *UpDown, int Position);
// The radio buttons of a group are its QRadioButton children in creation order.
bool RG_ItemIsEnabled(const QWidget *RadioGroup, int Index);
bool RG_ItemIsEnabled(const QButtonGroup *RadioGroup, int Index);
// A busy bar that runs without a position.
void SetProgressMarquee(QProgressBar *ProgressBar);

// The page of the nearest QTabWidget, or of the nearest QStackedWidget that
// is no tab widget's, holding the control.
QWidget *GetParentTabSheet(QWidget *Control);
QWidget *GetParentPage(QWidget *Control);
// Shows the control's page, then focuses it when it can take the focus.
bool SetActiveControl(QWidget *Form, QWidget *Control);

void POP_PopUpLeftBottom(QMenu *PopupMenu, QWidget *Control);

void CTRL_AlignC(QWidget *Control, QWidget *CenterContainer, double LeftPercent = 0.5, int ScrollBoxBorder = 0);
void CTRL_AlignM(QWidget *Control, QWidget *CenterContainer, double TopPercent = 0.5, int ScrollBoxBorder = 0);
void CTRL_AlignCM(QWidget *Control, QWidget *CenterContainer, int TopPercent = 50, int ScrollBoxBorder = 0);

// The primary screen's available area when it lies within the monitor (true),
// else the monitor's full bounds (false).
bool GetWorkArea(const QScreen *Monitor, QRect &Rect);
int GetScrollBarThickness();
bool HasVertScrollBar(const QWidget *ControlHandle);
int ClientWidthWithoutScrollBar(const QWidget *AControl);
// Line height of the font on the device (the screen when none is given).
int GetMaxFontHeight(const QFont &Font, QPaintDevice *Canvas = nullptr);

void IL_GetBitmap(const TImageList &ImageList, int Index, TColor TransparentColor, TBitmap &Bitmap);
void SplitGripV(QPainter &Canvas, int Width, int Height, TColor SplitterColor);
void DrawTriangleRight(QPainter &Canvas, const TRect &R);

// Button and icon flags of AppMessageDlg.
enum : unsigned {
    MB_OK = 0x00, MB_OKCANCEL = 0x01, MB_ABORTRETRYIGNORE = 0x02, MB_YESNOCANCEL = 0x03, MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40
};
void AppMessageDlg(const QString &Msg, const QString &Caption, unsigned Flags);

// Key filters for typed characters: a refused key becomes 0 with a beep.
bool AcceptKeyInt(QChar &Key, bool Negative);
bool AcceptKeyFloat(QChar &Key, bool Negative);
bool AcceptKeyPath(QChar &Key);
// Input checks on leaving an edit: text that is no number is cleared with a beep.
void AcceptIntEmpty(QLineEdit *Edit, bool ThsdSep);
void AcceptInt64Empty(QLineEdit *Edit);
void AcceptFloatEmpty(QLineEdit *Edit);
