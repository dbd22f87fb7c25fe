/*
 * Exercises the LV_* list-view helpers against a real TListView holding items captioned with
 * single letters, each carrying a Tracked model object. Fixture builds the list and records every
 * OnSelectItem call. Its select() sets up a selection and focus silently, so each check sees only
 * the events of the call under test. Tracked objects log their destruction into Fixture::freed,
 * which lets the deletion tests prove which objects were freed and in what order. Answers replaces
 * the message box while it lives, answering every confirmation with a fixed result and recording
 * its text.
 */
#include "foundation/Dialogs.h"
#include "foundation/ui/TavUtilListView.h"
#include "platform/rtl/Classes.h"

#include <QHeaderView>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A model object that reports its end.
class Tracked : public TObject {
public:
    Tracked(QString name, QStringList *freed) : m_name(std::move(name)), m_freed(freed) {}
    ~Tracked() override { m_freed->append(m_name); }
    QString m_name;

private:
    QStringList *m_freed;
};

// One recorded OnSelectItem call; compared with == so a whole event sequence can be checked in one
// expectation.
struct Event {
    QString item;  // empty: no item
    bool selected;
    bool operator==(const Event &) const = default;
};

// Lets gtest print an Event readably in failure messages.
void PrintTo(const Event &e, std::ostream *os)
{
    *os << "{" << e.item.toStdString() << "," << e.selected << "}";
}

// A list view of five items "A".."E", each showing a model object.
struct Fixture {
    // Declared first so it is destroyed last, after the Tracked objects whose destructors still
    // append to it.
    QStringList freed;
    // The list items get only raw pointers from get(), so these objects must stay alive for as
    // long as LV_ItemData is read.
    std::vector<std::unique_ptr<Tracked>> objects;  // objects still owned by the test
    TListView lv;
    std::vector<Event> events;

    explicit Fixture(int count = 5)
    {
        // Two columns: the caption in column 0 and its lowercase copy in column 1, which
        // MoveSelectedItems later checks travels with the item.
        lv.setColumnCount(2);
        for (int i = 0; i < count; ++i) {
            const QString name(QChar(u'A' + i));
            objects.push_back(std::make_unique<Tracked>(name, &freed));
            lv.AddItem(name, {name.toLower()}, objects.back().get());
        }
        // Installed only after the items are added, so filling the list records no events.
        lv.OnSelectItem = [this](TListView *, TListItem *item, bool selected) {
            events.push_back({item ? item->text(0) : QString(), selected});
        };
    }
    // The items' captions in list order.
    QString order() const
    {
        QString s;
        for (int i = 0; i < lv.Count(); ++i)
            s += lv.Items(i)->text(0);
        return s;
    }
    QString selection() const
    {
        QString s;
        for (int i = 0; i < lv.Count(); ++i)
            if (lv.Items(i)->isSelected())
                s += lv.Items(i)->text(0);
        return s;
    }
    void select(const QList<int> &indexes, int focused = -1)
    {
        // The handler is taken out while the selection changes and put back afterwards, and the
        // log is cleared, so setup never appears in a test's expected events.
        auto handler = std::exchange(lv.OnSelectItem, nullptr);
        lv.clearSelection();
        for (int i : indexes)
            lv.Items(i)->setSelected(true);
        if (focused >= 0)
            lv.setCurrentItem(lv.Items(focused), 0, QItemSelectionModel::NoUpdate);
        lv.OnSelectItem = std::move(handler);
        events.clear();
    }
    // Ownership of the objects passes to the list view for tests that free data.
    void releaseObjects()
    {
        // release() gives up ownership without deleting, so the objects live on for the list view
        // to free; clear() then drops the emptied pointers so the fixture cannot delete them
        // again.
        for (auto &o : objects)
            o.release();
        objects.clear();
    }
};

// Answers every box and records its text.
struct Answers {
    QStringList asked;
    int answer;
    TMessageDlgHandler previous;
    explicit Answers(int a) : answer(a)
    {
        // The handler also checks that every question is a Yes/No confirmation; the previous
        // handler is kept so the destructor can restore it and no case leaks its answer into the
        // next.
        previous = SetMessageDlgHandler([this](const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons) {
            asked.append(msg);
            EXPECT_EQ(type, mtConfirmation);
            EXPECT_EQ(buttons, MsgBtns(mbYes, mbNo));
            return answer;
        });
    }
    ~Answers() { SetMessageDlgHandler(std::move(previous)); }
};

} // namespace

