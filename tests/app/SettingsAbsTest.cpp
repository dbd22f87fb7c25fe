/*
 * Exercises TSettingsAbsDlg through two small subclasses: one uses a tab widget as PageControl,
 * the other a page tree over a stacked Notebook. Each Execute call is answered by a TModalAnswer
 * callback, which inspects the modal dialog and closes it with one of its buttons. The tests check
 * which page opens for a given or remembered name, and that the shown page is written to the
 * Settings section under LastOption or LastOptionSmall. They also check button layout, the
 * assertions raised for missing parts, how Password and PagesWithoutPassword narrow the pages, and
 * how the tree search marks nodes.
 */
#include "app/Pass.h"
#include "app/PassDlg.h"
#include "app/SettingsAbs.h"

#include "ModalAnswer.h"
#include "common/TempHome.h"
#include "foundation/Dialogs.h"
#include "foundation/TavIni.h"
#include "platform/rtl/SysUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Tab mode: three tabs, OK accepts.
class TTabDlg : public TSettingsAbsDlg {
public:
    // Builds three tab pages, each holding one checkbox. The first tab text keeps its "&", so
    // ActiveTab reports "&Allgemein", while the tests below read "Allgemein" back from the ini.
    explicit TTabDlg(const QString &IniFile)
    {
        setObjectName(QStringLiteral("TabDlg"));
        IniName = IniFile;
        pcMain = new QTabWidget(this);
        pcMain->setObjectName(QStringLiteral("pcMain"));
        for (const char *name : {"&Allgemein", "Drucken", "Extras"}) {
            auto *page = new QWidget;
            auto *v = new QVBoxLayout(page);
            v->addWidget(new QCheckBox(QStringLiteral("Option von ") + QLatin1String(name), page));
            pcMain->addTab(page, QLatin1String(name));
        }
        // The edit sits on page 1 ("Drucken") and is named so that NewActiveControlStr can find it
        // by object name.
        edit = new QLineEdit(pcMain->widget(1));
        edit->setObjectName(QStringLiteral("eDrucken"));
        // The tests measure the buttons against this rectangle: OK is expected 8 pixels below its
        // bottom edge.
        pcMain->setGeometry(8, 8, 300, 200);
        // Handing the filled tab widget to PageControl is what puts the base dialog into tab mode.
        PageControl = pcMain;
    }
    // Returns the raw tab text, mnemonic "&" included.
    QString ActiveTab() const { return pcMain->tabText(pcMain->currentIndex()); }
    // Counts OK clicks and closes the dialog as accepted, so Execute returns true.
    void ResultOK() override
    {
        ++oks;
        accept();
    }
    // Only counts; closing after Cancel is left to the base dialog, and Execute then returns
    // false.
    void ResultCancel() override { ++cancels; }

    QTabWidget *pcMain;
    QLineEdit *edit;
    int oks = 0, cancels = 0;
};

