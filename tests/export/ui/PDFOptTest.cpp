/*
 * Tests the PDF options frame TfmPDFOpt on its own, inside the export dialog, and as the source of
 * a PDF document's settings. TFrameCase loads and stores the frame through Init and SaveToIni on
 * the section ExportPDFOpt of a temporary settings file. Named profiles live in numbered sections
 * ExportPDFOpt0, ExportPDFOpt1 and so on, and are driven through the profile buttons, with
 * TInputAnswer and TBoxAnswers answering the input and message boxes. TDocCase points the frame at
 * a TPDFDocument that writes into memory, so the values BeginDoc sets can be checked.
 * TPdfDialogCase exports 120 records through the dialog, and the resulting file is checked with
 * the qpdf and poppler command-line tools through runTool.
 */
#include "export/ui/pdfOpt.h"

#include "export/ReportHost.h"
#include "export/ui/uExportAssiForm.h"

#include "common/DialogAnswers.h"
#include "common/TestIni.h"
#include "foundation/RegMaster.h"
#include "foundation/TavIni.h"
#include "pdf/PDFDocument.h"
#include "pdf/PDFStream.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTemporaryDir>

// gtest printers for QString and QStringList, so failures show the text, not raw bytes.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
static void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(u'|').toStdString() << ']'; }

namespace {

// The section of the automatically saved settings; the numbered profile sections carry the same
// name as prefix.
const QString kSection = QStringLiteral("ExportPDFOpt");

// The frame on a settings file in a temporary folder, as the export dialog uses it.
struct TFrameCase {
    // IniName is the file the profile buttons work on; their error messages name it.
    TFrameCase() { frame.IniName = file; }
    // Opens the file anew on every call, so values written with write() beforehand are seen.
    void init()
    {
        TTavIni ini(file);
        frame.Init(ini, kSection);
    }
    // Commits so that read(), which opens its own TTavIni, finds the stored values on disk.
    void save()
    {
        TTavIni ini(file);
        frame.SaveToIni(ini, kSection);
        ini.Commit();
    }
    QString read(const QString &section, const QString &key)
    {
        TTavIni ini(file);
        return ini.ReadString(section, key, QStringLiteral("<none>"));
    }
    void write(const QString &section, const QString &key, const QString &value)
    {
        TTavIni ini(file);
        ini.WriteString(section, key, value);
        ini.Commit();
    }
    // Key=value lines of a section.
    QStringList values(const QString &section)
    {
        TTavIni ini(file);
        TStringList lines;
        ini.ReadSectionValues(section, lines);
        return lines.ToQStringList();
    }
    QStringList sectionNames()
    {
        TTavIni ini(file);
        return sections(ini);
    }
    QStringList profiles() const
    {
        QStringList r;
        for (int i = 0; i < frame.lbProfiles->count(); ++i)
            r << frame.lbProfiles->item(i)->text();
        return r;
    }
    // The name must match exactly one entry. The ASSERT only leaves this helper, not the test.
    void select(const QString &name)
    {
        const auto items = frame.lbProfiles->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        frame.lbProfiles->setCurrentItem(items[0]);
    }
    // "Speichern unter..." with the name typed into the input box.
    void saveAs(const QString &name)
    {
        // The answer applies while it is in scope, so the input box opened by the click gets the
        // typed name.
        TInputAnswer input;
        input.typed = name;
        frame.btnProfileSaveAs->click();
    }

    QTemporaryDir dir;
    // Initialised after dir, which is declared first, so the folder already exists when its path
    // is taken.
    QString file = dir.filePath(QStringLiteral("export.ini"));
    TfmPDFOpt frame;
};

}  // namespace

