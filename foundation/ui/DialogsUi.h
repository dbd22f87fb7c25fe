// The widget boxes behind the foundation's dialog services.
#pragma once

#include "foundation/Dialogs.h"

#include <QMessageBox>
#include <QString>
#include <utility>
#include <vector>

// Makes MessageDlg show a modal box with German buttons (with a list of lines
// or a check box when the request asks for one), InputQuery an input box and
// ExecuteFileDialog a QFileDialog. The program calls it once at start; a
// handler set by tests still comes first.
void InstallWidgetDialogs();

// The input box behind InputQuery: one line edit with "OK" and "Abbrechen".
bool ShowInputQueryBox(const QString &Caption, const QString &Prompt, QString &Value);

// A button of the boxes: its German caption, its role and the modal result it gives.
struct TMessageButtonSpec {
    TMsgDlgBtn Btn;
    QString Caption;
    QMessageBox::ButtonRole Role;
    int Result;
};
// The buttons of the set in the order the box shows them; "OK" for an empty set.
std::vector<TMessageButtonSpec> MessageButtonsFor(TMsgDlgButtons Buttons);
// The caption of a box of the kind ("Warnung", "Fehler", ...).
QString MessageCaptionFor(TMsgDlgType Type);
// Gives the box the request's caption, icon, text and buttons; Map pairs each button with its result.
void PrepareMessageBox(QMessageBox &Box, const TMessageRequest &Request,
                       std::vector<std::pair<QAbstractButton *, int>> &Map);
