/*
 * Reads and sets the selected encoding of a combo box by comparing the pointer each item carries
 * in Qt::UserRole; the pointer is only compared, never used to reach the encoding.
 */
#include "TavUtilEncodingUi.h"

#include <QComboBox>
#include <QVariant>

// ---------------------------------------------------------------- combo boxes

TEncoding *CB_GetEncoding(const QComboBox *ComboBox)
{
    if (!ComboBox || ComboBox->currentIndex() < 0)
        return nullptr;
    return static_cast<TEncoding *>(ComboBox->itemData(ComboBox->currentIndex(), Qt::UserRole).value<void *>());
}

void CB_SetEncoding(QComboBox *ComboBox, const TEncoding *Encoding)
{
    if (!ComboBox)
        return;
    for (int i = 0; i < ComboBox->count(); ++i) {
        if (ComboBox->itemData(i, Qt::UserRole).value<void *>() == Encoding) {
            ComboBox->setCurrentIndex(i);
            return;
        }
    }
    // An encoding that no item carries selects the first item, or no item when the box is empty.
    ComboBox->setCurrentIndex(ComboBox->count() > 0 ? 0 : -1);
}
