/*
 * Dialog that edits a private copy of the column templates and saves a copy of the current column
 * choice into them. The list widget's rows always mirror FColTemplates in order, so
 * selectedTemplate maps a selected row straight to the template at the same index. The list is
 * first filled in showEvent, and DisplayTemplates refills it after each change. The button
 * handlers change FColTemplates and then call DisplayTemplates. Callers hand in the data with
 * SetColTemplates and SetActCols and read the edited copies back through the getters.
 */
#include "ColTempl.h"

#include "foundation/Dialogs.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavUtilFonts.h"
#include "foundation/ui/TavUtilImageUi.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// setAutoDefault(false) keeps a button from becoming the dialog's default when it gets focus, so
// Enter in the name edit does not press it.
QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Removes every '&', so both characters of a "&&" pair disappear as well.
QString withoutAccel(QString text)
{
    return text.remove(u'&');
}

// Only an explicit "Yes" counts; any other result of MessageDlg is a no.
bool askYes(const QString &question)
{
    return MessageDlg(question, mtConfirmation, mbYesNo) == mrYes;
}

} // namespace

TColTemplDlg::TColTemplDlg(QWidget *Parent)
    : QDialog(Parent), FColTemplates(std::make_unique<TColTemplates>()), FActCols(std::make_unique<TFileSelTypeList>())
{
    setObjectName(QStringLiteral("ColTemplDlg"));
    setWindowTitle(QStringLiteral("Spalten-Vorlagen"));
    buildControls();
    FixSysGuiFont(this);
    // The size is fixed at 378 x 475 unless the size hint asks for more in either direction.
    setFixedSize(sizeHint().expandedTo(QSize(378, 475)));
}

TColTemplDlg::~TColTemplDlg() = default;

