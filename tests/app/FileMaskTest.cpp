/*
 * Tests the file-mask dialog through its buttons, fields and list view. Each test builds a list of
 * two user groups plus the system groups from InsertSystemGroups (six in all), gives it to the
 * dialog and shows it. Record editing runs through the dialog's ListViewEdit, whose selection
 * pause is ended by calling its timer handler directly. Message boxes are answered by a scoped
 * handler that records their texts. TTempHome gives each test its own home, and the last test
 * checks that the window size is read from and written to the program's ini file.
 */
#include "app/FileMask.h"

#include "foundation/Dialogs.h"
#include "foundation/TavIni.h"
#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/WndStateSaver.h"

#include "tests/common/TempHome.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Two user groups, one of them with an exclude mask. The tests count six groups afterwards, and
// the first four of the dialog's result are built-in, so InsertSystemGroups adds four.
void fillGroups(TFileExtList &list)
{
    list.Add(std::make_unique<TFileExtItem>(QStringLiteral("Texte"), QStringLiteral("*.txt")));
    list.Add(std::make_unique<TFileExtItem>(QStringLiteral("Dokumente"), QStringLiteral("*.doc;*.pdf"),
                                            QStringLiteral("~*")));
    list.InsertSystemGroups(QStringLiteral("*.mp4"), QStringLiteral("*.mp3"), QString());
}

// One line per group: caption, include mask, exclude mask and the system flag, e.g.
// "Texte|*.txt||0" for a user group.
QStringList describe(const TFileExtList &list)
{
    QStringList l;
    for (const TFileExtItem *g : list)
        l << QStringLiteral("%1|%2|%3|%4").arg(g->Caption, g->Extensions, g->ExtensionsExclude).arg(g->System);
    return l;
}

// Joins the three visible columns of each row with "|" so whole rows can be compared.
QStringList rows(const TListView *lv)
{
    QStringList l;
    for (int i = 0; i < lv->Count(); ++i)
        l << lv->Items(i)->text(0) + u'|' + lv->Items(i)->text(1) + u'|' + lv->Items(i)->text(2);
    return l;
}

// Answers every box with Answer and keeps the texts.
struct Boxes {
    QStringList texts;
    int answer = mrYes;
    TMessageDlgHandlerScope scope{[this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
        texts << Msg;
        return answer;
    }};
};

// The constructor ends with settle(), so any load triggered by showing the dialog has already
// happened when a test starts.
struct Dialog {
    TFileExtList original;
    TFileMaskDlg dlg;
    Dialog()
    {
        fillGroups(original);
        dlg.SetFileExtensions(original);
        dlg.show();
        settle();
    }
    // Calls the pause timer's handler instead of waiting for it, so a pending selection or new
    // record is loaded at once.
    void settle() { dlg.ListViewEdit->EvNewOrSelTimer(); }
    // Row numbers follow the list view's sorted order, not the order of the group list.
    void select(int row)
    {
        dlg.lvFileExt->setCurrentItem(dlg.lvFileExt->Items(row));
        settle();
    }
};

} // namespace

// The view lists only the two user groups, sorted by caption, so "Dokumente" comes before "Texte"
// although it was added second.
TEST(FileMask, ListsTheUserGroupsSorted)
{
    TTempHome home;
    Dialog d;
    EXPECT_EQ(d.dlg.windowTitle(), QStringLiteral("Dateimasken"));
    EXPECT_EQ(d.dlg.lvFileExt->headerItem()->text(2), QStringLiteral("Außschließen"));
    EXPECT_EQ(rows(d.dlg.lvFileExt),
              (QStringList{QStringLiteral("Dokumente|*.doc;*.pdf|~*"), QStringLiteral("Texte|*.txt|")}));
    // The include column fills the list's width.
    const QHeaderView *h = d.dlg.lvFileExt->header();
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), ClientWidthWithoutScrollBar(d.dlg.lvFileExt));
    // Checked again after widening by 100 pixels, because the columns must keep filling the client
    // width when the dialog grows. The first column stays at 150.
    d.dlg.resize(d.dlg.width() + 100, d.dlg.height());
    EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), ClientWidthWithoutScrollBar(d.dlg.lvFileExt));
    EXPECT_EQ(h->sectionSize(0), 150);
    d.select(1);
    EXPECT_EQ(d.dlg.eCaption->text(), QStringLiteral("Texte"));
    EXPECT_EQ(d.dlg.eExtensions->text(), QStringLiteral("*.txt"));
    // A freshly loaded group has nothing to save, while Delete needs only a selected row.
    EXPECT_FALSE(d.dlg.btnSave->isEnabled());
    EXPECT_TRUE(d.dlg.btnDelete->isEnabled());
    // "Neu" empties the fields.
    d.dlg.btnNew->click();
    d.settle();
    EXPECT_TRUE(d.dlg.eCaption->text().isEmpty());
    EXPECT_TRUE(d.dlg.eExtensions->text().isEmpty());
    EXPECT_TRUE(d.dlg.eExtensionsExclude->text().isEmpty());
    EXPECT_TRUE(d.dlg.lvFileExt->selectedItems().isEmpty());
}

