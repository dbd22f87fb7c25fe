/*
 * Builds and runs a PDF export options panel with seven tabs of controls whose values are read
 * from and written to an ini file, kept as named profiles, and finally applied to a TPDFDocument.
 * SettingKeys is the single table that pairs each ini key with its control. LoadSettings and
 * SaveSettings walk that table by control type, so a new setting needs a row there plus a watch in
 * WatchChanges. Init must run before use: it records the prefix section, loads the autosaved
 * values from it and lists every longer section with that prefix as a profile. Edits raise the
 * Changed mark, which decides whether SaveToIni remembers the loaded profile. BeginDoc then turns
 * the current values into document settings and the first page.
 */
#include "pdfOpt.h"

#include "ExportUiUtil.h"

#include "foundation/Dialogs.h"
#include "foundation/RegMaster.h"
#include "foundation/TavIniUtil.h"
#include "foundation/TavUtilSystem.h"
#include "foundation/ui/TavUtilControls.h"
#include "pdf/PDFDocument.h"
#include "platform/gdi/PageDisplayList.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Shown as the loaded profile while none is loaded (empty m_loadedProfile), and written by
// SaveToIni as the ProfileName of the prefix section itself.
const QString kAutoSaved = QStringLiteral("(autom. gesp.)");
// List caption for a profile section whose ProfileName key is missing or empty.
const QString kUnnamed = QStringLiteral("(unbenannt)");
// The key text the stored passwords are enciphered with.
const QString kPasswordKey = QStringLiteral("9EBCCE9BDB090939F55E6AEA8002B946");
// Key in every saved section holding the name the profile list shows.
const QString kProfileName = QStringLiteral("ProfileName");
// Key in the prefix section naming the profile Init marks as loaded; SaveToIni writes it empty
// when the settings were changed after loading.
const QString kLastProfile = QStringLiteral("LastProfile");
// Key in the prefix section holding the tab index to reopen. Tabs are numbered in build order,
// from 0 for the document info tab to 6 for profiles.
const QString kActivePage = QStringLiteral("ActivePage");

// "Papierformat" in the order of the document's page sizes.
const char *const kPageSizes[] = {"Letter",         "A4",           "A3",           "Legal",           "B5",
                                  "C5",             "8x11",         "B4",           "A5",              "Folio",
                                  "Executive",      "Envelope B4",  "Envelope B5",  "Envelope C6",     "Envelope DL",
                                  "Envelope Monarch", "Envelope #9", "Envelope #10", "Envelope #11"};
// Index of "A4" in kPageSizes. It is the default for the page size combo and the fallback when a
// stored index names no entry.
constexpr int kPageSizeA4 = 1;
// Ties the table length to the page size enum. The combo index is cast straight to TPDFPageSize in
// BeginDoc, so adding a size on one side only stops the build.
static_assert(int(std::size(kPageSizes)) == int(psEnv11) + 1);

// Default for all four margins in millimetres, both in the spin boxes and when a margin key is
// missing from the ini.
constexpr int kMarginDefault = 20;
// Upper bound of the margin spin boxes. Stored larger values are clamped to it by
// QSpinBox::setValue.
constexpr int kMarginMax = 999;
// The slider starts at this value, and it is the value read when JPEGQuality is absent. BeginDoc
// still lowers 100 to 99 on some systems.
constexpr int kJPEGQualityDefault = 100;
// Narrower or lower than this (document units) leaves no room for the report.
constexpr int kMinDocExtent = 50;

// Creates a named combo box holding the entries and selects the first one, so currentIndex is
// never -1 for a non-empty list.
QComboBox *comboBox(const char *name, const QStringList &entries)
{
    auto *box = named(new QComboBox, name);
    box->addItems(entries);
    box->setCurrentIndex(0);
    return box;
}

// Named check box with a UTF-8 caption, unchecked as Qt creates it.
QCheckBox *checkBox(const char *name, const char *caption)
{
    return named(new QCheckBox(QString::fromUtf8(caption)), name);
}

