/*
 * Fills a TMessageRequest for each kind of message box, hands it to ShowMessageRequest and returns
 * the modal result. The check-box variant passes the state in and reads it back from the request.
 * ShowHelp opens the help file through the shell, or shows an error when the file is missing.
 */
#include "TavMsgDlg.h"

#include "TavUtilShell.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// The fields both box variants share.
TMessageRequest requestFor(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    TMessageRequest r;
    r.Text = Msg;
    r.Type = DlgType;
    r.Buttons = Buttons;
    r.HelpCtx = HelpCtx;
    return r;
}

} // namespace

int TavMessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, const QStringList &Lines)
{
    TMessageRequest r = requestFor(Msg, DlgType, Buttons, HelpCtx);
    // Set even when Lines is empty, so the list area is still asked for.
    r.ShowLines = true;
    r.Lines = Lines;
    return ShowMessageRequest(r);
}

// Copies the TStrings into a QStringList, item by item.
int TavMessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, const TStrings &Lines)
{
    QStringList l;
    for (int i = 0; i < Lines.Count(); ++i)
        l << Lines[i];
    return TavMessageDlg(Msg, DlgType, Buttons, HelpCtx, l);
}

int TavMessageDlgCb(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                    const QString &CheckboxCaption, bool &Checked)
{
    TMessageRequest r = requestFor(Msg, DlgType, Buttons, HelpCtx);
    r.CheckBoxCaption = CheckboxCaption;
    r.Checked = Checked;
    const int result = ShowMessageRequest(r);
    // Checked is copied back from the request only when the box was neither cancelled nor aborted.
    if (result != mrCancel && result != mrAbort)
        Checked = r.Checked;
    return result;
}

void ShowHelp(const THtmlHelp &mHHelp)
{
    const QFileInfo file(mHHelp.ChmFile());
    // A directory and a missing path both lead to the error; the message shows the absolute path.
    if (file.isFile()) {
        ShellOpenUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
        return;
    }
    MessageDlg(QStringLiteral("Die Hilfe-Datei \"%1\" wurde nicht gefunden!").arg(file.absoluteFilePath()), mtError,
               mbOKOnly);
}
