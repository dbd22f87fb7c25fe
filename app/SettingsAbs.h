// The base of the program's settings dialogs: pages as tabs or as a tree of
// page names beside a stack of pages, the last page shown remembered in the
// ini, a search over the pages' captions, and pages behind a password.
#pragma once

#include "foundation/TavIni.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TPassDlg;
class TTavBevel;

enum TShowPages { spAll, spSmall, spAuto };

class TSettingsAbsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSettingsAbsDlg(QWidget *parent = nullptr);
    ~TSettingsAbsDlg() override;

    // Page empty: the page remembered for ShowPages. SinglePage shows that page
    // alone. True when the dialog ended with OK.
    bool Execute(const QString &Page, TShowPages ShowPages, bool SinglePage);
    // The dialog's help context becomes that of the active page.
    void PageChanged();

    QString IniName;
    TTavIniFormat IniFormat = sifUnicode;
    // Empty: no page is restricted.
    QString Password;
    bool ShowHelpBtn() const { return FShowHelpBtn; }
    void SetShowHelpBtn(bool Value);
    // When set, "Übernehmen" shows and fires it.
    std::function<void(QObject *Sender)> OnApplySettings;
    // Opens the help on a context (the dialog's, set by PageChanged).
    std::function<void(int HelpContext)> OnHelp;
    QPointer<QWidget> NewActiveControl;
    QString NewActiveControlStr;
    bool AllowContentTreeCheckSettings() const { return FAllowContentTreeCheckSettings; }
    void SetAllowContentTreeCheckSettings(bool) {}
    int HelpContext() const { return FHelpContext; }
    // Something was found by the search: the tree shows the found marks.
    bool ContentTreeShowsImages() const { return FTreeImagesShown; }

    QWidget *pTree;
    QLineEdit *eSearchSetting;
    QTreeWidget *tvBackup;
    TTavBevel *bvBottom;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnApply;
    QPushButton *btnHelp;
    TPassDlg *PassDlg1;

    // The names of the pages shown without the password.
    QStringList PagesWithoutPassword;

protected:
    virtual void ResultCancel() {}
    virtual void ResultOK() {}
    virtual void SelectPage(const QString &PageName);
    virtual void BeforeShowPages(bool ShowAll, QString &NewPage) {}
    virtual void BeforeExecute() {}
    virtual bool SearchControl(const QString &SearchText, QWidget *Control) { return false; }

    // Page tree mode: ContentTree (a child of pTree) and Notebook; tab mode: PageControl.
    QStackedWidget *Notebook = nullptr;
    QTreeWidget *ContentTree = nullptr;
    QTabWidget *PageControl = nullptr;
    QIcon ContentTreeFoundImage;
    bool IniFilePathsExists = false;
    bool FSinglePage = false;

    // Brings up the page (tab or notebook page) holding Control, then focuses it.
    void ActivateControl(QWidget *Control);
    // Lays out the dialog around its pages (also done when it shows).
    void FormShow();
    void showEvent(QShowEvent *Event) override;

private:
    bool ShowIt(const QString &StartPage);
    bool SelectPageInNav(const QString &PageName);
    void ContentTreeChange(QTreeWidgetItem *Item);
    void SearchSettings();
    bool SearchInSubCtrls(const QString &Text, QWidget *Parent);
    bool ControlMatches(const QString &Text, QWidget *Control);
    QString ActivePageName() const;
    QWidget *NotebookPage(const QString &Name) const;
    bool HasToc() const;
    void RestoreToc();
    void SaveToc();

    bool FShowHelpBtn = true;
    bool FAllowContentTreeCheckSettings = false;
    bool FTreeImagesShown = false;
    bool FTreeConnected = false;
    bool FRanModal = false;
    int FHelpContext = 0;
};