// The buddy lets the label's mnemonic move focus to that control. Labels without a buddy are plain
// text.
QLabel *label(const char *caption, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(QString::fromUtf8(caption));
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// Adds a named page to the tab widget. Tab order therefore follows call order, which is what the
// stored ActivePage index relies on.
QWidget *page(QTabWidget *tabs, const char *name, const char *caption)
{
    auto *w = named(new QWidget, name);
    tabs->addTab(w, QString::fromUtf8(caption));
    return w;
}

// An entry index stored in the settings; Def when it names no entry.
void setIndex(QComboBox *box, int Index, int Def)
{
    // Example: a stored index of 7 on the four-entry page layout combo, or a negative one, selects
    // Def instead.
    box->setCurrentIndex(Index >= 0 && Index < box->count() ? Index : Def);
}

// Brings every page that holds the control to the front, the dialog's page
// of the frame too, then focuses the control.
void showAndFocus(QWidget *Control)
{
    // Walks from the control up to the top-level widget. Every widget that sits directly in a
    // QStackedWidget is made that stack's current page, so nested stacks are all switched.
    for (QWidget *w = Control; w && w->parentWidget(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        // A QTabWidget keeps its pages in an internal QStackedWidget. When the stack's parent is a
        // tab widget, the tab is switched instead, so the tab bar follows too.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
    // Focus is set only after every enclosing page is visible; a hidden control would not show the
    // focus.
    Control->setFocus(Qt::OtherFocusReason);
}

// Replaces every "%s" in Msg with Arg. Unlike QString::arg, it works with the %s markers the
// message texts use, and it does not scan Arg for markers.
QString fmt(const QString &Msg, const QString &Arg) { return QString(Msg).replace(QStringLiteral("%s"), Arg); }

// Millimetres in units of Resolution dots per inch: mm x dpi / 25.4, in one
// step and rounded halves away from zero.
int MMToUnits(int MM, int Resolution)
{
    // mm × dpi / 25.4 equals mm × dpi × 5 / 127, which keeps the sum in integers. long long holds
    // the product for any int inputs in the shown range (margins up to 999).
    const long long n = static_cast<long long>(MM) * Resolution * 5;
    // Example: 20 mm at 72 dpi gives n = 7200, q = 56, r = 88. Since 2 × 88 ≥ 127 the result is
    // 57, and 56.69 rounds to 57.
    long long q = n / 127;
    const long long r = n % 127;
    // Rounding is done on the absolute remainder, so -7200 becomes -57 rather than -56, and halves
    // round away from zero in both directions.
    if (2 * std::llabs(r) >= 127)
        q += n < 0 ? -1 : 1;
    return int(q);
}

}  // namespace

// ---------------------------------------------------------------- building

TfmPDFOpt::TfmPDFOpt(QWidget *Parent) : QWidget(Parent), FontHeader(QStringLiteral("Arial"), 10),
    FontTextFile(QStringLiteral("Arial"), 10), FontFooter(QStringLiteral("Arial"), 10)
{
    // Building the pages fills every control pointer. WatchChanges and the later refresh calls
    // read those pointers, so they have to come after the Build calls.
    setObjectName(QStringLiteral("fmPDFOpt"));
    pcPDFOpt = named(new QTabWidget, "pcPDFOpt");
    // Tab indices follow this call order: document info 0, Acrobat 1, security 2, options 3, page
    // 4, header/footer 5, profiles 6.
    BuildDocInfoPage();
    BuildAcrobatPage();
    BuildSecurityPage();
    BuildOptionsPage();
    BuildPagePage();
    BuildHeadFootPage();
    BuildProfilesPage();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcPDFOpt);
    pcPDFOpt->setCurrentIndex(0);
    // Change watching starts only after all defaults are set, so the defaults set while building
    // mark nothing.
    WatchChanges();
    // Refreshes the widgets that depend on other controls or on the font fields, because no signal
    // has fired for the initial values.
    UpdateSecurityControls();
    UpdateProfileButtons();
    ShowJPEGQuality();
    SetFontTextFile(FontTextFile, FontTextFileColor);
    SetFontHeader(FontHeader, FontHeaderColor);
    SetFontFooter(FontFooter, FontFooterColor);
    // Hides the "Geändert" label explicitly. Its initial visibility is otherwise whatever Qt gives
    // a newly created label.
    SetChanged(false);
}

TfmPDFOpt::~TfmPDFOpt() = default;

void TfmPDFOpt::BuildDocInfoPage()
{
    tsDocInfo = page(pcPDFOpt, "tsDocInfo", "Dokument-Infos");
    eAuthor = named(new QLineEdit, "eAuthor");
    eTitle = named(new QLineEdit, "eTitle");
    eSubject = named(new QLineEdit, "eSubject");
    mKeywords = named(new QPlainTextEdit, "mKeywords");
    cbUseCreationDate = checkBox("cbUseCreationDate", "Erstellungsdatum auf heutiges Datum/Uhrzeit setzen");
    // The keywords take a plain text edit, so they may span several lines; the other document info
    // fields are single-line edits.
    auto *form = new QFormLayout(tsDocInfo);
    form->addRow(label("Autor", eAuthor), eAuthor);
    form->addRow(label("Titel", eTitle), eTitle);
    form->addRow(label("Thema", eSubject), eSubject);
    form->addRow(label("Stichwörter", mKeywords), mKeywords);
    form->addRow(cbUseCreationDate);
}

void TfmPDFOpt::BuildAcrobatPage()
{
    tsAcrobat = page(pcPDFOpt, "tsAcrobat", "Acrobat");
    // Entry order matters: BeginDoc casts the index directly to TPageLayout, and likewise the page
    // mode index to TPageMode.
    cbPageLayout = comboBox("cbPageLayout", {QStringLiteral("Einzelne Seite"), QStringLiteral("Fortlaufend"),
                                             QStringLiteral("Zwei Seiten, ungerade links"),
                                             QStringLiteral("Zwei Seiten, ungerade rechts")});
    cbPageMode = comboBox("cbPageMode", {QStringLiteral("Standard"), QStringLiteral("Lesezeichen"),
                                         QStringLiteral("Seitenvorschau"), QStringLiteral("Vollbild")});
    // The control name "cbHideToobar" is also the base of the ini key HideToobar, so renaming it
    // would orphan stored values.
    cbHideToobar = checkBox("cbHideToobar", "Werkzeugleisten ausblenden");
    cbHideMenuBar = checkBox("cbHideMenuBar", "Menü ausblenden");
    cbHideWindowUI = checkBox("cbHideWindowUI", "Navigationselemente ausblenden");
    cbCenterWindow = checkBox("cbCenterWindow", "Fenster zentrieren");
    cbFitWindow = checkBox("cbFitWindow", "Fenstergröße anpassen");
    // May be hidden through SetAutoLaunchVisible. While it is hidden, BeginDoc never sets auto
    // launch, whatever the box holds.
    cbAutoLaunch = checkBox("cbAutoLaunch", "Dokument nach dem Erzeugen anzeigen");
    auto *form = new QFormLayout(tsAcrobat);
    form->addRow(label("Seitenlayout", cbPageLayout), cbPageLayout);
    form->addRow(label("Navigationsleiste", cbPageMode), cbPageMode);
    for (QCheckBox *b : {cbHideToobar, cbHideMenuBar, cbHideWindowUI, cbCenterWindow, cbFitWindow, cbAutoLaunch})
        form->addRow(b);
}

void TfmPDFOpt::BuildSecurityPage()
{
    tsSecurity = page(pcPDFOpt, "tsSecurity", "Sicherheit");
    cbProtectionEnabled = checkBox("cbProtectionEnabled", "Sicherheitsfunktionen aktiv");
    eOwnerPassword = named(new QLineEdit, "eOwnerPassword");
    eUserPassword = named(new QLineEdit, "eUserPassword");
    for (QLineEdit *e : {eOwnerPassword, eUserPassword}) {
        e->setEchoMode(QLineEdit::Password);
        // At most 255 characters can be typed into either password field.
        e->setMaxLength(255);
    }
    lOwnerPassword = named(label("Eigentümer-Passwort (Zum Öffnen mit allen Rechten)", eOwnerPassword), "lOwnerPassword");
    lUserPassword = named(label("Benutzerpasswort (Zum Öffnen mit beschränkten Rechten)", eUserPassword), "lUserPassword");
    gbPermissions = named(new QGroupBox(QStringLiteral("Berechtigungen")), "gbPermissions");
    cbAllowPrint = checkBox("cbAllowPrint", "Drucken");
    cbAllowCopy = checkBox("cbAllowCopy", "Inhalte (Text/Grafik) kopieren");
    cbAllowModify = checkBox("cbAllowModify", "Dokument ändern");
    cbAllowModifyAnno = checkBox("cbAllowModifyAnno", "Kommentare hinzufügen/ändern, Formularfelder ausfüllen");
    cbAllowExtractInfo = checkBox("cbAllowExtractInfo", "Text/Grafiken extrahieren");
    cbAllowAssemble = checkBox("cbAllowAssemble", "Seiten bearbeiten (drehen, einfügen, löschen)");
    cbAllowFillAnnotation = checkBox("cbAllowFillAnnotation", "Kommentare ausfüllen");
    auto *perms = new QVBoxLayout(gbPermissions);
    for (QCheckBox *b : {cbAllowPrint, cbAllowCopy, cbAllowModify, cbAllowModifyAnno, cbAllowExtractInfo,
                         cbAllowAssemble, cbAllowFillAnnotation})
        perms->addWidget(b);
    auto *layout = new QVBoxLayout(tsSecurity);
    layout->addWidget(cbProtectionEnabled);
    layout->addWidget(lOwnerPassword);
    layout->addWidget(eOwnerPassword);
    layout->addWidget(lUserPassword);
    layout->addWidget(eUserPassword);
    layout->addWidget(gbPermissions);
    layout->addStretch();
    // Keeps the password fields and permission box enabled only while protection is checked. Their
    // values are still saved and used either way.
    connect(cbProtectionEnabled, &QCheckBox::toggled, this, [this] { UpdateSecurityControls(); });
}

void TfmPDFOpt::BuildOptionsPage()
{
    tsOptions = page(pcPDFOpt, "tsOptions", "Optionen");
    // Index 1 means Flate compression in BeginDoc; any other index means none.
    cbCompression = comboBox("cbCompression", {QStringLiteral("Nein"), QStringLiteral("Ja: Flate")});
    tbJPEGQuality = named(new QSlider(Qt::Horizontal), "tbJPEGQuality");
    // The range 1 to 100 also clamps stored values in LoadSettings, so a 0 in the ini reads as 1.
    tbJPEGQuality->setRange(1, 100);
    tbJPEGQuality->setValue(kJPEGQualityDefault);
    lJPEGQuality = named(new QLabel, "lJPEGQuality");
    cbImagesToJPEG = checkBox("cbImagesToJPEG", "BMP-Bilder als JPEG speichern (PDF wird kleiner)");
    cbResampleJPEG = checkBox("cbResampleJPEG", "Qualität von JPEG-Quelldateien ändern");
    // The document always takes the program's resolution: these stay hidden.
    gbResolution = named(new QGroupBox(QStringLiteral("Auflösung")), "gbResolution");
    cbResolution = comboBox("cbResolution", {QStringLiteral("72 dpi"), QStringLiteral("96 dpi")});
    (new QVBoxLayout(gbResolution))->addWidget(cbResolution);
    gbResolution->setVisible(false);
    auto *quality = new QHBoxLayout;
    quality->addWidget(tbJPEGQuality, 1);
    quality->addWidget(lJPEGQuality);
    auto *form = new QFormLayout(tsOptions);
    form->addRow(label("Kompression", cbCompression), cbCompression);
    form->addRow(label("JPEG-Qualität", tbJPEGQuality), quality);
    form->addRow(cbImagesToJPEG);
    form->addRow(cbResampleJPEG);
    form->addRow(gbResolution);
    connect(tbJPEGQuality, &QSlider::valueChanged, this, [this] { ShowJPEGQuality(); });
}

void TfmPDFOpt::BuildPagePage()
{
    tsPage = page(pcPDFOpt, "tsPage", "Seite");
    QStringList sizes;
    for (const char *s : kPageSizes)
        sizes << QString::fromLatin1(s);
    cbPageSize = comboBox("cbPageSize", sizes);
    // A4 is preselected both here and as the SettingKeys default, so a fresh panel and a missing
    // PageSize key agree.
    cbPageSize->setCurrentIndex(kPageSizeA4);
    rgPageOrientation = named(new QGroupBox(QStringLiteral("Ausrichtung")), "rgPageOrientation");
    // The button group gives the radio buttons ids 0 (portrait) and 1 (landscape). Those ids are
    // what is stored and what BeginDoc tests.
    bgPageOrientation = new QButtonGroup(rgPageOrientation);
    bgPageOrientation->setObjectName(QStringLiteral("bgPageOrientation"));
    auto *orientation = new QHBoxLayout(rgPageOrientation);
    const char *orientations[] = {"Hochformat", "Querformat"};
    for (int i = 0; i < 2; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(orientations[i]));
        rb->setObjectName(QStringLiteral("rgPageOrientation%1").arg(i));
        bgPageOrientation->addButton(rb, i);
        orientation->addWidget(rb);
    }
    bgPageOrientation->button(0)->setChecked(true);
    cbCols = comboBox("cbCols", {QStringLiteral("Eine"), QStringLiteral("Zwei"), QStringLiteral("Drei")});
    cbUsePageNo = checkBox("cbUsePageNo", "Seitennummern");
    cbPageNoPos = comboBox("cbPageNoPos", {QStringLiteral("Oben links"), QStringLiteral("Oben zentriert"),
                                           QStringLiteral("Oben rechts"), QStringLiteral("Unten links"),
                                           QStringLiteral("Unten zentriert"), QStringLiteral("Unten rechts")});
    // These three stay hidden but remain in SettingKeys and in the change watch, so their stored
    // values still round-trip through the ini.
    for (QWidget *w : std::initializer_list<QWidget *>{cbCols, cbUsePageNo, cbPageNoPos})
        w->setVisible(false);
    // Shown only when ShowLineSpacing is set at Init; the text is kept and stored whether or not
    // it is visible.
    eLineSpacing = named(new QLineEdit, "eLineSpacing");
    lLineSpacing = named(label("Zeilenabstand", eLineSpacing), "lLineSpacing");

    gbMargins = named(new QGroupBox(QStringLiteral("Ränder (mm)")), "gbMargins");
    // Each margin box allows 0 to kMarginMax millimetres and starts at kMarginDefault.
    auto margin = [](const char *name) {
        auto *s = named(new QSpinBox, name);
        s->setRange(0, kMarginMax);
        s->setValue(kMarginDefault);
        return s;
    };
    eMarginLeft = margin("eMarginLeft");
    eMarginRight = margin("eMarginRight");
    eMarginTop = margin("eMarginTop");
    eMarginBottom = margin("eMarginBottom");
    auto *margins = new QGridLayout(gbMargins);
    margins->addWidget(label("Links", eMarginLeft), 0, 0);
    margins->addWidget(eMarginLeft, 0, 1);
    margins->addWidget(label("Rechts", eMarginRight), 0, 2);
    margins->addWidget(eMarginRight, 0, 3);
    margins->addWidget(label("Oben", eMarginTop), 1, 0);
    margins->addWidget(eMarginTop, 1, 1);
    margins->addWidget(label("Unten", eMarginBottom), 1, 2);
    margins->addWidget(eMarginBottom, 1, 3);

    gbFontTextFile = named(new QGroupBox(QStringLiteral("Textformat für Textdateien")), "gbFontTextFile");
    lFontTextFile = named(new QLabel, "lFontTextFile");
    btnFontTextFile = named(new QPushButton(QStringLiteral("Ändern...")), "btnFontTextFile");
    auto *font = new QHBoxLayout(gbFontTextFile);
    font->addWidget(lFontTextFile, 1);
    font->addWidget(btnFontTextFile);
    // The lambda passes the member font and color by reference, so a confirmed choice updates the
    // fields that SaveSettings writes.
    connect(btnFontTextFile, &QPushButton::clicked, this,
            [this] { ChooseFont(FontTextFile, FontTextFileColor, lFontTextFile); });

    auto *form = new QFormLayout(tsPage);
    form->addRow(label("Papierformat", cbPageSize), cbPageSize);
    form->addRow(rgPageOrientation);
    form->addRow(cbCols);
    form->addRow(cbUsePageNo);
    form->addRow(cbPageNoPos);
    form->addRow(lLineSpacing, eLineSpacing);
    form->addRow(gbMargins);
    form->addRow(gbFontTextFile);
}

