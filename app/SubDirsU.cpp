/*
 * Lets the user choose a subfolder depth: three radio buttons and a level spin box in one row.
 * FolderDepth turns the checked button into -1, 0 or the level, and SetFolderDepth checks the
 * matching button. Each newly checked button and each level change goes out through OnChange. The
 * spin box is enabled only while "Nur bis Ebene" is checked and enabled.
 */
#include "SubDirsU.h"

#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/TavUtilImageUi.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

QString GetFolderDepthStr(int Depth)
{
    if (Depth == -1)
        return QStringLiteral("Alle");
    if (Depth == 0)
        return QStringLiteral("Keine");
    return QStringLiteral("Ebene %1").arg(Depth);
}

TFrmSubDirs::TFrmSubDirs(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FrmSubDirs"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);

    // Creates each radio button, names it and adds it to the row. They share one parent, so they
    // exclude each other.
    auto radio = [this, row](const char *name, const char *caption) {
        auto *rb = new QRadioButton(QString::fromUtf8(caption), this);
        rb->setObjectName(QString::fromLatin1(name));
        row->addWidget(rb);
        // Checked by the user or by program: both count as a click.
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            // Toggled fires for the button losing the check too; only the newly checked one
            // reports, so a switch gives one call.
            if (on)
                rbTreeSubDirsClick();
        });
        return rb;
    };
    rbTreeSubDirsNo = radio("rbTreeSubDirsNo", "Keine");
    rbTreeSubDirsAll = radio("rbTreeSubDirsAll", "Alle");
    rbTreeSubDirsDepth = radio("rbTreeSubDirsDepth", "Nur bis Ebene");

    udTreeSubDirs = new QSpinBox(this);
    udTreeSubDirs->setObjectName(QStringLiteral("udTreeSubDirs"));
    // The level starts at 1 because depth 0 is the "Keine" button; two digits fit the range 1..99.
    udTreeSubDirs->setRange(1, 99);
    udTreeSubDirs->setValue(1);
    udTreeSubDirs->setGroupSeparatorShown(false);
    udTreeSubDirs->setAccelerated(false);
    // The spin box's inner line edit is fetched so it can be named and recoloured by
    // EnableRbTreeSubDirs.
    eTreeSubDirs = udTreeSubDirs->findChild<QLineEdit *>();
    eTreeSubDirs->setObjectName(QStringLiteral("eTreeSubDirs"));
    eTreeSubDirs->setMaxLength(2);
    row->addWidget(udTreeSubDirs);
    row->addStretch(1);
    // A level change is reported even while another button is checked, though FolderDepth then
    // does not change.
    connect(udTreeSubDirs, &QSpinBox::valueChanged, this, [this] { DoChange(); });

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // At start no button is checked, so the level field starts disabled.
    EnableRbTreeSubDirs();
}

int TFrmSubDirs::FolderDepth() const
{
    // With no button checked the checks fall through and the level is returned, 1 at start.
    if (rbTreeSubDirsNo->isChecked())
        return 0;
    if (rbTreeSubDirsAll->isChecked())
        return -1;
    return udTreeSubDirs->value();
}

void TFrmSubDirs::SetFolderDepth(int Value)
{
    // Checking a button that is already checked emits no toggle, so setting the current choice
    // again sends no OnChange.
    if (Value == -1) {
        rbTreeSubDirsAll->setChecked(true);
    } else if (Value == 0) {
        rbTreeSubDirsNo->setChecked(true);
    } else {
        // The level first, so the click that follows reports the new depth.
        UD_SetPosition(udTreeSubDirs, Value);
        rbTreeSubDirsDepth->setChecked(true);
    }
}

void TFrmSubDirs::SetCtrlsEnabled(bool Value)
{
    m_ctrlsEnabled = Value;
    // Only the radio buttons are switched here; the level field follows through
    // EnableRbTreeSubDirs. m_ctrlsEnabled only serves the getter.
    for (QRadioButton *rb : {rbTreeSubDirsNo, rbTreeSubDirsAll, rbTreeSubDirsDepth})
        rb->setEnabled(Value);
    EnableRbTreeSubDirs();
}

void TFrmSubDirs::rbTreeSubDirsClick()
{
    EnableRbTreeSubDirs();
    DoChange();
}

void TFrmSubDirs::EnableRbTreeSubDirs()
{
    // The button's own state: the frame may sit in a disabled page.
    const bool on = rbTreeSubDirsDepth->isChecked() && rbTreeSubDirsDepth->isEnabledTo(this);
    udTreeSubDirs->setEnabled(on);
    EnabledColor(eTreeSubDirs, on);
}

void TFrmSubDirs::DoChange()
{
    if (OnChange)
        OnChange(this);
}
