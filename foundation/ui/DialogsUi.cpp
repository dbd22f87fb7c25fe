/*
 * Puts Qt widget dialogs behind the foundation's message, input and file services by passing its
 * functions to SetMessageDlgBox, SetInputQueryBox and SetFileDialogBox. A message request goes to
 * one of the TavMsgDlg boxes when it asks for lines or a check box. Otherwise it goes to a
 * QMessageBox built by PrepareMessageBox from the kButtons table. That table fixes each button's
 * caption, role, modal result and display order. runBox turns the clicked button back into its
 * result through the button and result pairs that PrepareMessageBox collected.
 */
#include "DialogsUi.h"

#include "TavMsgDlgUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

namespace {

// One row of the button table: the set bit it answers to, a caption with & marking the mnemonic,
// the Qt role, and the modal result.
struct ButtonSpec {
    TMsgDlgBtn btn;
    const char *caption;
    QMessageBox::ButtonRole role;
    int result;
};

// German captions, in the order the box shows them.
const ButtonSpec kButtons[] = {
    {mbYes, "&Ja", QMessageBox::YesRole, mrYes},
    {mbNo, "&Nein", QMessageBox::NoRole, mrNo},
    {mbOK, "OK", QMessageBox::AcceptRole, mrOk},
    {mbCancel, "Abbrechen", QMessageBox::RejectRole, mrCancel},
    {mbAbort, "&Abbrechen", QMessageBox::RejectRole, mrAbort},
    {mbRetry, "&Wiederholen", QMessageBox::AcceptRole, mrRetry},
    {mbIgnore, "&Ignorieren", QMessageBox::AcceptRole, mrIgnore},
    {mbAll, "&Alle", QMessageBox::AcceptRole, mrAll},
    {mbNoToAll, "N&ein für alle", QMessageBox::NoRole, mrNoToAll},
    {mbYesToAll, "Ja für &alle", QMessageBox::YesRole, mrYesToAll},
    {mbHelp, "&Hilfe", QMessageBox::HelpRole, mrHelp},
    {mbClose, "&Schließen", QMessageBox::RejectRole, mrClose},
};

// Returns mrCancel when the clicked button is none of the added ones, as when the box is closed
// without pressing a button.
int runBox(QMessageBox &box, const std::vector<std::pair<QAbstractButton *, int>> &map)
{
    box.exec();
    for (auto &[button, result] : map) {
        if (box.clickedButton() == button)
            return result;
    }
    return mrCancel;
}

int showBox(TMessageRequest &request)
{
    // A request with ShowLines goes to the lines box even when it also has a check box caption.
    if (request.ShowLines)
        return ShowTavMessageDlgBox(request);
    if (!request.CheckBoxCaption.isEmpty())
        return ShowTavMessageDlgCbBox(request);
    QMessageBox box;
    std::vector<std::pair<QAbstractButton *, int>> map;
    PrepareMessageBox(box, request, map);
    return runBox(box, map);
}

} // namespace

namespace {

bool showFileDialog(const TFileDialogRequest &r, QString &chosen)
{
    // Parented to the active window; Save switches both accept mode and file mode, so an open
    // dialog only accepts an existing file.
    QFileDialog dlg(QApplication::activeWindow(), r.Title, r.Directory, r.Filter);
    dlg.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.DefaultSuffix.isEmpty())
        dlg.setDefaultSuffix(r.DefaultSuffix);
    if (!r.FileName.isEmpty())
        dlg.selectFile(r.FileName);
    // Cancelling, or accepting with nothing selected, leaves chosen unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    chosen = dlg.selectedFiles().first();
    return true;
}

}  // namespace

std::vector<TMessageButtonSpec> MessageButtonsFor(TMsgDlgButtons Buttons)
{
    std::vector<TMessageButtonSpec> result;
    for (const ButtonSpec &b : kButtons) {
        // Iterating the table rather than the set gives a fixed display order, whatever order the
        // caller names the buttons in.
        if (Buttons & MsgBtn(b.btn))
            result.push_back({b.btn, QString::fromUtf8(b.caption), b.role, b.result});
    }
    // An empty set still yields one OK button, which keeps the front() call in PrepareMessageBox
    // valid.
    if (result.empty())
        result.push_back({mbOK, QStringLiteral("OK"), QMessageBox::AcceptRole, mrOk});
    return result;
}

QString MessageCaptionFor(TMsgDlgType Type)
{
    switch (Type) {
    case mtWarning: return QStringLiteral("Warnung");
    case mtError: return QStringLiteral("Fehler");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Bestätigen");
    case mtCustom: break;
    }
    // mtCustom, and any value outside the enum, falls back to the application name.
    return QApplication::applicationName();
}

void PrepareMessageBox(QMessageBox &Box, const TMessageRequest &Request,
                       std::vector<std::pair<QAbstractButton *, int>> &Map)
{
    switch (Request.Type) {
    case mtWarning: Box.setIcon(QMessageBox::Warning); break;
    case mtError: Box.setIcon(QMessageBox::Critical); break;
    case mtInformation: Box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: Box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    Box.setWindowTitle(Request.Caption.isEmpty() ? MessageCaptionFor(Request.Type) : Request.Caption);
    Box.setText(Request.Text);
    for (const TMessageButtonSpec &b : MessageButtonsFor(Request.Buttons))
        Map.emplace_back(Box.addButton(b.Caption, b.Role), b.Result);
    // The first button in table order becomes the default; the cast holds because addButton with a
    // caption creates a QPushButton.
    Box.setDefaultButton(static_cast<QPushButton *>(Map.front().first));
}

bool ShowInputQueryBox(const QString &Caption, const QString &Prompt, QString &Value)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("InputQuery"));
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setWindowTitle(Caption);
    dlg.setLabelText(Prompt);
    dlg.setTextValue(Value);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Abbrechen"));
    // On cancel Value keeps what the caller passed in.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    Value = dlg.textValue();
    return true;
}

void InstallWidgetDialogs()
{
    SetMessageDlgBox(showBox);
    SetInputQueryBox(ShowInputQueryBox);
    SetFileDialogBox(showFileDialog);
}
