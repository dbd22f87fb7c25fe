/*
 * Lets the user pick the CSV field separator and text delimiter, either directly or through a
 * template list. Every change to the radio groups, the one-character "other" boxes or the
 * field-names checkbox goes through Changed, which reselects the template entry that matches and
 * raises OnChange. Choosing a template goes through TemplateChosen instead: it sets the buttons
 * with ChangeFromCbTemplate raised, so the Changed calls this triggers neither reselect a template
 * nor raise OnChange, and then raises OnChange once. Init must fill the template list, because the
 * template code addresses entries by index.
 */
#include "CSVSep.h"

#include "foundation/ui/TavUtilImageUi.h"
#include "foundation/TavUtilText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Entries of the two groups.
enum { sfSemicolon, sfComma, sfTab, sfOther };
// These values are the button ids radioGroup assigns (the entry index), so their order must match
// the entry lists in the constructor.
enum { stDouble, stSingle, stOther };

const QString kTab = QStringLiteral("\t");

// A group of radio buttons, the last one followed by a one-character box.
QGroupBox *radioGroup(QWidget *parent, const QString &caption, const QString &name, const QStringList &entries,
                      QButtonGroup *&buttons, QLineEdit *&other, const QString &otherName)
{
    // Each radio button's id is its index in entries. The "other" box sits in the last entry's
    // row, limited to one character and about three characters wide. Stretching column 2 keeps the
    // box next to its button, and checking the first button gives the group a valid checkedId from
    // the start.
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    buttons = new QButtonGroup(box);
    buttons->setObjectName(name + QStringLiteral("Buttons"));
    auto *layout = new QGridLayout(box);
    for (int i = 0; i < entries.size(); ++i) {
        auto *rb = new QRadioButton(entries[i], box);
        rb->setObjectName(name + QString::number(i));
        buttons->addButton(rb, i);
        layout->addWidget(rb, i, 0);
    }
    other = new QLineEdit(box);
    other->setObjectName(otherName);
    other->setMaxLength(1);
    other->setFixedWidth(other->fontMetrics().horizontalAdvance(u'W') * 3);
    layout->addWidget(other, int(entries.size()) - 1, 1, Qt::AlignLeft);
    layout->setColumnStretch(2, 1);
    buttons->button(0)->setChecked(true);
    return box;
}

}  // namespace

TframeCSVSep::TframeCSVSep(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("frameCSVSep"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *templateRow = new QHBoxLayout;
    lTemplate = new QLabel(QStringLiteral("Vorlage"), this);
    lTemplate->setObjectName(QStringLiteral("lTemplate"));
    cbTemplate = new QComboBox(this);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    cbTemplate->setEditable(false);
    lTemplate->setBuddy(cbTemplate);
    templateRow->addWidget(lTemplate);
    templateRow->addWidget(cbTemplate, 1);
    layout->addLayout(templateRow);

    auto *groups = new QHBoxLayout;
    rgSepField = radioGroup(this, QStringLiteral("Feldtrennzeichen"), QStringLiteral("rgSepField"),
                            {QStringLiteral("Semikolon  ;"), QStringLiteral("Komma ,"), QStringLiteral("Tabulator"),
                             QStringLiteral("Anderes:")},
                            bgSepField, eSepField, QStringLiteral("eSepField"));
    rgSepText = radioGroup(this, QStringLiteral("Texttrennzeichen"), QStringLiteral("rgSepText"),
                           {QStringLiteral("Doppelte Anführungszeichen  \""), QStringLiteral("Einfache Anführungszeichen  '"),
                            QStringLiteral("Anderes:")},
                           bgSepText, eSepText, QStringLiteral("eSepText"));
    groups->addWidget(rgSepField);
    groups->addWidget(rgSepText);
    layout->addLayout(groups);

    cbHasFieldNames = new QCheckBox(QStringLiteral("Feldnamen in erster Zeile"), this);
    cbHasFieldNames->setObjectName(QStringLiteral("cbHasFieldNames"));
    layout->addWidget(cbHasFieldNames);

    // idToggled fires for the button that is unchecked as well as the one that is checked;
    // reacting only to checked gives a single Changed per switch.
    connect(bgSepField, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Changed();
    });
    connect(bgSepText, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Changed();
    });
    connect(eSepField, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(eSepText, &QLineEdit::textChanged, this, [this] { Changed(); });
    connect(cbHasFieldNames, &QCheckBox::toggled, this, [this] { Changed(); });
    // activated fires only on a user choice, not on the setCurrentIndex call in
    // ShowMatchingTemplate, so reselecting a template does not loop back here.
    connect(cbTemplate, &QComboBox::activated, this, [this](int index) { TemplateChosen(index); });
    UpdateOtherBoxes();
}

