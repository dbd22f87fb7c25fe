// The files page: file masks with the file-type groups, the date, size and
// attribute filters of the scan.
#include "Main.h"

#include "FileMask.h"

#include "listing/FindFile.h"
#include "foundation/Dialogs.h"
#include "foundation/PBPathList.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/ui/TavLabel.h"
#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/TavUtilImageUi.h"
#include "foundation/ui/TripleRadioButton.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Splits the TDateTime into year, month and day with DecodeDate; the time-of-day part is not used.
QDate toQDate(TDateTime Value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Value, y, m, d);
    return QDate(y, m, d);
}

// Milliseconds are decoded but dropped, since the time editors show whole seconds only.
QTime toQTime(TDateTime Value)
{
    int h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(Value, h, n, s, ms);
    return QTime(h, n, s);
}

TDateTime fromQDate(const QDate &Value)
{
    TDateTime d = 0;
    // A date that cannot be encoded, such as an invalid QDate, falls back to today's date.
    return TryEncodeDate(Value.year(), Value.month(), Value.day(), d) ? d : Date();
}

TDateTime fromQTime(const QTime &Value)
{
    TDateTime t = 0;
    // A time that cannot be encoded falls back to 0, midnight.
    return TryEncodeTime(Value.hour(), Value.minute(), Value.second(), 0, t) ? t : 0;
}

TFileExtItem *maskGroup(const QComboBox *Box, int Index)
{
    // Reads back the pointer stored as item data; index 0, the custom entry, holds nullptr.
    return static_cast<TFileExtItem *>(Box->itemData(Index).value<void *>());
}

// The file size label of a size edit: its value in the largest unit.
QString sizeLabel(const QLineEdit *Edit)
{
    bool ok = false;
    // Empty or non-numeric text is shown as 0; for example "12x" fails toLongLong and is labelled
    // FileSizeFormat(0).
    const qint64 v = Edit->text().trimmed().toLongLong(&ok);
    return QStringLiteral("Bytes (= %1)").arg(FileSizeFormat(ok ? v : 0));
}

} // namespace

