/*
 * Drives the export dialog through its widgets against a settings file in a temporary folder, and
 * checks both what the dialog shows and what it writes back. Each test builds a TSettingsCase, a
 * host component whose IniFileName points into its own QTemporaryDir. It wraps that in a Form,
 * whose constructor hands the component to the dialog and calls show, which loads the settings.
 * The test then clicks or edits controls and, once the dialog is rejected, closed or destroyed,
 * reads keys back through TTavIni. Message boxes are answered by TMessageDlgHandlerScope handlers,
 * so no test waits for input.
 */
#include "export/ui/uExportAssiForm.h"

#include "export/ExportHost.h"
#include "export/ui/CSVSep.h"
#include "foundation/TavIni.h"
#include "foundation/TavIniUtil.h"
#include "foundation/ui/TavUtilListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

// gtest picks up this overload to print QString values in failure messages; without it a mismatch
// would be reported as the object's raw bytes.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Settings of the user stay untouched: the file dialog keeps its state under these folders.
class TTempHomeEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test. The variables are set on the whole process, so every dialog
    // created later in any test sees the temporary folders.
    void SetUp() override
    {
        // The folder has to outlive every test, so it is held in a member and released only in
        // TearDown; QTemporaryDir deletes the folder when it is destroyed.
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("HOME", m_dir->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_dir->filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")).toLocal8Bit());
    }
    void TearDown() override { m_dir.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
// gtest takes ownership of the environment. The constant exists only so that the registration runs
// during static initialisation, before the tests start.
const auto *const kTempHome = ::testing::AddGlobalTestEnvironment(new TTempHomeEnvironment);

// A component with a settings file in a temporary folder.
struct TSettingsCase {
    // Each case owns its own folder, so no two tests ever share a settings file.
    TSettingsCase()
    {
        host.assi.IniFileName = dir.filePath(QStringLiteral("export.ini"));
        host.assi.ConfigFields = true;
    }
    QString ini() const { return host.assi.IniFileName; }
    QString read(const QString &section, const QString &key)
    {
        TTavIni ini(host.assi.IniFileName);
        return ini.ReadString(section, key, QStringLiteral("<none>"));
    }
    // Commits at once, so the value is on disk before a Form is shown and loads it.
    void write(const QString &section, const QString &key, const QString &value)
    {
        TTavIni ini(host.assi.IniFileName);
        ini.WriteString(section, key, value);
        ini.Commit();
    }
    QTemporaryDir dir;
    TTestHost host;
};

// The dialog on a component, shown (which loads the settings).
struct Form {
    // ExportAssi must be set before show, because showing is what reads the settings of that
    // component.
    explicit Form(TExportAssi &assi)
    {
        form.ExportAssi = &assi;
        form.show();
    }
    // The button id in bgFormat is the format value, so this runs the same handlers as a user's
    // click on that format.
    void choose(TExpFormat f) { form.bgFormat->button(f)->click(); }
    // Reads the captions in the list view's row order, which can differ from the host's own field
    // list; hostOrder reads that list.
    QStringList fieldCaptions() const
    {
        QStringList l;
        for (int i = 0; i < form.lvFields->Count(); ++i)
            l << form.lvFields->Items(i)->text(0);
        return l;
    }
    TExportAssiForm form;
};

// The dialog rearranges the host's field list after loading stored positions, so this order is
// checked separately from the list view.
QStringList hostOrder(const TExportAssi &assi)
{
    QStringList l;
    for (int i = 0; i < assi.Fields().Count(); ++i)
        l << assi.Fields()[i]->Name;
    return l;
}

}  // namespace

// A first start with no settings file shows the defaults, and rejecting the dialog still writes
// every default key.
TEST(ExportAssiForm, FirstStartStoresTheDefaults)
{
    TSettingsCase s;
    {
        Form f(s.host.assi);
        EXPECT_EQ(f.form.SelectedFormat(), efPDF);
        EXPECT_EQ(f.form.cbFieldNamesDisplayType->currentText(), QStringLiteral("Feldbeschriftung"));
        EXPECT_EQ(f.form.cbCsvEncoding->currentText(), QStringLiteral("UTF-8"));
        // The editor joins lines with \n while HtmlDefaultHead uses \r\n, so the line ends are
        // swapped before comparing.
        EXPECT_EQ(f.form.mHTMLCodeHead->toPlainText(),
                  QString(HtmlDefaultHead(0)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        f.form.reject();
    }
    const struct {
        const char *section, *key, *value;
    } expected[] = {
        {"ExportAssi", "ExpFormat", "efPDF"},
        {"ExportAssi", "FieldNamesDisplayType", "fndCaption"},
        {"ExportAssi", "MarginLeft", "10"},
        {"ExportAssi", "MarginRight", "10"},
        {"ExportAssi", "MarginTop", "10"},
        {"ExportAssi", "MarginBottom", "10"},
        {"ExportAssi", "LineSpacing", "4"},
        {"ExportAssi", "GroupHeaderColor", "FFCC99"},
        {"ExportAssi", "GroupHeaderFontColor", "000000"},
        {"ExportAssi", "CsvEncoding", "UTF8"},
        {"ExportAssi", "CloseAfterExport", "1"},
        {"ExportAssi", "OverwritePrompt", "1"},
        {"ExportAssi", "CopyToClipBoard", "0"},
        {"ExportAssi", "ImageFormat", "0"},
        {"CSV", "SepFieldIdx", "0"},
        {"CsvClipboard", "SepFieldIdx", "2"},
        {"ExportPage", "PaperSize", "pgsA4"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(s.read(QString::fromLatin1(e.section), QString::fromLatin1(e.key)), QString::fromUtf8(e.value))
            << e.section << "/" << e.key;
    // No PDF profile is recorded on a first start: the key is missing altogether, not empty.
    EXPECT_EQ(s.read(QStringLiteral("ExportPDFOpt"), QStringLiteral("Profile")), QStringLiteral("<none>"));

    TTavIni ini(s.ini());
    TStringList head;
    // The HTML head is stored as a string list, one entry per line. The count is asserted first so
    // that the index loop below stays within both lists.
    INI_ReadStrings(ini, QStringLiteral("ExportAssi.HTMLCodeHead0"), head, true);
    const QStringList lines = HtmlDefaultHead(0).split(QStringLiteral("\r\n"));
    ASSERT_EQ(head.Count(), lines.size());
    for (int i = 0; i < head.Count(); ++i)
        EXPECT_EQ(head[i], lines[i]);
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("charset=UTF-8")));
}

// A stored format that is offered is shown as it is. A known format that is not offered, such as
// efWord, falls to the first radio button, "Drucken". An unknown string falls back to PDF.
TEST(ExportAssiForm, StoredFormatIsShownOrFallsBack)
{
    const struct {
        const char *stored;
        TExpFormat shown;
        const char *caption;
    } cases[] = {
        {"efCSV", efCSV, "CSV (Excel / OpenOffice Calc)"},
        {"efWord", efPrint, "Drucken"},  // known, but not offered: the first entry
        {"efBogus", efPDF, "PDF"},
    };
    // The settings file must be fresh for each stored value, so the case is built inside the loop.
    for (const auto &c : cases) {
        TSettingsCase s;
        s.write(QStringLiteral("ExportAssi"), QStringLiteral("ExpFormat"), QString::fromLatin1(c.stored));
        Form f(s.host.assi);
        EXPECT_EQ(f.form.SelectedFormat(), c.shown) << c.stored;
        EXPECT_EQ(f.form.bgFormat->checkedButton()->text(), QString::fromUtf8(c.caption)) << c.stored;
    }
}

TEST(ExportAssiForm, PrintingAndCsvChangePagesDestinationAndLayout)
{
    TSettingsCase s;
    Form f(s.host.assi);
    TExportAssiForm &d = f.form;
    d.cbDestFile->setEditText(s.dir.filePath(QStringLiteral("liste.pdf")));
    d.pcMain->setCurrentWidget(d.tsPage);
    // Lets the layout place the tab's widgets, so the y position read next is a laid-out one.
    QApplication::processEvents();
    // Measured while the printer group is hidden. Printing must push the paper group down by the
    // printer group's height plus the layout spacing, and CSV must bring it back to this value.
    const int paperTop = d.rgPaperSize->y();

    f.choose(efPrint);
    d.pcMain->setCurrentWidget(d.tsPage);
    // Forces the layout to recompute now instead of on a later event, so the geometry checked
    // below already reflects the printer group being shown.
    d.tsPage->layout()->activate();
    EXPECT_FALSE(d.cbDestFile->isEnabled());
    EXPECT_FALSE(d.rbSaveToFile->isEnabled());
    EXPECT_EQ(d.btnExport->text(), QStringLiteral("Drucken"));
    d.cbPrintPreview->setChecked(true);
    // The export button's caption follows the preview box: "Drucken" without it and "Vorschau"
    // with it.
    EXPECT_EQ(d.btnExport->text(), QStringLiteral("Vorschau"));
    EXPECT_EQ(d.pcMain->tabText(d.pcMain->indexOf(d.tsPage)), QStringLiteral("Drucker/Seite"));
    EXPECT_TRUE(d.gbPrinter->isVisible());
    EXPECT_TRUE(d.seCopies->isEnabled());
    EXPECT_EQ(d.rgPaperSize->y(), paperTop + d.gbPrinter->height() + d.tsPage->layout()->spacing());
    // The destination is disabled while printing, yet its text is kept unchanged.
    EXPECT_EQ(d.cbDestFile->currentText(), s.dir.filePath(QStringLiteral("liste.pdf")));

    f.choose(efCSV);
    // CSV hides the page tab and sends the dialog back to the first tab. Making the hidden tab
    // current again must not reveal it.
    EXPECT_EQ(d.pcMain->currentIndex(), 0);
    d.pcMain->setCurrentWidget(d.tsPage);
    EXPECT_FALSE(d.pcMain->isTabVisible(d.pcMain->indexOf(d.tsPage)));
    d.gbPrinter->parentWidget()->layout()->activate();
    EXPECT_EQ(d.rgPaperSize->y(), paperTop);
    EXPECT_TRUE(d.pcMain->isTabVisible(d.pcMain->indexOf(d.tsCSV)));
    EXPECT_FALSE(d.pcMain->isTabVisible(d.pcMain->indexOf(d.tsPDF)));
    EXPECT_TRUE(d.cbDestFile->isEnabled());
    EXPECT_EQ(d.btnExport->text(), QStringLiteral("Exportieren"));
    // The destination's extension follows the format: liste.pdf becomes liste.csv.
    EXPECT_EQ(d.cbDestFile->currentText(), s.dir.filePath(QStringLiteral("liste.csv")));

    // Page images take the extension of the chosen picture format.
    f.choose(efImage);
    EXPECT_EQ(d.cbDestFile->currentText(), s.dir.filePath(QStringLiteral("liste.bmp")));
    d.cbImageFormat->setCurrentText(QStringLiteral("PNG"));
    EXPECT_EQ(d.cbDestFile->currentText(), s.dir.filePath(QStringLiteral("liste.png")));
    EXPECT_EQ(d.GetImageFormat(), ifPNG);
}

// The clipboard is chosen under TXT, then the format is switched. Formats that allow it keep the
// clipboard radio button enabled and checked; the others disable it and drop the choice.
TEST(ExportAssiForm, ClipboardOnlyForTheFormatsThatAllowIt)
{
    const struct {
        TExpFormat format;
        bool clipboard;
    } cases[] = {{efTXT, true}, {efCSV, true}, {efImage, true}, {efPDF, false}, {efRTFImage, false}};
    for (const auto &c : cases) {
        TSettingsCase s;
        Form f(s.host.assi);
        f.choose(efTXT);
        f.form.rbCopyToClipBoard->click();
        f.choose(c.format);
        EXPECT_EQ(f.form.rbCopyToClipBoard->isEnabled(), c.clipboard) << ExpFormatToStr(c.format).toStdString();
        EXPECT_EQ(f.form.rbCopyToClipBoard->isChecked(), c.clipboard) << ExpFormatToStr(c.format).toStdString();
        // The file controls are off while the clipboard is chosen.
        EXPECT_EQ(f.form.cbOverwritePrompt->isEnabled(), !c.clipboard);
    }
}

// A column width of 0 hides the column. Alignment is used by TXT, PDF and HTML, the width in
// characters only by TXT, and the width in mm only by PDF; CSV and XML use none of them.
TEST(ExportAssiForm, FieldColumnsFollowTheFormat)
{
    const struct {
        TExpFormat format;
        bool alignment, chars, mm;
    } cases[] = {
        {efTXT, true, true, false}, {efPDF, true, false, true}, {efHTML, true, false, false},
        {efCSV, false, false, false}, {efXML, false, false, false},
    };
    TSettingsCase s;
    // One field gives the list a row, so the column widths apply to real content.
    s.host.addField(QStringLiteral("Name"), QStringLiteral("Name"));
    Form f(s.host.assi);
    for (const auto &c : cases) {
        f.choose(c.format);
        const TListView *lv = f.form.lvFields;
        EXPECT_EQ(lv->columnWidth(1), c.alignment ? 80 : 0) << ExpFormatToStr(c.format).toStdString();
        EXPECT_EQ(lv->columnWidth(2), c.chars ? 80 : 0) << ExpFormatToStr(c.format).toStdString();
        EXPECT_EQ(lv->columnWidth(3), c.mm ? 80 : 0) << ExpFormatToStr(c.format).toStdString();
        EXPECT_EQ(!f.form.eFieldWidthMM->isHidden(), c.mm);
        EXPECT_EQ(!f.form.cbRecordLines->isHidden(), c.format == efPDF);
    }
}

TEST(ExportAssiForm, EditedFieldIsStoredRestoredAndReset)
{
    TSettingsCase s;
    s.host.addField(QStringLiteral("FileName"), QStringLiteral("Dateiname"));
    s.host.addField(QStringLiteral("DirName"), QStringLiteral("Ordner"));
    s.host.addField(QStringLiteral("Size"), QStringLiteral("Größe"));
    // The default-caption callback appends "!" to the field name. The reset caption of Size thus
    // becomes "Size!", which cannot be mistaken for its host caption "Größe".
    s.host.assi.OnGetDefFieldCaption = [](TExportAssi *, TExpField &f, QString &v) { v = f.Name + QStringLiteral("!"); };
    {
        Form f(s.host.assi);
        TExportAssiForm &d = f.form;
        f.choose(efPDF);
        // With no current row the caption editor stays disabled until a row is selected.
        EXPECT_FALSE(d.eFieldCaption->isEnabled());
        d.lvFields->setCurrentItem(d.lvFields->Items(1));
        EXPECT_TRUE(d.eFieldCaption->isEnabled());
        EXPECT_EQ(d.eFieldCaption->text(), QStringLiteral("Ordner"));
        EXPECT_TRUE(d.btnFieldUp->isEnabled());
        d.cbFieldAlignment->setCurrentText(QStringLiteral("Rechtsbündig"));
        d.eFieldWidthMM->setText(QStringLiteral("37"));
        d.eFieldCaption->setText(QStringLiteral("Pfad"));
        // Moving "Ordner" up puts it first, so its stored ListPos becomes 0.
        d.btnFieldUp->click();
        // Unchecking a row clears Selected on the host field straight away. Index 2 is Size both
        // in the list and in the host, since only the first two fields swapped places.
        d.lvFields->Items(2)->setCheckState(0, Qt::Unchecked);  // Size
        EXPECT_EQ(f.fieldCaptions(), (QStringList{QStringLiteral("Pfad"), QStringLiteral("Dateiname"),
                                                  QStringLiteral("Größe")}));
        EXPECT_EQ(d.lvFields->Items(0)->text(1), QStringLiteral("Rechtsbündig"));
        EXPECT_FALSE(s.host.assi.Fields()[2]->Selected);

        // "Standard" asks first, then takes the host's caption.
        d.lvFields->setCurrentItem(d.lvFields->Items(2));
        // Answers the confirmation with Yes, so the default caption is applied.
        TMessageDlgHandlerScope yes([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrYes); });
        d.btnFieldCaptionDef->click();
        EXPECT_EQ(d.eFieldCaption->text(), QStringLiteral("Size!"));
        d.reject();
    }
    const QString sec = QStringLiteral("Field/DirName");
    // Each field is kept in its own section "Field/<Name>", written when the dialog closes, here
    // through reject. WidthInChars stays 0 because only the mm width was edited.
    EXPECT_EQ(s.read(sec, QStringLiteral("ListPos")), QStringLiteral("0"));
    EXPECT_EQ(s.read(sec, QStringLiteral("Selected")), QStringLiteral("1"));
    EXPECT_EQ(s.read(sec, QStringLiteral("Caption")), QStringLiteral("Pfad"));
    EXPECT_EQ(s.read(sec, QStringLiteral("Alignment")), QStringLiteral("taRightJustify"));
    EXPECT_EQ(s.read(sec, QStringLiteral("WidthInMM")), QStringLiteral("37"));
    EXPECT_EQ(s.read(sec, QStringLiteral("WidthInChars")), QStringLiteral("0"));
    EXPECT_EQ(s.read(QStringLiteral("Field/Size"), QStringLiteral("Selected")), QStringLiteral("0"));

    // The next showing, with the host's fresh fields: stored order and values.
    TSettingsCase fresh;
    fresh.host.assi.IniFileName = s.ini();
    fresh.host.addField(QStringLiteral("FileName"), QStringLiteral("Dateiname"));
    fresh.host.addField(QStringLiteral("DirName"), QStringLiteral("Ordner"));
    fresh.host.addField(QStringLiteral("Size"), QStringLiteral("Größe"));
    {
        Form f(fresh.host.assi);
        EXPECT_EQ(f.fieldCaptions(), (QStringList{QStringLiteral("Pfad"), QStringLiteral("Dateiname"),
                                                  QStringLiteral("Size!")}));
        // The stored ListPos values reorder the host's field list as well, not only the view.
        EXPECT_EQ(hostOrder(fresh.host.assi),
                  (QStringList{QStringLiteral("DirName"), QStringLiteral("FileName"), QStringLiteral("Size")}));
        const TExpField &dir = *fresh.host.assi.Fields()[0];
        EXPECT_EQ(dir.Alignment, taRightJustify);
        EXPECT_EQ(dir.WidthInMM, 37);
        EXPECT_EQ(f.form.lvFields->Items(2)->checkState(0), Qt::Unchecked);

        QStringList asked;
        TMessageDlgHandlerScope yes([&](const QString &m, TMsgDlgType, TMsgDlgButtons) {
            asked << m;
            return int(mrYes);
        });
        // Reset asks exactly once and, with Yes, closes the dialog. Once the Form is gone, every
        // field section is gone from the file.
        f.form.btnResetFields->click();
        EXPECT_FALSE(f.form.isVisible());
        EXPECT_EQ(asked.size(), 1);
    }
    EXPECT_EQ(s.read(sec, QStringLiteral("Caption")), QStringLiteral("<none>"));
    EXPECT_EQ(s.read(QStringLiteral("Field/Size"), QStringLiteral("Selected")), QStringLiteral("<none>"));

    // After the reset a host with two fields shows the host captions in the host order.
    TSettingsCase after;
    after.host.assi.IniFileName = s.ini();
    after.host.addField(QStringLiteral("FileName"), QStringLiteral("Dateiname"));
    after.host.addField(QStringLiteral("DirName"), QStringLiteral("Ordner"));
    Form f(after.host.assi);
    EXPECT_EQ(f.fieldCaptions(), (QStringList{QStringLiteral("Dateiname"), QStringLiteral("Ordner")}));
}

// Twenty of the forty fields get the stored position 1, and the odd ones keep 0. The result is F1,
// F3, … F39 followed by F0, F2, … F38, each group still in host order.
TEST(ExportAssiForm, FieldsOfEqualPositionKeepTheHostsOrder)
{
    // The listing core gives every new column the position 0; many fields
    // make an unstable sort show.
    TSettingsCase s;
    {
        TTavIni ini(s.ini());
        // Writes ListPos=1 for F0, F2, … F38, committed before the dialog is shown.
        for (int i = 0; i < 40; i += 2)
            ini.WriteInteger(QStringLiteral("Field/F%1").arg(i), QStringLiteral("ListPos"), 1);
        ini.Commit();
    }
    for (int i = 0; i < 40; ++i)
        s.host.addField(QStringLiteral("F%1").arg(i), QStringLiteral("F%1").arg(i));
    Form f(s.host.assi);
    QStringList expected;
    for (int i = 1; i < 40; i += 2)
        expected << QStringLiteral("F%1").arg(i);
    for (int i = 0; i < 40; i += 2)
        expected << QStringLiteral("F%1").arg(i);
    EXPECT_EQ(hostOrder(s.host.assi), expected);
    EXPECT_EQ(f.fieldCaptions(), expected);
}

// Nine CSV runs to nine destinations. The last file holds the expected bytes, and the destination
// history keeps only the newest eight entries.
TEST(ExportAssiForm, CsvExportWritesTheRunsBytesAndKeepsEightDestinations)
{
    TSettingsCase s;
    s.host.addField(QStringLiteral("Name"), QStringLiteral("Name"));
    s.host.addField(QStringLiteral("Size"), QStringLiteral("Größe"), taRightJustify);
    s.host.addField(QStringLiteral("Note"), QStringLiteral("Notiz"));
    // These values need CSV quoting: a separator inside a value, quotes that must be doubled, an
    // empty value and an embedded line break. Line-break replacement is switched off below, so the
    // break survives inside quotes.
    s.host.add({QStringLiteral("a;b"), QStringLiteral("1.536"), QStringLiteral("say \"hi\"")});
    s.host.add({QStringLiteral("x"), QString(), QStringLiteral("l1\r\nl2")});

    Form f(s.host.assi);
    TExportAssiForm &d = f.form;
    f.choose(efCSV);
    d.cbCsvReplaceLB->setChecked(false);
    d.cbOpenAfterExport->setChecked(false);
    d.cbCloseAfterExport->setChecked(false);
    QStringList messages;
    TMessageDlgHandlerScope answer([&](const QString &m, TMsgDlgType, TMsgDlgButtons) {
        messages << m;
        return int(mrYes);
    });
    // The names carry no extension, and the runs write liste1.csv to liste9.csv, so the format's
    // extension is added.
    for (int i = 1; i <= 9; ++i) {
        s.host.pos = 0;
        d.cbDestFile->setEditText(s.dir.filePath(QStringLiteral("liste%1").arg(i)));
        d.btnExport->click();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // After the leading bytes come the captions as header, with Größe in UTF-8. Records end with
    // CRLF, values containing ';', quotes or line breaks are quoted with their quotes doubled, and
    // an empty value leaves two separators side by side.
    const QByteArray expected = "\xEF\xBB\xBF" "Name;Gr\xC3\xB6\xC3\x9F" "e;Notiz\r\n"
                                "\"a;b\";1.536;\"say \"\"hi\"\"\"\r\n"
                                "x;;\"l1\r\nl2\"\r\n";
    EXPECT_EQ(readAll(s.dir.filePath(QStringLiteral("liste9.csv"))), expected);
    // The history is capped at eight, newest first: liste9 is at the top, liste2 is the oldest
    // kept, and liste1 has been dropped.
    ASSERT_EQ(d.cbDestFile->count(), 8);
    EXPECT_EQ(d.cbDestFile->itemText(0), s.dir.filePath(QStringLiteral("liste9.csv")));
    EXPECT_EQ(d.cbDestFile->itemText(7), s.dir.filePath(QStringLiteral("liste2.csv")));
    EXPECT_TRUE(d.isVisible());

    // With "Fenster nach Export schließen" the dialog closes with OK after a completed run.
    d.cbCloseAfterExport->setChecked(true);
    s.host.pos = 0;
    d.btnExport->click();
    EXPECT_FALSE(d.isVisible());
    // A completed run with the close box set accepts the dialog. Closing stores the history count
    // and the chosen format.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(s.read(QStringLiteral("ExportAssi.DestFile"), QStringLiteral("Count")), QStringLiteral("8"));
    EXPECT_EQ(s.read(QStringLiteral("ExportAssi"), QStringLiteral("ExpFormat")), QStringLiteral("efCSV"));
}

// An empty destination is refused with a message, focus goes to the destination box, and the
// dialog stays open.
TEST(ExportAssiForm, EmptyDestinationIsRefusedAndFocused)
{
    TSettingsCase s;
    s.host.addField(QStringLiteral("Name"), QStringLiteral("Name"));
    Form f(s.host.assi);
    // Makes the form the active window, so the focus moved by the refusal can be checked with
    // focusWidget.
    f.form.activateWindow();
    f.choose(efTXT);
    f.form.cbDestFile->setEditText(QString());
    QStringList messages;
    TMessageDlgHandlerScope answer([&](const QString &m, TMsgDlgType, TMsgDlgButtons) {
        messages << m;
        return int(mrOk);
    });
    // Focus is put elsewhere first, so the check below shows that the refusal moved it.
    f.form.btnFieldUp->setFocus();
    f.form.btnExport->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Bitte füllen Sie das Feld \"Datei\" aus.")});
    EXPECT_EQ(f.form.focusWidget(), f.form.cbDestFile);
    EXPECT_TRUE(f.form.isVisible());
}

