// Saves the current column choice as a new or an existing column template,
// and renames, deletes or restores the built-in templates. Works on copies.
#pragma once

#include "listing/JobModel.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TColTemplDlg : public QDialog {
    Q_OBJECT
public:
    explicit TColTemplDlg(QWidget *Parent = nullptr);
    ~TColTemplDlg() override;

    const TColTemplates &ColTemplates() const { return *FColTemplates; }
    // Both setters take copies.
    void SetColTemplates(const TColTemplates &Value);
    const TFileSelTypeList &ActCols() const { return *FActCols; }
    void SetActCols(const TFileSelTypeList &Value);

    QLabel *lSaveAs = nullptr;
    QRadioButton *rbSaveAs = nullptr;
    QLineEdit *eTemplatesSaveAs = nullptr;
    QRadioButton *rbSave = nullptr;
    QPushButton *btnSave = nullptr;
    QLabel *lTemplate = nullptr;
    QListWidget *lbTemplate = nullptr;
    QPushButton *btnRename = nullptr, *btnDelete = nullptr, *btnAddDefTmpl = nullptr;
    QWidget *pBottom = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void buildControls();
    // Refills the list; SelIdx below -1 keeps the selected position.
    void DisplayTemplates(int SelIdx = -2);
    void UpdateButtons();
    void rbSaveClick();
    void btnSaveClick();
    void btnRenameClick();
    void btnDeleteClick();
    void btnAddDefTmplClick();
    TColTemplate *selectedTemplate() const;

    std::unique_ptr<TColTemplates> FColTemplates;
    std::unique_ptr<TFileSelTypeList> FActCols;
    int LastSelIdx = -1;
    bool FormShowDone = false;
};
