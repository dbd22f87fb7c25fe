// Asks for the subfolder depth that newly added folders get.
#pragma once

#include <QDialog>

class QPushButton;
class TFrmSubDirs;

class TSubDirsDefDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSubDirsDefDlg(QWidget *Parent = nullptr);

    TFrmSubDirs *FrmSubDirs = nullptr;
    QWidget *pBottom = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
