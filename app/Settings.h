// The program's settings dialog "Einstellungen": the folder command of the file
// managers, the default subfolder depths, exit by Escape, the exit question and
// the number of folders of the column "Die letzten X Ordner".
#pragma once

#include "SettingsAbs.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TFrmSubDirs;

// The main window's options the dialog edits.
struct TProgramOptions {
    int DropFilesListSubDirs = -1;
    int ParamListSubDirs = -1;
    bool EscExit = false;
    bool HideExitMsg = false;
    int DirRealDepth = 1;
};

class TSettingsDlg : public TSettingsAbsDlg {
    Q_OBJECT
public:
    // ShellMenuCaption: the folder command's caption now (empty: none).
    TSettingsDlg(const TProgramOptions &Options, const QString &ShellMenuCaption,
                 const QString &DefaultShellMenuCaption, QWidget *parent = nullptr);
    ~TSettingsDlg() override;

    // The options as the dialog holds them; taken by the main window after OK.
    TProgramOptions Options() const;
    // Installs or removes the folder command as the dialog shows it. False
    // (with a message) when the caption is missing or the files cannot be
    // written; the change mark then stays.
    bool SaveContextMenu();

    bool ContextMenuChanged = false;

    QTabWidget *pcMain;
    QWidget *tsSettings;
    QGroupBox *gbShellMenu;
    QCheckBox *cbShowShellMenuEntry;
    QLabel *lShellMenuCaption;
    QLineEdit *eShellMenuCaption;
    QPushButton *btnSetDefShellMenuEntry;
    QLabel *lShellMenuInfo;
    QPushButton *Button1;
    QGroupBox *gbSubDirs;
    QLabel *lParamListSubDirs;
    TFrmSubDirs *frmParamListSubDirs;
    QLabel *lDropFilesListSubDirs;
    TFrmSubDirs *frmDropFilesListSubDirs;
    QGroupBox *gbOptions;
    QCheckBox *cbEscExit;
    QCheckBox *cbHideExitMsg;
    QLabel *lDirRealDepth;
    QSpinBox *udDirRealDepth;
    QLineEdit *eDirRealDepth;

protected:
    void ResultOK() override;
    void showEvent(QShowEvent *Event) override;

private:
    void cbShowShellMenuEntryClick();
    void btnSetDefShellMenuEntryClick();

    QString FDefaultShellMenuCaption;
    bool FShownOnce = false;
};
