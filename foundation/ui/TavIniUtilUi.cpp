/*
 * Stores and restores controls in a settings store. The checked radio button is kept by its
 * objectName, and a combo box's items are kept as numbered keys. CB_MRUAdd keeps the list newest
 * first, CB_MRUSave writes it in that order, and CB_MRULoad reads it back the same way.
 */
#include "TavIniUtilUi.h"

#include "foundation/TavUtilConvert.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

// ---------------------------------------------------------------- radio buttons

void INI_WriteRadioBtn(TCustomIniFile &Ini, const QString &Section, const QString &Key,
                       const QList<QRadioButton *> &RadioButtons)
{
    for (QRadioButton *b : RadioButtons)
        if (b && b->isChecked()) {
            Ini.WriteString(Section, Key, b->objectName());
            return;
        }
}

void INI_ReadRadioBtn(TCustomIniFile &Ini, const QString &Section, const QString &Key, QRadioButton *Default,
                      const QList<QRadioButton *> &RadioButtons)
{
    // The stored name is matched without regard to case. The first match is checked, and when
    // nothing matches, no button changes.
    const QString name = Ini.ReadString(Section, Key, Default ? Default->objectName() : QString());
    for (QRadioButton *b : RadioButtons)
        if (b && AnsiSameText(b->objectName(), name)) {
            b->setChecked(true);
            return;
        }
}

// ---------------------------------------------------------------- combo-box histories

namespace {
constexpr int kMaxMruKeys = 21;
}

void CB_MRUSave(QComboBox &ComboBox, TCustomIniFile &Ini, const QString &Section)
{
    // Erasing first removes keys left by a longer earlier list.
    Ini.EraseSection(Section);
    // Count is the full item count even above 21, but only the first 21 items are written and
    // CB_MRULoad reads no more.
    Ini.WriteInteger(Section, QStringLiteral("Count"), ComboBox.count());
    for (int i = 0; i < ComboBox.count() && i < kMaxMruKeys; ++i)
        Ini.WriteString(Section, IntToStr(i), ComboBox.itemText(i));
}

void CB_MRULoad(QComboBox &ComboBox, TCustomIniFile &Ini, const QString &Section, bool SelectFirst,
                const QString &AddIfEmpty)
{
    ComboBox.clear();
    const int count = Ini.ReadInteger(Section, QStringLiteral("Count"), 0);
    for (int i = 0; i < count && i < kMaxMruKeys; ++i) {
        const QString s = Ini.ReadString(Section, IntToStr(i), QString());
        // Empty values are skipped, so the list can come back shorter than Count.
        if (!s.isEmpty())
            ComboBox.addItem(s);
    }
    if (ComboBox.count() == 0 && !AddIfEmpty.isEmpty())
        ComboBox.addItem(AddIfEmpty);
    // -1 leaves no item selected.
    ComboBox.setCurrentIndex(SelectFirst && ComboBox.count() > 0 ? 0 : -1);
    // The caret goes to the end of the edit text.
    if (QLineEdit *e = ComboBox.lineEdit())
        e->end(false);
}

void CB_MRUAdd(QComboBox &ComboBox, const QString &Add, int MaxMRU)
{
    if (Add.isEmpty())
        return;
    // MatchFixedString matches the whole text without regard to case; the existing item moves to
    // the top with its own text and data.
    const int i = ComboBox.findText(Add, Qt::MatchFixedString);
    if (i >= 0) {
        const QString existing = ComboBox.itemText(i);
        const QVariant data = ComboBox.itemData(i);
        ComboBox.removeItem(i);
        ComboBox.insertItem(0, existing, data);
    } else {
        ComboBox.insertItem(0, Add);
        // Trimming happens only for a new item and never below one: with MaxMRU 3 and items a, b,
        // c, adding d gives d, a, b.
        while (ComboBox.count() > MaxMRU && ComboBox.count() > 1)
            ComboBox.removeItem(ComboBox.count() - 1);
    }
    ComboBox.setCurrentIndex(0);
}