TEST(PDFOpt, FileWithoutTheSectionGivesTheDefaults)
{
    TFrameCase c;
    // Another section is written, so the file exists but has no ExportPDFOpt section.
    c.write(QStringLiteral("ExportAssi"), QStringLiteral("ExpFormat"), QStringLiteral("efPDF"));
    c.init();
    TfmPDFOpt &f = c.frame;
    EXPECT_EQ(f.cbPageSize->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(f.lLoadedProfile->text(), QStringLiteral("(autom. gesp.)"));
    EXPECT_FALSE(f.Changed);
    EXPECT_TRUE(f.lChanged->isHidden());
    EXPECT_EQ(f.VarPageNr, QStringLiteral("<seite>"));
    EXPECT_EQ(f.tbJPEGQuality->value(), 100);
    EXPECT_EQ(f.lJPEGQuality->text(), QStringLiteral("100 %"));
    EXPECT_EQ(f.eLineSpacing->text(), QStringLiteral("1"));
    EXPECT_EQ(f.lFontTextFile->text(), QStringLiteral("Arial, 10 pt, Normal"));
    EXPECT_EQ(f.lbProfiles->count(), 0);
    EXPECT_FALSE(f.btnProfileLoad->isEnabled());
    EXPECT_TRUE(f.btnProfileSaveAs->isEnabled());
    // Security is off: the permission boxes are checked but not enabled.
    EXPECT_FALSE(f.cbProtectionEnabled->isChecked());
    EXPECT_FALSE(f.cbAllowPrint->isEnabled());
    EXPECT_FALSE(f.eUserPassword->isEnabled());

    // What is stored from the untouched frame: the full key set with the defaults.
    c.save();
    // PageSize is stored as the combo index: 1 is A4 here, and the next test shows index 2 coming
    // back as A3. ProfileName keeps the label's autosave text.
    const struct {
        const char *key;
        const char *value;
    } stored[] = {
        {"ActivePage", "0"},     {"LastProfile", ""},       {"ProfileName", "(autom. gesp.)"},
        {"Author", ""},          {"UseCreationDate", "0"},  {"PageLayout", "0"},
        {"PageMode", "0"},       {"HideToobar", "0"},       {"AutoLaunch", "0"},
        {"ProtectionEnabled", "0"}, {"OwnerPassword2", ""}, {"UserPassword2", ""},
        {"AllowPrint", "1"},     {"AllowCopy", "1"},        {"AllowFillAnnotation", "1"},
        {"Compression", "0"},    {"JPEGQuality", "100"},    {"ImagesToJPEG", "1"},
        {"ResampleJPEG", "1"},   {"PageSize", "1"},         {"PageOrientation", "0"},
        {"Cols", "0"},           {"UsePageNo", "0"},        {"PageNoPos", "0"},
        {"LineSpacing", "1"},    {"MarginLeft", "20"},      {"MarginBottom", "20"},
        {"FontTextFile.Name", "Arial"}, {"FontTextFile.Size", "10"}, {"FontHeader.Name", "Arial"},
        {"HeaderText", ""},      {"FooterBorder", "0"},     {"HeaderAlignment", "0"},
    };
    for (const auto &s : stored)
        EXPECT_EQ(c.read(kSection, QString::fromLatin1(s.key)), QString::fromUtf8(s.value)) << s.key;
    // The hidden resolution controls keep nothing.
    for (const QString &line : c.values(kSection))
        EXPECT_FALSE(line.contains(QStringLiteral("Resolution"), Qt::CaseInsensitive)) << line.toStdString();
}

TEST(PDFOpt, SettingsSurviveStoringAndPasswordsAreNeverInTheFile)
{
    TFrameCase c;
    c.init();
    TfmPDFOpt &f = c.frame;
    f.eAuthor->setText(QStringLiteral("Müller"));
    f.eTitle->setText(QStringLiteral("Liste €"));
    f.mKeywords->setPlainText(QStringLiteral("Ordner, Dateien"));
    f.cbPageLayout->setCurrentIndex(2);
    f.cbPageMode->setCurrentIndex(3);
    f.cbHideToobar->setChecked(true);
    f.cbProtectionEnabled->setChecked(true);
    f.eOwnerPassword->setText(QStringLiteral("alles-Geheimnis"));
    f.eUserPassword->setText(QStringLiteral("lesen-Kennwort"));
    f.cbAllowPrint->setChecked(false);
    f.cbCompression->setCurrentIndex(1);
    f.tbJPEGQuality->setValue(42);
    f.cbPageSize->setCurrentIndex(2);
    // Button id 1 of the orientation group is landscape, as BeginDocAppliesTheSettings shows
    // through poPageLandscape.
    f.bgPageOrientation->button(1)->setChecked(true);
    f.eMarginLeft->setValue(200);
    f.eHeaderText->setText(QStringLiteral("Kopf <seite>"));
    f.cbFooterAlignment->setCurrentIndex(2);
    // The current page of the frame's tabs is stored too and restored below.
    f.pcPDFOpt->setCurrentWidget(f.tsSecurity);
    // Any edit sets Changed and shows the "Geändert" label.
    EXPECT_TRUE(f.Changed);
    EXPECT_FALSE(f.lChanged->isHidden());
    EXPECT_TRUE(f.cbAllowPrint->isEnabled());
    c.save();

    // The file holds neither password, in the store's own encoding or any other.
    QFile raw(c.file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    for (const QString &secret : {QStringLiteral("alles-Geheimnis"), QStringLiteral("lesen-Kennwort")}) {
        const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
        EXPECT_FALSE(bytes.contains(utf16)) << secret.toStdString();
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString();
    }
    EXPECT_NE(c.read(kSection, QStringLiteral("OwnerPassword2")), QString());

    TfmPDFOpt g;
    {
        TTavIni ini(c.file);
        g.Init(ini, kSection);
    }
    EXPECT_EQ(g.eAuthor->text(), QStringLiteral("Müller"));
    EXPECT_EQ(g.eTitle->text(), QStringLiteral("Liste €"));
    EXPECT_EQ(g.mKeywords->toPlainText(), QStringLiteral("Ordner, Dateien"));
    EXPECT_EQ(g.cbPageLayout->currentIndex(), 2);
    EXPECT_EQ(g.cbPageMode->currentIndex(), 3);
    EXPECT_TRUE(g.cbHideToobar->isChecked());
    EXPECT_EQ(g.eOwnerPassword->text(), QStringLiteral("alles-Geheimnis"));
    EXPECT_EQ(g.eUserPassword->text(), QStringLiteral("lesen-Kennwort"));
    EXPECT_FALSE(g.cbAllowPrint->isChecked());
    EXPECT_TRUE(g.cbAllowPrint->isEnabled());
    EXPECT_EQ(g.cbCompression->currentIndex(), 1);
    EXPECT_EQ(g.lJPEGQuality->text(), QStringLiteral("42 %"));
    EXPECT_EQ(g.cbPageSize->currentText(), QStringLiteral("A3"));
    EXPECT_EQ(g.bgPageOrientation->checkedId(), 1);
    EXPECT_EQ(g.eMarginLeft->value(), 200);
    EXPECT_EQ(g.eHeaderText->text(), QStringLiteral("Kopf <seite>"));
    EXPECT_EQ(g.cbFooterAlignment->currentIndex(), 2);
    EXPECT_EQ(g.pcPDFOpt->currentWidget(), g.tsSecurity);
    // Loading from the file does not count as an edit, so Changed stays false.
    EXPECT_FALSE(g.Changed);
}

// Out-of-range or foreign values fall back. ActivePage 17 gives the first tab, PageSize 99 gives
// A4, and PageLayout -3 gives index 0. A UserPassword2 that is not in the stored form gives an
// empty password. A LastProfile naming no profile selects no row and shows the autosave label.
TEST(PDFOpt, DamagedOrForeignStoredValuesFallBack)
{
    TFrameCase c;
    c.write(kSection, QStringLiteral("ActivePage"), QStringLiteral("17"));
    c.write(kSection, QStringLiteral("PageSize"), QStringLiteral("99"));
    c.write(kSection, QStringLiteral("PageLayout"), QStringLiteral("-3"));
    c.write(kSection, QStringLiteral("UserPassword2"), QStringLiteral("kein Geheimtext"));
    c.write(kSection, QStringLiteral("LastProfile"), QStringLiteral("Verschwunden"));
    c.init();
    EXPECT_EQ(c.frame.pcPDFOpt->currentIndex(), 0);
    EXPECT_EQ(c.frame.cbPageSize->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(c.frame.cbPageLayout->currentIndex(), 0);
    EXPECT_EQ(c.frame.eUserPassword->text(), QString());
    EXPECT_EQ(c.frame.lbProfiles->currentRow(), -1);
    EXPECT_EQ(c.frame.lLoadedProfile->text(), QStringLiteral("(autom. gesp.)"));
}

// Saving under a name writes the current controls into the first unused numbered section, selects
// the new profile, shows its name and clears Changed.
TEST(PDFOpt, SavingUnderANameTakesTheFirstFreeSectionNumber)
{
    TFrameCase c;
    c.init();
    c.frame.eAuthor->setText(QStringLiteral("Erster"));
    c.saveAs(QStringLiteral("Büro"));
    EXPECT_EQ(c.read(QStringLiteral("ExportPDFOpt0"), QStringLiteral("ProfileName")), QStringLiteral("Büro"));
    EXPECT_EQ(c.read(QStringLiteral("ExportPDFOpt0"), QStringLiteral("Author")), QStringLiteral("Erster"));
    EXPECT_EQ(c.profiles(), QStringList{QStringLiteral("Büro")});
    EXPECT_EQ(c.frame.lbProfiles->currentRow(), 0);
    EXPECT_EQ(c.frame.lLoadedProfile->text(), QStringLiteral("Büro"));
    EXPECT_FALSE(c.frame.Changed);

    // With 0 and 2 present the next one is 1; a section without a name is listed unnamed.
    c.write(QStringLiteral("ExportPDFOpt2"), QStringLiteral("Author"), QStringLiteral("ohne Namen"));
    c.init();
    EXPECT_EQ(c.profiles(), (QStringList{QStringLiteral("Büro"), QStringLiteral("(unbenannt)")}));
    c.saveAs(QStringLiteral("Zuhause"));
    EXPECT_EQ(c.read(QStringLiteral("ExportPDFOpt1"), QStringLiteral("ProfileName")), QStringLiteral("Zuhause"));
    EXPECT_EQ(c.sectionNames(), (QStringList{QStringLiteral("ExportPDFOpt0"), QStringLiteral("ExportPDFOpt1"),
                                             QStringLiteral("ExportPDFOpt2")}));

    // Refused names leave the file as it was.
    const struct {
        const char *typed;
        const char *message;
    } refused[] = {
        {"", "Profil konnte nicht gespeichert werden. Ein leerer Profilname ist nicht erlaubt."},
        {"zuhause", "Profil konnte nicht gespeichert werden. Ein Profil mit dem Namen \"zuhause\" existiert bereits."},
    };
    for (const auto &r : refused) {
        // Collects the texts of the boxes shown while it is in scope.
        TBoxAnswers boxes;
        c.saveAs(QString::fromUtf8(r.typed));
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(c.sectionNames().size(), 3);
        EXPECT_EQ(c.profiles().size(), 3);
    }
}

// A profile's values come back by loading it. LastProfile is stored only while the loaded profile
// has not been edited since.
TEST(PDFOpt, LoadingSavingAndTheLastProfile)
{
    TFrameCase c;
    c.init();
    c.frame.eAuthor->setText(QStringLiteral("Profilautor"));
    c.frame.cbCompression->setCurrentIndex(1);
    c.saveAs(QStringLiteral("Archiv"));
    c.frame.eAuthor->setText(QStringLiteral("anders"));
    EXPECT_TRUE(c.frame.Changed);
    c.save();
    // The controls were edited after saving "Archiv", so the autosave records no last profile.
    EXPECT_EQ(c.read(kSection, QStringLiteral("LastProfile")), QString());

    // Loading brings the profile's values back and clears the mark.
    c.frame.btnProfileLoad->click();
    EXPECT_EQ(c.frame.eAuthor->text(), QStringLiteral("Profilautor"));
    EXPECT_FALSE(c.frame.Changed);
    EXPECT_TRUE(c.frame.lChanged->isHidden());
    c.save();
    EXPECT_EQ(c.read(kSection, QStringLiteral("LastProfile")), QStringLiteral("Archiv"));

    // The next start selects the last profile.
    TfmPDFOpt g;
    {
        TTavIni ini(c.file);
        g.Init(ini, kSection);
    }
    EXPECT_EQ(g.lbProfiles->currentRow(), 0);
    EXPECT_EQ(g.lLoadedProfile->text(), QStringLiteral("Archiv"));

    // "Speichern..." asks first; No leaves the profile alone.
    c.frame.eAuthor->setText(QStringLiteral("überschrieben"));
    {
        TBoxAnswers boxes;
        boxes.answer = mrNo;
        c.frame.btnProfileSave->click();
        EXPECT_EQ(boxes.texts,
                  QStringList{QStringLiteral("Möchten Sie das ausgewählte Profil \"Archiv\" überschreiben?")});
    }
    // Answering No leaves the profile section untouched and the frame still marked as changed.
    EXPECT_EQ(c.read(QStringLiteral("ExportPDFOpt0"), QStringLiteral("Author")), QStringLiteral("Profilautor"));
    EXPECT_TRUE(c.frame.Changed);
    {
        // With the default answer the overwrite goes ahead: the profile takes the edited author
        // and keeps its name.
        TBoxAnswers boxes;
        c.frame.btnProfileSave->click();
    }
    EXPECT_EQ(c.read(QStringLiteral("ExportPDFOpt0"), QStringLiteral("Author")), QStringLiteral("überschrieben"));
    EXPECT_EQ(c.read(QStringLiteral("ExportPDFOpt0"), QStringLiteral("ProfileName")), QStringLiteral("Archiv"));
    EXPECT_FALSE(c.frame.Changed);
}

TEST(PDFOpt, RenamingChangesOnlyTheName)
{
    TFrameCase c;
    c.init();
    c.frame.eAuthor->setText(QStringLiteral("A"));
    c.saveAs(QStringLiteral("Erstes"));
    c.frame.eAuthor->setText(QStringLiteral("B"));
    c.saveAs(QStringLiteral("Zweites"));
    c.select(QStringLiteral("Erstes"));
    c.frame.btnProfileLoad->click();
    c.save();
    // Saving right after loading makes the snapshot hold the profile's own values.
    const QStringList before = c.values(QStringLiteral("ExportPDFOpt0"));

    // The controls now differ from the profile: renaming must not store them.
    c.frame.eAuthor->setText(QStringLiteral("geändert"));
    c.frame.tbJPEGQuality->setValue(5);
    {
        TInputAnswer input;
        input.typed = QStringLiteral("Umbenannt");
        c.frame.btnProfileRename->click();
        // The input box is opened with this caption and prompt, and with the current name filled
        // in.
        EXPECT_EQ(input.caption, QStringLiteral("Profil umbenennen unter"));
        EXPECT_EQ(input.prompt, QStringLiteral("Profilname"));
        EXPECT_EQ(input.shown, QStringLiteral("Erstes"));
    }
    QStringList after = c.values(QStringLiteral("ExportPDFOpt0"));
    QStringList expected = before;
    // The only line allowed to change is ProfileName; the edited author and quality must not reach
    // the section.
    expected.replaceInStrings(QStringLiteral("ProfileName=Erstes"), QStringLiteral("ProfileName=Umbenannt"));
    EXPECT_EQ(after, expected);
    EXPECT_EQ(c.profiles(), (QStringList{QStringLiteral("Umbenannt"), QStringLiteral("Zweites")}));
    // The last profile follows the name, in the label and in the file.
    EXPECT_EQ(c.frame.lLoadedProfile->text(), QStringLiteral("Umbenannt"));
    EXPECT_EQ(c.read(kSection, QStringLiteral("LastProfile")), QStringLiteral("Umbenannt"));

    // Renaming refuses an empty name and "ZWEITES", which matches "Zweites" apart from case. The
    // profile section and the list stay as they were.
    const struct {
        const char *typed;
        const char *message;
    } refused[] = {
        {"", "Profil konnte nicht umbenannt werden. Ein leerer Profilname ist nicht erlaubt."},
        {"ZWEITES", "Profil konnte nicht umbenannt werden. Ein Profil mit dem Namen \"ZWEITES\" existiert bereits."},
    };
    for (const auto &r : refused) {
        TBoxAnswers boxes;
        TInputAnswer input;
        input.typed = QString::fromUtf8(r.typed);
        c.frame.btnProfileRename->click();
        EXPECT_EQ(boxes.texts, QStringList{QString::fromUtf8(r.message)});
        EXPECT_EQ(c.values(QStringLiteral("ExportPDFOpt0")), expected);
        EXPECT_EQ(c.profiles(), (QStringList{QStringLiteral("Umbenannt"), QStringLiteral("Zweites")}));
    }
}

// Delete asks first, and No keeps both profiles. Yes removes the section ExportPDFOpt0 and leaves
// ExportPDFOpt1 under its number, without renumbering.
TEST(PDFOpt, DeletingAsksAndErasesTheSection)
{
    TFrameCase c;
    c.init();
    c.saveAs(QStringLiteral("Weg"));
    c.saveAs(QStringLiteral("Bleibt"));
    c.select(QStringLiteral("Weg"));
    {
        TBoxAnswers boxes;
        boxes.answer = mrNo;
        c.frame.btnProfileDelete->click();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Eintrag \"Weg\" löschen?")});
    }
    EXPECT_EQ(c.profiles().size(), 2);
    {
        TBoxAnswers boxes;
        c.frame.btnProfileDelete->click();
    }
    EXPECT_EQ(c.profiles(), QStringList{QStringLiteral("Bleibt")});
    EXPECT_EQ(c.sectionNames(), (QStringList{QStringLiteral("ExportPDFOpt1")}));
    // The loaded profile "Bleibt" stays loaded.
    EXPECT_EQ(c.frame.lLoadedProfile->text(), QStringLiteral("Bleibt"));
}

