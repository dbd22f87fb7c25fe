/*
 * Builds the settings dialog's single tab in code, fills it from the passed options and the
 * current folder-command caption, and reads the options back through Options(). ContextMenuChanged
 * marks edits to the folder-command part. Filling the controls in the constructor sets the mark,
 * so the first showEvent clears it. SaveContextMenu installs or removes the command and clears the
 * mark only on success. ResultOK asks whether to save a marked change before it accepts, and keeps
 * the dialog open if saving fails.
 */
#include "Settings.h"

#include "SubDirsU.h"
#include "foundation/Dialogs.h"
#include "foundation/TavUtilShell.h"
#include "foundation/ui/TavUtilFonts.h"
#include "foundation/ui/TavUtilImageUi.h"
#include "platform/rtl/SysUtils.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Install and remove both use this one name, so a removal finds the entry an install wrote.
const QString kFolderCmdName = QStringLiteral("TavroskCatalox");

}  // namespace

TSettingsDlg::TSettingsDlg(const TProgramOptions &Options, const QString &ShellMenuCaption,
                           const QString &DefaultShellMenuCaption, QWidget *parent)
    : TSettingsAbsDlg(parent), FDefaultShellMenuCaption(DefaultShellMenuCaption)
{
    setObjectName(QStringLiteral("SettingsDlg"));
    setWindowTitle(QStringLiteral("Einstellungen"));

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsSettings = new QWidget;
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    pcMain->addTab(tsSettings, QStringLiteral("Einstellungen"));
    auto *page = new QVBoxLayout(tsSettings);

    gbShellMenu = new QGroupBox(QStringLiteral("Kontextmenü-Eintrag im Explorer"), tsSettings);
    gbShellMenu->setObjectName(QStringLiteral("gbShellMenu"));
    auto *shell = new QGridLayout(gbShellMenu);
    cbShowShellMenuEntry = new QCheckBox(QStringLiteral("Kontextmenü-Eintrag anzeigen"), gbShellMenu);
    cbShowShellMenuEntry->setObjectName(QStringLiteral("cbShowShellMenuEntry"));
    lShellMenuCaption = new QLabel(QStringLiteral("Menübeschriftung"), gbShellMenu);
    lShellMenuCaption->setObjectName(QStringLiteral("lShellMenuCaption"));
    eShellMenuCaption = new QLineEdit(gbShellMenu);
    eShellMenuCaption->setObjectName(QStringLiteral("eShellMenuCaption"));
    btnSetDefShellMenuEntry = new QPushButton(QStringLiteral("Standard..."), gbShellMenu);
    btnSetDefShellMenuEntry->setObjectName(QStringLiteral("btnSetDefShellMenuEntry"));
    lShellMenuInfo = new QLabel(
        QStringLiteral("Das Kontextmenü erscheint mit diesem Menüeintrag, wenn Sie im Explorer mit der rechten "
                       "Maustaste auf einen Ordner klicken. Dadurch kann der Ordner direkt mit diesem Programm "
                       "geöffnet werden."),
        gbShellMenu);
    lShellMenuInfo->setObjectName(QStringLiteral("lShellMenuInfo"));
    lShellMenuInfo->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("Kontextmenü ändern..."), gbShellMenu);
    Button1->setObjectName(QStringLiteral("Button1"));
    shell->addWidget(cbShowShellMenuEntry, 0, 0, 1, 2);
    shell->addWidget(lShellMenuCaption, 1, 0, 1, 2);
    shell->addWidget(eShellMenuCaption, 2, 0);
    shell->addWidget(btnSetDefShellMenuEntry, 2, 1);
    shell->addWidget(lShellMenuInfo, 3, 0, 1, 2);
    shell->addWidget(Button1, 4, 0, 1, 1, Qt::AlignLeft);
    shell->setColumnStretch(0, 1);
    page->addWidget(gbShellMenu);

    gbSubDirs = new QGroupBox(QStringLiteral("Voreinstellung für \"Unterordner auflisten\""), tsSettings);
    gbSubDirs->setObjectName(QStringLiteral("gbSubDirs"));
    auto *subDirs = new QVBoxLayout(gbSubDirs);
    lParamListSubDirs =
        new QLabel(QStringLiteral("Unterordner auflisten bei \"Aufrufparameter beim Programmstart\""), gbSubDirs);
    lParamListSubDirs->setObjectName(QStringLiteral("lParamListSubDirs"));
    frmParamListSubDirs = new TFrmSubDirs(gbSubDirs);
    frmParamListSubDirs->setObjectName(QStringLiteral("frmParamListSubDirs"));
    lDropFilesListSubDirs =
        new QLabel(QStringLiteral("Unterordner auflisten bei \"Drag & Drop aus dem Explorer\""), gbSubDirs);
    lDropFilesListSubDirs->setObjectName(QStringLiteral("lDropFilesListSubDirs"));
    frmDropFilesListSubDirs = new TFrmSubDirs(gbSubDirs);
    frmDropFilesListSubDirs->setObjectName(QStringLiteral("frmDropFilesListSubDirs"));
    subDirs->addWidget(lParamListSubDirs);
    subDirs->addWidget(frmParamListSubDirs);
    subDirs->addSpacing(6);
    subDirs->addWidget(lDropFilesListSubDirs);
    subDirs->addWidget(frmDropFilesListSubDirs);
    page->addWidget(gbSubDirs);

    gbOptions = new QGroupBox(QStringLiteral("Optionen"), tsSettings);
    gbOptions->setObjectName(QStringLiteral("gbOptions"));
    auto *options = new QVBoxLayout(gbOptions);
    cbEscExit = new QCheckBox(QStringLiteral("Beenden mit Escape-Taste"), gbOptions);
    cbEscExit->setObjectName(QStringLiteral("cbEscExit"));
    cbHideExitMsg = new QCheckBox(QStringLiteral("Bestätigung beim Beenden über Beenden-Schalter"), gbOptions);
    cbHideExitMsg->setObjectName(QStringLiteral("cbHideExitMsg"));
    lDirRealDepth = new QLabel(QStringLiteral("Anzahl der Ordner für Feld \"Die letzten X Ordner\""), gbOptions);
    lDirRealDepth->setObjectName(QStringLiteral("lDirRealDepth"));
    udDirRealDepth = new QSpinBox(gbOptions);
    udDirRealDepth->setObjectName(QStringLiteral("udDirRealDepth"));
    udDirRealDepth->setRange(1, 99);
    udDirRealDepth->setGroupSeparatorShown(false);
    // The spin box's inner line edit is looked up as its child so its length can be capped; two
    // characters fit the 1..99 range set above.
    eDirRealDepth = udDirRealDepth->findChild<QLineEdit *>();
    eDirRealDepth->setObjectName(QStringLiteral("eDirRealDepth"));
    eDirRealDepth->setMaxLength(2);
    lDirRealDepth->setBuddy(udDirRealDepth);
    auto *depthRow = new QHBoxLayout;
    depthRow->addWidget(udDirRealDepth);
    depthRow->addStretch(1);
    options->addWidget(cbEscExit);
    options->addWidget(cbHideExitMsg);
    options->addWidget(lDirRealDepth);
    options->addLayout(depthRow);
    page->addWidget(gbOptions);
    page->addStretch(1);

    // clicked fires only on user clicks, not on setChecked, so the constructor calls
    // cbShowShellMenuEntryClick itself after setting the check state.
    connect(cbShowShellMenuEntry, &QCheckBox::clicked, this, [this] { cbShowShellMenuEntryClick(); });
    // This also fires for setText in the constructor; showEvent clears that mark on the first
    // show.
    connect(eShellMenuCaption, &QLineEdit::textChanged, this, [this] { ContextMenuChanged = true; });
    connect(btnSetDefShellMenuEntry, &QPushButton::clicked, this, [this] { btnSetDefShellMenuEntryClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { SaveContextMenu(); });
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { PageChanged(); });

    FixSysGuiFont(this);
    // Handing the tab widget to the base class lets Execute select pages through it and FormShow
    // lay out the buttons below it.
    PageControl = pcMain;
    pcMain->move(8, 8);
    // The tab widget is at least 412 pixels wide, or wider if its contents need more.
    pcMain->resize(pcMain->sizeHint().expandedTo(QSize(412, 0)));

    eShellMenuCaption->setText(ShellMenuCaption);
    // With an empty caption the box is unchecked, but the edit still gets the default text, so
    // checking the box later offers a usable caption.
    cbShowShellMenuEntry->setChecked(!ShellMenuCaption.isEmpty());
    if (ShellMenuCaption.isEmpty())
        eShellMenuCaption->setText(FDefaultShellMenuCaption);
    // Enables or disables the edit and default button to match the box; it also sets
    // ContextMenuChanged, which the first show clears.
    cbShowShellMenuEntryClick();
    frmDropFilesListSubDirs->SetFolderDepth(Options.DropFilesListSubDirs);
    frmParamListSubDirs->SetFolderDepth(Options.ParamListSubDirs);
    cbEscExit->setChecked(Options.EscExit);
    // The box asks for confirmation while the option stores hiding it, so the value is inverted:
    // HideExitMsg false gives a checked box.
    cbHideExitMsg->setChecked(!Options.HideExitMsg);
    // A stored depth outside the spin box's range is pulled in, e.g. 0 becomes 1 and 150 becomes
    // 99.
    udDirRealDepth->setValue(std::clamp(Options.DirRealDepth, 1, 99));
}

