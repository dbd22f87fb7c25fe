/*
 * Tests the control helpers: key and text filters for number and path input, and access to combo,
 * spin, tree and radio group controls. It also covers list deletion after a confirmation, showing
 * the page that holds a control, alignment and column sizing, and message mapping. Two scope
 * helpers swap the message handler and the number separators for one test and restore them on
 * exit. This lets each test fix the answers and the comma and point separators it expects.
 */
#include "foundation/Dialogs.h"
#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/TavUtilListView.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Answers every box through the replaceable handler.
struct BoxHandler {
    // Holds the handler that was installed before, as returned by the setter, for the destructor
    // to reinstate.
    TMessageDlgHandler previous;
    explicit BoxHandler(TMessageDlgHandler h) : previous(SetMessageDlgHandler(std::move(h))) {}
    ~BoxHandler() { SetMessageDlgHandler(std::move(previous)); }
};

// Sets the program's decimal and thousands separators for one test.
struct Separators {
    // These are initialised before the constructor body runs, so they hold the settings that were
    // active before.
    QChar decimal = FormatSettings().DecimalSeparator;
    QChar thousands = FormatSettings().ThousandSeparator;
    Separators(QChar d, QChar t)
    {
        FormatSettings().DecimalSeparator = d;
        FormatSettings().ThousandSeparator = t;
    }
    ~Separators()
    {
        FormatSettings().DecimalSeparator = decimal;
        FormatSettings().ThousandSeparator = thousands;
    }
};

} // namespace

TEST(TavUtilControls, KeyFilters)
{
    Separators german(u',', u'.');
    enum Filter { Int, IntNeg, Float, Path };
    // Latin digits pass, and a minus passes only where negatives are allowed. The control codes 8,
    // 3, 22, 24 and 26 pass and 9 does not. With a comma decimal separator the point is refused.
    // Path input refuses quotes and wildcard, redirection and pipe characters but keeps letters
    // beyond ASCII.
    struct Case {
        Filter filter;
        char16_t key;
        bool accepted;
    } cases[] = {
        {Int, u'5', true}, {Int, u'-', false}, {IntNeg, u'-', true}, {Int, u'a', false}, {Int, 8, true},
        {Int, 3, true}, {Int, 22, true}, {Int, 24, true}, {Int, 26, true}, {Int, 9, false},
        {Int, u'\u0663', false},  // a digit above code 255
        {Float, u',', true}, {Float, u'.', false}, {Float, u'7', true}, {Float, u'-', false},
        {Path, u'"', false}, {Path, u'\\', true}, {Path, u':', true}, {Path, u'/', true}, {Path, u'*', false},
        {Path, u'?', false}, {Path, u'<', false}, {Path, u'>', false}, {Path, u'|', false}, {Path, 9, false},
        {Path, 8, true}, {Path, 22, true}, {Path, u'ä', true}, {Path, u'€', true},
    };
    // A rejected key is cleared to code 0 in place; an accepted one is left as it was.
    for (const Case &c : cases) {
        QChar key(c.key);
        bool r = false;
        switch (c.filter) {
        case Int: r = AcceptKeyInt(key, false); break;
        case IntNeg: r = AcceptKeyInt(key, true); break;
        case Float: r = AcceptKeyFloat(key, false); break;
        case Path: r = AcceptKeyPath(key); break;
        }
        EXPECT_EQ(r, c.accepted) << int(c.filter) << " " << int(c.key);
        EXPECT_EQ(key, c.accepted ? QChar(c.key) : QChar(0)) << int(c.filter) << " " << int(c.key);
    }
}

TEST(TavUtilControls, InputChecks)
{
    Separators german(u',', u'.');
    QLineEdit e;
    // An invalid text is cleared and an empty one stays. 4294967296, which is 2^32, fails the int
    // check but passes the 64-bit one, and a thousands point is allowed only when asked for.
    struct Case {
        int check;  // 0 int, 1 int with thousands, 2 int64, 3 float
        const char *text;
        bool kept;
    } cases[] = {
        {0, "123", true}, {0, "12a", false}, {0, "", true}, {0, "1.234", false}, {1, "1.234", true},
        {0, "4294967296", false}, {2, "4294967296", true}, {3, "1,5", true}, {3, " 1,5", false},
    };
    for (const Case &c : cases) {
        e.setText(QString::fromLatin1(c.text));
        switch (c.check) {
        case 0: AcceptIntEmpty(&e, false); break;
        case 1: AcceptIntEmpty(&e, true); break;
        case 2: AcceptInt64Empty(&e); break;
        case 3: AcceptFloatEmpty(&e); break;
        }
        EXPECT_EQ(e.text(), c.kept ? QString::fromLatin1(c.text) : QString()) << c.text;
    }
}