TEST(TavUtilListView, ItemsUpMovesItemsOneAndThreeOfFive)
{
    Fixture f;
    std::vector<QString> model{"A", "B", "C", "D", "E"};
    f.select({1, 3}, 3);
    std::vector<std::pair<int, int>> calls;
    // The callback mirrors each swap in model, so afterwards the list and the model can be
    // compared item by item.
    const bool ok = LV_ItemsUp(&f.lv, [&](int from, int to) {
        calls.emplace_back(from, to);
        std::swap(model[from], model[to]);
    });
    EXPECT_TRUE(ok);
    // Selected B (1) and D (3) each swap with the item above, top to bottom: ABCDE becomes BADCE.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 0}, {3, 2}}));
    EXPECT_EQ(f.order(), QStringLiteral("BADCE"));
    for (int i = 0; i < f.lv.Count(); ++i)
        EXPECT_EQ(f.lv.Items(i)->text(0), model[i]);
    EXPECT_EQ(f.selection(), QStringLiteral("BD"));
    EXPECT_EQ(LV_Focused(&f.lv), 2);  // the focused item D, at its new place
    EXPECT_TRUE(f.events.empty());
    ASSERT_TRUE(f.lv.OnSelectItem);  // put back afterwards
    EXPECT_EQ(LV_ItemData(f.lv.Items(0)), f.objects[1].get());  // model objects travel with their items

    // With the first item selected nothing moves.
    f.select({0, 2}, 2);
    calls.clear();
    EXPECT_FALSE(LV_ItemsUp(&f.lv, [&](int from, int to) { calls.emplace_back(from, to); }));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(f.order(), QStringLiteral("BADCE"));
}

TEST(TavUtilListView, ItemsDown)
{
    Fixture f;
    f.select({0, 2}, 0);
    std::vector<std::pair<int, int>> calls;
    EXPECT_TRUE(LV_ItemsDown(&f.lv, [&](int from, int to) { calls.emplace_back(from, to); }));
    // Here the swaps run bottom to top, C (2) first and then A (0), turning ABCDE into BADCE.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{2, 3}, {0, 1}}));
    EXPECT_EQ(f.order(), QStringLiteral("BADCE"));
    EXPECT_EQ(f.selection(), QStringLiteral("AC"));
    // The focus follows A from index 0 to 1.
    EXPECT_EQ(LV_Focused(&f.lv), 1);

    // The last item selected: nothing moves, also with others selected.
    f.select({1, 4}, 4);
    calls.clear();
    EXPECT_FALSE(LV_ItemsDown(&f.lv, [&](int from, int to) { calls.emplace_back(from, to); }));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(f.order(), QStringLiteral("BADCE"));
}

TEST(TavUtilListView, MoveItem)
{
    struct Case {
        int from, to;
        bool ok;
        const char *order;
        int focused;
    } cases[] = {
        {0, 3, true, "BCDAE", 3},
        {3, 0, true, "DABCE", 0},
        {2, 2, false, "ABCDE", -1},
        {5, 0, false, "ABCDE", -1},
        {-1, 0, false, "ABCDE", -1},
        {1, -4, true, "BACDE", 0},  // a negative target counts as 0
        {1, 9, true, "ACDEB", 4},   // beyond the end: the last place
    };
    // Each case starts from a fresh ABCDE; a successful move leaves the moved item focused and
    // selected at its new index, e.g. 1 -> 9 puts B last as ACDEB with focus 4, while from == to
    // or a source outside 0..4 changes nothing.
    for (const Case &c : cases) {
        Fixture f;
        EXPECT_EQ(LV_MoveItem(&f.lv, c.from, c.to), c.ok) << c.from << "->" << c.to;
        EXPECT_EQ(f.order(), QString::fromLatin1(c.order)) << c.from << "->" << c.to;
        if (c.ok) {
            EXPECT_EQ(LV_Focused(&f.lv), c.focused);
            EXPECT_TRUE(f.lv.Items(c.focused)->isSelected());
        }
    }

    Fixture f;
    f.select({2}, 2);
    // With only C selected, LV_ItemUp swaps it with B: ABCDE becomes ACBDE.
    EXPECT_TRUE(LV_ItemUp(&f.lv));
    EXPECT_EQ(f.order(), QStringLiteral("ACBDE"));
    f.select({4}, 4);
    EXPECT_FALSE(LV_ItemDown(&f.lv));
    // With nothing selected there is nothing to move, and moving to the top is reported as
    // impossible.
    f.select({});
    EXPECT_FALSE(LV_ItemUp(&f.lv));
    EXPECT_FALSE(LV_ItemsTopPossible(&f.lv));
}

