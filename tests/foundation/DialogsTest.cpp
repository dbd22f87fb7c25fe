/*
 * Tests InputQuery through a scoped handler that stands in for the input box and records what it
 * was shown. The caller's value must change only when the handler answers OK. With no handler
 * scope active, InputQuery counts as cancelled and leaves the value alone.
 */
#include "foundation/Dialogs.h"

#include <gtest/gtest.h>

TEST(InputQuery, ValueChangesOnlyOnOk)
{
    struct Case {
        bool ok;
        const char *expected;
    } cases[] = {{true, "Neu"}, {false, "Alt"}};
    for (const Case &c : cases) {
        QString caption, prompt, shown;
        // Both cases type the same new text, so only the returned answer decides whether the
        // caller sees it.
        TInputQueryHandlerScope answer([&](const QString &Caption, const QString &Prompt, QString &Value) {
            caption = Caption;
            prompt = Prompt;
            shown = Value;
            Value = QStringLiteral("Neu");  // typed, then OK or Abbrechen
            return c.ok;
        });
        QString value = QStringLiteral("Alt");
        EXPECT_EQ(InputQuery(QStringLiteral("Vorlage umbenennen"), QStringLiteral("Neuer Name"), value), c.ok);
        EXPECT_EQ(caption, QStringLiteral("Vorlage umbenennen"));
        EXPECT_EQ(prompt, QStringLiteral("Neuer Name"));
        EXPECT_EQ(shown, QStringLiteral("Alt"));
        EXPECT_EQ(value, QString::fromUtf8(c.expected));
    }
}

TEST(InputQuery, WithoutAnyBoxIsCancel)
{
    QString value = QStringLiteral("/tmp");
    EXPECT_FALSE(InputQuery(QStringLiteral("Ordner ändern"), QStringLiteral("Ordner"), value));
    EXPECT_EQ(value, QStringLiteral("/tmp"));
}