TEST(PDFOpt, ProfileButtonsOnAnUnreadableFileShowTheErrorAndChangeNothing)
{
    TFrameCase c;
    c.init();
    c.saveAs(QStringLiteral("Büro"));
    c.select(QStringLiteral("Büro"));
    // The settings file turns into a folder: it can neither be read nor written.
    ASSERT_TRUE(QFile::remove(c.file));
    ASSERT_TRUE(QDir().mkdir(c.file));
    c.frame.eAuthor->setText(QStringLiteral("ungespeichert"));

    QPushButton *buttons[] = {c.frame.btnProfileLoad, c.frame.btnProfileSave, c.frame.btnProfileSaveAs,
                              c.frame.btnProfileRename, c.frame.btnProfileDelete};
    // Every profile button must report the failure in a box naming the file. None may throw out of
    // the click, and the list, the edited text and Changed all stay as they were.
    for (QPushButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        TBoxAnswers boxes;
        TInputAnswer input;
        // A valid new name, so Save as and Rename pass their name checks and reach the file.
        input.typed = QStringLiteral("Neu");
        EXPECT_NO_THROW(button->click());
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts.last().contains(c.file)) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(c.profiles(), QStringList{QStringLiteral("Büro")});
        EXPECT_EQ(c.frame.eAuthor->text(), QStringLiteral("ungespeichert"));
        EXPECT_TRUE(c.frame.Changed);
    }
}