// Each case leaves out the caption or the include mask; a mask of blanks counts as missing. The
// save then shows the matching message, adds nothing (still 2 rows, 6 groups) and focuses the
// field to fill.
TEST(FileMask, ANewGroupNeedsDescriptionAndIncludeMask)
{
    TTempHome home;
    Boxes boxes;
    Dialog d;
    struct Case {
        const char *caption;
        const char *mask;
        const char *message;
        const char *focused;
    } cases[] = {
        {"", "*.c", "Bitte füllen Sie das Feld \"Beschreibung\" aus.", "eCaption"},
        {"Quelltexte", "", "Bitte füllen Sie das Feld \"Einschließen Dateimaske\" aus.", "eExtensions"},
        {"Quelltexte", "  ", "Bitte füllen Sie das Feld \"Einschließen Dateimaske\" aus.", "eExtensions"},
    };
    for (const Case &c : cases) {
        boxes.texts.clear();
        // Activated each round so focusWidget reports where the dialog put the focus.
        d.dlg.activateWindow();
        d.dlg.eCaption->setText(QString::fromUtf8(c.caption));
        d.dlg.eExtensions->setText(QString::fromUtf8(c.mask));
        d.dlg.btnSave->click();
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(d.dlg.lvFileExt->Count(), 2);
        EXPECT_EQ(d.dlg.FileExtensions().Count(), 6);
        EXPECT_EQ(d.dlg.focusWidget()->objectName(), QString::fromLatin1(c.focused));
    }
    // The caption "Quelltexte" is left from the last case, so only a real mask is needed. The
    // group is appended seventh with an empty exclude mask and flag 0.
    d.dlg.eExtensions->setText(QStringLiteral("*.c;*.h"));
    d.dlg.btnSave->click();
    EXPECT_EQ(d.dlg.lvFileExt->Count(), 3);
    ASSERT_EQ(d.dlg.FileExtensions().Count(), 7);
    EXPECT_EQ(describe(d.dlg.FileExtensions()).last(), QStringLiteral("Quelltexte|*.c;*.h||0"));
}

// The edited "Texte" is saved, then "Tabellen" is typed but not saved. OK asks about it and, with
// Yes, saves and accepts.
TEST(FileMask, OkReturnsTheEditedGroupsWithTheSystemGroupsUnchanged)
{
    TTempHome home;
    Boxes boxes;
    Dialog d;
    const QStringList before = describe(d.original);
    d.select(1);  // Texte
    d.dlg.eExtensions->setText(QStringLiteral("*.txt;*.md"));
    d.dlg.btnSave->click();
    d.dlg.btnNew->click();
    d.settle();
    d.dlg.eCaption->setText(QStringLiteral("Tabellen"));
    d.dlg.eExtensions->setText(QStringLiteral("*.csv"));
    // The new group is still being edited: OK offers to save it.
    d.dlg.btnOK->click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Möchten Sie den geänderten Eintrag \"Tabellen\" speichern?")});
    EXPECT_FALSE(d.dlg.isVisible());
    EXPECT_EQ(d.dlg.result(), QDialog::Accepted);

    const QStringList after = describe(d.dlg.FileExtensions());
    ASSERT_EQ(after.size(), 7);
    // The result keeps the four built-in groups in front. Then come the user groups in their list
    // order ("Texte" before "Dokumente", unlike the sorted view), and the new group last.
    EXPECT_EQ(after.mid(0, 4), before.mid(0, 4));  // the built-in groups, in front as before
    EXPECT_EQ(after.mid(4), (QStringList{QStringLiteral("Texte|*.txt;*.md||0"), QStringLiteral("Dokumente|*.doc;*.pdf|~*|0"),
                                         QStringLiteral("Tabellen|*.csv||0")}));
    EXPECT_EQ(describe(d.original), before);  // the caller's list is its own
}