void TMainDlg::createFilesPage()
{
    auto named = [](auto *w, const char *Name) {
        w->setObjectName(QLatin1String(Name));
        return w;
    };
    auto *outer = new QVBoxLayout(tsFiles);
    outer->setContentsMargins(0, 0, 0, 0);
    sbFileOptions = named(new QScrollArea(tsFiles), "sbFileOptions");
    sbFileOptions->setFrameShape(QFrame::NoFrame);
    // The scrolled widget is not resized by the scroll area; tsFilesResize sizes it by hand.
    sbFileOptions->setWidgetResizable(false);
    outer->addWidget(sbFileOptions);
    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("sbFileOptionsArea"));
    sbFileOptions->setWidget(area);
    // pFileOptions sits in the area without a layout, so tsFilesResize positions it with
    // CTRL_AlignCM.
    pFileOptions = named(new QWidget(area), "pFileOptions");
    auto *v = new QVBoxLayout(pFileOptions);

    // File names
    auto *gbMask = named(new QGroupBox(QStringLiteral("Dateinamen"), pFileOptions), "gbFileMask");
    auto *gm = new QGridLayout(gbMask);
    eMask = named(new QLineEdit, "eMask");
    cbMask = named(new QComboBox, "cbMask");
    cbMask->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    eMaskExclude = named(new QLineEdit, "eMaskExclude");
    eMask->setMinimumWidth(320);
    auto *btnEditFileMask = named(new QPushButton, "btnEditFileMask");
    lFileMaskHelp = named(new TTavLabel(QStringLiteral("Was sind Dateimasken?")), "lFileMaskHelp");
    auto label = [](const QString &Text, QWidget *Buddy, const char *Name) {
        auto *l = new QLabel(Text);
        l->setObjectName(QLatin1String(Name));
        l->setBuddy(Buddy);
        return l;
    };
    gm->addWidget(label(QStringLiteral("Einschließen Dateimaske"), eMask, "lMask"), 0, 0);
    gm->addWidget(eMask, 0, 1);
    gm->addWidget(label(QStringLiteral("Vorlage"), cbMask, "lMaskTemplate"), 0, 2);
    gm->addWidget(cbMask, 0, 3);
    gm->addWidget(label(QStringLiteral("Ausschließen Dateimaske"), eMaskExclude, "lMaskExclude"), 1, 0);
    gm->addWidget(eMaskExclude, 1, 1);
    gm->addWidget(btnEditFileMask, 1, 3);
    gm->addWidget(lFileMaskHelp, 2, 1);
    v->addWidget(gbMask);

    // Date
    gbFileDate = named(new QGroupBox(QStringLiteral("Datum"), pFileOptions), "gbFileDate");
    auto *gd = new QGridLayout(gbFileDate);
    cbDateType = named(new QComboBox, "cbDateType");
    // Each entry stores its TFileDateType as item data, which cbDateTypeChange compares with
    // ftUnknown. The page state keeps the index instead, so the order of this table and the stored
    // DateType belong together.
    const struct { const char *caption; TFileDateType type; } dateTypes[] = {
        {"Datum nicht beachten", ftUnknown},
        {"Erstellungsdatum", ftCreated},
        {"Änderungsdatum", ftModified},
        {"Letzter Zugriff", ftLastAccess},
    };
    for (const auto &t : dateTypes)
        cbDateType->addItem(QString::fromUtf8(t.caption), int(t.type));
    rbFileDatePeriod = named(new QRadioButton(QStringLiteral("Innerhalb der letzten")), "rbFileDatePeriod");
    rbFileDateBetween = named(new QRadioButton(QStringLiteral("Zeitraum")), "rbFileDateBetween");
    rbFileDatePeriod->setChecked(true);
    udFileDatePeriodValue = named(new QSpinBox, "udFileDatePeriodValue");
    udFileDatePeriodValue->setRange(0, 9999);
    udFileDatePeriodValue->setValue(0);
    udFileDatePeriodValue->findChild<QLineEdit *>()->setObjectName(QStringLiteral("eFileDatePeriodValue"));
    cbFileDatePeriodType = named(new QComboBox, "cbFileDatePeriodType");
    // The page state stores the index of this list, so the order of the units matters to saved
    // values.
    cbFileDatePeriodType->addItems({QStringLiteral("Minuten"), QStringLiteral("Stunden"), QStringLiteral("Tage"),
                                    QStringLiteral("Wochen"), QStringLiteral("Monate"), QStringLiteral("Jahre")});
    cbFileDateMinUse = named(new QCheckBox(QStringLiteral("Größer als")), "cbFileDateMinUse");
    cbFileDateMaxUse = named(new QCheckBox(QStringLiteral("Kleiner als")), "cbFileDateMaxUse");
    dtpFileDateMin = named(new QDateEdit, "dtpFileDateMin");
    dtpFileDateMax = named(new QDateEdit, "dtpFileDateMax");
    dtpFileTimeMin = named(new QTimeEdit, "dtpFileTimeMin");
    dtpFileTimeMax = named(new QTimeEdit, "dtpFileTimeMax");
    for (QDateEdit *d : {dtpFileDateMin, dtpFileDateMax}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Both editors start at today's date and the current time.
        d->setDate(toQDate(Date()));
    }
    for (QTimeEdit *t : {dtpFileTimeMin, dtpFileTimeMax}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->setTime(toQTime(Time()));
    }
    gd->addWidget(cbDateType, 0, 0, 1, 5);
    gd->addWidget(rbFileDatePeriod, 1, 0);
    gd->addWidget(udFileDatePeriodValue, 1, 1);
    gd->addWidget(cbFileDatePeriodType, 1, 2, 1, 2);
    gd->addWidget(rbFileDateBetween, 2, 0);
    gd->addWidget(cbFileDateMinUse, 3, 0);
    gd->addWidget(dtpFileDateMin, 3, 1);
    gd->addWidget(dtpFileTimeMin, 3, 2);
    gd->addWidget(new QLabel(QStringLiteral("Uhr")), 3, 3);
    gd->addWidget(cbFileDateMaxUse, 4, 0);
    gd->addWidget(dtpFileDateMax, 4, 1);
    gd->addWidget(dtpFileTimeMax, 4, 2);
    gd->addWidget(new QLabel(QStringLiteral("Uhr")), 4, 3);
    gd->setColumnStretch(4, 1);
    // The margin indents the two checkboxes under "Zeitraum", to which they belong.
    cbFileDateMinUse->setStyleSheet(QStringLiteral("margin-left: 20px"));
    cbFileDateMaxUse->setStyleSheet(QStringLiteral("margin-left: 20px"));

    // Size
    gbFileSize = named(new QGroupBox(QStringLiteral("Größe"), pFileOptions), "gbFileSize");
    auto *gs = new QGridLayout(gbFileSize);
    cbFileSizeMin = named(new QCheckBox(QStringLiteral("Größer als")), "cbFileSizeMin");
    cbFileSizeMax = named(new QCheckBox(QStringLiteral("Kleiner als")), "cbFileSizeMax");
    eFileSizeMinValue = named(new QLineEdit, "eFileSizeMinValue");
    eFileSizeMaxValue = named(new QLineEdit, "eFileSizeMaxValue");
    lFileSizeMinValue = named(new QLabel(QStringLiteral("Bytes (= 0 )")), "lFileSizeMinValue");
    lFileSizeMaxValue = named(new QLabel(QStringLiteral("Bytes (= 0 )")), "lFileSizeMaxValue");
    gs->addWidget(cbFileSizeMin, 0, 0);
    gs->addWidget(eFileSizeMinValue, 0, 1);
    gs->addWidget(lFileSizeMinValue, 0, 2);
    gs->addWidget(cbFileSizeMax, 1, 0);
    gs->addWidget(eFileSizeMaxValue, 1, 1);
    gs->addWidget(lFileSizeMaxValue, 1, 2);
    gs->setColumnStretch(2, 1);

    auto *dateSize = new QVBoxLayout;
    dateSize->addWidget(gbFileDate);
    dateSize->addWidget(gbFileSize);
    dateSize->addStretch(1);

    // Attributes
    gbAttrib = named(new QGroupBox(QStringLiteral("Attribute"), pFileOptions), "gbAttrib");
    auto *ga = new QVBoxLayout(gbAttrib);
    auto *heads = new QWidget(gbAttrib);
    heads->setObjectName(QStringLiteral("pAttribHeads"));
    heads->setFixedHeight(18);
    // The table holds references to the member pointers, so the loop below both creates each
    // control and stores it in its member.
    const struct { TTripleRadioButton *&control; const char *name; const char *caption; } attribs[] = {
        {cbShowAttrArchiv, "cbShowAttrArchiv", "Archiv"},
        {cbShowAttrHidden, "cbShowAttrHidden", "Versteckt"},
        {cbShowAttrReadOnly, "cbShowAttrReadOnly", "Schreibgeschützt"},
        {cbShowAttrSystem, "cbShowAttrSystem", "System"},
        {cbShowAttrCompressed, "cbShowAttrCompressed", "Komprimiert"},
        {cbShowAttrEncrypted, "cbShowAttrEncrypted", "Verschlüsselt"},
        {cbShowAttrTemporary, "cbShowAttrTemporary", "Temporär"},
        {cbShowAttrOffline, "cbShowAttrOffline", "Offline"},
        {cbShowAttrReparsePoint, "cbShowAttrReparsePoint", "Reparse Point"},
        {cbShowAttrSparseFile, "cbShowAttrSparseFile", "Sparse-Datei"},
    };
    ga->addWidget(heads);
    // The buttons start 120 pixels from the left and sit 60 pixels apart, so each control is fixed
    // at 120 + 3 × 60 = 300 pixels wide.
    int btnLeft = 120;
    for (const auto &a : attribs) {
        a.control = named(new TTripleRadioButton(gbAttrib), a.name);
        a.control->SetCaption(QString::fromUtf8(a.caption));
        a.control->SetBtnLeft(btnLeft);
        a.control->SetBtnSpace(60);
        // The control has no size of its own for a layout.
        a.control->setFixedSize(btnLeft + 3 * 60, 20);
        // Every attribute control runs the same handler, which looks at all ten controls, not only
        // at the one that changed.
        a.control->OnChange = [this](QObject *) { cbShowAttrArchivChange(); };
        ga->addWidget(a.control);
    }
    const char *headCaptions[] = {"Ja", "Nein", "Ignorieren"};
    for (int i = 0; i < 3; ++i) {
        auto *h = new QLabel(QString::fromUtf8(headCaptions[i]), heads);
        h->adjustSize();
        // Each head centred over its column of buttons.
        h->move(ga->contentsMargins().left() + btnLeft + i * 60 + 8 - h->width() / 2, 0);
    }
    auto *attribButtons = new QHBoxLayout;
    auto *btnAttribSelAll = named(new QPushButton, "btnAttribSelAll");
    auto *btnAttribSelNone = named(new QPushButton, "btnAttribSelNone");
    auto *btnAttribSelGray = named(new QPushButton, "btnAttribSelGray");
    attribButtons->addWidget(btnAttribSelAll);
    attribButtons->addWidget(btnAttribSelNone);
    attribButtons->addWidget(btnAttribSelGray);
    attribButtons->addStretch(1);
    ga->addLayout(attribButtons);
    auto *warn = new QHBoxLayout;
    iAllFilesWarn = named(new QLabel, "iAllFilesWarn");
    iAllFilesWarn->setPixmap(GetSysIcon(mtWarning, false));
    lAllFilesWarn = named(
        new QLabel(QStringLiteral("Um alle Dateien anzuzeigen, setzen Sie alle Attribute auf \"Ignorieren\".")),
        "lAllFilesWarn");
    lAllFilesWarn->setWordWrap(true);
    warn->addWidget(iAllFilesWarn);
    warn->addWidget(lAllFilesWarn, 1);
    ga->addLayout(warn);
    ga->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(dateSize, 1);
    columns->addWidget(gbAttrib, 0);
    v->addLayout(columns);
    Button1 = named(new QPushButton(QStringLiteral("Alle Dateien anzeigen...")), "Button1");
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    v->addLayout(bottom);

    // Actions
    auto action = [this](QAction *&Action, const char *Name, const QString &Caption, QPushButton *Button) {
        Action = new QAction(Caption, this);
        Action->setObjectName(QLatin1String(Name));
        Button->setText(Caption);
        connect(Button, &QPushButton::clicked, Action, &QAction::trigger);
        connect(Action, &QAction::changed, Button, [Action, Button] { Button->setEnabled(Action->isEnabled()); });
        return Action;
    };
    action(acEditFileMask, "acEditFileMask", QStringLiteral("Bearbeiten..."), btnEditFileMask);
    action(acAttribSelAll, "acAttribSelAll", QStringLiteral("Alle Ja"), btnAttribSelAll);
    action(acAttribSelNone, "acAttribSelNone", QStringLiteral("Alle Nein"), btnAttribSelNone);
    action(acAttribSelGray, "acAttribSelGray", QStringLiteral("Ignorieren"), btnAttribSelGray);
    connect(acEditFileMask, &QAction::triggered, this, [this] { acEditFileMaskExecute(); });
    // TRB_SetValue is given the group box and sets the attribute controls in it to one value.
    connect(acAttribSelAll, &QAction::triggered, this, [this] { TRB_SetValue(gbAttrib, blTrue); });
    connect(acAttribSelNone, &QAction::triggered, this, [this] { TRB_SetValue(gbAttrib, blFalse); });
    connect(acAttribSelGray, &QAction::triggered, this, [this] { TRB_SetValue(gbAttrib, blUnknown); });

    // Handlers
    connect(cbMask, &QComboBox::currentIndexChanged, this, [this] { cbMaskChange(); });
    connect(eMask, &QLineEdit::textChanged, this, [this] { eMaskChange(); });
    connect(eMaskExclude, &QLineEdit::textChanged, this, [this] { eMaskExcludeChange(); });
    connect(cbDateType, &QComboBox::currentIndexChanged, this, [this] { cbDateTypeChange(); });
    // Both radio buttons and both date checkboxes rerun cbDateTypeChange, which recomputes the
    // enabled state of the whole date group.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rbFileDatePeriod, rbFileDateBetween,
                                                                       cbFileDateMinUse, cbFileDateMaxUse})
        connect(b, &QAbstractButton::clicked, this, [this] { cbDateTypeChange(); });
    connect(cbFileSizeMin, &QCheckBox::clicked, this, [this] { cbFileSizeMinClick(); });
    connect(cbFileSizeMax, &QCheckBox::clicked, this, [this] { cbFileSizeMaxClick(); });
    connect(eFileSizeMinValue, &QLineEdit::textChanged, this, [this] { eFileSizeMinValueChange(); });
    connect(eFileSizeMaxValue, &QLineEdit::textChanged, this, [this] { eFileSizeMaxValueChange(); });
    eFileSizeMinValue->installEventFilter(this);
    eFileSizeMaxValue->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    lFileMaskHelp->OnClick = [this](QObject *) { ShowHelpFileMask(); };
    tsFiles->installEventFilter(this);

    // The panel gets its natural size first; then each handler runs once, so the enabled states
    // and the warning match the default values.
    pFileOptions->adjustSize();
    cbDateTypeChange();
    cbFileSizeMinClick();
    cbFileSizeMaxClick();
    cbShowAttrArchivChange();
}

