// The choice of how deep below a folder to list: none, all or down to a level.
#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QRadioButton;
class QSpinBox;

// "Alle" for -1, "Keine" for 0, else "Ebene N".
QString GetFolderDepthStr(int Depth);

class TFrmSubDirs : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSubDirs(QWidget *Parent = nullptr);

    using TNotifyEvent = std::function<void(QObject *Sender)>;

    // -1 all subfolders, 0 none, 1..99 down to that level.
    int FolderDepth() const;
    // Values above 99 (or below -1) show as the nearest level the field allows.
    void SetFolderDepth(int Value);

    bool CtrlsEnabled() const { return m_ctrlsEnabled; }
    void SetCtrlsEnabled(bool Value);

    // A choice or the level changed (by the user or by program).
    TNotifyEvent OnChange;

    QRadioButton *rbTreeSubDirsNo = nullptr;
    QRadioButton *rbTreeSubDirsAll = nullptr;
    QRadioButton *rbTreeSubDirsDepth = nullptr;
    // The level: a spin box whose line edit is eTreeSubDirs.
    QSpinBox *udTreeSubDirs = nullptr;
    QLineEdit *eTreeSubDirs = nullptr;

private:
    void rbTreeSubDirsClick();
    void EnableRbTreeSubDirs();
    void DoChange();

    bool m_ctrlsEnabled = true;
};