TEST(TavUtilControls, SmallControls)
{
    QComboBox cb;
    // With no current item the given default is returned; otherwise the current item's data is
    // returned.
    EXPECT_EQ(CB_GetObj(&cb, 42), 42);
    cb.addItem(QStringLiteral("a"), 7);
    cb.addItem(QStringLiteral("b"), 9);
    cb.setCurrentIndex(1);
    EXPECT_EQ(CB_GetObj(&cb, 42), 9);
    cb.setCurrentIndex(-1);
    EXPECT_EQ(CB_GetObj(&cb, 42), 42);

    QSpinBox ud;
    ud.setRange(1, 10);
    // Positions outside the range are clamped, and the shown text follows.
    UD_SetPosition(&ud, 25);
    EXPECT_EQ(ud.value(), 10);
    EXPECT_EQ(ud.text(), QStringLiteral("10"));
    UD_SetPosition(&ud, -3);
    EXPECT_EQ(ud.value(), 1);

    QTreeWidget tv;
    auto *root = new QTreeWidgetItem(&tv, {QStringLiteral("Root")});
    auto *child = new QTreeWidgetItem(root, {QStringLiteral("Größe")});
    // The search ignores case, so Ö in the key matches ö.
    new QTreeWidgetItem(&tv, {QStringLiteral("größe")});
    EXPECT_EQ(TV_Find(&tv, QStringLiteral("GRÖßE")), child);  // tree order: the child before the next root
    EXPECT_EQ(TV_Find(&tv, QStringLiteral("nix")), nullptr);

    QGroupBox group;
    auto *layout = new QVBoxLayout(&group);
    QRadioButton *rb[3];
    for (auto &b : rb)
        layout->addWidget(b = new QRadioButton(&group));
    rb[1]->setEnabled(false);
    EXPECT_TRUE(RG_ItemIsEnabled(&group, 0));
    EXPECT_FALSE(RG_ItemIsEnabled(&group, 1));
    // An index past the last button counts as not enabled.
    EXPECT_FALSE(RG_ItemIsEnabled(&group, 3));
}

TEST(TavUtilControls, ListBoxDeleteAsks)
{
    // Deleting the middle item selects the one that moved into its row, and deleting the last
    // selects the new last row. No keeps the list, and an index past the end asks nothing and
    // deletes nothing.
    struct Case {
        int index;
        int answer;
        bool selectNext;
        bool deleted;
        const char *items;
        int current;
        const char *question;
    } cases[] = {
        {1, mrYes, true, true, "ac", 1, "Eintrag \"b\" löschen?"},
        {2, mrYes, true, true, "ab", 1, "Eintrag \"c\" löschen?"},
        {1, mrNo, true, false, "abc", 0, "Eintrag \"b\" löschen?"},
        {3, mrYes, true, false, "abc", 0, ""},
    };
    for (const Case &c : cases) {
        QListWidget lb;
        lb.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        lb.setCurrentRow(0);
        QStringList asked;
        // Each question must be a Yes/No confirmation; the case decides the answer.
        BoxHandler handler([&](const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons) {
            asked.append(msg);
            EXPECT_EQ(type, mtConfirmation);
            EXPECT_EQ(buttons, MsgBtns(mbYes, mbNo));
            return c.answer;
        });
        EXPECT_EQ(LB_DelItem(&lb, c.index, c.selectNext), c.deleted);
        QString items;
        for (int i = 0; i < lb.count(); ++i)
            items += lb.item(i)->text();
        EXPECT_EQ(items, QString::fromLatin1(c.items));
        EXPECT_EQ(lb.currentRow(), c.current);
        EXPECT_EQ(asked.join(u'|'), QString::fromUtf8(c.question));
    }
}