QList<TTripleRadioButton *> TMainDlg::AttribControls() const
{
    return {cbShowAttrArchiv,    cbShowAttrHidden,    cbShowAttrReadOnly, cbShowAttrSystem,
            cbShowAttrCompressed, cbShowAttrEncrypted, cbShowAttrTemporary, cbShowAttrOffline,
            cbShowAttrReparsePoint, cbShowAttrSparseFile};
}

// ---------------------------------------------------------------- masks

void TMainDlg::DisplayFileMasks(const QString &Mask, const QString &MaskExclude)
{
    {
        // With signals blocked, rebuilding the list and setting the index fire no
        // currentIndexChanged; cbMaskChange is called once after the blocker ends.
        QSignalBlocker hold(cbMask);
        cbMask->clear();
        // Index 0 is the custom entry. System groups follow in their stored order, then the user's
        // own groups sorted by locale-aware caption; stable_sort keeps groups with equal captions
        // in their original order.
        cbMask->addItem(QStringLiteral("(Benutzerdefiniert)"), QVariant::fromValue<void *>(nullptr));
        QList<TFileExtItem *> own;
        for (TFileExtItem *g : Job.FileExts) {
            if (g->System)
                cbMask->addItem(g->Caption, QVariant::fromValue<void *>(g));
            else
                own << g;
        }
        std::stable_sort(own.begin(), own.end(), [](const TFileExtItem *a, const TFileExtItem *b) {
            return QString::localeAwareCompare(a->Caption, b->Caption) < 0;
        });
        for (TFileExtItem *g : own)
            cbMask->addItem(g->Caption, QVariant::fromValue<void *>(g));
        // The first group whose include and exclude masks both equal the given ones, ignoring
        // case, is selected; "*.TXT" matches a group "*.txt" only if the exclude masks match as
        // well. Without a match the custom entry is chosen and the masks are remembered as the
        // user's.
        int found = 0;
        for (int i = 1; i < cbMask->count(); ++i) {
            const TFileExtItem *g = maskGroup(cbMask, i);
            if (g->Extensions.compare(Mask, Qt::CaseInsensitive) == 0
                && g->ExtensionsExclude.compare(MaskExclude, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
        if (found == 0) {
            UserFileMask = Mask;
            UserFileMaskExclude = MaskExclude;
        }
        cbMask->setCurrentIndex(found);
    }
    cbMaskChange();
}

void TMainDlg::cbMaskChange()
{
    // The two flags break the loop: filling the edits here would fire eMaskChange, which would
    // reset the combo to the custom entry.
    if (!AllowCbMaskChange)
        return;
    AllowEMaskChange = false;
    const TFileExtItem *g = cbMask->currentIndex() > 0 ? maskGroup(cbMask, cbMask->currentIndex()) : nullptr;
    eMask->setText(g ? g->Extensions : UserFileMask);
    eMaskExclude->setText(g ? g->ExtensionsExclude : UserFileMaskExclude);
    AllowEMaskChange = true;
}

void TMainDlg::eMaskChange()
{
    if (!AllowEMaskChange)
        return;
    // Typing switches the combo to custom. The flag keeps cbMaskChange from overwriting the edits
    // with the old UserFileMask before the new text is stored.
    AllowCbMaskChange = false;
    cbMask->setCurrentIndex(0);
    UserFileMask = eMask->text();
    AllowCbMaskChange = true;
}

void TMainDlg::eMaskExcludeChange()
{
    if (!AllowEMaskChange)
        return;
    AllowCbMaskChange = false;
    cbMask->setCurrentIndex(0);
    UserFileMaskExclude = eMaskExclude->text();
    AllowCbMaskChange = true;
}

void TMainDlg::acEditFileMaskExecute()
{
    // The masks are read before the dialog runs, so the combo can select them again among the
    // edited groups; if their group changed, they now show as custom.
    const QString mask = eMask->text();
    const QString maskExclude = eMaskExclude->text();
    TFileMaskDlg dlg(this, Paths->IniName());
    dlg.OnHelp = [this] { ShowHelpFileMask(); };
    dlg.SetFileExtensions(Job.FileExts);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Job.FileExts is set from the dialog's list, and the combo is then rebuilt from it.
    Job.FileExts.Assign(&dlg.FileExtensions());
    DisplayFileMasks(mask, maskExclude);
}

void TMainDlg::ShowHelpFileMask()
{
    MessageDlg(QStringLiteral(
                   "Mit Dateimasken werden Dateien anhand ihres Names ausgewählt.\n\n"
                   "Das Zeichen \"*\" steht für beliebig viele beliebige Zeichen, das Zeichen \"?\" für genau ein "
                   "beliebiges Zeichen. Mehrere Masken werden durch \";\" getrennt.\n\n"
                   "Beispiele:\n"
                   "*.txt\twählt alle Dateien mit der Endung \".txt\" aus.\n"
                   "*sonne*.doc;*.bmp;*.jpg\twählt alle Word-Dateien aus, deren Name \"sonne\" enthält, "
                   "sowie alle BMP- und JPG-Bilder."),
               mtInformation, mbOKOnly);
}

// ---------------------------------------------------------------- date, size, attributes

void TMainDlg::cbDateTypeChange()
{
    // The date modes are enabled only for a valid selection that is not ftUnknown. Each level
    // below depends on the one above it: date type, then period or range, then each bound's
    // checkbox.
    const bool dated = cbDateType->currentData().toInt() != ftUnknown && cbDateType->currentIndex() >= 0;
    rbFileDatePeriod->setEnabled(dated);
    rbFileDateBetween->setEnabled(dated);
    const bool period = rbFileDatePeriod->isEnabled() && rbFileDatePeriod->isChecked();
    EnabledColor(udFileDatePeriodValue, period);
    EnabledColor(cbFileDatePeriodType, period);
    const bool between = rbFileDateBetween->isEnabled() && rbFileDateBetween->isChecked();
    cbFileDateMinUse->setEnabled(between);
    cbFileDateMaxUse->setEnabled(between);
    const bool min = between && cbFileDateMinUse->isChecked();
    const bool max = between && cbFileDateMaxUse->isChecked();
    EnabledColor(dtpFileDateMin, min);
    EnabledColor(dtpFileTimeMin, min);
    EnabledColor(dtpFileDateMax, max);
    EnabledColor(dtpFileTimeMax, max);
}

void TMainDlg::cbFileSizeMinClick()
{
    EnabledColor(eFileSizeMinValue, cbFileSizeMin->isChecked());
}

void TMainDlg::cbFileSizeMaxClick()
{
    EnabledColor(eFileSizeMaxValue, cbFileSizeMax->isChecked());
}

void TMainDlg::eFileSizeMinValueChange()
{
    AcceptInt64Empty(eFileSizeMinValue);
    // The label follows each text change, so it always shows the current value in its largest
    // unit.
    lFileSizeMinValue->setText(sizeLabel(eFileSizeMinValue));
}

void TMainDlg::eFileSizeMaxValueChange()
{
    AcceptInt64Empty(eFileSizeMaxValue);
    lFileSizeMaxValue->setText(sizeLabel(eFileSizeMaxValue));
}

void TMainDlg::cbShowAttrArchivChange()
{
    // The warning shows as soon as any attribute is set to something other than "Ignorieren",
    // since such a filter hides files.
    bool any = false;
    for (const TTripleRadioButton *c : AttribControls())
        any = any || c->Value() != blUnknown;
    lAllFilesWarn->setVisible(any);
    iAllFilesWarn->setVisible(any);
}

void TMainDlg::Button1Click()
{
    if (MessageDlg(QStringLiteral("Alle Einstellungen dieser Seite zurücksetzen damit in der Ausgabe alle Dateien "
                                  "angezeigt werden?"),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    // QAbstractButton::setChecked does not emit clicked, so each click handler is called by hand
    // to update the enabled states.
    cbDateType->setCurrentIndex(0);
    cbDateTypeChange();
    cbFileSizeMin->setChecked(false);
    cbFileSizeMinClick();
    cbFileSizeMax->setChecked(false);
    cbFileSizeMaxClick();
    for (TTripleRadioButton *c : AttribControls())
        c->SetValue(blUnknown);
    // Setting the text fires eMaskChange, which switches the combo to custom and stores "*.*" as
    // the user mask.
    eMask->setText(QStringLiteral("*.*"));
    eMaskExclude->clear();
}

void TMainDlg::tsFilesResize()
{
    // Resize events can arrive before createFilesPage has built these widgets.
    if (!pFileOptions || !sbFileOptions)
        return;
    pFileOptions->adjustSize();
    QWidget *area = sbFileOptions->widget();
    const QSize view = sbFileOptions->viewport()->size();
    // The area is at least as large as the viewport and grows with the panel, so scrollbars appear
    // only when the panel is larger than the view.
    area->resize(std::max(view.width(), pFileOptions->width()), std::max(view.height(), pFileOptions->height()));
    CTRL_AlignCM(pFileOptions, area, 33, 8);
}

// ---------------------------------------------------------------- page state

void TMainDlg::FilesStateFromControls(TListingPageState &State) const
{
    State.UserFileMask = UserFileMask;
    State.UserFileMaskExclude = UserFileMaskExclude;
    State.FileMask = eMask->text();
    State.FileMaskExclude = eMaskExclude->text();
    // An index of -1, meaning no selection, is stored as 0, the "Datum nicht beachten" entry.
    State.DateType = std::max(0, cbDateType->currentIndex());
    State.FileDatePeriod = rbFileDatePeriod->isChecked();
    State.FileDatePeriodValue = udFileDatePeriodValue->value();
    State.FileDatePeriodType = cbFileDatePeriodType->currentIndex();
    State.FileDateMinUse = cbFileDateMinUse->isChecked();
    State.FileDateMaxUse = cbFileDateMaxUse->isChecked();
    State.FileDateMin = fromQDate(dtpFileDateMin->date());
    State.FileDateMax = fromQDate(dtpFileDateMax->date());
    State.FileTimeMin = fromQTime(dtpFileTimeMin->time());
    State.FileTimeMax = fromQTime(dtpFileTimeMax->time());
    State.FileSizeMin = cbFileSizeMin->isChecked();
    State.FileSizeMax = cbFileSizeMax->isChecked();
    State.FileSizeMinValue = eFileSizeMinValue->text();
    State.FileSizeMaxValue = eFileSizeMaxValue->text();
    State.ShowAttrArchiv = cbShowAttrArchiv->Value();
    State.ShowAttrHidden = cbShowAttrHidden->Value();
    State.ShowAttrReadOnly = cbShowAttrReadOnly->Value();
    State.ShowAttrSystem = cbShowAttrSystem->Value();
    State.ShowAttrCompressed = cbShowAttrCompressed->Value();
    State.ShowAttrEncrypted = cbShowAttrEncrypted->Value();
    State.ShowAttrTemporary = cbShowAttrTemporary->Value();
    State.ShowAttrOffline = cbShowAttrOffline->Value();
    State.ShowAttrReparsePoint = cbShowAttrReparsePoint->Value();
    State.ShowAttrSparseFile = cbShowAttrSparseFile->Value();
}

void TMainDlg::FilesStateToControls(const TListingPageState &State)
{
    UserFileMask = State.UserFileMask;
    UserFileMaskExclude = State.UserFileMaskExclude;
    // A stored index outside the list falls back to 0; an invalid period type leaves that combo
    // with no selection (-1).
    cbDateType->setCurrentIndex(State.DateType >= 0 && State.DateType < cbDateType->count() ? State.DateType : 0);
    (State.FileDatePeriod ? rbFileDatePeriod : rbFileDateBetween)->setChecked(true);
    udFileDatePeriodValue->setValue(State.FileDatePeriodValue);
    cbFileDatePeriodType->setCurrentIndex(
        State.FileDatePeriodType >= 0 && State.FileDatePeriodType < cbFileDatePeriodType->count()
            ? State.FileDatePeriodType
            : -1);
    cbFileDateMinUse->setChecked(State.FileDateMinUse);
    cbFileDateMaxUse->setChecked(State.FileDateMaxUse);
    dtpFileDateMin->setDate(toQDate(State.FileDateMin));
    dtpFileDateMax->setDate(toQDate(State.FileDateMax));
    dtpFileTimeMin->setTime(toQTime(State.FileTimeMin));
    dtpFileTimeMax->setTime(toQTime(State.FileTimeMax));
    // Runs after all date controls are set, so the enabled state matches the loaded values.
    cbDateTypeChange();
    cbFileSizeMin->setChecked(State.FileSizeMin);
    cbFileSizeMax->setChecked(State.FileSizeMax);
    eFileSizeMinValue->setText(State.FileSizeMinValue);
    eFileSizeMaxValue->setText(State.FileSizeMaxValue);
    const TBoolean3 attribs[] = {State.ShowAttrArchiv,    State.ShowAttrHidden,     State.ShowAttrReadOnly,
                                 State.ShowAttrSystem,    State.ShowAttrCompressed, State.ShowAttrEncrypted,
                                 State.ShowAttrTemporary, State.ShowAttrOffline,    State.ShowAttrReparsePoint,
                                 State.ShowAttrSparseFile};
    // The attribs array follows AttribControls() entry for entry, so index i pairs each value with
    // its own control.
    const QList<TTripleRadioButton *> controls = AttribControls();
    for (int i = 0; i < controls.size(); ++i)
        controls[i]->SetValue(attribs[i]);
    cbShowAttrArchivChange();
    // The masks come last. When a group matches them, the UserFileMask values loaded at the top
    // stay, so choosing the custom entry again shows the saved user masks.
    DisplayFileMasks(State.FileMask, State.FileMaskExclude);
}