TEST(TavUtilListView, DelItemsEx)
{
    struct Case {
        const char *name;
        QList<int> selected;
        QString refused;  // captions the callback refuses
        bool withCallback;
        int answer;       // of the confirmation, mrNone: no confirmation
        TDelItemResult result;
        const char *order;
        const char *question;
    } cases[] = {
        {"one refused", {0, 2, 4}, "C", true, mrNone, diYesPartial, "BCD", ""},
        {"all refused", {0, 2, 4}, "ACE", true, mrNone, diYesNone, "ABCDE", ""},
        {"none refused", {0, 2, 4}, "", true, mrNone, diYesAll, "BD", ""},
        {"no callback", {1, 2}, "", false, mrNone, diYesAll, "ADE", ""},
        {"nothing selected", {}, "", true, mrYes, diNo, "ABCDE", ""},
        {"answered no", {0, 1}, "", true, mrNo, diNo, "ABCDE", "2 Einträge aus der Liste löschen?"},
        {"answered yes", {0, 1}, "", true, mrYes, diYesAll, "CDE", "2 Einträge aus der Liste löschen?"},
        {"single item", {3}, "", true, mrYes, diYesAll, "ABCE", "Eintrag \"D\" aus der Liste löschen?"},
    };
    // Example: "one refused" selects A, C and E and the callback refuses C, so only A and E go,
    // leaving BCD with diYesPartial; when all are refused nothing changes and the result is
    // diYesNone.
    for (const Case &c : cases) {
        Fixture f;
        // The objects go to the list view because these calls make it free the data of every item
        // it deletes.
        f.releaseObjects();
        f.select(c.selected);
        Answers answers(c.answer);
        QStringList visited;
        TDelItemFunc func = [&](TListItem *item) {
            visited.append(item->text(0));
            return !c.refused.contains(item->text(0));
        };
        // A confirmation is asked only in cases with an answer; "nothing selected" still returns
        // diNo without any question, as its expected question text is empty.
        const TDelItemResult r =
            LV_DelItemsEx(&f.lv, c.answer != mrNone, true, c.withCallback ? func : TDelItemFunc());
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(f.order(), QString::fromUtf8(c.order)) << c.name;
        EXPECT_EQ(answers.asked.join(u'|'), QString::fromUtf8(c.question)) << c.name;
        // Exactly the deleted items' objects are freed; the rest stay with their items.
        QString deleted;
        // E.g. "none refused" deletes A, C and E, so the freed log must read ECA.
        for (QChar ch : QStringLiteral("ABCDE"))
            if (!f.order().contains(ch))
                deleted += ch;
        std::reverse(deleted.begin(), deleted.end());  // deleted from the last to the first
        EXPECT_EQ(f.freed.join(QString()), deleted) << c.name;
        // The surviving items still hold their objects, which the test deletes itself; the list is
        // then cleared so no item keeps a pointer to a deleted object.
        for (int i = 0; i < f.lv.Count(); ++i) {
            auto *obj = dynamic_cast<Tracked *>(LV_ItemData(f.lv.Items(i)));
            ASSERT_TRUE(obj) << c.name;
            EXPECT_EQ(obj->m_name, f.lv.Items(i)->text(0)) << c.name;
            delete obj;
        }
        f.lv.clear();
    }
}