// With a DestDir set, the folder button keeps the file name and moves it into that folder. A name
// without an extension counts as a folder and is dropped, and an empty destination becomes the
// folder itself.
TEST(ExportAssiForm, DestinationButtons)
{
    const struct {
        const char *dest, *result;
    } cases[] = {
        {"/alt/liste.pdf", "/ziel/liste.pdf"},
        {"liste.pdf", "/ziel/liste.pdf"},
        {"/alt/ordner", "/ziel"},
        {"", "/ziel"},
    };
    for (const auto &c : cases) {
        TSettingsCase s;
        s.host.assi.DestDir = QStringLiteral("/ziel");
        Form f(s.host.assi);
        ASSERT_TRUE(f.form.btnDestDir->isVisibleTo(&f.form));
        f.form.cbDestFile->setEditText(QString::fromUtf8(c.dest));
        f.form.btnDestDir->click();
        EXPECT_EQ(f.form.cbDestFile->currentText(), QString::fromUtf8(c.result)) << c.dest;
    }

    // Without a DestDir the folder button is hidden. The browse button then opens a QFileDialog in
    // the folder of the current destination.
    TSettingsCase s;
    Form f(s.host.assi);
    EXPECT_FALSE(f.form.btnDestDir->isVisibleTo(&f.form));
    const QString chosen = s.dir.filePath(QStringLiteral("gewählt.pdf"));
    f.form.cbDestFile->setEditText(s.dir.filePath(QStringLiteral("alt.pdf")));
    QString shownDir;
    // The click blocks in the file dialog's own event loop, so the dialog is answered from a zero
    // timer that fires once that loop runs.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shownDir = dlg->directory().absolutePath();
        dlg->selectFile(chosen);
        static_cast<QDialog *>(dlg)->accept();
    });
    f.form.btnDestFile->click();
    // Both sides go through absolutePath, so differing spellings of the same folder still compare
    // equal.
    EXPECT_EQ(shownDir, QDir(s.dir.path()).absolutePath());
    EXPECT_EQ(f.form.cbDestFile->currentText(), chosen);
}