// On a folder in place of the settings file, showing the dialog reports the read error once and
// shows the defaults. Closing then reports that storing failed and leaves the folder in place.
TEST(PDFOpt, ExportDialogOnAnUnreadableFileShowsTheErrorAndStaysUsable)
{
    QTemporaryDir dir;
    TTestHost host;
    // A folder where the settings file should be.
    host.assi.IniFileName = dir.filePath(QStringLiteral("export.ini"));
    ASSERT_TRUE(QDir().mkdir(host.assi.IniFileName));
    TBoxAnswers boxes;
    {
        TExportAssiForm form;
        form.ExportAssi = &host.assi;
        EXPECT_NO_THROW(form.show());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(host.assi.IniFileName)) << boxes.texts[0].toStdString();
        // The defaults are shown.
        EXPECT_EQ(form.fmPDFOpt->cbPageSize->currentText(), QStringLiteral("A4"));
        EXPECT_EQ(form.fmPDFOpt->eMarginLeft->value(), 20);
        EXPECT_NO_THROW(form.close());
    }
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].startsWith(QStringLiteral("Die Exporteinstellungen konnten nicht gespeichert werden.")))
        << boxes.texts[1].toStdString();
    EXPECT_TRUE(QFileInfo(host.assi.IniFileName).isDir());
}

// The footer variable is inserted only after a Yes. An empty text becomes just "<seite>", and
// existing text gets a space before it.
TEST(PDFOpt, PageNumberVariableAndAutoLaunchBox)
{
    TFrameCase c;
    c.init();
    const struct {
        const char *text;
        int answer;
        const char *result;
    } cases[] = {
        {"", mrYes, "<seite>"},
        {"Seite", mrYes, "Seite <seite>"},
        {"Seite", mrNo, "Seite"},
    };
    for (const auto &k : cases) {
        c.frame.eFooterText->setText(QString::fromUtf8(k.text));
        TBoxAnswers boxes;
        boxes.answer = k.answer;
        c.frame.btnFooterVar->click();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Variable für Seitennummer einfügen?")});
        EXPECT_EQ(c.frame.eFooterText->text(), QString::fromUtf8(k.result));
    }
    // Hides the box and clears the flag; the dialog does the same, as the next test shows.
    c.frame.SetAutoLaunchVisible(false);
    EXPECT_TRUE(c.frame.cbAutoLaunch->isHidden());
    EXPECT_FALSE(c.frame.AutoLaunchVisible);
}

