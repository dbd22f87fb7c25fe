/*
 * Tests TListViewEdit, the record editor that sits between a list view and the fields of one
 * record. Host wires a four-name list and one line edit to it. List selections go to SelectItem,
 * any text change marks the record changed, and every handler appends a line to log, so tests
 * compare the exact order of load, query, post and cancel. Selections are deferred until a pause
 * ends; settle ends it at once by calling the timer handler. The tests cover deferral, saving or
 * discarding a changed record when leaving it, new records, cancel, delete, the message and count
 * texts, and search.
 */
#include "app/ListViewEdit.h"

#include "foundation/Dialogs.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A record editor as a dialog builds it: a list of names and one edit field.
struct Host {
    TListView lv;
    QLineEdit field;
    TListViewEdit edit;
    QStringList log;
    bool postCheck = true;
    bool postAnswer = true;

    Host()
    {
        lv.setColumnCount(1);
        for (const char *name : {"Anna", "Bert", "Carla", "Dora"})
            lv.AddItem(QString::fromLatin1(name));
        edit.SetListView(&lv);
        // The editor, not the list, decides when a selection loads, which is what lets it defer
        // loads and ask about unsaved changes first.
        lv.OnSelectItem = [this](TListView *, TListItem *Item, bool Selected) { edit.SelectItem(Item, Selected); };
        // Every text change marks the record changed, including the setText in the load handler.
        // The loading test nonetheless shows Changed false after a load.
        QObject::connect(&field, &QLineEdit::textChanged, [this] { edit.SetChanged(true); });
        // ByUser is logged as 1 or 0. "new 1" follows a New() call. "new 0" follows a two-item
        // delete or a search with several hits.
        edit.OnNew = [this](QObject *, bool ByUser) {
            log << QStringLiteral("new %1").arg(ByUser);
            field.clear();
        };
        edit.OnSelectItem = [this](QObject *, TListItem *Item) {
            log << QStringLiteral("load ") + Item->text(0);
            field.setText(Item->text(0));
        };
        // Setting postCheck false lets a test refuse a post the way a failed field check would.
        edit.OnPostCheck = [this](QObject *, TListItem *, bool &DoIt) {
            DoIt = postCheck;
            if (!DoIt)
                log << QStringLiteral("refused");
        };
        // Writes the field into the item being saved. For a new record, this is the row the editor
        // appended.
        edit.OnPost = [this](QObject *, TListItem *Item) {
            log << QStringLiteral("post ") + field.text();
            Item->setText(0, field.text());
        };
        // The reply to "save changes?" comes from postAnswer; the other flags are left as given.
        edit.OnPostQuery = [this](QObject *, TListItem *, bool &DoIt, bool &, bool) {
            log << QStringLiteral("query");
            DoIt = postAnswer;
        };
        edit.OnCancel = [this](QObject *, TListItem *Item) {
            log << QStringLiteral("cancel ") + (Item ? Item->text(0) : QStringLiteral("-"));
        };
    }

    void select(int index) { lv.setCurrentItem(lv.Items(index)); }
    // The pause ends.
    void settle() { edit.EvNewOrSelTimer(); }
    // selectAll first, so the typed text replaces the field; keyClicks emits real textChanged
    // signals.
    void type(const QString &text)
    {
        field.selectAll();
        QTest::keyClicks(&field, text);
    }
};

} // namespace

// Three selections within the pause load nothing. Ending the pause loads only the last one, and a
// second settle finds nothing pending.
TEST(ListViewEdit, ThreeSelectionsWithinThePauseLoadOnlyTheThird)
{
    Host h;
    h.select(0);
    h.select(1);
    h.select(2);
    EXPECT_TRUE(h.log.isEmpty());
    EXPECT_TRUE(h.edit.SelectPending());
    h.settle();
    EXPECT_EQ(h.log, QStringList{QStringLiteral("load Carla")});
    EXPECT_FALSE(h.edit.SelectPending());
    h.settle();  // nothing left to load
    EXPECT_EQ(h.log.size(), 1);
}

TEST(ListViewEdit, TheTimerEndsThePause)
{
    Host h;
    h.select(1);
    h.select(3);
    // Here the real timer ends the pause; the wait allows up to 5000 ms. Only the last selection,
    // "Dora", loads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.log.isEmpty(); }, 5000));
    EXPECT_EQ(h.log, QStringList{QStringLiteral("load Dora")});
}

