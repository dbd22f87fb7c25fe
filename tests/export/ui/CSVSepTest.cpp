/*
 * Tests for the CSV separator frame: each test builds a Frame over a temporary ini file, then
 * drives the radio groups, template combo box and free-entry boxes as a user would. They check the
 * defaults on an empty ini, how a template and the separator choices follow each other, and that
 * settings saved to one section load back into another frame.
 */
#include "export/ui/CSVSep.h"
#include "foundation/TavMemIni.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

struct Frame {
    explicit Frame(bool clipboard, TCustomIniFile &ini, const QString &section)
    {
        frame.Init(clipboard);
        // Clipboard frames get a tab as the default field separator, file frames a semicolon;
        // OnChange is hooked only after loading, so changes counts user actions alone.
        frame.LoadFromIni(ini, section, clipboard ? QStringLiteral("\t") : QStringLiteral(";"));
        frame.OnChange = [this](TframeCSVSep *) { ++changes; };
    }
    QString tmpl() const { return frame.cbTemplate->currentText(); }
    // id is the button's id within the group; click() fires the same signals as a user click.
    void click(QButtonGroup *group, int id) { group->button(id)->click(); }
    void chooseTemplate(const QString &name)
    {
        const int i = frame.cbTemplate->findText(name);
        // setCurrentIndex does not emit activated, so the test emits it itself to run the frame's
        // template handling.
        frame.cbTemplate->setCurrentIndex(i);
        emit frame.cbTemplate->activated(i);
    }
    TframeCSVSep frame;
    int changes = 0;
};

}  // namespace

TEST(CSVSep, FirstStartShowsTheDefaultTemplates)
{
    QTemporaryDir dir;
    TTavMemIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    Frame file(false, ini, QStringLiteral("CSV"));
    EXPECT_EQ(file.frame.GetSepField(), u';');
    EXPECT_EQ(file.frame.GetSepText(), u'"');
    EXPECT_EQ(file.tmpl(), QStringLiteral("Excel Deutsch"));
    EXPECT_TRUE(file.frame.GetHasFieldNames());
    // An empty ini gives the file frame three templates and the clipboard frame one.
    EXPECT_EQ(file.frame.cbTemplate->count(), 3);

    Frame clip(true, ini, QStringLiteral("CsvClipboard"));
    EXPECT_EQ(clip.frame.GetSepField(), u'\t');
    EXPECT_EQ(clip.tmpl(), QStringLiteral("Excel / OpenOffice Calc"));
    EXPECT_EQ(clip.frame.cbTemplate->count(), 1);
}

