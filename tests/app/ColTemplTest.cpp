/*
 * Tests the column-template dialog by driving its buttons, list box and radio buttons the way a
 * user would. Each test fills a three-entry template list, gives it and a current column choice to
 * the dialog, and shows the dialog. Message boxes and the rename input box go to scoped handlers.
 * These handlers record the texts the dialog shows and return a preset answer, so the dialog's
 * questions and their outcome can be checked without a real window. The expectations cover the
 * order of columns, list positions and which buttons are enabled.
 */
#include "app/ColTempl.h"

#include "foundation/Dialogs.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fills three templates: "Namen" with one column, "Größen" and "Musik" with two each. Index 1
// ("Größen") is marked as last chosen, and the first test expects that row preselected.
void fillTemplates(TColTemplates &list)
{
    // Each entry pairs a name with column kinds added in the listed order, and kinds() later
    // compares against exactly that order.
    struct {
        const char *name;
        std::initializer_list<TFileSelType> cols;
    } defs[] = {
        {"Namen", {fstFileNameExtReal}},
        {"Größen", {fstFileNameExtReal, fstFileSizeBytes}},
        {"Musik", {fstFileNameExtReal, fstMmDuration}},
    };
    for (const auto &d : defs) {
        auto t = std::make_unique<TColTemplate>(QString::fromUtf8(d.name));
        for (TFileSelType k : d.cols)
            t->Cols().Add(k);
        list.Add(std::move(t));
    }
    list.LastSelected = 1;
}

// Collects the list box texts top to bottom so a whole list can be compared in one expectation.
QStringList names(const QListWidget *lb)
{
    QStringList l;
    for (int i = 0; i < lb->count(); ++i)
        l << lb->item(i)->text();
    return l;
}

// Reduces a column list to its kinds in order, since the tests check both which columns a template
// keeps and their order.
QList<TFileSelType> kinds(const TFileSelTypeList &cols)
{
    QList<TFileSelType> l;
    for (const TFileSel *c : cols)
        l << c->Value;
    return l;
}

// The handler is held by a TMessageDlgHandlerScope member and lives as long as the Boxes object.
// Each test therefore declares Boxes before Dialog, so every box the dialog raises is recorded.
struct Boxes {
    QStringList texts;
    // Confirmations are accepted unless a test sets another answer before the click.
    int answer = mrYes;
    TMessageDlgHandlerScope scope{[this](const QString &Msg, TMsgDlgType, TMsgDlgButtons) {
        texts << Msg;
        return answer;
    }};
};

// The active columns are size then name. That is the reverse of the "Größen" template and differs
// from "Musik", so overwriting a template with them is visible in the result.
struct Dialog {
    TColTemplates original;
    TFileSelTypeList used;
    TColTemplDlg dlg;
    Dialog()
    {
        fillTemplates(original);
        used.Add(fstFileSizeBytes);
        used.Add(fstFileNameExtReal);
        dlg.SetColTemplates(original);
        dlg.SetActCols(used);
        dlg.show();
    }
};

} // namespace

TEST(ColTempl, ShowsTheTemplatesWithTheLastChosenSelected)
{
    Dialog d;
    EXPECT_EQ(d.dlg.windowTitle(), QStringLiteral("Spalten-Vorlagen"));
    EXPECT_EQ(names(d.dlg.lbTemplate), (QStringList{QStringLiteral("Namen"), QStringLiteral("Größen"), QStringLiteral("Musik")}));
    EXPECT_EQ(d.dlg.lbTemplate->currentRow(), 1);
    EXPECT_TRUE(d.dlg.rbSave->isChecked());
    EXPECT_FALSE(d.dlg.eTemplatesSaveAs->isEnabled());
    EXPECT_TRUE(d.dlg.btnRename->isEnabled());
    // Choosing "save as" is what enables the new-name field.
    d.dlg.rbSaveAs->click();
    EXPECT_TRUE(d.dlg.eTemplatesSaveAs->isEnabled());
    // Without a selected row, both rename and delete are disabled.
    d.dlg.lbTemplate->clearSelection();
    EXPECT_FALSE(d.dlg.btnRename->isEnabled());
    EXPECT_FALSE(d.dlg.btnDelete->isEnabled());
}

// With no row selected, Save only explains what to do. With row 2 selected it asks before
// overwriting "Musik".
TEST(ColTempl, SavingIntoAnExistingTemplate)
{
    Boxes boxes;
    Dialog d;
    d.dlg.lbTemplate->clearSelection();
    d.dlg.btnSave->click();
    EXPECT_EQ(boxes.texts.last(),
              QStringLiteral("Bitte wählen Sie unter \"Vorlage\" einen Vorlagennamen, unter dem die aktuelle "
                             "Spaltenauswahl gespeichert werden soll. Oder speichern Sie die Spalten als neue Vorlage."));
    // No is tried first, so the template still holds its own columns when Yes is tried on the same
    // dialog.
    for (int answer : {int(mrNo), int(mrYes)}) {
        boxes.answer = answer;
        d.dlg.lbTemplate->setCurrentRow(2);
        d.dlg.btnSave->click();
        EXPECT_EQ(boxes.texts.last(), QStringLiteral("Möchten Sie die Vorlage \"Musik überschreiben?\""));
        // Yes replaces Musik's columns with the active ones in their given order (size, name). No
        // leaves name and duration.
        const QList<TFileSelType> expected = answer == mrYes ? QList<TFileSelType>{fstFileSizeBytes, fstFileNameExtReal}
                                                             : QList<TFileSelType>{fstFileNameExtReal, fstMmDuration};
        EXPECT_EQ(kinds(d.dlg.ColTemplates().Items(2)->Cols()), expected);
    }
    // The caller's templates are its own.
    EXPECT_EQ(kinds(d.original.Items(2)->Cols()), (QList<TFileSelType>{fstFileNameExtReal, fstMmDuration}));
}