// Inside the dialog the page and header/footer tabs and the AutoLaunch box are hidden, yet their
// stored values are loaded and written back unchanged at closing. The edited title is stored to
// the autosave section.
TEST(PDFOpt, ExportDialogHoldsTheFrameWithoutItsPageSettings)
{
    TFrameCase c;
    c.write(kSection, QStringLiteral("Author"), QStringLiteral("Müller"));
    c.write(kSection, QStringLiteral("MarginLeft"), QStringLiteral("33"));
    c.write(kSection, QStringLiteral("AutoLaunch"), QStringLiteral("1"));
    c.write(kSection, QStringLiteral("HeaderText"), QStringLiteral("Kopf"));
    TTestHost host;
    host.assi.IniFileName = c.file;
    {
        TExportAssiForm form;
        form.ExportAssi = &host.assi;
        form.show();
        TfmPDFOpt *f = form.fmPDFOpt;
        ASSERT_NE(f, nullptr);
        // The frame sits on the dialog's tsPDF page and is reached through fmPDFOpt.
        EXPECT_TRUE(form.tsPDF->isAncestorOf(f));
        EXPECT_EQ(form.pcMain->tabText(form.pcMain->indexOf(form.tsPDF)), QStringLiteral("PDF-Optionen"));
        EXPECT_FALSE(f->pcPDFOpt->isTabVisible(f->pcPDFOpt->indexOf(f->tsPage)));
        EXPECT_FALSE(f->pcPDFOpt->isTabVisible(f->pcPDFOpt->indexOf(f->tsHeadFoot)));
        EXPECT_TRUE(f->pcPDFOpt->isTabVisible(f->pcPDFOpt->indexOf(f->tsProfiles)));
        EXPECT_FALSE(f->AutoLaunchVisible);
        EXPECT_TRUE(f->cbAutoLaunch->isHidden());
        // Hidden, yet loaded.
        EXPECT_TRUE(f->cbAutoLaunch->isChecked());
        EXPECT_EQ(f->eMarginLeft->value(), 33);
        EXPECT_EQ(f->eHeaderText->text(), QStringLiteral("Kopf"));
        EXPECT_EQ(f->eAuthor->text(), QStringLiteral("Müller"));
        EXPECT_EQ(f->IniName, c.file);
        f->eTitle->setText(QStringLiteral("Liste €"));
        form.close();
    }
    EXPECT_EQ(c.read(kSection, QStringLiteral("Title")), QStringLiteral("Liste €"));
    EXPECT_EQ(c.read(kSection, QStringLiteral("MarginLeft")), QStringLiteral("33"));
    EXPECT_EQ(c.read(kSection, QStringLiteral("AutoLaunch")), QStringLiteral("1"));
    EXPECT_EQ(c.read(kSection, QStringLiteral("HeaderText")), QStringLiteral("Kopf"));
    EXPECT_EQ(c.read(kSection, QStringLiteral("ProfileName")), QStringLiteral("(autom. gesp.)"));
}

TEST(PDFOpt, EveryControlIsFoundByItsName)
{
    TfmPDFOpt f;
    for (const char *n : {"eAuthor", "eTitle", "eSubject", "mKeywords", "cbUseCreationDate", "cbPageLayout",
                          "cbPageMode", "cbHideToobar", "cbHideMenuBar", "cbHideWindowUI", "cbCenterWindow",
                          "cbFitWindow", "cbAutoLaunch", "cbProtectionEnabled", "eOwnerPassword", "eUserPassword",
                          "cbAllowPrint", "cbAllowCopy", "cbAllowModify", "cbAllowModifyAnno", "cbAllowExtractInfo",
                          "cbAllowAssemble", "cbAllowFillAnnotation", "cbCompression", "tbJPEGQuality",
                          "cbImagesToJPEG", "cbResampleJPEG", "cbPageSize", "rgPageOrientation", "cbCols",
                          "cbUsePageNo", "cbPageNoPos", "eLineSpacing", "tsHeadFoot", "eHeaderText", "eFooterText",
                          "cbHeaderBorder", "cbFooterBorder", "cbHeaderAlignment", "cbFooterAlignment", "lbProfiles"})
        EXPECT_NE(f.findChild<QWidget *>(QString::fromLatin1(n)), nullptr) << n;
    // Limits of the inputs: password echo, password length 255, header text 1000, margin up to
    // 999.
    EXPECT_EQ(f.eOwnerPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.eUserPassword->maxLength(), 255);
    EXPECT_EQ(f.eHeaderText->maxLength(), 1000);
    EXPECT_EQ(f.eMarginLeft->maximum(), 999);
    // 19 paper sizes, the last one at index 18.
    EXPECT_EQ(f.cbPageSize->count(), 19);
    EXPECT_EQ(f.cbPageSize->itemText(18), QStringLiteral("Envelope #11"));
    EXPECT_EQ(f.lChanged->text(), QStringLiteral("Geändert"));
    QStringList pages;
    for (int i = 0; i < f.pcPDFOpt->count(); ++i)
        pages << f.pcPDFOpt->tabText(i);
    EXPECT_EQ(pages, (QStringList{"Dokument-Infos", "Acrobat", "Sicherheit", "Optionen", "Seite", "Kopf-/Fußzeile",
                                  "Profil"}));
    // The resolution controls are there but never shown.
    EXPECT_TRUE(f.gbResolution->isHidden());
    EXPECT_TRUE(f.cbCols->isHidden());
}

// ---------------------------------------------------------------- the document

