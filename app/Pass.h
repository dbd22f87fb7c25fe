// The password prompt's window.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TTavBevel;
class TTavButton;

class TPassForm : public QDialog {
    Q_OBJECT
public:
    explicit TPassForm(QWidget *parent = nullptr);

    QWidget *Panel1;
    QLabel *Image1;
    QLabel *lInfo;
    QWidget *pBottom;
    QLabel *lPasswordName;
    QLineEdit *ePass;
    QLabel *lFalsch;
    QCheckBox *cbStorePassword;
    TTavButton *btnStorePasswordHelp;
    QWidget *pDlgBtns;
    TTavBevel *bvDlgBtns;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    QString StorePasswordHelp;
    // The expected password.
    QString Pass;
    bool Check = true;

    // Places the controls for what shows; called before the form runs.
    void Arrange(bool ShowStorePassword);
    void btnOKClick();
};
