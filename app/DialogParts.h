// Pieces the small job dialogs share: their buttons, the window colour and
// the bottom panel with a line over "OK" and "Abbrechen".
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// A button that does not take Enter from the dialog's edits.
QPushButton *NewDialogButton(QWidget *Parent, const char *Name, const char *Caption);

// The dialog takes the colour of its edits.
void SetWindowColour(QWidget *Dialog);

// The caption as a message names it: without the mnemonic's "&"; "&&" is a plain "&".
QString CaptionText(const QLabel *Label);
QString CaptionText(const QString &Caption);

struct TDialogBottom {
    QWidget *Panel = nullptr;
    QHBoxLayout *Buttons = nullptr;  // a stretch, then "OK" and "Abbrechen"
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;
};

// Appends the bottom panel "pBottom" to Column; its "OK" accepts, its
// "Abbrechen" rejects the dialog. Left and Right: the row's side margins.
TDialogBottom AddDialogBottom(QDialog *Dialog, QVBoxLayout *Column, int Left, int Right);
