#include "common/DialogAnswers.h"
#include "foundation/Dialogs.h"

#include <gtest/gtest.h>

TEST(InputQuery, ValueChangesOnlyOnOk)
{
    struct Case {
        bool ok;
        const char *expected;
    } cases[] = {{true, "Neu"}, {false, "Alt"}};
    for (const Case &c : cases) {
        TInputAnswer answer{c.ok, QStringLiteral("Neu")};  // typed, then OK or Abbrechen
        QString value = QStringLiteral("Alt");
        EXPECT_EQ(InputQuery(QStringLiteral("Vorlage umbenennen"), QStringLiteral("Neuer Name"), value), c.ok);
        EXPECT_EQ(answer.caption, QStringLiteral("Vorlage umbenennen"));
        EXPECT_EQ(answer.prompt, QStringLiteral("Neuer Name"));
        EXPECT_EQ(answer.shown, QStringLiteral("Alt"));
        EXPECT_EQ(value, QString::fromUtf8(c.expected));
    }
}

TEST(InputQuery, WithoutAnyBoxIsCancel)
{
    QString value = QStringLiteral("/tmp");
    EXPECT_FALSE(InputQuery(QStringLiteral("Ordner ändern"), QStringLiteral("Ordner"), value));
    EXPECT_EQ(value, QStringLiteral("/tmp"));
}