// Page-tree mode: "Übersicht" (no page of that name) with "Allgemein" and
// "Farben" below it; the notebook has "Gruppe", "Allgemein" and "Farben".
class TTreeDlg : public TSettingsAbsDlg {
public:
    // The tree item texts must equal the Notebook page object names, because Page() reports the
    // shown page by object name. "Übersicht" has no such page, and the search test expects
    // "Gruppe" to show while it is selected.
    explicit TTreeDlg(const QString &IniFile)
    {
        setObjectName(QStringLiteral("TreeDlg"));
        IniName = IniFile;
        // The tree is parented to the base dialog's pTree container.
        ContentTree = new QTreeWidget(pTree);
        ContentTree->setObjectName(QStringLiteral("ContentTree"));
        ContentTree->setHeaderHidden(true);
        ContentTree->resize(200, 100);
        auto *top = new QTreeWidgetItem(ContentTree, QStringList{QStringLiteral("Übersicht")});
        new QTreeWidgetItem(top, QStringList{QStringLiteral("Allgemein")});
        new QTreeWidgetItem(top, QStringList{QStringLiteral("Farben")});
        Notebook = new QStackedWidget(this);
        Notebook->setObjectName(QStringLiteral("Notebook"));
        for (const char *name : {"Gruppe", "Allgemein", "Farben"}) {
            auto *page = new QWidget;
            page->setObjectName(QLatin1String(name));
            new QVBoxLayout(page);
            Notebook->addWidget(page);
        }
        // The label's mnemonic "&" lets the test check that the search compares captions without
        // it: "schriftart" must find this page.
        auto *l = new QLabel(QStringLiteral("Schrift&art"), Notebook->widget(1));
        auto *e = new QLineEdit(Notebook->widget(1));
        l->setBuddy(e);  // the "&" marks a mnemonic
        Notebook->widget(1)->layout()->addWidget(l);
        Notebook->widget(1)->layout()->addWidget(e);
        // The radio buttons exist only inside a button group in a group box, so a hit on "Grün"
        // shows that the search reaches into grouped items.
        auto *group = new QGroupBox(QStringLiteral("Hintergrund"), Notebook->widget(2));
        auto *rg = new QButtonGroup(group);
        auto *gl = new QVBoxLayout(group);
        for (const char *c : {"Rot", "Grün"}) {
            auto *rb = new QRadioButton(QString::fromUtf8(c), group);
            rg->addButton(rb);
            gl->addWidget(rb);
        }
        Notebook->widget(2)->layout()->addWidget(group);
        Notebook->resize(300, 200);
    }
    // No ResultCancel override here, so Cancel uses the base behaviour.
    void ResultOK() override { accept(); }
    QString Page() const { return Notebook->currentWidget()->objectName(); }
    // Returns an empty string when no item is current.
    QString Node() const { return ContentTree->currentItem() ? ContentTree->currentItem()->text(0) : QString(); }
    // Walks every item, children included, and collects those with an icon; the search marks hits
    // this way, so an empty list means nothing is marked.
    QStringList Marked() const
    {
        QStringList r;
        for (QTreeWidgetItemIterator it(ContentTree); *it; ++it)
            if (!(*it)->icon(0).isNull())
                r << (*it)->text(0);
        return r;
    }
    // Only the first level is listed, which shows whether the restricted set was lifted to the
    // top.
    QStringList TopNodes() const
    {
        QStringList r;
        for (int i = 0; i < ContentTree->topLevelItemCount(); ++i)
            r << ContentTree->topLevelItem(i)->text(0);
        return r;
    }
    using TSettingsAbsDlg::ContentTree;
};

// Reads one key of the Settings section; "<leer>" comes back for a key that was never written.
QString stored(const QString &Ini, const QString &Key)
{
    TTavIni ini(Ini);
    ini.SetSaveAtFree(false);
    return ini.ReadString(QStringLiteral("Settings"), Key, QStringLiteral("<leer>"));
}

// Writes one key of the Settings section, used to seed a page name before a dialog opens.
void store(const QString &Ini, const QString &Key, const QString &Value)
{
    TTavIni ini(Ini);
    ini.WriteString(QStringLiteral("Settings"), Key, Value);
}

}  // namespace

TEST(SettingsAbs, TabModeRemembersTheLastPage)
{
    TTempHome home;
    const QString ini = home.Path() + QStringLiteral("/Settings.ini");
    // An unknown page name is seeded so that the first Execute has to fall back.
    store(ini, QStringLiteral("LastOption"), QStringLiteral("Nirgends"));
    {
        TTabDlg dlg(ini);
        QString tab;
        TModalAnswer<TTabDlg> answer([&](TTabDlg &d) {
            tab = d.ActiveTab();
            d.btnCancel->click();
        });
        // An empty page name means the remembered one, which here matches no tab.
        EXPECT_FALSE(dlg.Execute(QString(), spAll, false));
        EXPECT_EQ(tab, QStringLiteral("&Allgemein"));  // an unknown page: the first tab
        EXPECT_EQ(dlg.cancels, 1);
        // The page is stored even though the dialog was cancelled, and it is stored without the
        // "&".
        EXPECT_EQ(stored(ini, QStringLiteral("LastOption")), QStringLiteral("Allgemein"));
    }
    {
        TTabDlg dlg(ini);
        QString tab;
        TModalAnswer<TTabDlg> answer([&](TTabDlg &d) {
            tab = d.ActiveTab();
            d.pcMain->setCurrentIndex(2);
            d.btnOK->click();
        });
        // Lower-case "drucken" still selects "Drucken", so the name lookup ignores case. The
        // callback then switches to tab 2, which is what gets stored.
        EXPECT_TRUE(dlg.Execute(QStringLiteral("drucken"), spAll, false));
        EXPECT_EQ(tab, QStringLiteral("Drucken"));
        EXPECT_EQ(dlg.oks, 1);
        EXPECT_EQ(dlg.cancels, 0);
        EXPECT_EQ(stored(ini, QStringLiteral("LastOption")), QStringLiteral("Extras"));
    }
    {
        // spAuto keeps no page; a control named to show brings its page up and gets the focus.
        TTabDlg dlg(ini);
        // Naming the control to activate; Execute empties this field once it has been used.
        dlg.NewActiveControlStr = QStringLiteral("eDrucken");
        QString tab;
        bool focused = false;
        TModalAnswer<TTabDlg> answer([&](TTabDlg &d) {
            tab = d.ActiveTab();
            focused = d.focusWidget() == d.edit;
            d.btnOK->click();
        });
        EXPECT_TRUE(dlg.Execute(QString(), spAuto, false));
        EXPECT_EQ(tab, QStringLiteral("Drucken"));
        EXPECT_TRUE(focused);
        EXPECT_TRUE(dlg.NewActiveControlStr.isEmpty());
        // "Extras" is the value left by the previous block. The "Drucken" page shown here was not
        // written.
        EXPECT_EQ(stored(ini, QStringLiteral("LastOption")), QStringLiteral("Extras"));
        EXPECT_EQ(stored(ini, QStringLiteral("LastOptionSmall")), QStringLiteral("<leer>"));
    }
}