TEST(ListViewEdit, LoadingDoesNotMarkTheRecordChangedTypingDoes)
{
    Host h;
    QStringList enables;
    // After a load both post and cancel are reported off. The first keystroke reports post on and
    // then cancel on.
    h.edit.OnEnablePost = [&](QObject *, bool on) { enables << QStringLiteral("post %1").arg(on); };
    h.edit.OnEnableCancel = [&](QObject *, bool on) { enables << QStringLiteral("cancel %1").arg(on); };
    h.select(1);
    h.settle();
    EXPECT_EQ(h.field.text(), QStringLiteral("Bert"));
    EXPECT_FALSE(h.edit.Changed());
    EXPECT_EQ(enables, (QStringList{QStringLiteral("post 0"), QStringLiteral("cancel 0")}));
    enables.clear();
    h.type(QStringLiteral("Berta"));
    EXPECT_TRUE(h.edit.Changed());
    EXPECT_EQ(enables.first(), QStringLiteral("post 1"));
    EXPECT_EQ(enables.at(1), QStringLiteral("cancel 1"));
}

TEST(ListViewEdit, LeavingAChangedRecordAsksToSave)
{
    struct Case {
        bool answer;
        QStringList log;
        const char *bert;
    } cases[] = {
        {true, {"load Bert", "query", "post Berta", "load Carla"}, "Berta"},
        {false, {"load Bert", "query", "cancel Bert", "load Carla"}, "Bert"},
    };
    // For both answers, leaving the changed "Bert" asks once. Yes posts "Berta" and sets
    // ChangedAnyTime; No cancels and leaves "Bert". Either way "Carla" loads next, the record is
    // unchanged and the list keeps four rows.
    for (const Case &c : cases) {
        Host h;
        h.postAnswer = c.answer;
        h.select(1);
        h.settle();
        h.type(QStringLiteral("Berta"));
        h.select(2);
        h.settle();
        EXPECT_EQ(h.log, c.log);
        EXPECT_EQ(h.lv.Items(1)->text(0), QString::fromLatin1(c.bert));
        EXPECT_EQ(h.lv.Count(), 4);
        EXPECT_EQ(h.edit.ChangedAnyTime(), c.answer);
        EXPECT_FALSE(h.edit.Changed());
    }
}

TEST(ListViewEdit, ARefusedPostKeepsTheRecord)
{
    Host h;
    h.select(1);
    h.settle();
    h.type(QStringLiteral("Berta"));
    // A refused post abandons the move to "Carla". Nothing loads, the typed text and the changed
    // mark stay.
    h.postCheck = false;
    h.select(2);
    h.settle();
    EXPECT_EQ(h.log, (QStringList{QStringLiteral("load Bert"), QStringLiteral("query"), QStringLiteral("refused")}));
    EXPECT_TRUE(h.edit.Changed());
    EXPECT_EQ(h.field.text(), QStringLiteral("Berta"));
    // Mended, it goes into the record it was typed for.
    h.postCheck = true;
    // A later Post() writes into "Bert", the record the text was typed for, and leaves the clicked
    // "Carla" alone.
    EXPECT_TRUE(h.edit.Post());
    EXPECT_EQ(h.lv.Items(1)->text(0), QStringLiteral("Berta"));
    EXPECT_EQ(h.lv.Items(2)->text(0), QStringLiteral("Carla"));
}

TEST(ListViewEdit, NewThenPostAppendsAndLoadsTheItem)
{
    Host h;
    h.select(0);
    h.settle();
    // New clears the list selection. The new record starts only when the pause ends, logged as a
    // user action.
    h.edit.New();
    EXPECT_TRUE(h.lv.selectedItems().isEmpty());
    h.settle();
    EXPECT_EQ(h.log.last(), QStringLiteral("new 1"));
    EXPECT_TRUE(h.field.text().isEmpty());
    EXPECT_TRUE(h.edit.ItemIsNew());
    h.type(QStringLiteral("Emil"));
    // Posting a new record appends it as row 4 and selects it. Once settled it loads as an
    // ordinary item, so ItemIsNew turns false.
    EXPECT_TRUE(h.edit.Post());
    ASSERT_EQ(h.lv.Count(), 5);
    EXPECT_EQ(h.lv.Items(4)->text(0), QStringLiteral("Emil"));
    EXPECT_TRUE(h.lv.Items(4)->isSelected());
    h.settle();
    EXPECT_EQ(h.log.last(), QStringLiteral("load Emil"));
    EXPECT_FALSE(h.edit.ItemIsNew());
}