void TColTemplDlg::buildControls()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *body = new QGridLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setHorizontalSpacing(8);
    body->setVerticalSpacing(6);

    lSaveAs = new QLabel(QStringLiteral("Aktuelle Spaltenauswahl speichern als"), this);
    lSaveAs->setObjectName(QStringLiteral("lSaveAs"));
    body->addWidget(lSaveAs, 0, 0, 1, 2);
    rbSaveAs = new QRadioButton(QStringLiteral("Neue Vorlage"), this);
    rbSaveAs->setObjectName(QStringLiteral("rbSaveAs"));
    body->addWidget(rbSaveAs, 1, 0, 1, 2);
    eTemplatesSaveAs = new QLineEdit(this);
    eTemplatesSaveAs->setObjectName(QStringLiteral("eTemplatesSaveAs"));
    body->addWidget(eTemplatesSaveAs, 2, 0);
    rbSave = new QRadioButton(QStringLiteral("Vorhandene Vorlage"), this);
    rbSave->setObjectName(QStringLiteral("rbSave"));
    // Both radio buttons have this dialog as parent, so Qt's auto-exclusivity unchecks one when
    // the other is checked; saving into an existing template is the default mode.
    rbSave->setChecked(true);
    body->addWidget(rbSave, 3, 0, 1, 2);
    btnSave = button(this, "btnSave", "Speichern...");
    // btnSave spans rows 2 and 3 and is aligned to the top, so it stands beside both the name edit
    // and the "Vorhandene Vorlage" option.
    body->addWidget(btnSave, 2, 1, 2, 1, Qt::AlignTop);

    lTemplate = new QLabel(QStringLiteral("Vorlage"), this);
    lTemplate->setObjectName(QStringLiteral("lTemplate"));
    body->addWidget(lTemplate, 4, 0, 1, 2);
    lbTemplate = new QListWidget(this);
    lbTemplate->setObjectName(QStringLiteral("lbTemplate"));
    lTemplate->setBuddy(lbTemplate);
    body->addWidget(lbTemplate, 5, 0);
    auto *side = new QVBoxLayout;
    btnRename = button(this, "btnRename", "Umbenennen...");
    btnDelete = button(this, "btnDelete", "Löschen...");
    btnAddDefTmpl = button(this, "btnAddDefTmpl", "Standard...");
    side->addWidget(btnRename);
    side->addWidget(btnDelete);
    side->addStretch(1);
    side->addWidget(btnAddDefTmpl);
    body->addLayout(side, 5, 1);
    // Extra height goes to the template list and extra width to column 0, leaving the button
    // column at its natural size.
    body->setRowStretch(5, 1);
    body->setColumnStretch(0, 1);
    column->addLayout(body, 1);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    auto *bottom = new QVBoxLayout(pBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    auto *line = new TTavBevel(pBottom, bsTopLine);
    line->setFixedHeight(1);
    bottom->addWidget(line);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 9);
    buttons->addStretch(1);
    btnOK = button(pBottom, "btnOK", "OK");
    btnCancel = button(pBottom, "btnCancel", "Abbrechen");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    bottom->addLayout(buttons);
    column->addWidget(pBottom);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // toggled fires on both checking and unchecking, and rbSaveAs changes state whenever rbSave
    // does, so this one connection covers both options.
    connect(rbSaveAs, &QRadioButton::toggled, this, [this] { rbSaveClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnRename, &QPushButton::clicked, this, [this] { btnRenameClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnAddDefTmpl, &QPushButton::clicked, this, [this] { btnAddDefTmplClick(); });
    // A row can be current without being selected and vice versa, so both signals refresh the
    // buttons that depend on selectedTemplate.
    connect(lbTemplate, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(lbTemplate, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // The filter lets the Delete key on the list act like btnDelete (see eventFilter).
    lbTemplate->installEventFilter(this);
    // At this point the list is still empty, so Rename and Delete start disabled and the name edit
    // follows the default option.
    rbSaveClick();
    UpdateButtons();
}

// Before the first show, showEvent fills the list; after it the list is refilled at once and the
// stored LastSelected row is chosen.
void TColTemplDlg::SetColTemplates(const TColTemplates &Value)
{
    FColTemplates->Assign(&Value);
    if (FormShowDone)
        DisplayTemplates(FColTemplates->LastSelected);
}

void TColTemplDlg::SetActCols(const TFileSelTypeList &Value)
{
    // Only stored here; btnSaveClick copies these columns into a template.
    FActCols->Assign(&Value);
}

// showEvent runs on every show, but FormShowDone limits the fill and selection of LastSelected to
// the first one.
void TColTemplDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    if (FormShowDone)
        return;
    FormShowDone = true;
    DisplayTemplates(FColTemplates->LastSelected);
    rbSaveClick();
}

TColTemplate *TColTemplDlg::selectedTemplate() const
{
    const int row = lbTemplate->currentRow();
    // A current row that is out of range or not selected yields no template, so the handlers and
    // button states treat it as "nothing chosen".
    if (row < 0 || row >= FColTemplates->Count() || !lbTemplate->item(row)->isSelected())
        return nullptr;
    return FColTemplates->Items(row);
}

void TColTemplDlg::DisplayTemplates(int SelIdx)
{
    // LastSelIdx is taken before clear() drops the selection. With the default of -2 the selected
    // row is kept, or -1 if there is none; -1 selects nothing; 0 or more names a row.
    LastSelIdx = SelIdx < -1 ? (selectedTemplate() ? lbTemplate->currentRow() : -1) : SelIdx;
    {
        const bool updates = lbTemplate->updatesEnabled();
        // Repainting is paused while every item is rebuilt, and the earlier update state is
        // restored rather than forced on.
        lbTemplate->setUpdatesEnabled(false);
        lbTemplate->clear();
        for (TColTemplate *tmpl : *FColTemplates) {
            auto *item = new QListWidgetItem(tmpl->Name, lbTemplate);
            item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(tmpl)));
        }
        lbTemplate->setUpdatesEnabled(updates);
    }
    // An index past the end leaves nothing selected. Deleting row 3 of five selects the template
    // that moved up into row 3, while deleting the last of four selects nothing.
    if (LastSelIdx >= 0 && LastSelIdx < lbTemplate->count())
        lbTemplate->setCurrentRow(LastSelIdx);
    UpdateButtons();
}