namespace {

// BeginDoc on a document that writes into memory.
struct TDocCase {
    // Init on an empty file gives the defaults. PDFDoc must be set before BeginDoc, and the output
    // goes to a memory stream, so no file is written.
    TDocCase()
    {
        frame.Init(ini, kSection);
        frame.PDFDoc = &doc;
        frame.CreatorApp = QStringLiteral("Catalox");
        doc.SetOutputStream(&out);
    }
    // Aborts a document still being printed. The destructor body runs before the members are
    // destroyed, so the stream still exists while Abort runs.
    ~TDocCase()
    {
        if (doc.Printing())
            doc.Abort();
    }
    QTemporaryDir dir;
    // Built after dir by declaration order, so the folder exists when its file path is taken.
    TTavIni ini{dir.filePath(QStringLiteral("export.ini"))};
    TfmPDFOpt frame;
    TPDFDocument doc;
    TPDFMemoryStream out;
};

}  // namespace

TEST(PDFOpt, BeginDocAppliesTheSettings)
{
    TDocCase c;
    TfmPDFOpt &f = c.frame;
    f.eAuthor->setText(QStringLiteral("Müller"));
    f.eTitle->setText(QStringLiteral("Liste €"));
    f.eSubject->setText(QStringLiteral("Ordner"));
    f.mKeywords->setPlainText(QStringLiteral("a, b"));
    f.cbPageLayout->setCurrentIndex(3);
    f.cbPageMode->setCurrentIndex(2);
    f.cbHideToobar->setChecked(true);
    f.cbCenterWindow->setChecked(true);
    f.cbCompression->setCurrentIndex(1);
    f.cbAutoLaunch->setChecked(true);
    // Security off: the permissions still count.
    f.cbAllowCopy->setChecked(false);
    f.cbAllowAssemble->setChecked(false);
    f.cbPageSize->setCurrentText(QStringLiteral("A3"));
    f.bgPageOrientation->button(1)->setChecked(true);
    f.eMarginLeft->setValue(20);
    f.eMarginTop->setValue(1);
    // BeginDoc must succeed, since every check below reads the document it started.
    ASSERT_TRUE(f.BeginDoc());
    TPDFDocument &d = c.doc;
    EXPECT_TRUE(d.Printing());
    // Slider value 100 is applied as quality 99, as the table in the next test shows.
    EXPECT_EQ(d.Resolution(), 96);
    EXPECT_EQ(d.Compression(), ctFlate);
    EXPECT_EQ(d.JPEGQuality(), 99);
    EXPECT_EQ(d.Security().State, ssNone);
    // The set lacks the two permissions whose boxes were cleared, even though security is off.
    EXPECT_EQ(d.Security().Permissions,
              (TPDFSecurityPermissions{coPrint, coPrintHi, coModifyStructure, coModifyAnnotation, coExtractInfo,
                                       coFillAnnotation}));
    const TPDFDocInfo &info = d.DocumentInfo();
    EXPECT_EQ(info.Author, u"Müller");
    EXPECT_EQ(info.Title, u"Liste €");
    EXPECT_EQ(info.Subject, u"Ordner");
    EXPECT_EQ(info.Keywords, u"a, b");
    // Creator is CreatorApp, a space and the homepage string, and Producer is the same.
    EXPECT_EQ(QString::fromStdU16String(info.Creator), QStringLiteral("Catalox ") + TavroskMaker::Homepage);
    EXPECT_EQ(info.Producer, info.Creator);
    // UseCreationDate is off, so no date is set.
    EXPECT_EQ(info.CreationDate, 0);
    EXPECT_TRUE(d.AutoLaunch());
    // Layout index 3 maps to plTwoColumnRight and mode index 2 to pmUseThumbs.
    EXPECT_EQ(d.PageLayout(), plTwoColumnRight);
    EXPECT_EQ(d.PageMode(), pmUseThumbs);
    EXPECT_EQ(d.ViewerPreferences(), (TViewerPreferences{vpHideToolBar, vpCenterWindow}));
    const TPDFPage &page = *d.CurrentPage();
    EXPECT_EQ(page.Size(), psA3);
    EXPECT_EQ(page.Orientation(), poPageLandscape);
    // 20 mm and 1 mm at 96 dpi; the rest of the landscape A3 page between the margins.
    EXPECT_EQ(f.LeftMargin, 76);
    EXPECT_EQ(f.TopMargin, 4);
    EXPECT_EQ(f.DocWidth, page.GetWidth() - 76 - 76);
    EXPECT_EQ(f.DocHeight, page.GetHeight() - 4 - 76);
    EXPECT_GT(page.GetWidth(), page.GetHeight());
}

// Quality 100 is applied as 99, while 42 and 1 go through unchanged. A creation date is set only
// with its box. AutoLaunch reaches the document only while its box is visible. Protection gives
// ss128AES. The passwords are converted in every case, protected or not.
TEST(PDFOpt, BeginDocQualityDateAndHiddenAutoLaunch)
{
    const struct {
        int quality;
        int applied;
        bool date;
        bool autoLaunchVisible;
        bool protect;
    } cases[] = {
        {100, 99, false, true, false},
        {42, 42, true, false, true},
        {1, 1, false, false, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.quality);
        TDocCase c;
        c.frame.tbJPEGQuality->setValue(k.quality);
        c.frame.cbUseCreationDate->setChecked(k.date);
        c.frame.cbAutoLaunch->setChecked(true);
        c.frame.SetAutoLaunchVisible(k.autoLaunchVisible);
        c.frame.cbProtectionEnabled->setChecked(k.protect);
        c.frame.eOwnerPassword->setText(QStringLiteral("Eigentümer"));
        c.frame.eUserPassword->setText(QStringLiteral("€uro"));
        ASSERT_TRUE(c.frame.BeginDoc());
        EXPECT_EQ(c.doc.JPEGQuality(), k.applied);
        EXPECT_EQ(c.doc.DocumentInfo().CreationDate != 0, k.date);
        EXPECT_EQ(c.doc.AutoLaunch(), k.autoLaunchVisible);
        EXPECT_EQ(c.doc.Security().State, k.protect ? ss128AES : ssNone);
        // Windows-1252 bytes for the document.
        EXPECT_EQ(c.doc.Security().OwnerPassword, std::string("Eigent\xFCmer"));
        EXPECT_EQ(c.doc.Security().UserPassword, std::string("\x80uro"));
    }
}

// ---------------------------------------------------------------- PDF files through the export dialog

