/*
 * Checks that encodings are stored as pointers in combo item data and found again by pointer. It
 * expects nullptr when nothing is current, and the first item chosen for an encoding that is not
 * in the list.
 */
#include "foundation/ui/TavUtilEncodingUi.h"

#include <QComboBox>
#include <gtest/gtest.h>

TEST(TavUtilEncodingUi, ComboBoxAccess)
{
    QComboBox cb;
    EXPECT_EQ(CB_GetEncoding(&cb), nullptr);
    CB_SetEncoding(&cb, TEncoding::UTF8());
    // An empty box stays without a current item.
    EXPECT_EQ(cb.currentIndex(), -1);
    for (TEncoding *e : {TEncoding::UTF8(), TEncodingTav2::GetUTF8woBOM(), TEncoding::ANSI()})
        cb.addItem(EncodingToCaption(e), QVariant::fromValue(static_cast<void *>(e)));
    CB_SetEncoding(&cb, TEncoding::ANSI());
    EXPECT_EQ(cb.currentIndex(), 2);
    EXPECT_EQ(CB_GetEncoding(&cb), TEncoding::ANSI());
    CB_SetEncoding(&cb, TEncodingTav2::GetUTF8woBOM());
    EXPECT_EQ(CB_GetEncoding(&cb), TEncodingTav2::GetUTF8woBOM());
    CB_SetEncoding(&cb, TEncoding::Unicode());  // not in the list: first item
    EXPECT_EQ(cb.currentIndex(), 0);
    cb.setCurrentIndex(-1);
    EXPECT_EQ(CB_GetEncoding(&cb), nullptr);
}