void TfmPDFOpt::BuildHeadFootPage()
{
    tsHeadFoot = page(pcPDFOpt, "tsHeadFoot", "Kopf-/Fußzeile");
    const QStringList borders = {QStringLiteral("Keiner"), QStringLiteral("Oben"), QStringLiteral("Unten"),
                                 QStringLiteral("Oben und unten"), QStringLiteral("Alle Seiten")};
    const QStringList alignments = {QStringLiteral("Linksbündig"), QStringLiteral("Zentriert"),
                                    QStringLiteral("Rechtsbündig")};
    auto *layout = new QVBoxLayout(tsHeadFoot);
    // Builds one header or footer block. The widgets are written back through the reference
    // parameters, so the member pointers are set when part returns.
    auto part = [&](const char *textCaption, const char *textName, QLineEdit *&text, const char *varName,
                    QPushButton *&var, const char *borderName, QComboBox *&border, const char *alignName,
                    QComboBox *&align, const char *fontCaption, const char *fontBoxName, QGroupBox *&fontBox,
                    const char *fontLabelName, QLabel *&fontLabel, const char *fontButtonName, QPushButton *&fontButton) {
        text = named(new QLineEdit, textName);
        // Header and footer texts are each limited to 1000 characters.
        text->setMaxLength(1000);
        var = named(new QPushButton(QStringLiteral("...")), varName);
        border = comboBox(borderName, borders);
        align = comboBox(alignName, alignments);
        fontBox = named(new QGroupBox(QString::fromUtf8(fontCaption)), fontBoxName);
        fontLabel = named(new QLabel, fontLabelName);
        fontButton = named(new QPushButton(QStringLiteral("Ändern...")), fontButtonName);
        auto *fontRow = new QHBoxLayout(fontBox);
        fontRow->addWidget(fontLabel, 1);
        fontRow->addWidget(fontButton);
        auto *textRow = new QHBoxLayout;
        textRow->addWidget(text, 1);
        textRow->addWidget(var);
        auto *form = new QFormLayout;
        form->addRow(label(textCaption, text), textRow);
        form->addRow(label("Rahmen", border), border);
        form->addRow(label("Ausrichtung", align), align);
        form->addRow(fontBox);
        layout->addLayout(form);
        // Copies the new edit pointer out of the reference parameter, so each "..." button keeps
        // its own edit rather than whatever text refers to later.
        QLineEdit *edit = text;
        connect(var, &QPushButton::clicked, this, [this, edit] { AddPageNrVar(edit); });
    };
    part("Kopfzeile Text", "eHeaderText", eHeaderText, "btnHeaderVar", btnHeaderVar, "cbHeaderBorder", cbHeaderBorder,
         "cbHeaderAlignment", cbHeaderAlignment, "Textformat für Kopfzeile", "gbFontHeader", gbFontHeader,
         "lFontHeader", lFontHeader, "btnFontHeader", btnFontHeader);
    part("Fußzeile Text", "eFooterText", eFooterText, "btnFooterVar", btnFooterVar, "cbFooterBorder", cbFooterBorder,
         "cbFooterAlignment", cbFooterAlignment, "Textformat für Fußzeile", "gbFontFooter", gbFontFooter,
         "lFontFooter", lFontFooter, "btnFontFooter", btnFontFooter);
    layout->addStretch();
    // Connected after both parts have run, because only then are btnFontHeader and btnFontFooter
    // set.
    connect(btnFontHeader, &QPushButton::clicked, this, [this] { ChooseFont(FontHeader, FontHeaderColor, lFontHeader); });
    connect(btnFontFooter, &QPushButton::clicked, this, [this] { ChooseFont(FontFooter, FontFooterColor, lFontFooter); });
}

