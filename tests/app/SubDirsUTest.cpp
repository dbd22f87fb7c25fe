/*
 * Tests TFrmSubDirs and GetFolderDepthStr. A depth of -1 means all levels, 0 means none, and
 * higher values select a level that is capped at 99. The tests check how SetFolderDepth sets the
 * radio choice, the level field and their enabled state, and how OnChange reports clicks, spin
 * steps and typed levels. They also check that the level edit takes digits only.
 */
#include "app/SubDirsU.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

TEST(SubDirsU, FolderDepthStr)
{
    // -1 and 0 have their own words; other values are shown as their level.
    EXPECT_EQ(GetFolderDepthStr(-1), QStringLiteral("Alle"));
    EXPECT_EQ(GetFolderDepthStr(0), QStringLiteral("Keine"));
    EXPECT_EQ(GetFolderDepthStr(1), QStringLiteral("Ebene 1"));
    EXPECT_EQ(GetFolderDepthStr(3), QStringLiteral("Ebene 3"));
}

TEST(SubDirsU, FolderDepthSetsTheChoice)
{
    struct Case {
        int set;
        int get;
        const char *checked;
        bool fieldEnabled;
        const char *shown;
    } cases[] = {
        {-1, -1, "rbTreeSubDirsAll", false, "1"},
        {0, 0, "rbTreeSubDirsNo", false, "1"},
        {1, 1, "rbTreeSubDirsDepth", true, "1"},
        {7, 7, "rbTreeSubDirsDepth", true, "7"},
        {99, 99, "rbTreeSubDirsDepth", true, "99"},
        {150, 99, "rbTreeSubDirsDepth", true, "99"},
        {-5, 1, "rbTreeSubDirsDepth", true, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        TFrmSubDirs frame;
        frame.SetFolderDepth(c.set);
        EXPECT_EQ(frame.FolderDepth(), c.get);
        auto *rb = frame.findChild<QRadioButton *>(QString::fromLatin1(c.checked));
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->isChecked());
        auto *edit = frame.findChild<QLineEdit *>(QStringLiteral("eTreeSubDirs"));
        auto *ud = frame.findChild<QSpinBox *>(QStringLiteral("udTreeSubDirs"));
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(ud, nullptr);
        EXPECT_EQ(edit->isEnabled(), c.fieldEnabled);
        EXPECT_EQ(ud->isEnabled(), c.fieldEnabled);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    }
}

TEST(SubDirsU, ChangesReportTheNewDepth)
{
    TFrmSubDirs frame;
    frame.SetFolderDepth(-1);
    QList<int> seen;
    // Every change reports the frame itself as Sender.
    frame.OnChange = [&](QObject *Sender) {
        EXPECT_EQ(Sender, &frame);
        seen << frame.FolderDepth();
    };
    frame.show();

    QTest::mouseClick(frame.rbTreeSubDirsNo, Qt::LeftButton);
    ASSERT_EQ(seen, QList<int>{0});
    frame.SetFolderDepth(4);
    // SetFolderDepth may report more than once, so only the last value is checked.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 4);
    seen.clear();
    // One spin step from 4 gives 5.
    frame.udTreeSubDirs->stepUp();
    EXPECT_EQ(seen, QList<int>{5});
    seen.clear();
    // Typing the level counts too.
    frame.eTreeSubDirs->selectAll();
    // After selectAll, typing "12" replaces the text and sets depth 12.
    QTest::keyClicks(frame.eTreeSubDirs, QStringLiteral("12"));
    EXPECT_EQ(frame.FolderDepth(), 12);
    EXPECT_EQ(seen.last(), 12);
    seen.clear();
    QTest::mouseClick(frame.rbTreeSubDirsAll, Qt::LeftButton);
    EXPECT_EQ(seen, QList<int>{-1});
}

TEST(SubDirsU, TheLevelTakesTwoDigitsOnly)
{
    TFrmSubDirs frame;
    frame.SetFolderDepth(3);
    frame.show();
    frame.eTreeSubDirs->selectAll();
    // Letters are dropped, and after "4" and "5" the "6" is refused. "a4x56" thus leaves "45".
    QTest::keyClicks(frame.eTreeSubDirs, QStringLiteral("a4x56"));
    EXPECT_EQ(frame.eTreeSubDirs->text(), QStringLiteral("45"));
    EXPECT_EQ(frame.FolderDepth(), 45);
}

TEST(SubDirsU, CtrlsEnabledDisablesChoicesAndLevel)
{
    TFrmSubDirs frame;
    frame.SetFolderDepth(2);
    // Disables the three choices and the spin box alike.
    frame.SetCtrlsEnabled(false);
    for (QRadioButton *rb : {frame.rbTreeSubDirsNo, frame.rbTreeSubDirsAll, frame.rbTreeSubDirsDepth})
        EXPECT_FALSE(rb->isEnabled());
    EXPECT_FALSE(frame.udTreeSubDirs->isEnabled());
    EXPECT_FALSE(frame.CtrlsEnabled());
    // The depth stays readable while disabled.
    EXPECT_EQ(frame.FolderDepth(), 2);
    frame.SetCtrlsEnabled(true);
    EXPECT_TRUE(frame.rbTreeSubDirsDepth->isEnabled());
    EXPECT_TRUE(frame.udTreeSubDirs->isEnabled());
    // The field's state still follows the choice: All disables the spin box again.
    frame.SetFolderDepth(-1);
    EXPECT_FALSE(frame.udTreeSubDirs->isEnabled());
}
