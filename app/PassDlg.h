// The password prompt: asks for a password (and whether to store it) and,
// when it checks, lets only the right one through.
#pragma once

#include <QObject>
#include <QString>

class TPassDlg : public QObject {
    Q_OBJECT
public:
    explicit TPassDlg(QObject *parent = nullptr);

    QString Caption;
    QString Info;
    QString Password;
    // What the user typed (after Execute).
    QString PasswordTyped;
    bool ShowPassIsWrong = false;
    bool ShowIfEmpty = false;
    bool Check = true;
    bool UseAppTitle = false;
    QString PasswordName;
    bool StorePassword = false;
    bool ShowStorePassword = false;
    QString StorePasswordCaption;
    QString StorePasswordHelp;

    // True when the prompt ended with OK, or was not needed (no password and
    // not ShowIfEmpty).
    bool Execute();
};