void TfmPDFOpt::BuildProfilesPage()
{
    tsProfiles = page(pcPDFOpt, "tsProfiles", "Profil");
    lbProfiles = named(new QListWidget, "lbProfiles");
    btnProfileLoad = named(new QPushButton(QStringLiteral("Laden")), "btnProfileLoad");
    btnProfileSave = named(new QPushButton(QStringLiteral("Speichern...")), "btnProfileSave");
    btnProfileSaveAs = named(new QPushButton(QStringLiteral("Speichern unter...")), "btnProfileSaveAs");
    btnProfileRename = named(new QPushButton(QStringLiteral("Umbenennen...")), "btnProfileRename");
    btnProfileDelete = named(new QPushButton(QStringLiteral("Löschen...")), "btnProfileDelete");
    lLoadedProfileCaption = named(new QLabel(QStringLiteral("Geladenes Profil:")), "lLoadedProfileCaption");
    // Starts out showing the autosaved caption, matching an empty m_loadedProfile.
    lLoadedProfile = named(new QLabel(kAutoSaved), "lLoadedProfile");
    lChanged = named(new QLabel(QStringLiteral("Geändert")), "lChanged");
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnProfileLoad, btnProfileSave, btnProfileSaveAs, btnProfileRename, btnProfileDelete})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *list = new QHBoxLayout;
    list->addWidget(lbProfiles, 1);
    list->addLayout(buttons);
    auto *loaded = new QHBoxLayout;
    loaded->addWidget(lLoadedProfileCaption);
    loaded->addWidget(lLoadedProfile, 1);
    loaded->addWidget(lChanged);
    auto *layout = new QVBoxLayout(tsProfiles);
    layout->addLayout(list);
    layout->addLayout(loaded);
    // Any change of the current row, including a cleared one (-1), re-enables or disables the
    // buttons.
    connect(lbProfiles, &QListWidget::currentRowChanged, this, [this] { UpdateProfileButtons(); });
    // The buttons work on the settings file, which may not be readable or writable.
    const std::pair<QPushButton *, void (TfmPDFOpt::*)()> clicks[] = {
        {btnProfileLoad, &TfmPDFOpt::btnProfileLoadClick},     {btnProfileSave, &TfmPDFOpt::btnProfileSaveClick},
        {btnProfileSaveAs, &TfmPDFOpt::btnProfileSaveAsClick}, {btnProfileRename, &TfmPDFOpt::btnProfileRenameClick},
        {btnProfileDelete, &TfmPDFOpt::btnProfileDeleteClick}};
    // The init-capture copies the member pointer, since a structured binding cannot be captured by
    // a C++17 lambda. Each click then runs inside ShowingErrors.
    for (const auto &[button, click] : clicks)
        connect(button, &QPushButton::clicked, this, [this, click = click] { ShowingErrors([&] { (this->*click)(); }); });
}