// Expected layout: Help ends 8 pixels from the right edge, and each button ends 4 pixels left of
// the next. The buttons sit 8 pixels below the page control, and the dialog ends 8 pixels below
// them.
TEST(SettingsAbs, ButtonsLineUpFromTheRight)
{
    TTempHome home;
    TTabDlg dlg(home.Path() + QStringLiteral("/S.ini"));
    int applied = 0;
    // The same dialog runs twice, so the second pass also checks that the layout is redone once
    // Apply becomes visible.
    for (bool apply : {false, true}) {
        if (apply)
            dlg.OnApplySettings = [&](QObject *) { ++applied; };
        TModalAnswer<TTabDlg> answer([&](TTabDlg &d) {
            const int w = d.width();
            EXPECT_EQ(d.btnHelp->x() + d.btnHelp->width(), w - 8);
            EXPECT_EQ(d.btnApply->isVisible(), apply);
            QPushButton *next = apply ? d.btnApply : d.btnHelp;
            if (apply) {
                EXPECT_EQ(d.btnApply->x() + d.btnApply->width(), d.btnHelp->x() - 4);
            }
            EXPECT_EQ(d.btnCancel->x() + d.btnCancel->width(), next->x() - 4);
            EXPECT_EQ(d.btnOK->x() + d.btnOK->width(), d.btnCancel->x() - 4);
            EXPECT_EQ(d.btnOK->y(), d.pcMain->y() + d.pcMain->height() + 8);
            EXPECT_EQ(d.height(), d.btnOK->y() + d.btnOK->height() + 8);
            if (apply)
                d.btnApply->click();
            d.btnCancel->click();
        });
        dlg.Execute(QString(), spAll, false);
        // Each pass installs its own answer, which handles exactly one Execute.
        EXPECT_EQ(answer.Seen, 1);
    }
    EXPECT_EQ(applied, 1);
}

// Execute raises EAssertionFailed, whose message starts with the dialog's object name. FAIL() is
// reached only when nothing is thrown.
TEST(SettingsAbs, MissingPartsAreProgrammingErrors)
{
    TTempHome home;
    TTabDlg noIni{QString()};
    try {
        noIni.Execute(QString(), spAll, false);
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TabDlg IniName fehlt."));
    }
    // A plain base dialog has neither a page control nor a tree, even though its ini name is set.
    TSettingsAbsDlg bare;
    bare.setObjectName(QStringLiteral("Leer"));
    bare.IniName = home.Path() + QStringLiteral("/S.ini");
    try {
        bare.Execute(QString(), spAll, false);
        FAIL();
    } catch (const EAssertionFailed &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Leer Objekt fehlt."));
    }
}

