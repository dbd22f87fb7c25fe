/*
 * Checks that CaptionText drops single ampersands marking mnemonics, turns a doubled one into a
 * literal ampersand, drops a trailing lone one and keeps empty text empty.
 */
#include "app/DialogParts.h"

#include <gtest/gtest.h>

TEST(DialogParts, CaptionTextDropsMnemonicsAndKeepsDoubledAmpersands)
{
    const struct {
        const char *caption;
        const char *text;
    } cases[] = {
        {"&Hilfe", "Hilfe"},
        {"Drag && Drop", "Drag & Drop"},
        {"&Drag && &Drop", "Drag & Drop"},
        {"&&&Ja", "&Ja"},
        {"Ende&", "Ende"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CaptionText(QString::fromUtf8(c.caption)), QString::fromUtf8(c.text)) << c.caption;
}