// Every control that holds a setting marks the settings as changed.
void TfmPDFOpt::WatchChanges()
{
    // m_loading is a counter, not a flag, so a load nested inside another still suppresses the
    // mark until the outer one ends.
    auto changed = [this] {
        if (!m_loading)
            SetChanged(true);
    };
    // The password edits are watched like any other text, so typing a password also marks the
    // settings changed.
    for (QLineEdit *e : {eAuthor, eTitle, eSubject, eOwnerPassword, eUserPassword, eLineSpacing, eHeaderText,
                         eFooterText})
        connect(e, &QLineEdit::textChanged, this, changed);
    connect(mKeywords, &QPlainTextEdit::textChanged, this, changed);
    for (QCheckBox *b : {cbUseCreationDate, cbHideToobar, cbHideMenuBar, cbHideWindowUI, cbCenterWindow, cbFitWindow,
                         cbAutoLaunch, cbProtectionEnabled, cbAllowPrint, cbAllowCopy, cbAllowModify,
                         cbAllowModifyAnno, cbAllowExtractInfo, cbAllowAssemble, cbAllowFillAnnotation,
                         cbImagesToJPEG, cbResampleJPEG, cbUsePageNo})
        connect(b, &QCheckBox::toggled, this, changed);
    for (QComboBox *c : {cbPageLayout, cbPageMode, cbCompression, cbPageSize, cbCols, cbPageNoPos, cbHeaderBorder,
                         cbHeaderAlignment, cbFooterBorder, cbFooterAlignment})
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    // Font choices are not watched here; ChooseFont marks the change itself after a confirmed
    // dialog.
    connect(tbJPEGQuality, &QSlider::valueChanged, this, changed);
    for (QSpinBox *s : {eMarginLeft, eMarginRight, eMarginTop, eMarginBottom})
        connect(s, &QSpinBox::valueChanged, this, changed);
    // idToggled fires for the button turned off as well as the one turned on; both only set the
    // same mark.
    connect(bgPageOrientation, &QButtonGroup::idToggled, this, changed);
}

// ---------------------------------------------------------------- state shown

void TfmPDFOpt::SetChanged(bool Value)
{
    // Changed decides in SaveToIni whether LastProfile keeps the loaded profile name or is
    // cleared.
    Changed = Value;
    lChanged->setVisible(Value);
}

void TfmPDFOpt::ShowLoadedProfile(const QString &Name)
{
    // The stored name stays empty for the autosaved state, while the label shows kAutoSaved.
    // Rename and delete compare against this stored name.
    m_loadedProfile = Name;
    lLoadedProfile->setText(Name.isEmpty() ? kAutoSaved : Name);
}

void TfmPDFOpt::UpdateSecurityControls()
{
    const bool on = cbProtectionEnabled->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lOwnerPassword, eOwnerPassword, lUserPassword, eUserPassword,
                                                       gbPermissions})
        w->setEnabled(on);
}

void TfmPDFOpt::UpdateProfileButtons()
{
    const bool selected = lbProfiles->currentRow() >= 0;
    // Save as is left out because it creates a new profile and needs no selection, so it stays
    // enabled.
    for (QPushButton *b : {btnProfileLoad, btnProfileSave, btnProfileRename, btnProfileDelete})
        b->setEnabled(selected);
}

void TfmPDFOpt::ShowJPEGQuality()
{
    // Example: a slider at 85 shows "85 %".
    lJPEGQuality->setText(QStringLiteral("%1 %").arg(tbJPEGQuality->value()));
}

void TfmPDFOpt::SetFontTextFile(const QFont &Font, TColor Color)
{
    FontTextFile = Font;
    FontTextFileColor = Color;
    // Each of the three setters stores the font and color, then refreshes the sample label. None
    // of them marks a change; this is why LoadSettings and Init use them.
    ShowFontInLabel(FontTextFile, FontTextFileColor, lFontTextFile);
}

void TfmPDFOpt::SetFontHeader(const QFont &Font, TColor Color)
{
    FontHeader = Font;
    FontHeaderColor = Color;
    ShowFontInLabel(FontHeader, FontHeaderColor, lFontHeader);
}

void TfmPDFOpt::SetFontFooter(const QFont &Font, TColor Color)
{
    FontFooter = Font;
    FontFooterColor = Color;
    ShowFontInLabel(FontFooter, FontFooterColor, lFontFooter);
}

void TfmPDFOpt::ChooseFont(QFont &Font, TColor &Color, QLabel *Label)
{
    // When the dialog is cancelled, nothing changes and the change mark stays as it was.
    if (!ChooseFontAndColor(this, Font, Color))
        return;
    ShowFontInLabel(Font, Color, Label);
    SetChanged(true);
}

void TfmPDFOpt::SetAutoLaunchVisible(bool Value)
{
    AutoLaunchVisible = Value;
    cbAutoLaunch->setVisible(Value);
}

void TfmPDFOpt::AddPageNrVar(QLineEdit *Edit)
{
    // VarPageNr is set in Init, so the "..." buttons depend on Init having run.
    AskAddPageNrVar(Edit, VarPageNr);
}

void TfmPDFOpt::Message(const QString &Msg, TMsgType MsgType)
{
    // Messages go only to the OnMessage handler. Without a handler, BeginDoc's error texts are
    // dropped and only its false return remains.
    if (OnMessage)
        OnMessage(this, Msg, MsgType);
}

// ---------------------------------------------------------------- settings

std::vector<TfmPDFOpt::TSettingKey> TfmPDFOpt::SettingKeys() const
{
    // Each entry is key, control, default, text default. Def is read as a bool for check boxes
    // (non-zero means checked), as a fallback index for combos, and as a value for spin boxes and
    // the slider. Text is the default for text fields. Example: LineSpacing defaults to "1", the
    // permissions to checked.
    return {
        {"Author", eAuthor},
        {"Title", eTitle},
        {"Subject", eSubject},
        {"Keywords", mKeywords},
        {"UseCreationDate", cbUseCreationDate},

        {"PageLayout", cbPageLayout},
        {"PageMode", cbPageMode},
        {"HideToobar", cbHideToobar},
        {"HideMenuBar", cbHideMenuBar},
        {"HideWindowUI", cbHideWindowUI},
        {"CenterWindow", cbCenterWindow},
        {"FitWindow", cbFitWindow},
        {"AutoLaunch", cbAutoLaunch},

        {"ProtectionEnabled", cbProtectionEnabled},
        {"OwnerPassword2", eOwnerPassword},
        {"UserPassword2", eUserPassword},
        {"AllowPrint", cbAllowPrint, 1},
        {"AllowCopy", cbAllowCopy, 1},
        {"AllowModify", cbAllowModify, 1},
        {"AllowModifyAnno", cbAllowModifyAnno, 1},
        {"AllowExtractInfo", cbAllowExtractInfo, 1},
        {"AllowAssemble", cbAllowAssemble, 1},
        {"AllowFillAnnotation", cbAllowFillAnnotation, 1},

        {"Compression", cbCompression},
        {"JPEGQuality", tbJPEGQuality, kJPEGQualityDefault},
        {"ImagesToJPEG", cbImagesToJPEG, 1},
        {"ResampleJPEG", cbResampleJPEG, 1},

        {"PageSize", cbPageSize, kPageSizeA4},
        {"PageOrientation", rgPageOrientation},
        {"Cols", cbCols},
        {"UsePageNo", cbUsePageNo},
        {"PageNoPos", cbPageNoPos},
        {"LineSpacing", eLineSpacing, 0, "1"},
        {"MarginLeft", eMarginLeft, kMarginDefault},
        {"MarginRight", eMarginRight, kMarginDefault},
        {"MarginTop", eMarginTop, kMarginDefault},
        {"MarginBottom", eMarginBottom, kMarginDefault},

        {"HeaderText", eHeaderText},
        {"FooterText", eFooterText},
        {"HeaderBorder", cbHeaderBorder},
        {"FooterBorder", cbFooterBorder},
        {"HeaderAlignment", cbHeaderAlignment},
        {"FooterAlignment", cbFooterAlignment},
    };
}