TEST(SettingsAbs, PasswordGuardsTheFullSet)
{
    TTempHome home;
    const QString ini = home.Path() + QStringLiteral("/S.ini");
    QStringList messages;
    // Every message box is recorded and answered with OK instead of being shown.
    TMessageDlgHandlerScope boxes([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
        messages << Msg;
        return int(mrOk);
    });

    // Only the free pages, without a prompt.
    {
        TTabDlg dlg(ini);
        dlg.Password = QStringLiteral("Geheim");
        // Lower-case "extras" still frees the "Extras" tab, so this list is matched ignoring case
        // as well.
        dlg.PagesWithoutPassword = {QStringLiteral("extras")};
        QList<bool> visible;
        TModalAnswer<TTabDlg> answer([&](TTabDlg &d) {
            for (int i = 0; i < 3; ++i)
                visible << d.pcMain->isTabVisible(i);
            d.btnOK->click();
        });
        // spSmall asks for no password. Only free tabs are visible, the requested non-free
        // "Drucken" gives way to "Extras", and that page goes to LastOptionSmall.
        EXPECT_TRUE(dlg.Execute(QStringLiteral("Drucken"), spSmall, false));
        EXPECT_EQ(visible, (QList<bool>{false, false, true}));
        EXPECT_EQ(stored(ini, QStringLiteral("LastOptionSmall")), QStringLiteral("Extras"));
    }
    // No free page: the message, no dialog.
    {
        TTabDlg dlg(ini);
        dlg.Password = QStringLiteral("Geheim");
        // No answer is installed for this dialog: Execute returns false after the message without
        // showing it.
        EXPECT_FALSE(dlg.Execute(QString(), spSmall, false));
        EXPECT_EQ(messages, QStringList{QStringLiteral(
                                "Es sind keine Einstellungsseiten freigegegen, die ohne Passwort angezeigt werden dürfen.")});
    }
    // Everything: the prompt first; a wrong password keeps it open.
    {
        TTabDlg dlg(ini);
        dlg.Password = QStringLiteral("Geheim");
        dlg.PagesWithoutPassword = {QStringLiteral("Extras")};
        bool wrongShown = false, emptied = false, sawInfo = false;
        // The prompt callback first enters a wrong-case password. The prompt must stay open, show
        // lFalsch and empty the field, which shows the comparison respects case. Then it enters
        // the right one.
        TModalAnswer<TPassForm> prompt([&](TPassForm &f) {
            sawInfo = f.lInfo->text() == QStringLiteral("Die Einstellungen sind mit einem Passwort geschützt.");
            f.ePass->setText(QStringLiteral("geheim"));
            f.btnOK->click();
            wrongShown = f.isVisible() && !f.lFalsch->isHidden();
            emptied = f.ePass->text().isEmpty();
            f.ePass->setText(QStringLiteral("Geheim"));
            f.btnOK->click();
        });
        int tabs = 0;
        TModalAnswer<TTabDlg> answer([&](TTabDlg &d) {
            for (int i = 0; i < 3; ++i)
                tabs += d.pcMain->isTabVisible(i);
            d.btnOK->click();
        });
        EXPECT_TRUE(dlg.Execute(QString(), spAll, false));
        EXPECT_TRUE(sawInfo);
        EXPECT_TRUE(wrongShown);
        EXPECT_TRUE(emptied);
        EXPECT_EQ(tabs, 3);
        // The typed password stays readable on PassDlg1 after Execute.
        EXPECT_EQ(dlg.PassDlg1->PasswordTyped, QStringLiteral("Geheim"));
    }
    // spAuto: a free start page needs no prompt, another one does; cancelling the prompt shows nothing.
    {
        TTabDlg dlg(ini);
        dlg.Password = QStringLiteral("Geheim");
        dlg.PagesWithoutPassword = {QStringLiteral("Extras")};
        TModalAnswer<TTabDlg> answer([&](TTabDlg &d) { d.btnOK->click(); });
        // "Extras" is free, so spAuto opens it without a prompt. The prompt answer is installed
        // only afterwards, so Seen counts the second call alone.
        EXPECT_TRUE(dlg.Execute(QStringLiteral("Extras"), spAuto, false));
        TModalAnswer<TPassForm> prompt([&](TPassForm &f) { f.btnCancel->click(); });
        EXPECT_FALSE(dlg.Execute(QStringLiteral("Drucken"), spAuto, false));
        EXPECT_EQ(prompt.Seen, 1);
    }
}

// With no password set, Execute returns true at once, with no answer installed.
TEST(SettingsAbs, PassDlgWithoutPasswordAsksNothing)
{
    TPassDlg p;
    EXPECT_TRUE(p.Execute());
    // ShowIfEmpty forces the prompt anyway. With Check off, any text is accepted.
    p.ShowIfEmpty = true;
    p.Check = false;
    p.Caption = QStringLiteral("Zugang");
    // The store box is shown and starts ticked. The callback unticks it, and the test expects
    // StorePassword to read false afterwards.
    p.ShowStorePassword = true;
    p.StorePassword = true;
    QString title;
    bool storeShown = false;
    TModalAnswer<TPassForm> prompt([&](TPassForm &f) {
        title = f.windowTitle();
        storeShown = !f.cbStorePassword->isHidden() && f.cbStorePassword->isChecked();
        f.ePass->setText(QStringLiteral("egal"));
        f.cbStorePassword->setChecked(false);
        f.btnOK->click();
    });
    EXPECT_TRUE(p.Execute());
    EXPECT_EQ(title, QStringLiteral("Zugang"));
    EXPECT_TRUE(storeShown);
    EXPECT_EQ(p.PasswordTyped, QStringLiteral("egal"));
    EXPECT_FALSE(p.StorePassword);
}

