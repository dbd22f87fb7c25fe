/*
 * Checks the widget input box behind InputQuery. Once installed with SetInputQueryBox, it shows a
 * QInputDialog with the given title and label, the value prefilled, and OK and Abbrechen buttons.
 * The edited text goes back only on OK. A handler set through TInputQueryHandlerScope answers
 * before any box is shown.
 */
#include "foundation/Dialogs.h"
#include "foundation/ui/DialogsUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Installs the widget input box for the test and takes it away afterwards.
struct WidgetInputBox {
    WidgetInputBox() { SetInputQueryBox(ShowInputQueryBox); }
    ~WidgetInputBox() { SetInputQueryBox({}); }
};

// Returns the first visible button whose text is exactly this caption, or null.
QAbstractButton *button(QWidget *box, const QString &caption)
{
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
        if (b->text() == caption && b->isVisible())
            return b;
    return nullptr;
}

} // namespace

TEST(InputQueryBox, GermanButtonsAndPrefilledText)
{
    WidgetInputBox install;
    struct Case {
        const char *button;
        bool ok;
        const char *expected;
    } cases[] = {{"OK", true, "/tmp/neu"}, {"Abbrechen", false, "/tmp/alt"}};
    for (const Case &c : cases) {
        QString title, label, shown;
        bool buttonsThere = false;
        // The zero-delay timer fires only after InputQuery's modal loop is running, so by then the
        // dialog is the active modal widget. ASSERT_NE leaves only this lambda.
        QTimer::singleShot(0, qApp, [&] {
            auto *dlg = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            title = dlg->windowTitle();
            label = dlg->findChild<QLabel *>()->text();
            auto *edit = dlg->findChild<QLineEdit *>();
            shown = edit->text();
            edit->setText(QStringLiteral("/tmp/neu"));
            QAbstractButton *ok = button(dlg, QStringLiteral("OK"));
            QAbstractButton *cancel = button(dlg, QStringLiteral("Abbrechen"));
            buttonsThere = ok && cancel;
            QAbstractButton *press = button(dlg, QString::fromUtf8(c.button));
            // If the named button is missing, the dialog is rejected so the modal loop still ends
            // and the test cannot hang.
            if (press)
                press->click();
            else
                dlg->reject();
        });
        QString value = QStringLiteral("/tmp/alt");
        EXPECT_EQ(InputQuery(QStringLiteral("Ordner ändern"), QStringLiteral("Ordner"), value), c.ok);
        EXPECT_EQ(title, QStringLiteral("Ordner ändern"));
        EXPECT_EQ(label, QStringLiteral("Ordner"));
        EXPECT_EQ(shown, QStringLiteral("/tmp/alt"));
        EXPECT_TRUE(buttonsThere);
        // On Abbrechen the typed /tmp/neu is dropped and value keeps /tmp/alt.
        EXPECT_EQ(value, QString::fromUtf8(c.expected));
    }
}

TEST(InputQueryBox, TestHandlerComesFirst)
{
    WidgetInputBox install;
    TInputQueryHandlerScope answer([](const QString &, const QString &, QString &Value) {
        Value = QStringLiteral("Spalten");
        return true;
    });
    // No timer is queued here, so InputQuery must return without showing a modal dialog.
    QString value;
    EXPECT_TRUE(InputQuery(QStringLiteral("Vorlage umbenennen"), QStringLiteral("Neuer Name"), value));
    EXPECT_EQ(value, QStringLiteral("Spalten"));
}
