/*
 * Checks how combo box histories and radio button groups are saved to and loaded from an in-memory
 * ini section. It also checks how the most-recent list adds, moves and trims its entries.
 */
#include "foundation/TavIni.h"
#include "foundation/ui/TavIniUtilUi.h"

#include <QComboBox>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

const QString S = QStringLiteral("S");

// Returns a marker when the key is absent, so a missing entry shows up in the comparison.
QString stored(TTavIni &ini, const QString &key)
{
    return ini.ReadString(S, key, QStringLiteral("<fehlt>"));
}

}  // namespace

TEST(TavIniUtilUi, ComboHistory)
{
    QComboBox cb;
    for (int i = 0; i < 30; ++i)
        cb.addItem(QStringLiteral("Eintrag %1").arg(i));
    TTavIni ini(QString(), sifUnicode);
    ini.WriteString(S, QStringLiteral("25"), QStringLiteral("alt"));
    // Thirty items are counted, but only keys 0 to 20 are written, and the old key 25 is removed.
    CB_MRUSave(cb, ini, S);
    EXPECT_EQ(stored(ini, QStringLiteral("Count")), QStringLiteral("30"));
    EXPECT_EQ(stored(ini, QStringLiteral("20")), QStringLiteral("Eintrag 20"));
    EXPECT_FALSE(ini.ValueExists(S, QStringLiteral("21")));
    EXPECT_FALSE(ini.ValueExists(S, QStringLiteral("25")));

    QComboBox loaded;
    loaded.setEditable(true);
    CB_MRULoad(loaded, ini, S, true, QStringLiteral("leer"));
    // Those 21 stored entries are loaded, and the first becomes current.
    EXPECT_EQ(loaded.count(), 21);
    EXPECT_EQ(loaded.currentIndex(), 0);
    CB_MRULoad(loaded, ini, QStringLiteral("Nichts"), true, QStringLiteral("leer"));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.itemText(0), QStringLiteral("leer"));
    CB_MRULoad(loaded, ini, QStringLiteral("Nichts"), false, QString());
    EXPECT_EQ(loaded.count(), 0);

    QComboBox mru;
    for (int i = 0; i < 8; ++i)
        mru.addItem(QStringLiteral("e%1").arg(i));
    // E5 matches e5 regardless of case. That item moves to the front with its old spelling, items
    // 0 to 4 shift down by one and e6 stays at 6.
    CB_MRUAdd(mru, QStringLiteral("E5"), 8);
    EXPECT_EQ(mru.count(), 8);
    EXPECT_EQ(mru.itemText(0), QStringLiteral("e5"));
    EXPECT_EQ(mru.itemText(6), QStringLiteral("e6"));
    CB_MRUAdd(mru, QStringLiteral("neu"), 5);
    EXPECT_EQ(mru.count(), 5);
    EXPECT_EQ(mru.itemText(0), QStringLiteral("neu"));
    EXPECT_EQ(mru.currentIndex(), 0);
    // An empty string is not added.
    CB_MRUAdd(mru, QString(), 5);
    EXPECT_EQ(mru.count(), 5);
}

TEST(TavIniUtilUi, RadioGroup)
{
    QRadioButton a, b, c;
    a.setObjectName(QStringLiteral("rbA"));
    b.setObjectName(QStringLiteral("rbB"));
    c.setObjectName(QStringLiteral("rbC"));
    const QList<QRadioButton *> group{&a, &b, &c};
    b.setChecked(true);
    TTavIni ini(QString(), sifUnicode);
    INI_WriteRadioBtn(ini, S, QStringLiteral("R"), group);
    EXPECT_EQ(stored(ini, QStringLiteral("R")), QStringLiteral("rbB"));
    // Names match regardless of case, an unknown name leaves the checked button as it is, and a
    // missing key checks the default button.
    ini.WriteString(S, QStringLiteral("R"), QStringLiteral("RBC"));
    INI_ReadRadioBtn(ini, S, QStringLiteral("R"), &a, group);
    EXPECT_TRUE(c.isChecked());
    ini.WriteString(S, QStringLiteral("R"), QStringLiteral("rbX"));
    INI_ReadRadioBtn(ini, S, QStringLiteral("R"), &a, group);
    EXPECT_TRUE(c.isChecked());
    INI_ReadRadioBtn(ini, S, QStringLiteral("fehlt"), &a, group);
    EXPECT_TRUE(a.isChecked());
}
