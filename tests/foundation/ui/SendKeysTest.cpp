/*
 * Drives the key sender into a focused widget and checks the key codes and modifiers that arrive.
 * It then checks that the system-font fix gives a form and its inheriting children the system
 * family, while a child's own family is left in place.
 */
#include "foundation/ui/SendKeys.h"
#include "foundation/ui/TavUtilFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Keeps every key press it receives, in arrival order, as a key code and modifier pair.
struct KeyRecorder : QWidget {
    QList<std::pair<int, Qt::KeyboardModifiers>> presses;
    void keyPressEvent(QKeyEvent *e) override { presses.append({e->key(), e->modifiers()}); }
};

}  // namespace

TEST(SendKeys, KeyPresses)
{
    KeyRecorder w;
    w.setFocusPolicy(Qt::StrongFocus);
    w.show();
    QApplication::setActiveWindow(&w);
    w.setFocus();
    // Without real focus the sent keys would land elsewhere and the counts below would fail, so
    // the test is skipped instead.
    if (QApplication::focusWidget() != &w)
        GTEST_SKIP() << "no focus on this platform";
    sendkey(QStringLiteral("[end]"));
    // The braces mark the caret as a modifier, so this sends c with Control; an upper-case letter
    // on its own arrives with Shift.
    sendkey(QStringLiteral("{^}c"));
    sendkey(QStringLiteral("A"));
    sendkey(QStringLiteral("[F12]"));
    ASSERT_EQ(w.presses.size(), 4);
    EXPECT_EQ(w.presses[0], std::make_pair(int(Qt::Key_End), Qt::KeyboardModifiers()));
    EXPECT_EQ(w.presses[1], std::make_pair(int(Qt::Key_C), Qt::KeyboardModifiers(Qt::ControlModifier)));
    EXPECT_EQ(w.presses[2], std::make_pair(int(Qt::Key_A), Qt::KeyboardModifiers(Qt::ShiftModifier)));
    EXPECT_EQ(w.presses[3], std::make_pair(int(Qt::Key_F12), Qt::KeyboardModifiers()));
    // Surrounding spaces are ignored when the name is looked up.
    EXPECT_EQ(KeyNameToVirtualKey(QStringLiteral(" NumPad7 ")), 103);
}

TEST(TavUtilFonts, FixSysGuiFont)
{
    QWidget form;
    QFont old(QStringLiteral("Old Sans"));
    old.setPointSize(23);
    form.setFont(old);
    auto *plain = new QLabel(&form);
    auto *other = new QLabel(&form);
    QFont of(QStringLiteral("Other Serif"));
    of.setPointSize(23);
    other->setFont(of);
    FixSysGuiFont(&form);
    const QFont sys = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(form.font().family(), sys.family());
    EXPECT_EQ(plain->font().family(), sys.family());
    EXPECT_FALSE(plain->testAttribute(Qt::WA_SetFont));
    // Its own family stays; the size it shared with the form follows.
    EXPECT_EQ(other->font().family(), QStringLiteral("Other Serif"));
    EXPECT_EQ(other->font().pointSizeF(), sys.pointSizeF());
}