// The clipboard list has one entry and the file list has three; the current separators then pick
// the matching entry.
void TframeCSVSep::Init(bool ClipboardTmpl)
{
    HasClipboardTmpl = ClipboardTmpl;
    cbTemplate->clear();
    if (ClipboardTmpl)
        cbTemplate->addItem(QStringLiteral("Excel / OpenOffice Calc"));
    else
        cbTemplate->addItems({QStringLiteral("Excel Deutsch"), QStringLiteral("Excel Englisch / OpenOffice Calc"),
                              QStringLiteral("Outlook Kontakte")});
    ShowMatchingTemplate();
    UpdateOtherBoxes();
}

// The "other" texts are loaded before the indexes so that a stored "other" choice finds its text.
// A missing or out-of-range field index falls back to DefFieldSep through SetSepField, and a bad
// text index falls back to the double quote. Checking a button here goes through Changed just like
// a click.
void TframeCSVSep::LoadFromIni(TCustomIniFile &Ini, const QString &Section, const QString &DefFieldSep)
{
    SetHasFieldNames(Ini.ReadBool(Section, QStringLiteral("HasFieldNames"), true));
    eSepField->setText(Ini.ReadString(Section, QStringLiteral("SepField"), QString()));
    eSepText->setText(Ini.ReadString(Section, QStringLiteral("SepText"), QString()));
    const int fieldIdx = Ini.ReadInteger(Section, QStringLiteral("SepFieldIdx"), -1);
    if (QAbstractButton *b = bgSepField->button(fieldIdx))
        b->setChecked(true);
    else
        SetSepField(DefFieldSep);
    QAbstractButton *t = bgSepText->button(Ini.ReadInteger(Section, QStringLiteral("SepTextIdx"), stDouble));
    (t ? t : bgSepText->button(stDouble))->setChecked(true);
}

// Both the index and the "other" text are stored, so the typed text survives while another button
// is selected.
void TframeCSVSep::SaveToIni(TCustomIniFile &Ini, const QString &Section) const
{
    Ini.WriteBool(Section, QStringLiteral("HasFieldNames"), GetHasFieldNames());
    Ini.WriteInteger(Section, QStringLiteral("SepFieldIdx"), bgSepField->checkedId());
    Ini.WriteString(Section, QStringLiteral("SepField"), eSepField->text());
    Ini.WriteInteger(Section, QStringLiteral("SepTextIdx"), bgSepText->checkedId());
    Ini.WriteString(Section, QStringLiteral("SepText"), eSepText->text());
}

// The "other" choice returns the box text, which may be empty; an id not listed gives an empty
// string.
QString TframeCSVSep::GetSepFieldStr() const
{
    switch (bgSepField->checkedId()) {
    case sfSemicolon: return QStringLiteral(";");
    case sfComma: return QStringLiteral(",");
    case sfTab: return kTab;
    case sfOther: return eSepField->text();
    }
    return QString();
}

QString TframeCSVSep::GetSepTextStr() const
{
    switch (bgSepText->checkedId()) {
    case stDouble: return QStringLiteral("\"");
    case stSingle: return QStringLiteral("'");
    case stOther: return eSepText->text();
    }
    return QString();
}