TEST(TavUtilListView, DelItemExAsksBeforeTheCallback)
{
    struct Case {
        const char *name;
        int index;
        int answer;
        bool allow;
        TDelItemResult result;
        bool called;
        const char *order;
        const char *selection;
    } cases[] = {
        {"answered no", 2, mrNo, true, diNo, false, "ABCDE", ""},
        {"answered yes", 2, mrYes, true, diYesAll, true, "ABDE", "D"},
        {"refused after yes", 2, mrYes, false, diYesNone, true, "ABCDE", ""},
        {"last item", 4, mrYes, true, diYesAll, true, "ABCD", "D"},
    };
    for (const Case &c : cases) {
        Fixture f;
        Answers answers(c.answer);
        std::vector<QString> model{"A", "B", "C", "D", "E"};
        bool called = false;
        // The third argument asks for confirmation and the fourth, false, leaves the data alone;
        // the callback finds the item's index in the list, so it runs while the item is still
        // there.
        const TDelItemResult r = LV_DelItemEx(&f.lv, c.index, true, false, [&](TListItem *item) {
            called = true;
            EXPECT_EQ(answers.asked.size(), 1) << "asked before the model changes";
            if (c.allow)
                model.erase(model.begin() + f.lv.indexOfTopLevelItem(item));
            return c.allow;
        });
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(called, c.called) << c.name;
        EXPECT_EQ(answers.asked,
                  QStringList{QStringLiteral("Eintrag \"%1\" aus der Liste löschen?").arg(QChar(u'A' + c.index))})
            << c.name;
        EXPECT_EQ(f.order(), QString::fromLatin1(c.order)) << c.name;
        EXPECT_EQ(int(model.size()), f.lv.Count()) << c.name;
        // After deleting C, the item that moved into its place, D, is selected; after deleting the
        // last item E, the new last item D is selected.
        EXPECT_EQ(f.selection(), QString::fromLatin1(c.selection)) << c.name;
        EXPECT_TRUE(f.freed.isEmpty()) << c.name;  // without FreeData nothing is freed
    }

    Fixture f;
    Answers answers(mrYes);
    // Index 5 is past the end of five items: diNo, and no question is asked.
    EXPECT_EQ(LV_DelItemEx(&f.lv, 5, true, true), diNo);
    EXPECT_TRUE(answers.asked.isEmpty());
    f.releaseObjects();
    // Without confirmation and with data freed, A's object is deleted at once; the rest were
    // released, so the test deletes them itself.
    EXPECT_TRUE(LV_DelItem(&f.lv, 0, false, true));
    EXPECT_EQ(f.freed, QStringList{QStringLiteral("A")});
    EXPECT_TRUE(answers.asked.isEmpty());
    for (int i = 0; i < f.lv.Count(); ++i)
        delete LV_ItemData(f.lv.Items(i));
}

TEST(TavUtilListView, SelectionEvents)
{
    Fixture empty(0);
    LV_SelAll(&empty.lv);
    // Even an empty list reports one event, with no item and not selected.
    EXPECT_EQ(empty.events, (std::vector<Event>{{QString(), false}}));

    Fixture f;
    f.select({});
    LV_SelAll(&f.lv);
    EXPECT_EQ(f.selection(), QStringLiteral("ABCDE"));
    // Selecting all reports a single event for the first item, not one per item, and the focus
    // ends at 0.
    EXPECT_EQ(f.events, (std::vector<Event>{{"A", true}}));
    EXPECT_EQ(LV_Focused(&f.lv), 0);

    f.select({2, 3}, 3);
    LV_SelAll(&f.lv);
    EXPECT_EQ(f.events, (std::vector<Event>{{"A", true}}));  // the first selected item after all
    // An existing focus, here D at 3, is kept.
    EXPECT_EQ(LV_Focused(&f.lv), 3);

    f.events.clear();
    LV_SelNone(&f.lv);
    EXPECT_EQ(f.selection(), QString());
    EXPECT_EQ(f.events, (std::vector<Event>{{QString(), false}}));
    f.events.clear();
    LV_SelNone(&f.lv);  // nothing selected: no event
    EXPECT_TRUE(f.events.empty());

    f.select({1, 3});
    // Inverting selects A, C and E and reports one event for each of the five items.
    LV_SelInvert(&f.lv);
    EXPECT_EQ(f.selection(), QStringLiteral("ACE"));
    EXPECT_EQ(f.events.size(), 5u);

    EXPECT_EQ(LV_FirstSelected(&f.lv), 0);
    EXPECT_EQ(LV_LastSelected(&f.lv), 4);
    f.select({});
    // Index 5 lies past the last item, so the previous one, E, is selected; a larger index such as
    // 9 also ends on E.
    LV_SelectThisOrPrev(&f.lv, 5);
    EXPECT_EQ(f.selection(), QStringLiteral("E"));
    LV_SelectThisOrPrev(&f.lv, 9);
    EXPECT_EQ(f.selection(), QStringLiteral("E"));
}