TEST(TavUtilControls, SetActiveControlShowsItsPage)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    tabs->addTab(page1, QStringLiteral("Eins"));
    tabs->addTab(page2, QStringLiteral("Zwei"));
    auto *onTab = new QLineEdit(page2);
    auto *first = new QLineEdit(page1);
    auto *stack = new QStackedWidget;
    layout->addWidget(stack);
    auto *notePage1 = new QWidget;
    auto *notePage2 = new QWidget;
    stack->addWidget(notePage1);
    stack->addWidget(notePage2);
    auto *onNote = new QLineEdit(notePage2);
    auto *nested = new QStackedWidget(page2);
    auto *nestedPage = new QWidget;
    nested->addWidget(new QWidget);
    nested->addWidget(nestedPage);
    auto *deep = new QLineEdit(nestedPage);
    form.show();

    // The tab sheet and the stacked page are found separately. A control on a stack inside a tab
    // sheet has both, while a control on a plain stack has no tab sheet.
    EXPECT_EQ(GetParentTabSheet(onTab), page2);
    EXPECT_EQ(GetParentPage(onTab), nullptr);
    EXPECT_EQ(GetParentPage(onNote), notePage2);
    EXPECT_EQ(GetParentTabSheet(onNote), nullptr);
    EXPECT_EQ(GetParentTabSheet(deep), page2);
    EXPECT_EQ(GetParentPage(deep), nestedPage);
    EXPECT_EQ(GetParentTabSheet(&form), nullptr);

    int changes = 0;
    QObject::connect(tabs, &QTabWidget::currentChanged, [&] { ++changes; });
    // The tab switches to the control's sheet, and the control gets the focus.
    EXPECT_TRUE(SetActiveControl(&form, onTab));
    EXPECT_EQ(tabs->currentWidget(), page2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(form.focusWidget(), onTab);
    EXPECT_TRUE(SetActiveControl(&form, onTab));  // same page: no change event
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(SetActiveControl(&form, onNote));
    EXPECT_EQ(stack->currentWidget(), notePage2);
    EXPECT_EQ(form.focusWidget(), onNote);

    // Only the tab sheet is shown: a control on a hidden page inside it cannot take the focus.
    EXPECT_FALSE(SetActiveControl(&form, deep));
    EXPECT_EQ(nested->currentWidget(), nested->widget(0));

    first->setEnabled(false);
    // A disabled control cannot take focus, but its sheet is still brought to the front.
    EXPECT_FALSE(SetActiveControl(&form, first));
    EXPECT_EQ(tabs->currentWidget(), page1);
}

TEST(TavUtilControls, AlignAndMaximizeColumn)
{
    QWidget container;
    container.resize(300, 200);
    QWidget control(&container);
    control.resize(100, 50);
    // Centres horizontally: (300 − 100) / 2 = 100.
    CTRL_AlignCM(&control, &container, 25);
    EXPECT_EQ(control.pos(), QPoint(100, 38));  // 150 x 0.25 = 37.5, to even
    // A ratio of 0 puts the control at the left edge.
    CTRL_AlignC(&control, &container, 0.0);
    EXPECT_EQ(control.x(), 0);

    TListView lv;
    lv.setColumnCount(3);
    lv.resize(400, 200);
    lv.show();
    lv.header()->resizeSection(0, 50);
    lv.header()->resizeSection(1, 60);
    lv.header()->resizeSection(2, 70);
    // Column 1 takes all the client width except the scroll bar and the other columns: client −
    // scroll bar − (50 + 70).
    LV_MaximizeColumn(&lv, 1);
    EXPECT_FALSE(HasVertScrollBar(&lv));
    const int client = lv.viewport()->width();
    // The width set aside for a scroll bar is subtracted even though none is shown.
    EXPECT_EQ(ClientWidthWithoutScrollBar(&lv), client - GetScrollBarThickness());
    EXPECT_EQ(lv.header()->sectionSize(1), client - GetScrollBarThickness() - 120);
    EXPECT_EQ(lv.header()->sectionSize(0), 50);
}

TEST(TavUtilControls, AppMessageDlgGoesThroughTheService)
{
    struct Seen {
        QString msg;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
    };
    std::vector<Seen> seen;
    BoxHandler handler([&](const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons) {
        seen.push_back({msg, type, buttons});
        return int(mrOk);
    });
    // MB_ flags map to dialog type and buttons: a warning with OK, and a question with
    // Yes/No/Cancel giving a confirmation. The title does not reach the handler.
    AppMessageDlg(QStringLiteral("Text"), QStringLiteral("Titel"), MB_ICONWARNING | MB_OK);
    AppMessageDlg(QStringLiteral("Frage"), QString(), MB_ICONQUESTION | MB_YESNOCANCEL);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].msg, QStringLiteral("Text"));
    EXPECT_EQ(seen[0].type, mtWarning);
    EXPECT_EQ(seen[0].buttons, MsgBtn(mbOK));
    EXPECT_EQ(seen[1].type, mtConfirmation);
    EXPECT_EQ(seen[1].buttons, MsgBtns(mbYes, mbNo, mbCancel));
}
