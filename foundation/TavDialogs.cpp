/*
 * MessageDlg packs its arguments into a TMessageRequest and passes it to the installed handler, or
 * to ShowMessageBox when none is installed. ShowMessageBox builds a QMessageBox from the button
 * bit set, taking the buttons in table order. The handler is copied out under the mutex and called
 * after the lock is released, so a slow handler or a modal box never holds the mutex, and a
 * handler may call SetMessageHandler itself without deadlocking.
 */
#include "TavDialogs.h"

#include <QAbstractButton>
#include <QHash>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_handlerMutex;
TMessageHandler g_handler;

// mtCustom and any value not listed fall through to the application's display name.
QString kindCaption(TMsgDlgType t)
{
    switch (t) {
    case mtWarning: return QStringLiteral("Warnung");
    case mtError: return QStringLiteral("Fehler");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Bestätigen");
    case mtCustom: break;
    }
    return QGuiApplication::applicationDisplayName();
}

struct ButtonDef {
    TMsgDlgBtn btn;
    QMessageBox::ButtonRole role;
    const char16_t *text;
    int result;
};

// Buttons are added in this order, and the first selected one becomes the default. For
// mbYesNoCancel the box shows Ja, Nein and Abbrechen, with Ja as the default and Abbrechen as the
// escape button.
const ButtonDef kButtons[] = {
    {mbYes, QMessageBox::YesRole, u"&Ja", mrYes},
    {mbNo, QMessageBox::NoRole, u"&Nein", mrNo},
    {mbOK, QMessageBox::AcceptRole, u"OK", mrOk},
    {mbCancel, QMessageBox::RejectRole, u"Abbrechen", mrCancel},
    {mbAbort, QMessageBox::RejectRole, u"&Abbrechen", mrAbort},
    {mbRetry, QMessageBox::AcceptRole, u"&Wiederholen", mrRetry},
    {mbIgnore, QMessageBox::AcceptRole, u"&Ignorieren", mrIgnore},
    {mbAll, QMessageBox::YesRole, u"&Alle", mrAll},
    {mbNoToAll, QMessageBox::NoRole, u"N&ein für alle", mrNoToAll},
    {mbYesToAll, QMessageBox::YesRole, u"Ja für &alle", mrYesToAll},
    {mbHelp, QMessageBox::HelpRole, u"&Hilfe", mrHelp},
    {mbClose, QMessageBox::RejectRole, u"&Schließen", mrClose},
};

} // namespace

int ShowMessageBox(const TMessageRequest &Request)
{
    // Without a QApplication (a console run, or only a QGuiApplication) no widget can be shown, so
    // the call answers as if the box had been cancelled.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return mrCancel;
    QMessageBox box(QApplication::activeWindow());
    switch (Request.DlgType) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    box.setWindowTitle(Request.Caption.isEmpty() ? kindCaption(Request.DlgType) : Request.Caption);
    box.setText(Request.Msg);
    QHash<QAbstractButton *, int> results;
    QAbstractButton *first = nullptr;
    QAbstractButton *cancel = nullptr;
    for (const ButtonDef &d : kButtons) {
        if (!(Request.Buttons & MsgDlgBtn(d.btn)))
            continue;
        QAbstractButton *b = box.addButton(QString::fromUtf16(d.text), d.role);
        results.insert(b, d.result);
        if (!first)
            first = b;
        // No comes before Cancel in the table, so Escape maps to Cancel when it is present and
        // otherwise to No. Abort and Close never become the escape button.
        if (d.btn == mbCancel || (d.btn == mbNo && !cancel))
            cancel = b;
    }
    // An empty button set still gets an OK button, so the box can be closed.
    if (!first) {
        first = box.addButton(QMessageBox::Ok);
        results.insert(first, mrOk);
    }
    if (QPushButton *pb = qobject_cast<QPushButton *>(first))
        box.setDefaultButton(pb);
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    // If no button was clicked, or the clicked button is not one added above, the result is
    // mrCancel.
    return results.value(box.clickedButton(), mrCancel);
}

TMessageHandler SetMessageHandler(TMessageHandler Handler)
{
    QMutexLocker lock(&g_handlerMutex);
    TMessageHandler previous = std::move(g_handler);
    g_handler = std::move(Handler);
    return previous;
}

int MessageDlg(const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, const QString &Caption)
{
    TMessageRequest request{Msg, Caption, DlgType, Buttons};
    TMessageHandler handler;
    {
        QMutexLocker lock(&g_handlerMutex);
        // The handler is copied rather than called here, so the mutex is released before the
        // handler runs.
        handler = g_handler;
    }
    return handler ? handler(request) : ShowMessageBox(request);
}

bool ConfirmDlg(const QString &Msg)
{
    return MessageDlg(Msg, mtConfirmation, mbYesNo) == mrYes;
}

void ErrorDlg(const QString &Msg)
{
    MessageDlg(Msg, mtError, mbOKOnly);
}

void WarningDlg(const QString &Msg)
{
    MessageDlg(Msg, mtWarning, mbOKOnly);
}

void InfoDlg(const QString &Msg)
{
    MessageDlg(Msg, mtInformation, mbOKOnly);
}