TEST(ListViewEdit, CancelReloadsTheItem)
{
    Host h;
    h.select(2);
    h.settle();
    h.type(QStringLiteral("Carl"));
    // Cancel clears the changed mark at once and logs the current item; the reload follows with
    // the pause. mid(1) skips the first "load Carla".
    h.edit.Cancel();
    EXPECT_FALSE(h.edit.Changed());
    h.settle();
    EXPECT_EQ(h.field.text(), QStringLiteral("Carla"));
    EXPECT_EQ(h.log.mid(1), (QStringList{QStringLiteral("cancel Carla"), QStringLiteral("load Carla")}));
}

TEST(ListViewEdit, DeletingTwoItemsAsksOnceHighestIndexFirst)
{
    Host h;
    QStringList deleted;
    int queries = 0, afterDeletes = 0;
    // A non-null dummy start value, so the null check below proves the handler was called with
    // nullptr.
    TListItem *asked = reinterpret_cast<TListItem *>(1);
    h.edit.OnDeleteQuery = [&](QObject *, TListItem *Item, bool &) {
        ++queries;
        asked = Item;
    };
    h.edit.OnDelete = [&](QObject *, TListItem *Item) { deleted << Item->text(0); };
    h.edit.OnAfterDelete = [&](QObject *) { ++afterDeletes; };
    h.lv.Items(1)->setSelected(true);
    h.lv.Items(3)->setSelected(true);
    h.settle();
    // With two rows selected, the query runs once and without an item; the handler leaves DoIt as
    // given and the delete goes ahead. Items are deleted highest index first ("Dora", then
    // "Bert"), which leaves the lower row's index unchanged. OnAfterDelete runs once per item, and
    // a non-user new record follows.
    h.edit.Delete();
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(asked, nullptr);
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("Dora"), QStringLiteral("Bert")}));
    EXPECT_EQ(afterDeletes, 2);
    EXPECT_EQ(h.lv.Count(), 2);
    EXPECT_TRUE(h.edit.ChangedAnyTime());
    h.settle();
    EXPECT_EQ(h.log.last(), QStringLiteral("new 0"));
}

TEST(ListViewEdit, DeletingOneItemLoadsTheNext)
{
    Host h;
    bool doIt = false;
    h.edit.OnDeleteQuery = [&](QObject *, TListItem *Item, bool &DoIt) {
        EXPECT_EQ(Item->text(0), QStringLiteral("Bert"));
        DoIt = doIt;
    };
    h.select(1);
    h.settle();
    // The handler refuses first: nothing is deleted and ChangedAnyTime stays false.
    h.edit.Delete();  // refused
    EXPECT_EQ(h.lv.Count(), 4);
    EXPECT_FALSE(h.edit.ChangedAnyTime());
    doIt = true;
    h.type(QStringLiteral("Bertram"));
    // A changed record that is then deleted is not offered for saving. The next row, "Carla",
    // loads after the pause.
    h.edit.Delete();
    EXPECT_EQ(h.lv.Count(), 3);
    h.settle();
    EXPECT_EQ(h.log.last(), QStringLiteral("load Carla"));
    EXPECT_FALSE(h.log.contains(QStringLiteral("query")));  // a deleted record is not offered for saving
}

TEST(ListViewEdit, MessagesAndCounts)
{
    Host h;
    QString asked;
    TMessageDlgHandlerScope answer([&](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
        asked = Msg;
        return int(mrYes);
    });
    h.select(1);
    // For one selected row the question names the item with the singular word; for two rows it
    // gives the count with the plural word.
    EXPECT_TRUE(h.edit.DeleteQueryMsg(QStringLiteral("Eintrag"), QStringLiteral("Einträge"), nullptr));
    EXPECT_EQ(asked, QStringLiteral("Eintrag \"Bert\" aus Liste löschen?"));
    h.lv.Items(2)->setSelected(true);
    h.edit.DeleteQueryMsg(QStringLiteral("Eintrag"), QStringLiteral("Einträge"), nullptr);
    EXPECT_EQ(asked, QStringLiteral("2 Einträge aus Liste löschen?"));

    // Index -1 stands for a new record: "Neu / 4"; otherwise "2 / 4".
    EXPECT_EQ(h.edit.FormatItemsCount(-1, 4), QStringLiteral("Neu / 4"));
    EXPECT_EQ(h.edit.FormatItemsCount(2, 4), QStringLiteral("2 / 4"));
    QString multi;
    // With two rows selected, the long form gives the plural count over the total and fills multi
    // with a note on how many records a change affects.
    EXPECT_EQ(h.edit.FormatItemsCount(2, 4, multi, QStringLiteral("Neuer Eintrag"), QStringLiteral("Einträge"),
                                      QStringLiteral("Eintrag")),
              QStringLiteral("2 Einträge von 4"));
    EXPECT_EQ(multi, QStringLiteral("Geänderte Einstellungen wirken sich auf 2 Einträge aus."));
    h.select(1);
    // With one row selected it gives "Eintrag 2 von 4" and empties multi; index -1 gives the
    // new-record text.
    EXPECT_EQ(h.edit.FormatItemsCount(2, 4, multi, QStringLiteral("Neuer Eintrag"), QStringLiteral("Einträge"),
                                      QStringLiteral("Eintrag")),
              QStringLiteral("Eintrag 2 von 4"));
    EXPECT_TRUE(multi.isEmpty());
    EXPECT_EQ(h.edit.FormatItemsCount(-1, 4, multi, QStringLiteral("Neuer Eintrag"), QStringLiteral("Einträge"),
                                      QStringLiteral("Eintrag")),
              QStringLiteral("Neuer Eintrag"));
    h.lv.clearSelection();
    // With no selection, a single item gives "1 Eintrag".
    EXPECT_EQ(h.edit.FormatItemsCount(0, 1, multi, QStringLiteral("Neuer Eintrag"), QStringLiteral("Einträge"),
                                      QStringLiteral("Eintrag")),
              QStringLiteral("1 Eintrag"));
}

