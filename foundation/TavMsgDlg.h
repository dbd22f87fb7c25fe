// Message boxes with a list of lines or a check box, and the help file.
#pragma once

#include "Dialogs.h"

#include <QString>

#include "platform/rtl/Classes.h"

// The box with a read-only list of Lines under the message; its modal result.
int TavMessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, const TStrings &Lines);
int TavMessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, const QStringList &Lines);
// The box with a check box; Checked goes in as its state and comes back
// changed unless the result is mrCancel or mrAbort.
int TavMessageDlgCb(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                    const QString &CheckboxCaption, bool &Checked);

// The help-system object: the help file it opens.
class THtmlHelp {
public:
    explicit THtmlHelp(QString ChmFile) : FChmFile(std::move(ChmFile)) {}
    QString ChmFile() const { return FChmFile; }

private:
    QString FChmFile;
};

// Opens the help file at its start page through the desktop, or reports that it is missing.
void ShowHelp(const THtmlHelp &mHHelp);