TEST(CSVSep, ChoicesFollowTheTemplatesAndTheOtherBoxes)
{
    QTemporaryDir dir;
    TTavMemIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    Frame f(false, ini, QStringLiteral("CSV"));
    TframeCSVSep &fr = f.frame;

    f.click(fr.bgSepField, 1);  // comma
    EXPECT_EQ(f.tmpl(), QStringLiteral("Excel Englisch / OpenOffice Calc"));
    // The click both switches the template to the matching one and fires OnChange once.
    EXPECT_EQ(f.changes, 1);
    f.chooseTemplate(QStringLiteral("Outlook Kontakte"));
    EXPECT_EQ(fr.GetSepField(), u',');
    EXPECT_EQ(f.tmpl(), QStringLiteral("Outlook Kontakte"));
    EXPECT_EQ(f.changes, 2);

    f.click(fr.bgSepText, 1);  // single quote: no template fits
    EXPECT_EQ(fr.GetSepText(), u'\'');
    // A separator pair no template matches leaves the combo box with no current item.
    EXPECT_EQ(fr.cbTemplate->currentIndex(), -1);
    f.chooseTemplate(QStringLiteral("Excel Deutsch"));
    EXPECT_EQ(fr.GetSepFieldStr(), QStringLiteral(";"));
    EXPECT_EQ(fr.GetSepTextStr(), QStringLiteral("\""));

    // "Anderes:" with an empty box gives the defaults; its box is enabled only while chosen.
    EXPECT_FALSE(fr.eSepField->isEnabled());
    // Field id 3 and text id 2 are the free-entry choices, as the checks below show.
    f.click(fr.bgSepField, 3);
    f.click(fr.bgSepText, 2);
    EXPECT_TRUE(fr.eSepField->isEnabled());
    EXPECT_EQ(fr.GetSepFieldStr(), QString());
    EXPECT_EQ(fr.GetSepField(), u';');
    EXPECT_EQ(fr.GetSepText(), u'"');
    fr.eSepField->setText(QStringLiteral("|"));
    EXPECT_EQ(fr.GetSepField(), u'|');
    EXPECT_EQ(fr.eSepField->maxLength(), 1);

    // Disabling the frame disables the boxes; on re-enabling, each box is enabled again because
    // its free-entry choice is still checked.
    fr.setEnabled(false);
    EXPECT_FALSE(fr.eSepField->isEnabled());
    fr.setEnabled(true);
    EXPECT_TRUE(fr.eSepField->isEnabled());
    EXPECT_TRUE(fr.eSepText->isEnabled());

    fr.SetSepField(QStringLiteral("\t"));
    // A tab maps to field button 2 and disables the free box; an unlisted character such as "#"
    // selects free entry and fills its box.
    EXPECT_EQ(fr.bgSepField->checkedId(), 2);
    EXPECT_FALSE(fr.eSepField->isEnabled());
    fr.SetSepText(QStringLiteral("#"));
    EXPECT_EQ(fr.bgSepText->checkedId(), 2);
    EXPECT_EQ(fr.eSepText->text(), QStringLiteral("#"));
}

TEST(CSVSep, SettingsRoundTrip)
{
    QTemporaryDir dir;
    TTavMemIniFile ini(dir.filePath(QStringLiteral("s.ini")));
    // Text index 1 loads as a single quote, and index 3 with "|" loads the free-entry field
    // separator.
    ini.WriteInteger(QStringLiteral("CSV"), QStringLiteral("SepFieldIdx"), 3);
    ini.WriteString(QStringLiteral("CSV"), QStringLiteral("SepField"), QStringLiteral("|"));
    ini.WriteInteger(QStringLiteral("CSV"), QStringLiteral("SepTextIdx"), 1);
    ini.WriteBool(QStringLiteral("CSV"), QStringLiteral("HasFieldNames"), false);
    Frame f(false, ini, QStringLiteral("CSV"));
    EXPECT_EQ(f.frame.GetSepField(), u'|');
    EXPECT_EQ(f.frame.GetSepText(), u'\'');
    EXPECT_FALSE(f.frame.GetHasFieldNames());
    EXPECT_EQ(f.frame.cbTemplate->currentIndex(), -1);

    f.frame.SetSepText(QStringLiteral("~"));
    f.frame.SaveToIni(ini, QStringLiteral("Copy"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Copy"), QStringLiteral("SepFieldIdx"), QString()), QStringLiteral("3"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Copy"), QStringLiteral("SepField"), QString()), QStringLiteral("|"));
    // "~" matches no fixed choice, so it is saved as free entry with index 2; the bool is written
    // as "0".
    EXPECT_EQ(ini.ReadString(QStringLiteral("Copy"), QStringLiteral("SepTextIdx"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Copy"), QStringLiteral("SepText"), QString()), QStringLiteral("~"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Copy"), QStringLiteral("HasFieldNames"), QString()), QStringLiteral("0"));

    // A clipboard frame loading this section keeps the saved "|" instead of its tab default.
    Frame g(true, ini, QStringLiteral("Copy"));
    EXPECT_EQ(g.frame.GetSepField(), u'|');
    EXPECT_EQ(g.frame.GetSepText(), u'~');
}