// The passwords are stored only enciphered.
bool TfmPDFOpt::IsPassword(const QLineEdit *Edit) const { return Edit == eOwnerPassword || Edit == eUserPassword; }

// ++ rather than a flag, so loads can nest. Until the matching decrement, the watched signals
// leave Changed untouched.
void TfmPDFOpt::LoadSettings(TCustomIniFile &Ini, const QString &Section)
{
    ++m_loading;
    for (const TSettingKey &k : SettingKeys()) {
        const QString key = QString::fromLatin1(k.Key);
        // The casts test the concrete widget types. rgPageOrientation is a QGroupBox, matches none
        // of them, and reaches the last branch.
        if (auto *b = qobject_cast<QCheckBox *>(k.Control)) {
            b->setChecked(Ini.ReadBool(Section, key, k.Def != 0));
        } else if (auto *c = qobject_cast<QComboBox *>(k.Control)) {
            // A stored index outside the combo falls back to the entry's default, not to whatever
            // entry is currently selected.
            setIndex(c, Ini.ReadInteger(Section, key, k.Def), k.Def);
        } else if (auto *n = qobject_cast<QSpinBox *>(k.Control)) {
            n->setValue(Ini.ReadInteger(Section, key, k.Def));
        } else if (auto *t = qobject_cast<QSlider *>(k.Control)) {
            t->setValue(Ini.ReadInteger(Section, key, k.Def));
        } else if (auto *e = qobject_cast<QLineEdit *>(k.Control)) {
            // The two password fields are read through INI_ReadPassword2 with kPasswordKey. All
            // other edits read plain strings with the entry's text default.
            e->setText(IsPassword(e) ? INI_ReadPassword2(Ini, Section, key, kPasswordKey)
                                     : Ini.ReadString(Section, key, QString::fromUtf8(k.Text)));
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(k.Control)) {
            m->setPlainText(Ini.ReadString(Section, key, QString::fromUtf8(k.Text)));
        } else if (k.Control == rgPageOrientation) {
            // Only a stored 1 selects landscape; 0, a missing key or any other number selects
            // portrait.
            bgPageOrientation->button(Ini.ReadInteger(Section, key, k.Def) == 1 ? 1 : 0)->setChecked(true);
        }
    }

    const QString arial = QStringLiteral("Arial");
    // The fonts are read into the member fields first, with Arial 10 as the default. The setters
    // below then refresh the sample labels from those fields.
    INI_ReadFont(Ini, Section, QStringLiteral("FontTextFile"), FontTextFile, FontTextFileColor, arial, 10, {}, 0,
                 AllFontStyles);
    INI_ReadFont(Ini, Section, QStringLiteral("FontHeader"), FontHeader, FontHeaderColor, arial, 10, {}, 0,
                 AllFontStyles);
    INI_ReadFont(Ini, Section, QStringLiteral("FontFooter"), FontFooter, FontFooterColor, arial, 10, {}, 0,
                 AllFontStyles);
    SetFontTextFile(FontTextFile, FontTextFileColor);
    SetFontHeader(FontHeader, FontHeaderColor);
    SetFontFooter(FontFooter, FontFooterColor);
    // Called explicitly because setChecked emits no toggled signal when protection already had the
    // loaded state, which would leave the enabled states stale.
    UpdateSecurityControls();
    --m_loading;
}

void TfmPDFOpt::SaveSettings(TCustomIniFile &Ini, const QString &Section, const QString &ProfileName)
{
    // ProfileName is written first, so every saved section carries the name FillProfiles will
    // list.
    Ini.WriteString(Section, kProfileName, ProfileName);
    for (const TSettingKey &k : SettingKeys()) {
        const QString key = QString::fromLatin1(k.Key);
        if (auto *b = qobject_cast<QCheckBox *>(k.Control))
            Ini.WriteBool(Section, key, b->isChecked());
        else if (auto *c = qobject_cast<QComboBox *>(k.Control))
            Ini.WriteInteger(Section, key, c->currentIndex());
        else if (auto *n = qobject_cast<QSpinBox *>(k.Control))
            Ini.WriteInteger(Section, key, n->value());
        else if (auto *t = qobject_cast<QSlider *>(k.Control))
            Ini.WriteInteger(Section, key, t->value());
        else if (auto *e = qobject_cast<QLineEdit *>(k.Control); e && IsPassword(e))
            INI_WritePassword2(Ini, Section, key, e->text(), kPasswordKey);
        else if (e)
            Ini.WriteString(Section, key, e->text());
        else if (auto *m = qobject_cast<QPlainTextEdit *>(k.Control))
            Ini.WriteString(Section, key, m->toPlainText());
        else if (k.Control == rgPageOrientation)
            Ini.WriteInteger(Section, key, std::max(0, bgPageOrientation->checkedId()));
    }
    // Fonts are written separately because they live in fields, not in controls from SettingKeys.
    INI_WriteFont(Ini, Section, QStringLiteral("FontTextFile"), FontTextFile, FontTextFileColor);
    INI_WriteFont(Ini, Section, QStringLiteral("FontHeader"), FontHeader, FontHeaderColor);
    INI_WriteFont(Ini, Section, QStringLiteral("FontFooter"), FontFooter, FontFooterColor);
}

void TfmPDFOpt::Init(TCustomIniFile &Ini, const QString &Section)
{
    // The section passed here is both the autosaved section and the prefix that profile sections
    // are recognised by.
    IniPreSection = Section;
    // Resets the fonts and colors before loading, so keys missing from the ini fall back to Arial
    // 10 in color 0.
    FontHeader = FontTextFile = FontFooter = QFont(QStringLiteral("Arial"), 10);
    FontHeaderColor = FontTextFileColor = FontFooterColor = 0;
    SetAutoLaunchVisible(true);
    VarPageNr = QStringLiteral("<seite>");
    lLineSpacing->setVisible(ShowLineSpacing);
    eLineSpacing->setVisible(ShowLineSpacing);

    const int active = Ini.ReadInteger(Section, kActivePage, 0);
    // A stored tab index is used only if it exists and its tab is visible; otherwise the first tab
    // opens.
    pcPDFOpt->setCurrentIndex(active >= 0 && active < pcPDFOpt->count() && pcPDFOpt->isTabVisible(active) ? active
                                                                                                            : 0);
    // Loads the autosaved values from the prefix section itself. The profile named by LastProfile
    // is only marked as loaded, not read again.
    LoadSettings(Ini, Section);
    FillProfiles(Ini);

    // An empty or unknown LastProfile gives -1, which leaves no row current and no row selected.
    const int last = FindProfile(Ini.ReadString(Section, kLastProfile, QString()));
    lbProfiles->setCurrentRow(last);
    if (last < 0)
        lbProfiles->clearSelection();
    // Called after LoadSettings and the row change, so the panel opens unmarked whatever happened
    // before Init.
    SetChanged(false);
    ShowLoadedProfile(last >= 0 ? lbProfiles->item(last)->text() : QString());
    UpdateProfileButtons();
}