TEST(ColTempl, SavingAsANewTemplateNeedsAName)
{
    Boxes boxes;
    Dialog d;
    // The window is activated so the focus check below can see which field the dialog moved the
    // focus to.
    d.dlg.activateWindow();
    d.dlg.rbSaveAs->click();
    // A name of blanks only is treated like an empty one: the dialog asks for a name and adds
    // nothing.
    d.dlg.eTemplatesSaveAs->setText(QStringLiteral("   "));
    d.dlg.btnSave->click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Bitte füllen Sie das Feld \"Neue Vorlage\" aus.")});
    EXPECT_EQ(d.dlg.focusWidget(), d.dlg.eTemplatesSaveAs);
    EXPECT_EQ(d.dlg.ColTemplates().Count(), 3);
    d.dlg.eTemplatesSaveAs->setText(QStringLiteral("Meine Spalten"));
    d.dlg.btnSave->click();
    // A valid name appends a fourth template holding the active columns. The list box selection
    // stays on row 1 and does not move to the new row.
    ASSERT_EQ(d.dlg.ColTemplates().Count(), 4);
    EXPECT_EQ(d.dlg.ColTemplates().Last()->Name, QStringLiteral("Meine Spalten"));
    EXPECT_EQ(kinds(d.dlg.ColTemplates().Last()->Cols()), (QList<TFileSelType>{fstFileSizeBytes, fstFileNameExtReal}));
    EXPECT_EQ(names(d.dlg.lbTemplate).last(), QStringLiteral("Meine Spalten"));
    EXPECT_EQ(d.dlg.lbTemplate->currentRow(), 1);
}

// Three cases. A cancelled input box keeps the name whatever was typed. An empty answer also keeps
// it. Any other answer renames both the template and its list row.
TEST(ColTempl, RenameThroughTheInputBox)
{
    Dialog d;
    struct Case {
        bool ok;
        const char *typed;
        const char *name;
    } cases[] = {{false, "Egal", "Größen"}, {true, "", "Größen"}, {true, "Mit Größe", "Mit Größe"}};
    for (const Case &c : cases) {
        QString caption, prompt, shown;
        // The handler records caption and prompt, then replaces the value with the typed text and
        // returns whether OK was pressed.
        TInputQueryHandlerScope answer([&](const QString &Caption, const QString &Prompt, QString &Value) {
            caption = Caption;
            prompt = Prompt;
            shown = Value;
            Value = QString::fromUtf8(c.typed);
            return c.ok;
        });
        d.dlg.lbTemplate->setCurrentRow(1);
        d.dlg.btnRename->click();
        EXPECT_EQ(caption, QStringLiteral("Vorlage umbenennen"));
        EXPECT_EQ(prompt, QStringLiteral("Neuer Name"));
        EXPECT_EQ(d.dlg.ColTemplates().Items(1)->Name, QString::fromUtf8(c.name));
        EXPECT_EQ(d.dlg.lbTemplate->item(1)->text(), QString::fromUtf8(c.name));
    }
}

TEST(ColTempl, DeletingKeepsThePositionAndTheLastChosenMark)
{
    Boxes boxes;
    Dialog d;
    // Nothing selected: the Delete key does nothing.
    d.dlg.lbTemplate->clearSelection();
    d.dlg.lbTemplate->setFocus();
    QTest::keyClick(d.dlg.lbTemplate, Qt::Key_Delete);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(d.dlg.ColTemplates().Count(), 3);

    // Deleting row 0 asks once. Row 0 stays current, now "Größen". LastSelected moves from 1 to 0
    // so it still points at the same template.
    d.dlg.lbTemplate->setCurrentRow(0);
    QTest::keyClick(d.dlg.lbTemplate, Qt::Key_Delete);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Vorlage \"Namen\" löschen?")});
    EXPECT_EQ(names(d.dlg.lbTemplate), (QStringList{QStringLiteral("Größen"), QStringLiteral("Musik")}));
    EXPECT_EQ(d.dlg.lbTemplate->currentRow(), 0);
    EXPECT_EQ(d.dlg.ColTemplates().LastSelected, 0);  // still "Größen"

    // Deleting the last row leaves no current row, and Delete turns disabled with it.
    d.dlg.lbTemplate->setCurrentRow(1);
    d.dlg.btnDelete->click();
    EXPECT_EQ(names(d.dlg.lbTemplate), QStringList{QStringLiteral("Größen")});
    EXPECT_EQ(d.dlg.lbTemplate->currentRow(), -1);
    EXPECT_FALSE(d.dlg.btnDelete->isEnabled());
    d.dlg.lbTemplate->setCurrentRow(0);
    // Deleting the template that LastSelected points at sets it to -1.
    d.dlg.btnDelete->click();
    EXPECT_EQ(d.dlg.ColTemplates().LastSelected, -1);
}

TEST(ColTempl, StandardAddsTheMissingBuiltInTemplates)
{
    Boxes boxes;
    Dialog d;
    // No to the question leaves the three templates as they were.
    boxes.answer = mrNo;
    d.dlg.btnAddDefTmpl->click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Standard-Vorlagen einfügen?")});
    EXPECT_EQ(d.dlg.ColTemplates().Count(), 3);
    boxes.answer = mrYes;
    d.dlg.btnAddDefTmpl->click();
    // "Größen" and "Musik" have the columns of two of them already.
    EXPECT_EQ(names(d.dlg.lbTemplate), (QStringList{QStringLiteral("Namen"), QStringLiteral("Größen"), QStringLiteral("Musik"),
                                                    QStringLiteral("Film-Liste")}));
}