TSettingsDlg::~TSettingsDlg() = default;

void TSettingsDlg::showEvent(QShowEvent *Event)
{
    TSettingsAbsDlg::showEvent(Event);
    // Only the first show clears the mark, so a change made before the dialog is hidden and shown
    // again is kept.
    if (!FShownOnce) {
        FShownOnce = true;
        ContextMenuChanged = false;  // filling the controls is no change
    }
}

void TSettingsDlg::cbShowShellMenuEntryClick()
{
    // Any click counts as a change, even one that returns the box to its starting state.
    ContextMenuChanged = true;
    const bool on = cbShowShellMenuEntry->isChecked();
    eShellMenuCaption->setEnabled(on);
    EnabledColor(eShellMenuCaption, on);
    btnSetDefShellMenuEntry->setEnabled(on);
}

void TSettingsDlg::btnSetDefShellMenuEntryClick()
{
    // On Yes the new text fires textChanged, which sets the change mark.
    if (MessageDlg(QStringLiteral("Standardwert eintragen?"), mtConfirmation, mbYesNo) == mrYes)
        eShellMenuCaption->setText(FDefaultShellMenuCaption);
}

bool TSettingsDlg::SaveContextMenu()
{
    const bool wanted = cbShowShellMenuEntry->isChecked();
    // Quotes would break the command lines of the file managers.
    const QString caption = eShellMenuCaption->text().remove(u'"').trimmed();
    // A caption is only required when installing; removal goes ahead with an empty edit.
    if (wanted && caption.isEmpty()) {
        MessageDlg(QStringLiteral("Bitte füllen Sie das Feld \"%1\" aus.").arg(lShellMenuCaption->text()), mtError,
                   mbOKOnly);
        ActivateControl(eShellMenuCaption);
        return false;
    }
    try {
        // The command gets the program's own path and a "Dir=%1" argument, passed on unchanged.
        if (wanted)
            FolderCmdInstall(kFolderCmdName, caption,
                             {QCoreApplication::applicationFilePath(), QStringLiteral("Dir=%1")});
        else
            FolderCmdRemove(kFolderCmdName);
    } catch (const std::exception &e) {
        // A failure leaves ContextMenuChanged set, so ResultOK keeps the dialog open and the user
        // can retry.
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOKOnly);
        return false;
    }
    // Cleared only here, after the install or removal has gone through.
    ContextMenuChanged = false;
    return true;
}

TProgramOptions TSettingsDlg::Options() const
{
    TProgramOptions o;
    o.DropFilesListSubDirs = frmDropFilesListSubDirs->FolderDepth();
    o.ParamListSubDirs = frmParamListSubDirs->FolderDepth();
    o.EscExit = cbEscExit->isChecked();
    // Inverted back, as in the constructor: a checked box stores HideExitMsg false.
    o.HideExitMsg = !cbHideExitMsg->isChecked();
    o.DirRealDepth = udDirRealDepth->value();
    return o;
}

void TSettingsDlg::ResultOK()
{
    // The question comes only with a marked change, and saving only on Yes; only a failed save
    // stops accept(). Answering No accepts without saving and leaves the mark set.
    if (ContextMenuChanged &&
        MessageDlg(QStringLiteral("Die Einstellungen für das Kontext-Menü im Explorer wurden geändert. Möchten Sie "
                                  "diese Einstellungen nun übernehmen?"),
                   mtConfirmation, mbYesNo) == mrYes &&
        !SaveContextMenu())
        return;
    accept();
}