QChar TframeCSVSep::GetSepField() const { return StrToChar(GetSepFieldStr(), u';'); }

QChar TframeCSVSep::GetSepText() const { return StrToChar(GetSepTextStr(), u'"'); }

// Known strings check their own button. Anything else, including an empty string, goes into the
// "other" box, and that button is checked: "|" gives "Anderes:" with "|" in the box.
void TframeCSVSep::SetSepField(const QString &Text)
{
    if (Text == QStringLiteral(";"))
        bgSepField->button(sfSemicolon)->setChecked(true);
    else if (Text == QStringLiteral(","))
        bgSepField->button(sfComma)->setChecked(true);
    else if (Text == kTab)
        bgSepField->button(sfTab)->setChecked(true);
    else {
        eSepField->setText(Text);
        bgSepField->button(sfOther)->setChecked(true);
    }
}

void TframeCSVSep::SetSepText(const QString &Text)
{
    if (Text == QStringLiteral("\""))
        bgSepText->button(stDouble)->setChecked(true);
    else if (Text == QStringLiteral("'"))
        bgSepText->button(stSingle)->setChecked(true);
    else {
        eSepText->setText(Text);
        bgSepText->button(stOther)->setChecked(true);
    }
}

bool TframeCSVSep::GetHasFieldNames() const { return cbHasFieldNames->isChecked(); }

void TframeCSVSep::SetHasFieldNames(bool Value) { cbHasFieldNames->setChecked(Value); }

// The enabled state of the "other" boxes depends on isEnabled(), so they are refreshed when the
// panel is enabled or disabled.
void TframeCSVSep::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        UpdateOtherBoxes();
}

// While a template is being applied, only the "other" boxes are refreshed.
void TframeCSVSep::Changed()
{
    if (!ChangeFromCbTemplate)
        ShowMatchingTemplate();
    UpdateOtherBoxes();
    if (!ChangeFromCbTemplate && OnChange)
        OnChange(this);
}

// A template matches only with the double quote as delimiter. In the clipboard list, tab selects
// entry 0. In the file list, ";" selects entry 0 and "," or tab select entry 1. Anything else sets
// -1, which clears the selection, so the Outlook entry is never reselected automatically. Example:
// "," with the double quote gives index 1.
void TframeCSVSep::ShowMatchingTemplate()
{
    int index = -1;
    if (GetSepText() == u'"') {
        const QChar sep = GetSepField();
        if (HasClipboardTmpl)
            index = sep == u'\t' ? 0 : -1;
        else if (sep == u';')
            index = 0;
        else if (sep == u',' || sep == u'\t')
            index = 1;
    }
    cbTemplate->setCurrentIndex(index);
}

// In the clipboard list every entry means tab. In the file list, index 0 means ";" and index 1
// means ",". The delimiter is set to the double quote in all cases.
void TframeCSVSep::TemplateChosen(int Index)
{
    ChangeFromCbTemplate = true;
    if (HasClipboardTmpl)
        SetSepField(kTab);
    else if (Index == 0)
        SetSepField(QStringLiteral(";"));
    else if (Index == 1)
        SetSepField(QStringLiteral(","));
    // "Outlook Kontakte" keeps the field separator.
    SetSepText(QStringLiteral("\""));
    // The flag is cleared before OnChange, so changes made by the handler take the normal path
    // through Changed.
    ChangeFromCbTemplate = false;
    UpdateOtherBoxes();
    if (OnChange)
        OnChange(this);
}

// A box counts as enabled only when the panel is enabled and its group's "other" button is
// checked; EnabledColor receives that result.
void TframeCSVSep::UpdateOtherBoxes()
{
    EnabledColor(eSepField, isEnabled() && bgSepField->checkedId() == sfOther);
    EnabledColor(eSepText, isEnabled() && bgSepText->checkedId() == stOther);
}