void TfmPDFOpt::SaveToIni(TCustomIniFile &Ini, const QString &Section)
{
    Ini.WriteInteger(Section, kActivePage, pcPDFOpt->currentIndex());
    // Once the values were edited, they no longer match the loaded profile. The profile name is
    // therefore dropped, and the next Init shows the autosaved caption.
    Ini.WriteString(Section, kLastProfile, Changed ? QString() : m_loadedProfile);
    SaveSettings(Ini, Section, kAutoSaved);
}

// ---------------------------------------------------------------- profiles

namespace {

// Example with prefix "PDF": "PDF3" and "pdf10" are profile sections, while "PDF" itself (the
// autosaved section) is not. Any longer name with that prefix counts, whatever follows.
bool isProfileSection(const QString &Section, const QString &Pre)
{
    return Section.size() > Pre.size() && Section.startsWith(Pre, Qt::CaseInsensitive);
}

}  // namespace

void TfmPDFOpt::FillProfiles(TCustomIniFile &Ini)
{
    // The list is rebuilt from the file each time, in the order ReadSections returns.
    lbProfiles->clear();
    TStringList sections;
    Ini.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        const QString section = sections[i];
        if (!isProfileSection(section, IniPreSection))
            continue;
        QString name = Ini.ReadString(section, kProfileName, QString());
        if (name.isEmpty())
            name = kUnnamed;
        auto *item = new QListWidgetItem(name, lbProfiles);
        // The section name is kept in the item, because list names can repeat the caption kUnnamed
        // and only the section identifies a profile.
        item->setData(Qt::UserRole, section);
    }
}