TEST(SettingsAbs, PageTreeSelectsAndSearches)
{
    TTempHome home;
    const QString ini = home.Path() + QStringLiteral("/S.ini");
    // An unknown page name makes the tree fall back to its first node.
    store(ini, QStringLiteral("LastOption"), QStringLiteral("Nirgends"));
    TTreeDlg dlg(ini);
    QString page, node;
    QStringList afterSearch, afterWord, afterClear;
    bool imagesWhileFound = false, imagesAfterClear = true;
    TModalAnswer<TTreeDlg> answer([&](TTreeDlg &d) {
        node = d.Node();
        page = d.Page();
        // The search matches case-insensitively and marks the page that holds the hit, not the
        // item itself. While anything is marked, the tree shows images.
        d.eSearchSetting->setText(QStringLiteral("GRÜN"));  // an item of a radio group only
        afterSearch = d.Marked();
        imagesWhileFound = d.ContentTreeShowsImages();
        d.eSearchSetting->setText(QStringLiteral("schriftart"));  // the label's caption without its mnemonic
        afterWord = d.Marked();
        d.eSearchSetting->clear();
        afterClear = d.Marked();
        imagesAfterClear = d.ContentTreeShowsImages();
        // Child 1 of "Übersicht" is "Farben". Selecting it before Cancel is what stores "Farben".
        d.ContentTree->setCurrentItem(d.ContentTree->topLevelItem(0)->child(1));
        d.btnCancel->click();
    });
    EXPECT_FALSE(dlg.Execute(QString(), spAll, false));
    EXPECT_EQ(node, QStringLiteral("Übersicht"));
    EXPECT_EQ(page, QStringLiteral("Gruppe"));
    EXPECT_EQ(afterSearch, QStringList{QStringLiteral("Farben")});
    EXPECT_TRUE(imagesWhileFound);
    EXPECT_EQ(afterWord, QStringList{QStringLiteral("Allgemein")});
    EXPECT_TRUE(afterClear.isEmpty());
    EXPECT_FALSE(imagesAfterClear);
    EXPECT_EQ(stored(ini, QStringLiteral("LastOption")), QStringLiteral("Farben"));

    // A single page: tree and search box are disabled while it shows.
    bool treeOff = false;
    TModalAnswer<TTreeDlg> single([&](TTreeDlg &d) {
        treeOff = !d.ContentTree->isEnabled() && !d.eSearchSetting->isEnabled();
        page = d.Page();
        d.btnOK->click();
    });
    // The last argument limits the dialog to the named page. Tree and search box are disabled only
    // for that run: the tree is enabled again once Execute returns.
    EXPECT_TRUE(dlg.Execute(QStringLiteral("Allgemein"), spAll, true));
    EXPECT_TRUE(treeOff);
    EXPECT_EQ(page, QStringLiteral("Allgemein"));
    EXPECT_TRUE(dlg.ContentTree->isEnabled());
}

TEST(SettingsAbs, PageTreeRestrictedSetAndBack)
{
    TTempHome home;
    TTreeDlg dlg(home.Path() + QStringLiteral("/S.ini"));
    dlg.Password = QStringLiteral("pw");
    dlg.PagesWithoutPassword = {QStringLiteral("Farben")};
    QStringList nodes;
    TModalAnswer<TTreeDlg> small([&](TTreeDlg &d) {
        nodes = d.TopNodes();
        d.btnOK->click();
    });
    // In spSmall, the one free page "Farben" becomes the only top node, without its parent.
    EXPECT_TRUE(dlg.Execute(QString(), spSmall, false));
    EXPECT_EQ(nodes, QStringList{QStringLiteral("Farben")});

    TModalAnswer<TPassForm> prompt([&](TPassForm &f) {
        f.ePass->setText(QStringLiteral("pw"));
        f.btnOK->click();
    });
    TModalAnswer<TTreeDlg> full([&](TTreeDlg &d) {
        nodes = d.TopNodes();
        d.btnOK->click();
    });
    // The same dialog, after the prompt is passed, rebuilds the full tree with "Übersicht" on top.
    EXPECT_TRUE(dlg.Execute(QString(), spAll, false));
    EXPECT_EQ(nodes, QStringList{QStringLiteral("Übersicht")});
}
