/*
 * Checks that assigning from a check list box replaces the old entries and turns each item's check
 * state into Ja or Nein.
 */
#include "foundation/TavLists.h"

#include <QListWidget>
#include <gtest/gtest.h>

TEST(TavListsUi, StringBoolListFromCheckListBox)
{
    TStringBoolList r;
    r.Add(QStringLiteral("alt"), true);
    QListWidget box;
    for (const char *t : {"eins", "zwei"}) {
        auto *it = new QListWidgetItem(QString::fromLatin1(t), &box);
        it->setCheckState(t[0] == 'z' ? Qt::Checked : Qt::Unchecked);
    }
    r.Assign(box);
    EXPECT_EQ(r.GetTextStr(), QStringLiteral("eins=Nein\r\nzwei=Ja\r\n"));
}
