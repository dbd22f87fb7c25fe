/*
 * Runs TPassForm as a property-driven component. Execute copies the texts and flags into a new
 * modal form, lays it out, runs it, then copies back the typed text and checkbox state.
 */
#include "PassDlg.h"

#include "Pass.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

TPassDlg::TPassDlg(QObject *parent) : QObject(parent)
{
}

bool TPassDlg::Execute()
{
    // The prompt is skipped without changing PasswordTyped or StorePassword.
    if (!ShowIfEmpty && Password.isEmpty())
        return true;
    // The form lives on the stack and is destroyed when Execute returns.
    TPassForm form(QApplication::activeWindow());
    if (!Caption.isEmpty())
        form.setWindowTitle(Caption);
    else if (UseAppTitle)
        form.setWindowTitle(QApplication::applicationName());
    else
        form.setWindowTitle(QStringLiteral("Passwortabfrage"));
    form.lInfo->setText(Info);
    form.lPasswordName->setText(PasswordName.isEmpty() ? QStringLiteral("Passwort") : PasswordName);
    form.lFalsch->setVisible(ShowPassIsWrong);
    form.cbStorePassword->setText(StorePasswordCaption.isEmpty() ? QStringLiteral("Passwort speichern")
                                                                 : StorePasswordCaption);
    form.cbStorePassword->setChecked(StorePassword);
    form.StorePasswordHelp = StorePasswordHelp;
    form.Pass = Password;
    form.Check = Check;
    // Arrange runs last, because the layout depends on the info text and the help text set above.
    form.Arrange(ShowStorePassword);
    const bool ok = form.exec() == QDialog::Accepted;
    // These are read back even when the user cancelled.
    PasswordTyped = form.ePass->text();
    StorePassword = form.cbStorePassword->isChecked();
    return ok;
}