void TColTemplDlg::UpdateButtons()
{
    const bool selected = selectedTemplate() != nullptr;
    btnRename->setEnabled(selected);
    btnDelete->setEnabled(selected);
}

void TColTemplDlg::rbSaveClick()
{
    EnabledColor(eTemplatesSaveAs, rbSaveAs->isChecked());
}

// With rbSave checked the chosen template is overwritten; otherwise a new template is made from
// the name edit.
void TColTemplDlg::btnSaveClick()
{
    if (rbSave->isChecked()) {
        TColTemplate *tmpl = selectedTemplate();
        if (!tmpl) {
            MessageDlg(QStringLiteral("Bitte wählen Sie unter \"%1\" einen Vorlagennamen, unter dem die aktuelle "
                                      "Spaltenauswahl gespeichert werden soll. Oder speichern Sie die Spalten als "
                                      "neue Vorlage.")
                           .arg(withoutAccel(lTemplate->text())),
                       mtError, mbOKOnly);
            return;
        }
        // The template keeps its name, so the list is not refilled after its columns are replaced.
        if (askYes(QStringLiteral("Möchten Sie die Vorlage \"%1 überschreiben?\"").arg(tmpl->Name)))
            tmpl->SetCols(*FActCols);
        return;
    }
    // Surrounding blanks are cut off, so a name made only of spaces counts as empty. Names are not
    // checked against existing templates.
    const QString name = eTemplatesSaveAs->text().trimmed();
    if (name.isEmpty()) {
        eTemplatesSaveAs->setFocus();
        MessageDlg(QStringLiteral("Bitte füllen Sie das Feld \"%1\" aus.").arg(withoutAccel(rbSaveAs->text())),
                   mtError, mbOKOnly);
        return;
    }
    auto tmpl = std::make_unique<TColTemplate>(name);
    tmpl->SetCols(*FActCols);
    FColTemplates->Add(std::move(tmpl));
    // The default argument keeps the previously selected row selected after the new template is
    // added.
    DisplayTemplates();
}

void TColTemplDlg::btnRenameClick()
{
    TColTemplate *tmpl = selectedTemplate();
    if (!tmpl)
        return;
    QString name = tmpl->Name;
    // The query starts with the current name. Cancelling, or entering a name that is empty after
    // trimming, leaves the template unchanged.
    if (!InputQuery(QStringLiteral("Vorlage umbenennen"), QStringLiteral("Neuer Name"), name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    tmpl->Name = name;
    DisplayTemplates();
}

void TColTemplDlg::btnDeleteClick()
{
    TColTemplate *tmpl = selectedTemplate();
    if (!tmpl)
        return;
    if (!askYes(QStringLiteral("Vorlage \"%1\" löschen?").arg(tmpl->Name)))
        return;
    // LastSelected is an index into FColTemplates, so it must move with the removal. For example,
    // with LastSelected 4, deleting index 2 makes it 3, and deleting index 4 clears it to -1.
    const int index = FColTemplates->IndexOf(tmpl);
    // The mark of the template chosen last follows the list.
    if (FColTemplates->LastSelected == index)
        FColTemplates->LastSelected = -1;
    else if (FColTemplates->LastSelected > index)
        --FColTemplates->LastSelected;
    FColTemplates->Delete(index);
    // Passing the deleted index selects the template that now occupies its row.
    DisplayTemplates(index);
}

void TColTemplDlg::btnAddDefTmplClick()
{
    if (!askYes(QStringLiteral("Standard-Vorlagen einfügen?")))
        return;
    // The templates are added to the working copy only, and the selected row is kept.
    FColTemplates->AddDefTmpl();
    DisplayTemplates();
}

bool TColTemplDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    // A Delete key press on the list is consumed even when nothing is selected, so the list never
    // handles that key itself. Deleting still asks for confirmation.
    if (Watched == lbTemplate && Event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete) {
        if (selectedTemplate())
            btnDeleteClick();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
