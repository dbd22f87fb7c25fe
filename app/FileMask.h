// Edits the user's file-type groups: a description with masks to include and
// to exclude. Works on its own copy of the groups; the built-in groups are
// not shown and pass through unchanged.
#pragma once

#include "ListViewEdit.h"

#include "listing/FileExtObj.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TSizeGrip;
class TWndStateSaver;

class TFileMaskDlg : public QDialog {
    Q_OBJECT
public:
    // IniName: the program ini holding the window's placement (none when empty).
    explicit TFileMaskDlg(QWidget *Parent = nullptr, const QString &IniName = QString());
    ~TFileMaskDlg() override;

    const TFileExtList &FileExtensions() const { return *FFileExtensions; }
    // Takes a copy of the groups.
    void SetFileExtensions(const TFileExtList &Value);

    // "Hilfe": the explanation of file masks, which the main window shows.
    std::function<void()> OnHelp;

    TListView *lvFileExt = nullptr;
    QPushButton *btnNew = nullptr, *btnDelete = nullptr, *btnSave = nullptr, *btnDiscard = nullptr;
    QLabel *lCaption = nullptr, *lExtensions = nullptr, *lExtensionsExclude = nullptr;
    QLineEdit *eCaption = nullptr, *eExtensions = nullptr, *eExtensionsExclude = nullptr;
    QWidget *pBottom = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;
    TSizeGrip *SizeGrip = nullptr;
    TWndStateSaver *WndStateSaver = nullptr;
    TListViewEdit *ListViewEdit = nullptr;

    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void buildControls();
    void connectEditor();
    void FileExtToLVItem(TListItem *Item, TFileExtItem *Group);
    void sortList();
    void maximizeColumn();
    bool requireField(QLineEdit *Edit, const QLabel *Label);

    std::unique_ptr<TFileExtList> FFileExtensions;
    bool FormShowDone = false;
};