TEST(ListViewEdit, SearchRefillsAndLoadsASingleHit)
{
    Host h;
    const QStringList all{QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Carla"), QStringLiteral("Dora")};
    int refills = 0;
    // Refills the list with every name containing the search text ignoring case; an empty text
    // lists all four.
    h.edit.OnSearchAddFound = [&](QObject *, const QString &ToSearch) {
        ++refills;
        for (const QString &name : all)
            if (ToSearch.isEmpty() || name.contains(ToSearch, Qt::CaseInsensitive))
                h.lv.AddItem(name);
    };
    h.select(0);
    h.settle();
    h.log.clear();

    // A single hit is loaded and selected at once, unchanged, and no new record follows after the
    // pause.
    EXPECT_TRUE(h.edit.Search(QStringLiteral("ar")));  // Carla only
    ASSERT_EQ(h.lv.Count(), 1);
    EXPECT_EQ(h.log, QStringList{QStringLiteral("load Carla")});
    EXPECT_TRUE(h.lv.Items(0)->isSelected());
    EXPECT_FALSE(h.edit.Changed());
    h.settle();  // the silent new record does not come after it
    EXPECT_EQ(h.log.size(), 1);

    h.log.clear();
    // Several hits load nothing; the pause then starts a non-user new record.
    EXPECT_TRUE(h.edit.Search(QStringLiteral("a")));  // Anna, Carla, Dora
    EXPECT_EQ(h.lv.Count(), 3);
    EXPECT_TRUE(h.log.isEmpty());
    h.settle();
    EXPECT_EQ(h.log, QStringList{QStringLiteral("new 0")});

    // No hit returns false and leaves the list empty. An empty search lists all four again, also
    // returning false.
    EXPECT_FALSE(h.edit.Search(QStringLiteral("xyz")));
    EXPECT_EQ(h.lv.Count(), 0);
    EXPECT_FALSE(h.edit.Search(QString()));
    EXPECT_EQ(h.lv.Count(), 4);
    const int before = refills;
    // When all items are already listed, a second empty search does not call the refill handler.
    EXPECT_FALSE(h.edit.Search(QString()));  // all are listed already
    EXPECT_EQ(refills, before);
}

TEST(ListViewEdit, ClickingAnItemWhileANewRecordIsTypedSavesAndShowsTheNewOne)
{
    Host h;
    h.edit.New();
    h.settle();
    h.type(QStringLiteral("Emil"));
    // Clicking "Bert" while a new record is typed asks to save; Host answers Yes. The record is
    // posted and appended as row 4.
    h.select(1);  // "Ja" to saving
    ASSERT_EQ(h.lv.Count(), 5);
    EXPECT_EQ(h.lv.Items(4)->text(0), QStringLiteral("Emil"));
    // The saved record is what the list shows and what loads.
    ASSERT_EQ(h.lv.selectedItems().size(), 1);
    EXPECT_EQ(h.lv.selectedItems().first(), h.lv.Items(4));
    h.settle();
    EXPECT_EQ(h.log.mid(1), (QStringList{QStringLiteral("query"), QStringLiteral("post Emil"), QStringLiteral("load Emil")}));
    EXPECT_FALSE(h.edit.Changed());
}