namespace {

// A listing of 120 records (three A4 pages) exported as PDF through the
// dialog; the boxes are answered and kept with their kind, files opened
// after the export are recorded.
struct TPdfDialogCase {
    // The stored settings make the dialog start on PDF, overwrite without asking, open the file
    // after export and close after a completed run.
    TPdfDialogCase()
    {
        host.assi.IniFileName = dir.filePath(QStringLiteral("export.ini"));
        host.addField(QStringLiteral("Name"), QStringLiteral("Dateiname"));
        host.addField(QStringLiteral("Size"), QStringLiteral("Größe"));
        host.addRows(120);
        write(QStringLiteral("ExportAssi"), QStringLiteral("ExpFormat"), ExpFormatToStr(efPDF));
        write(QStringLiteral("ExportAssi"), QStringLiteral("OverwritePrompt"), QStringLiteral("0"));
        write(QStringLiteral("ExportAssi"), QStringLiteral("OpenAfterExport"), QStringLiteral("1"));
        write(QStringLiteral("ExportAssi"), QStringLiteral("CloseAfterExport"), QStringLiteral("1"));
    }
    void write(const QString &section, const QString &key, const QString &value)
    {
        TTavIni ini(host.assi.IniFileName);
        ini.WriteString(section, key, value);
        ini.Commit();
    }
    // Showing loads the settings before the destination is set, so the loaded destination does not
    // replace it.
    TfmPDFOpt &show()
    {
        form.ExportAssi = &host.assi;
        form.show();
        form.cbDestFile->setEditText(pdf);
        return *form.fmPDFOpt;
    }
    void exportNow() { form.btnExport->click(); }
    // Runs pdftotext writing to standard output. A non-zero exit yields a marker text, which the
    // protected-file test expects when no password is given.
    QString text(const QStringList &extra = {})
    {
        QByteArray out;
        if (runTool(QStringLiteral("pdftotext"), extra + QStringList{pdf, QStringLiteral("-")}, &out) != 0)
            return QStringLiteral("<pdftotext failed>");
        return QString::fromUtf8(out);
    }

    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("liste.pdf"));
    TReportHost host;
    TExportAssiForm form;
    QStringList boxes;
    QList<TMsgDlgType> kinds;
    // Every box is answered with OK, and its text and kind are recorded for the checks.
    TMessageDlgHandlerScope answers{[this](const QString &msg, TMsgDlgType type, TMsgDlgButtons) {
        boxes << msg;
        kinds << type;
        return int(mrOk);
    }};
    QStringList opened;
    // Records each file the export hands to the open-after-export action.
    THandlerScope<TExportFileAction, SetExportOpenFileHandler> openAction{
        [this](const QString &file) { opened << file; }};
};

// Looks up a "Key: value" line in pdfinfo output. The key is escaped, and MultilineOption makes ^
// and $ match at each line. A missing key gives "<missing>".
QString infoValue(const QString &info, const QString &key)
{
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(key) + QStringLiteral(":\\s*(.*)$"),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("<missing>");
}

}  // namespace

// 120 records fill three A4 pages. The run shows no box, opens the file once and closes the
// dialog.
TEST(PDFOpt, ListingAsPdfReadByRealReaders)
{
    TPdfDialogCase c;
    TfmPDFOpt &f = c.show();
    f.eAuthor->setText(QStringLiteral("Müller"));
    f.eTitle->setText(QStringLiteral("Liste €"));
    c.exportNow();
    ASSERT_TRUE(c.boxes.isEmpty()) << c.boxes.join(u'\n').toStdString();
    EXPECT_EQ(c.opened, QStringList{c.pdf});
    EXPECT_FALSE(c.form.isVisible());

    QByteArray out;
    // qpdf --check must accept the file's structure.
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), c.pdf}, &out), 0) << out.toStdString();
    ASSERT_EQ(runTool(QStringLiteral("pdfinfo"), {c.pdf}, &out), 0);
    const QString info = QString::fromUtf8(out);
    EXPECT_EQ(infoValue(info, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_EQ(infoValue(info, QStringLiteral("Author")), QStringLiteral("Müller"));
    EXPECT_EQ(infoValue(info, QStringLiteral("Title")), QStringLiteral("Liste €"));
    EXPECT_TRUE(infoValue(info, QStringLiteral("Creator")).startsWith(QCoreApplication::applicationName() + u' '))
        << info.toStdString();
    const auto size = QRegularExpression(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"))
                          .match(infoValue(info, QStringLiteral("Page size")));
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // A4 in points is about 595.5 by 842.25, checked within one point.
    EXPECT_NEAR(size.captured(1).toDouble(), 595.5, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), 842.25, 1.0);

    // Renders every page at 96 dpi to seite-*.png; A4 at 96 dpi is about 794 by 1123 pixels.
    ASSERT_EQ(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                   c.pdf, c.dir.filePath(QStringLiteral("seite"))}),
              0);
    const QStringList pngs = QDir(c.dir.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(pngs.size(), 3);
    // Page sizes are whole points: 794 pixels become 596 pt, which renders one pixel wider.
    for (const QString &png : pngs) {
        const QSize px = pictureSize(c.dir.filePath(png));
        EXPECT_NEAR(px.width(), 794, 1) << png.toStdString();
        EXPECT_EQ(px.height(), 1123) << png.toStdString();
        // The paper is white: the page's white background must not come out in the PDF's default black.
        const QImage page(c.dir.filePath(png));
        // A pixel near the bottom middle, with the alpha byte masked off, must be white.
        EXPECT_EQ(page.pixel(px.width() / 2, px.height() - 200) & 0xFFFFFF, 0xFFFFFFu) << png.toStdString();
    }

    const QString text = c.text();
    for (const QString &caption : {QStringLiteral("Dateiname"), QStringLiteral("Größe")})
        EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
    for (int i = 1; i <= 120; ++i) {
        // \b keeps "Datei 1" from matching inside "Datei 10" or "Datei 120".
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Datei %1\\b").arg(i)))) << i;
        EXPECT_TRUE(text.contains(QString::number(i * 1000))) << i;
    }
}