// Typed '*', '?' and '|' are dropped from the destination. The width in characters takes only
// digits and reaches the host field at once.
TEST(ExportAssiForm, TypingInTheDestinationSkipsCharactersInvalidInPaths)
{
    TSettingsCase s;
    s.host.addField(QStringLiteral("Name"), QStringLiteral("Name"));
    Form f(s.host.assi);
    QLineEdit *edit = f.form.cbDestFile->lineEdit();
    edit->clear();
    for (QChar c : QStringLiteral("a*b?c|d.txt")) {
        // A key event carrying only text, key 0, makes the line edit insert the character through
        // its usual input filtering.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("abcd.txt"));

    f.choose(efTXT);
    f.form.lvFields->setCurrentItem(f.form.lvFields->Items(0));
    QLineEdit *width = f.form.eFieldWidthChars;
    width->clear();
    for (QChar c : QStringLiteral("1x2")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(width, &press);
    }
    EXPECT_EQ(width->text(), QStringLiteral("12"));
    // The typed width is written to the host field while the dialog is still open.
    EXPECT_EQ(s.host.assi.Fields()[0]->WidthInChars, 12);
}

TEST(ExportAssiForm, PageSettingsAreStoredAndGoToTheRun)
{
    TSettingsCase s;
    {
        Form f(s.host.assi);
        TExportAssiForm &d = f.form;
        f.choose(efPDF);
        d.seMarginLeft->setValue(25);
        // The margin spin box is passed on to PrintTool at once.
        EXPECT_EQ(d.PrintTool->MarginLeft(), 25);
        d.bgPaperSize->button(pgsCustom)->click();
        EXPECT_TRUE(d.gbPaperCustomSize->isEnabled());
        d.sePageWidth->setValue(100);
        d.sePageHeight->setValue(200);
        d.rbLandscape->setChecked(true);
        d.ePageHeadText->setText(QStringLiteral("Seite"));
        TMessageDlgHandlerScope yes([](const QString &, TMsgDlgType, TMsgDlgButtons) { return int(mrYes); });
        // Yes to the insert question appends the page variable after the existing text, separated
        // by a space.
        d.btnPageHeadVar->click();
        EXPECT_EQ(d.ePageHeadText->text(), QStringLiteral("Seite <seite>"));
        d.eCsvReplaceLB->setText(QStringLiteral(" / "));
        // Collects the controls into the choices for a run without starting an export.
        const TExportChoices c = d.ChoicesFromControls();
        EXPECT_EQ(c.MarginLeft, 25);
        EXPECT_EQ(c.PageWidthMM, 100);
        EXPECT_EQ(c.PageHeightMM, 200);
        EXPECT_TRUE(c.Landscape);
        EXPECT_EQ(c.PageHeadText, QStringLiteral("Seite <seite>"));
        EXPECT_EQ(c.CsvReplaceLbWith, QStringLiteral(" / "));
        d.reject();
    }
    // Closing stores the page settings under ExportPage and the page head under Print\PageHead.
    EXPECT_EQ(s.read(QStringLiteral("ExportPage"), QStringLiteral("PaperSize")), QStringLiteral("pgsCustom"));
    EXPECT_EQ(s.read(QStringLiteral("ExportPage"), QStringLiteral("OrientationHorizontal")), QStringLiteral("0"));
    EXPECT_EQ(s.read(QStringLiteral("Print\\PageHead"), QStringLiteral("Caption")), QStringLiteral("Seite <seite>"));

    // Showing again on the same component and file reads the stored values back into the controls.
    Form f(s.host.assi);
    EXPECT_EQ(f.form.seMarginLeft->value(), 25);
    EXPECT_EQ(f.form.bgPaperSize->checkedId(), int(pgsCustom));
    EXPECT_TRUE(f.form.rbLandscape->isChecked());
    EXPECT_EQ(f.form.sePageWidth->value(), 100);
    EXPECT_EQ(f.form.ePageHeadText->text(), QStringLiteral("Seite <seite>"));
    EXPECT_EQ(f.form.eCsvReplaceLB->text(), QStringLiteral(" / "));
}

// The settings file's folder is a regular file, so writing at closing fails, and exactly one error
// box reports it.
TEST(ExportAssiForm, FailedWriteAtClosingIsShown)
{
    TSettingsCase s;
    // A folder that is a file: nothing can be written below it.
    QFile blocker(s.dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    s.host.assi.IniFileName = s.dir.filePath(QStringLiteral("blocker/export.ini"));
    Form f(s.host.assi);
    QStringList messages;
    // Every box shown here must be an error; the handler checks the kind of each one.
    TMessageDlgHandlerScope answer([&](const QString &m, TMsgDlgType t, TMsgDlgButtons) {
        EXPECT_EQ(t, mtError);
        messages << m;
        return int(mrOk);
    });
    f.form.reject();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Die Exporteinstellungen konnten nicht gespeichert werden.")));
}

// InstallExportDialog makes Execute show this dialog modally, with Caption as its window title.
// Rejecting it still stores the defaults, such as efPDF.
TEST(ExportAssiForm, ExecuteShowsTheDialogModally)
{
    TSettingsCase s;
    InstallExportDialog();
    QString shown;
    // Execute blocks in the modal loop, so the dialog is found and rejected from a zero timer.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TExportAssiForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        shown = dlg->windowTitle();
        dlg->reject();
    });
    s.host.assi.Caption = QStringLiteral("Liste exportieren");
    s.host.assi.Execute();
    EXPECT_EQ(shown, QStringLiteral("Liste exportieren"));
    EXPECT_EQ(s.read(QStringLiteral("ExportAssi"), QStringLiteral("ExpFormat")), QStringLiteral("efPDF"));
    // Sets the runner back to an empty one, so later tests do not open the dialog through Execute.
    SetExportAssiRunner({});
}

// Each listed control carries its object name, so findChild locates it. frmCSVSepFile must also be
// a TframeCSVSep.
TEST(ExportAssiForm, EveryNamedControlIsFound)
{
    TSettingsCase s;
    Form f(s.host.assi);
    const char *names[] = {
        "rgFormat", "rbCopyToClipBoard", "rbSaveToFile", "cbDestFile", "btnExport", "tsFields", "lvFields",
        "cbFieldNamesDisplayType", "cbOverwritePrompt", "cbOpenAfterExport", "cbPrintAfterExport",
        "cbCloseAfterExport", "cbTxtBlankBetweenCols", "cbCsvReplaceLB", "eCsvReplaceLB", "cbCsvEncoding",
        "frmCSVSepFile", "frmCSVSepClipboard", "cbRecordLines", "mHTMLCodeHead", "mHTMLCodeFoot", "PrintTool",
    };
    for (const char *n : names)
        EXPECT_NE(f.form.findChild<QObject *>(QString::fromLatin1(n)), nullptr) << n;
    EXPECT_NE(qobject_cast<TframeCSVSep *>(f.form.findChild<QObject *>(QStringLiteral("frmCSVSepFile"))), nullptr);
}
