// What the export dialog and its frames share: named controls, font labels
// and the font dialog, the page-number variable, and writing a settings file
// from a button.
#pragma once

#include "foundation/TavUtilImage.h"

#include <QFont>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;
class TTavIni;

template <typename T>
T *named(T *Widget, const char *Name)
{
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

// "Name, size pt, style" in the font's colour.
void ShowFontInLabel(const QFont &Font, TColor Color, QLabel *Label);
// The font dialog, then the colour dialog; false when the font was not chosen.
bool ChooseFontAndColor(QWidget *Parent, QFont &Font, TColor &Color);
// Asks and appends Var to the text, after a blank unless the text is empty.
void AskAddPageNrVar(QLineEdit *Edit, const QString &Var);
// Writes the store now. A failure is shown (after Intro) and the store is not
// written again when it goes; false then.
bool CommitIniShowingError(TTavIni &Ini, const QString &Intro = QString());
// Runs Work; an error it raises is shown in an error box instead of leaving
// the button's handler.
void ShowingErrors(const std::function<void()> &Work);