// OK with a group that fails the check (caption but no include mask) keeps the dialog open and
// shows the missing-field message.
TEST(FileMask, OkStaysWhenTheSaveIsRefused)
{
    TTempHome home;
    Boxes boxes;
    Dialog d;
    d.dlg.eCaption->setText(QStringLiteral("Ohne Maske"));
    d.dlg.btnOK->click();
    EXPECT_TRUE(d.dlg.isVisible());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Bitte füllen Sie das Feld \"Einschließen Dateimaske\" aus."));
    // "Nein" to saving drops the group and closes.
    boxes.answer = mrNo;
    // With No to saving, the unsaved group is dropped and OK closes with the original six groups.
    d.dlg.btnOK->click();
    EXPECT_FALSE(d.dlg.isVisible());
    EXPECT_EQ(d.dlg.FileExtensions().Count(), 6);
}

// Cancel closes without a question when nothing changed. After an edit it asks: No keeps the
// dialog open, Yes closes it as rejected.
TEST(FileMask, AbbrechenAfterChangesAsks)
{
    TTempHome home;
    Boxes boxes;
    Dialog d;
    d.dlg.btnCancel->click();  // nothing changed: no question
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(d.dlg.isVisible());

    // Shown again so the same dialog and its handler state are reused for the second part.
    d.dlg.show();
    d.select(0);
    d.dlg.eCaption->setText(QStringLiteral("Doks"));
    boxes.answer = mrNo;
    d.dlg.btnCancel->click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Änderungen verwerfen und Fenster schließen?")});
    EXPECT_TRUE(d.dlg.isVisible());
    boxes.answer = mrYes;
    d.dlg.btnCancel->click();
    EXPECT_FALSE(d.dlg.isVisible());
    EXPECT_EQ(d.dlg.result(), QDialog::Rejected);
}

TEST(FileMask, DeleteRemovesTheGroup)
{
    TTempHome home;
    Boxes boxes;
    Dialog d;
    // Row 1 is "Texte" in the sorted view; No keeps it, Yes removes it from both the view and the
    // group list (five left).
    d.select(1);
    boxes.answer = mrNo;
    d.dlg.btnDelete->click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Eintrag \"Texte\" aus Liste löschen?")});
    EXPECT_EQ(d.dlg.lvFileExt->Count(), 2);
    boxes.answer = mrYes;
    d.dlg.btnDelete->click();
    EXPECT_EQ(rows(d.dlg.lvFileExt), QStringList{QStringLiteral("Dokumente|*.doc;*.pdf|~*")});
    const QStringList left = describe(d.dlg.FileExtensions());
    EXPECT_EQ(left.size(), 5);
    EXPECT_FALSE(left.join(u',').contains(QStringLiteral("Texte")));
    d.settle();
    EXPECT_EQ(d.dlg.eCaption->text(), QStringLiteral("Dokumente"));  // the one before is shown
}

TEST(FileMask, PlacementComesFromAndGoesToTheProgramIni)
{
    TTempHome home;
    // A fixed 1600×1200 work area is set for the window-state saver during this test. It is
    // cleared at the end so it does not carry into later tests.
    TWndStateSaver::SetWorkAreaForTests(QRect(0, 0, 1600, 1200));
    const QString iniName = home.Config() + QStringLiteral("/catalox.ini");
    {
        TTavIni ini(iniName, sifUnicode);
        // Sizes are stored under "WndStates" with keys formed from the dialog's class name plus
        // Width or Height.
        ini.WriteInteger(QStringLiteral("WndStates"), QStringLiteral("TFileMaskDlgWidth"), 700);
        ini.WriteInteger(QStringLiteral("WndStates"), QStringLiteral("TFileMaskDlgHeight"), 600);
        // Committed and closed before the dialog opens the same file.
        ini.Commit();
    }
    {
        // Passing the ini path makes the dialog take its starting size, 700×600, from that file.
        TFileMaskDlg dlg(nullptr, iniName);
        EXPECT_EQ(dlg.size(), QSize(700, 600));
        dlg.show();
        dlg.resize(640, 480);
    }
    TTavIni ini(iniName, sifUnicode);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("WndStates"), QStringLiteral("TFileMaskDlgWidth"), 0), 640);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("WndStates"), QStringLiteral("TFileMaskDlgHeight"), 0), 480);
    TWndStateSaver::SetWorkAreaForTests(QRect());
}