// With protection on, the file is encrypted with AES, low and high resolution printing are refused
// and extraction is allowed. It opens only with the user password, and the settings file keeps
// neither password.
TEST(PDFOpt, ProtectedPdfAndPasswordsKeptOutOfTheSettings)
{
    TPdfDialogCase c;
    TfmPDFOpt &f = c.show();
    f.cbProtectionEnabled->setChecked(true);
    f.eUserPassword->setText(QStringLiteral("lesen"));
    f.eOwnerPassword->setText(QStringLiteral("alles"));
    f.cbAllowPrint->setChecked(false);
    c.exportNow();
    ASSERT_TRUE(c.boxes.isEmpty()) << c.boxes.join(u'\n').toStdString();

    QByteArray out;
    ASSERT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), QStringLiteral("--password=alles"),
                                               c.pdf},
                      &out),
              0)
        << out.toStdString();
    const QString enc = QString::fromUtf8(out);
    // The encryption is read with the owner password given to qpdf.
    EXPECT_TRUE(enc.contains(QStringLiteral("R = 4"))) << enc.toStdString();
    EXPECT_TRUE(enc.contains(QStringLiteral("AESv2"))) << enc.toStdString();
    EXPECT_TRUE(enc.contains(QStringLiteral("print low resolution: not allowed"))) << enc.toStdString();
    EXPECT_TRUE(enc.contains(QStringLiteral("print high resolution: not allowed"))) << enc.toStdString();
    EXPECT_TRUE(enc.contains(QStringLiteral("extract for any purpose: allowed"))) << enc.toStdString();
    // Without the user password nothing is read; with it, the text.
    EXPECT_EQ(c.text(), QStringLiteral("<pdftotext failed>"));
    EXPECT_TRUE(c.text({QStringLiteral("-upw"), QStringLiteral("lesen")}).contains(QStringLiteral("Datei 120")));

    // The dialog closed and stored the frame: neither password is in the file.
    ASSERT_FALSE(c.form.isVisible());
    const QByteArray ini = readAll(c.host.assi.IniFileName);
    // The file must hold something, so that the searches below prove the passwords are left out.
    ASSERT_FALSE(ini.isEmpty());
    for (const QString &secret : {QStringLiteral("lesen"), QStringLiteral("alles")}) {
        const QByteArray utf16(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
        EXPECT_FALSE(ini.contains(utf16)) << secret.toStdString();
        EXPECT_FALSE(ini.contains(secret.toUtf8())) << secret.toStdString();
    }
}

// A password with characters outside Windows-1252 stops the run before any file is made. One error
// box names the password, nothing is opened, and focus moves to the offending field.
TEST(PDFOpt, PasswordOutsideWindows1252IsRefused)
{
    const struct {
        const char *owner;
        const char *user;
        const char *named;
        const char *focused;
    } cases[] = {
        {"alles", "пароль", "Benutzerpasswort", "eUserPassword"},
        {"Ω-Schlüssel", "lesen", "Eigentümer-Passwort", "eOwnerPassword"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.named);
        TPdfDialogCase c;
        TfmPDFOpt &f = c.show();
        f.cbProtectionEnabled->setChecked(true);
        f.eOwnerPassword->setText(QString::fromUtf8(k.owner));
        f.eUserPassword->setText(QString::fromUtf8(k.user));
        // Other tabs are made current first, so the focus check shows that the run moved the user
        // to the field.
        c.form.pcMain->setCurrentWidget(c.form.tsFormat);
        f.pcPDFOpt->setCurrentWidget(f.tsDocInfo);

        // The run is built straight from the dialog's choices, so Execute and Done can be checked.
        TExportRun run(c.host.assi, c.form.ChoicesFromControls());
        EXPECT_FALSE(run.Execute());
        EXPECT_FALSE(run.Done());
        EXPECT_EQ(c.boxes, QStringList{QStringLiteral("PDF nicht erzeugt: Das %1 enthält Zeichen, die in "
                                                      "PDF-Passwörtern nicht möglich sind.")
                                           .arg(QString::fromUtf8(k.named))});
        EXPECT_EQ(c.kinds, QList<TMsgDlgType>{mtError});
        EXPECT_FALSE(QFile::exists(c.pdf));
        // No PDF or partly written file with a longer extension is left in the folder.
        EXPECT_TRUE(QDir(c.dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(c.opened.isEmpty());
        EXPECT_EQ(c.form.focusWidget(), f.findChild<QWidget *>(QString::fromLatin1(k.focused)));
    }
}

// Left and right margins of 200 mm each, 400 mm in all, exceed the 210 mm width of an A4 page.
// Nothing is written, and the dialog stays open on the margin to mend.
TEST(PDFOpt, MarginsWiderThanThePageAreShownAndNothingIsWritten)
{
    TPdfDialogCase c;
    c.write(QStringLiteral("ExportPDFOpt"), QStringLiteral("MarginLeft"), QStringLiteral("200"));
    c.write(QStringLiteral("ExportPDFOpt"), QStringLiteral("MarginRight"), QStringLiteral("200"));
    c.show();
    c.exportNow();
    EXPECT_EQ(c.boxes, QStringList{QStringLiteral("PDF nicht erzeugt: Linker und recher Rand sind größer als die Seite!")});
    EXPECT_EQ(c.kinds, QList<TMsgDlgType>{mtError});
    EXPECT_FALSE(QFile::exists(c.pdf));
    EXPECT_TRUE(QDir(c.dir.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(c.opened.isEmpty());
    EXPECT_TRUE(c.form.isVisible());
    // The dialog hides the frame's page "Seite", yet the user is brought to its margins to mend them.
    EXPECT_EQ(c.form.pcMain->currentWidget(), c.form.tsPDF);
    EXPECT_EQ(c.form.fmPDFOpt->pcPDFOpt->currentWidget(), c.form.fmPDFOpt->tsPage);
    // Although the dialog hides the "Seite" tab, the margin field must become visible to the user.
    EXPECT_TRUE(c.form.fmPDFOpt->eMarginLeft->isVisible());
    EXPECT_EQ(c.form.focusWidget(), c.form.fmPDFOpt->eMarginLeft);

    // The top and bottom margins have their own message.
    c.boxes.clear();
    c.kinds.clear();
    // The left and right margins are set back to their 20 mm default, so only the top and bottom
    // check can fail.
    c.form.fmPDFOpt->eMarginLeft->setValue(20);
    c.form.fmPDFOpt->eMarginRight->setValue(20);
    c.form.fmPDFOpt->eMarginTop->setValue(150);
    c.form.fmPDFOpt->eMarginBottom->setValue(140);
    c.exportNow();
    EXPECT_EQ(c.boxes,
              QStringList{QStringLiteral("PDF nicht erzeugt: Oberer und unterer Rand sind größer als die Seite!")});
    EXPECT_FALSE(QFile::exists(c.pdf));
    EXPECT_TRUE(c.form.isVisible());
}
