#include "DialogsUi.h"

#include "foundation/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace {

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

int showBox(const QString &caption, const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    QMessageBox box;
    switch (type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); box.setWindowTitle(QStringLiteral("Warnung")); break;
    case mtError: box.setIcon(QMessageBox::Critical); box.setWindowTitle(QStringLiteral("Fehler")); break;
    case mtInformation: box.setIcon(QMessageBox::Information); box.setWindowTitle(QStringLiteral("Information")); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); box.setWindowTitle(QStringLiteral("Bestätigen")); break;
    case mtCustom: box.setWindowTitle(QApplication::applicationName()); break;
    }
    if (!caption.isEmpty())
        box.setWindowTitle(caption);
    box.setText(msg);
    std::vector<std::pair<QAbstractButton *, int>> map;
    for (const ButtonSpec &b : kButtons) {
        if (buttons & MsgBtn(b.btn))
            map.emplace_back(box.addButton(QString::fromUtf8(b.caption), b.role), b.result);
    }
    if (map.empty())
        map.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), mrOk);
    box.setDefaultButton(static_cast<QPushButton *>(map.front().first));
    box.exec();
    for (auto &[button, result] : map) {
        if (box.clickedButton() == button)
            return result;
    }
    return mrCancel;
}

} // namespace

void InstallWidgetDialogs()
{
    SetMessageDlgBox(showBox);
}