int TfmPDFOpt::FindProfile(const QString &Name, int Except) const
{
    // An empty name never matches, so Init with no LastProfile finds nothing.
    if (Name.isEmpty())
        return -1;
    // Names compare case-insensitively. Except skips the given row, so a profile can be renamed to
    // a different case of its own name.
    for (int i = 0; i < lbProfiles->count(); ++i)
        if (i != Except && lbProfiles->item(i)->text().compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TfmPDFOpt::ProfileSection(int Index) const
{
    return lbProfiles->item(Index)->data(Qt::UserRole).toString();
}

// The section is taken from the item, so the profile loads even when its list caption is kUnnamed.
void TfmPDFOpt::btnProfileLoadClick()
{
    const int i = lbProfiles->currentRow();
    if (i < 0)
        return;
    TTavIni ini(IniName, IniFormat);
    LoadSettings(ini, ProfileSection(i));
    // LoadSettings suppresses change marks during the load; this also clears any mark set before
    // it.
    SetChanged(false);
    ShowLoadedProfile(lbProfiles->item(i)->text());
}

void TfmPDFOpt::btnProfileSaveClick()
{
    const int i = lbProfiles->currentRow();
    if (i < 0)
        return;
    const QString name = lbProfiles->item(i)->text();
    // The profile keeps its name, and only its values are overwritten after a yes.
    if (MessageDlg(fmt(QStringLiteral("Möchten Sie das ausgewählte Profil \"%s\" überschreiben?"), name),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    TTavIni ini(IniName, IniFormat);
    SaveSettings(ini, ProfileSection(i), name);
    // A failed commit leaves the change mark and the loaded caption as they were.
    if (!CommitIniShowingError(ini))
        return;
    SetChanged(false);
    ShowLoadedProfile(name);
}

void TfmPDFOpt::btnProfileSaveAsClick()
{
    QString name;
    if (!InputQuery(QStringLiteral("Profil speichern unter"), QStringLiteral("Profilname"), name))
        return;
    // Surrounding spaces are dropped before the checks, so a name of only spaces counts as empty.
    name = name.trimmed();
    if (name.isEmpty()) {
        MessageDlg(QStringLiteral("Profil konnte nicht gespeichert werden. Ein leerer Profilname ist nicht erlaubt."),
                   mtError, mbOKOnly);
        return;
    }
    if (FindProfile(name) >= 0) {
        MessageDlg(fmt(QStringLiteral("Profil konnte nicht gespeichert werden. Ein Profil mit dem Namen \"%s\" "
                                      "existiert bereits."),
                       name),
                   mtError, mbOKOnly);
        return;
    }
    TTavIni ini(IniName, IniFormat);
    // The smallest number no profile section of the file uses.
    std::set<int> used;
    TStringList sections;
    ini.ReadSections(sections);
    // A suffix that is not a number counts as 0. Example: sections PDF0, PDF1 and PDF3 give the
    // set {0, 1, 3}, so the new section is PDF2.
    for (int i = 0; i < sections.Count(); ++i)
        if (isProfileSection(sections[i], IniPreSection))
            used.insert(StrToIntDef(sections[i].mid(IniPreSection.size()), 0));
    int number = 0;
    while (used.count(number))
        ++number;
    const QString section = IniPreSection + QString::number(number);
    SaveSettings(ini, section, name);
    if (!CommitIniShowingError(ini))
        return;
    // The item is added only after a successful commit. Making it current also refreshes the
    // profile buttons through currentRowChanged.
    auto *item = new QListWidgetItem(name, lbProfiles);
    item->setData(Qt::UserRole, section);
    lbProfiles->setCurrentItem(item);
    SetChanged(false);
    ShowLoadedProfile(name);
}

void TfmPDFOpt::btnProfileRenameClick()
{
    const int i = lbProfiles->currentRow();
    if (i < 0)
        return;
    const QString old = lbProfiles->item(i)->text();
    QString name = old;
    if (!InputQuery(QStringLiteral("Profil umbenennen unter"), QStringLiteral("Profilname"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty()) {
        MessageDlg(QStringLiteral("Profil konnte nicht umbenannt werden. Ein leerer Profilname ist nicht erlaubt."),
                   mtError, mbOKOnly);
        return;
    }
    // The selected row itself is excluded from the duplicate check.
    if (FindProfile(name, i) >= 0) {
        MessageDlg(fmt(QStringLiteral("Profil konnte nicht umbenannt werden. Ein Profil mit dem Namen \"%s\" "
                                      "existiert bereits."),
                       name),
                   mtError, mbOKOnly);
        return;
    }
    // Only the name changes: the profile keeps its own values.
    TTavIni ini(IniName, IniFormat);
    // Only the ProfileName key changes; the section name stays the same.
    ini.WriteString(ProfileSection(i), kProfileName, name);
    // Keeps LastProfile pointing at the renamed profile. The comparison is exact, so a LastProfile
    // that differs from the old name only in case is left alone.
    if (ini.ReadString(IniPreSection, kLastProfile, QString()) == old)
        ini.WriteString(IniPreSection, kLastProfile, name);
    if (!CommitIniShowingError(ini))
        return;
    lbProfiles->item(i)->setText(name);
    // The loaded caption follows the rename only when the renamed profile is the one loaded.
    if (m_loadedProfile == old)
        ShowLoadedProfile(name);
}

void TfmPDFOpt::btnProfileDeleteClick()
{
    const int i = lbProfiles->currentRow();
    if (i < 0)
        return;
    const QString section = ProfileSection(i);
    const QString name = lbProfiles->item(i)->text();
    // Opened first: a file that cannot be read keeps the entry in the list.
    TTavIni ini(IniName, IniFormat);
    // The row is removed through LB_DelItem. When it returns false, nothing is erased from the
    // file.
    if (!LB_DelItem(lbProfiles, i, true))
        return;
    ini.EraseSection(section);
    CommitIniShowingError(ini);
    // A deleted profile that was loaded leaves the panel showing the autosaved caption.
    if (m_loadedProfile == name)
        ShowLoadedProfile(QString());
    UpdateProfileButtons();
}

// ---------------------------------------------------------------- the document

bool TfmPDFOpt::CheckPassword(QLineEdit *Edit, const QString &Name)
{
    // A password made only of Windows-1252 characters passes. Any other character stops document
    // creation.
    if (IsCp1252Representable(Edit->text()))
        return true;
    // Converted, the characters would turn into "?" and lock the user out of the document.
    showAndFocus(Edit);
    // The message is reported through Message, after the security tab and the field have been
    // brought to the front by showAndFocus.
    Message(fmt(QStringLiteral("PDF nicht erzeugt: Das %s enthält Zeichen, die in PDF-Passwörtern nicht möglich sind."),
                Name),
            mstError);
    return false;
}

bool TfmPDFOpt::BeginDoc()
{
    // Without a document, nothing is set and nothing is begun.
    if (!PDFDoc)
        return false;
    TPDFDocument &doc = *PDFDoc;
    const int resolution = PageDpi;
    doc.SetResolution(resolution);

    int margins[4];
    QSpinBox *boxes[4] = {eMarginLeft, eMarginRight, eMarginTop, eMarginBottom};
    // Converted in the order left, right, top, bottom. Example: the default 20 mm at 72 dpi is 57
    // units.
    for (int i = 0; i < 4; ++i)
        margins[i] = MMToUnits(boxes[i]->value(), resolution);
    // Only the left and top margins are kept in fields; right and bottom are used only to size
    // DocWidth and DocHeight.
    LeftMargin = margins[0];
    TopMargin = margins[2];

    doc.SetCompression(cbCompression->currentIndex() == 1 ? ctFlate : ctNone);
    int quality = tbJPEGQuality->value();
    // A quality of 100 is passed as 99 when GetWindowsVersion reports wvWinNT3 or later.
    if (quality == 100 && GetWindowsVersion() >= TWindowsVersion::wvWinNT3)
        quality = 99;
    doc.SetJPEGQuality(quality);

    const bool protect = cbProtectionEnabled->isChecked();
    // The passwords are checked only when protection is on, and before doc.BeginDoc, so a rejected
    // password needs no Abort. The owner password is checked first and stops the second check.
    if (protect && (!CheckPassword(eOwnerPassword, QStringLiteral("Eigentümer-Passwort"))
                    || !CheckPassword(eUserPassword, QStringLiteral("Benutzerpasswort"))))
        return false;
    TPDFSecurityOptions security;
    security.State = protect ? ss128AES : ssNone;
    // Converted even with protection off; the security state alone decides whether they are used.
    security.OwnerPassword = UnicodeToCp1252(eOwnerPassword->text()).toStdString();
    security.UserPassword = UnicodeToCp1252(eUserPassword->text()).toStdString();
    // The permissions apply whether or not security is on.
    const std::pair<QCheckBox *, TPDFSecurityPermission> permissions[] = {
        {cbAllowPrint, coPrint},           {cbAllowPrint, coPrintHi},          {cbAllowCopy, coCopyInformation},
        {cbAllowModify, coModifyStructure}, {cbAllowModifyAnno, coModifyAnnotation},
        {cbAllowExtractInfo, coExtractInfo}, {cbAllowAssemble, coAssemble},   {cbAllowFillAnnotation, coFillAnnotation}};
    // The print box includes both coPrint and coPrintHi; every other box maps to a single
    // permission.
    for (const auto &[box, permission] : permissions)
        if (box->isChecked())
            security.Permissions.Include(permission);
    doc.SetSecurity(security);

    TPDFDocInfo &info = doc.DocumentInfo();
    info.Author = eAuthor->text().toStdU16String();
    info.Title = eTitle->text().toStdU16String();
    info.Subject = eSubject->text().toStdU16String();
    info.Keywords = mKeywords->toPlainText().toStdU16String();
    // Producer receives the same text as Creator: the app name, a space and the homepage.
    info.Creator = (CreatorApp + u' ' + TavroskMaker::Homepage).toStdU16String();
    info.Producer = info.Creator;
    // Unchecked, CreationDate is left as the document holds it.
    if (cbUseCreationDate->isChecked())
        info.CreationDate = Now();

    // A hidden auto-launch box always means no launch, even if it is still checked from stored
    // settings.
    doc.SetAutoLaunch(AutoLaunchVisible && cbAutoLaunch->isChecked());
    // A negative index would be an invalid enum value, so it is raised to 0 before the cast.
    doc.SetPageLayout(TPageLayout(std::max(0, cbPageLayout->currentIndex())));
    doc.SetPageMode(TPageMode(std::max(0, cbPageMode->currentIndex())));
    TViewerPreferences prefs;
    const std::pair<QCheckBox *, TViewerPreference> preferences[] = {{cbHideToobar, vpHideToolBar},
                                                                     {cbHideMenuBar, vpHideMenuBar},
                                                                     {cbHideWindowUI, vpHideWindowUI},
                                                                     {cbCenterWindow, vpCenterWindow},
                                                                     {cbFitWindow, vpFitWindow}};
    for (const auto &[box, preference] : preferences)
        if (box->isChecked())
            prefs.Include(preference);
    doc.SetViewerPreferences(prefs);

    // The page size and orientation can only be set after BeginDoc has created the first page.
    doc.BeginDoc();
    TPDFPage &first = *doc.CurrentPage();
    first.SetSize(TPDFPageSize(std::max(0, cbPageSize->currentIndex())));
    first.SetOrientation(bgPageOrientation->checkedId() == 1 ? poPageLandscape : poPagePortrait);

    // Example: a page 600 units wide with 57-unit margins on both sides leaves 486. The sizes are
    // in the units set by SetResolution.
    DocWidth = first.GetWidth() - margins[0] - margins[1];
    DocHeight = first.GetHeight() - margins[2] - margins[3];
    QSpinBox *focus = nullptr;
    QString msg;
    // The width is tested first, so when both extents are too small only the left/right message is
    // shown.
    if (DocWidth < kMinDocExtent) {
        focus = eMarginLeft;
        msg = QStringLiteral("PDF nicht erzeugt: Linker und recher Rand sind größer als die Seite!");
    } else if (DocHeight < kMinDocExtent) {
        focus = eMarginTop;
        msg = QStringLiteral("PDF nicht erzeugt: Oberer und unterer Rand sind größer als die Seite!");
    }
    if (!focus)
        return true;
    showAndFocus(focus);
    Message(msg, mstError);
    // The document was already begun, so the failed margin check aborts it before returning false.
    doc.Abort();
    return false;
}
