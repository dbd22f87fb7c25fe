// The widget side of the colour and picture routines: control colours,
// button glyphs, screen shots and the style's stock icons.
#pragma once

#include "foundation/TavUtilImage.h"

class QAbstractButton;
class QWidget;

void EnabledColor(QWidget *Control);
void EnabledColor(QWidget *Control, bool Enabled);
// Background and text colour of a control (the roles an edit, list or combo paints with).
void SetControlColor(QWidget *Control, TColor Color);
void SetControlFontColor(QWidget *Control, TColor Color);
TColor GetControlColor(const QWidget *Control);
// Marks a search box red with white text when a search value found nothing.
void GetSearchColor(QWidget *Control, bool Found, bool HasSearchValue);

// Gives a button with a single icon picture a recoloured picture for its
// disabled state. The button's "NumGlyphs" property counts its pictures.
void Btn_CreateDisabledGlyph(QAbstractButton *Btn, bool CreateAlways = false);

// The window with its frame; false when the screen cannot be read.
bool ScreenShot(TBitmap &Bitmap, QWidget *Handle);

QPixmap GetSysIcon(TMsgDlgType MsgDlgType, bool Large);