TEST(TavUtilListView, MoveSelectedItems)
{
    {
        Fixture f;
        f.select({1, 3}, 3);
        // Within one list the moved items land behind the item at the target index: B and D leave
        // and follow E, giving ACEBD with focus on D.
        LV_MoveSelectedItems(&f.lv, 4);
        EXPECT_EQ(f.order(), QStringLiteral("ACEBD"));
        EXPECT_EQ(f.selection(), QStringLiteral("BD"));
        EXPECT_EQ(LV_Focused(&f.lv), 4);
        EXPECT_EQ(LV_ItemData(f.lv.Items(3)), f.objects[1].get());
        EXPECT_EQ(f.lv.Items(3)->text(1), QStringLiteral("b"));
        EXPECT_TRUE(f.events.empty());
        EXPECT_TRUE(f.freed.isEmpty());
    }
    {
        Fixture f;
        f.select({3, 4}, 4);
        // The same rule with target 0 puts D and E behind A: ADEBC.
        LV_MoveSelectedItems(&f.lv, 0);
        EXPECT_EQ(f.order(), QStringLiteral("ADEBC"));
        f.select({0});
        LV_MoveSelectedItems(&f.lv, -1);  // outside the list: to the end
        EXPECT_EQ(f.order(), QStringLiteral("DEBCA"));
    }
    {
        Fixture src, dest(2);
        src.select({0, 2});
        // Into another list the target is the insert position: A and C go in before dest's item 1,
        // so AB becomes AACB, and the source loses them.
        LV_MoveSelectedItems(&src.lv, &dest.lv, 1);
        EXPECT_EQ(src.order(), QStringLiteral("BDE"));
        EXPECT_EQ(dest.order(), QStringLiteral("AACB"));
        EXPECT_EQ(LV_ItemData(dest.lv.Items(1)), src.objects[0].get());
        src.select({0});
        // -1 appends at the end: B joins dest as AACBB.
        LV_MoveSelectedItems(&src.lv, &dest.lv, -1);
        EXPECT_EQ(dest.order(), QStringLiteral("AACBB"));
    }
}

TEST(TavUtilListView, FindSubItemsSortArrow)
{
    Fixture f;
    f.lv.Items(2)->setText(0, QStringLiteral("Größe"));
    // The search ignores case (RÖ matches rö) but does not fold ß into SS.
    EXPECT_EQ(LV_IndexOfPart(&f.lv, QStringLiteral("RÖSS"), 0), -1);
    // A negative start searches from the first item; starting at 3 skips item 2 and finds nothing.
    EXPECT_EQ(LV_IndexOfPart(&f.lv, QStringLiteral("RÖß"), -3), 2);
    EXPECT_EQ(LV_IndexOfPart(&f.lv, QStringLiteral("rö"), 3), -1);

    // Sub-item 3 is column 4, since column 0 holds the caption; the item grows to five columns and
    // keeps its existing sub-item.
    LV_SubItemCaption(f.lv.Items(0), 3, QStringLiteral("x"));
    EXPECT_EQ(f.lv.Items(0)->columnCount(), 5);
    EXPECT_EQ(f.lv.Items(0)->text(4), QStringLiteral("x"));
    EXPECT_EQ(f.lv.Items(0)->text(1), QStringLiteral("a"));

    LV_ShowSortArrow(&f.lv, 1, false);
    EXPECT_EQ(f.lv.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(f.lv.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    LV_ShowSortArrow(&f.lv, 0, true, true);  // another column: left alone
    EXPECT_EQ(f.lv.header()->sortIndicatorSection(), 1);
    // Called for the arrow's own column with the last argument true, it moves the arrow off column
    // 1.
    LV_ShowSortArrow(&f.lv, 1, true, true);
    EXPECT_NE(f.lv.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(f.order(), QStringLiteral("ABGrößeDE"));  // the arrow never sorts
}
