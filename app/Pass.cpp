/*
 * Builds a fixed-width password prompt with a blue header strip and warning icon, an info text, a
 * password field with a hidden red error label, an optional store-password checkbox with a help
 * button, and OK/Abbrechen. The constructor only creates and wires the controls. Arrange must run
 * after the texts are set, because it positions everything and fixes the final size from those
 * texts. OK accepts only when checking is off or the typed text equals Pass. Otherwise it shows
 * the error label and clears the field, and the next user edit hides the label again.
 */
#include "Pass.h"

#include "TavButton.h"
#include "foundation/Dialogs.h"
#include "foundation/TavUtilImage.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavUtilFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// Every row spans the full width, and content is indented by kMargin on both sides, which leaves
// 320 - 64 = 256 pixels for the info text and the field.
constexpr int kWidth = 320;
constexpr int kMargin = 32;
// Height of the button strip, which sits at the bottom of pBottom.
constexpr int kButtonsHeight = 48;

// Returns the y just below a widget, in its parent's coordinates; Arrange stacks rows with it.
int bottom(const QWidget *w) { return w->y() + w->height(); }

}  // namespace

TPassForm::TPassForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PassForm"));
    setWindowTitle(QStringLiteral("Passwortabfrage"));
    // With only the title and close hints customized, the frame offers no minimize or maximize
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Without auto-fill, the palette's Window colour would not be painted behind the header.
    Panel1->setAutoFillBackground(true);
    QPalette blue = Panel1->palette();
    blue.setColor(QPalette::Window, QColor(75, 125, 177));
    Panel1->setPalette(blue);
    Panel1->setGeometry(0, 0, kWidth, 57);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The icon is centred vertically in the 57 pixel strip: (57 - 32) / 2 = 12.
    Image1->setGeometry(kMargin - 8, (57 - 32) / 2, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    lInfo = new QLabel(this);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    // Plain text, so an info string is never interpreted as rich text.
    lInfo->setTextFormat(Qt::PlainText);
    lInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    lPasswordName = new QLabel(QStringLiteral("Passwort"), pBottom);
    lPasswordName->setObjectName(QStringLiteral("lPasswordName"));
    ePass = new QLineEdit(pBottom);
    ePass->setObjectName(QStringLiteral("ePass"));
    ePass->setEchoMode(QLineEdit::Password);
    // The buddy lets the label's mnemonic move focus into the password field.
    lPasswordName->setBuddy(ePass);
    lFalsch = new QLabel(QStringLiteral("ist falsch!"), pBottom);
    lFalsch->setObjectName(QStringLiteral("lFalsch"));
    lFalsch->setAutoFillBackground(true);
    QPalette red = lFalsch->palette();
    red.setColor(QPalette::Window, Qt::red);
    red.setColor(QPalette::WindowText, Qt::white);
    lFalsch->setPalette(red);
    QFont bold = lFalsch->font();
    bold.setBold(true);
    lFalsch->setFont(bold);
    lFalsch->setContentsMargins(3, 0, 3, 0);
    // Stays hidden until btnOKClick finds a mismatch.
    lFalsch->hide();
    cbStorePassword = new QCheckBox(QStringLiteral("Passwort speichern"), pBottom);
    cbStorePassword->setObjectName(QStringLiteral("cbStorePassword"));
    btnStorePasswordHelp = new TTavButton(pBottom);
    btnStorePasswordHelp->setObjectName(QStringLiteral("btnStorePasswordHelp"));
    btnStorePasswordHelp->SetCaption(QStringLiteral("?"));
    // Arrange centres the button against the checkbox using this same height of 23.
    btnStorePasswordHelp->resize(23, 23);

    pDlgBtns = new QWidget(pBottom);
    pDlgBtns->setObjectName(QStringLiteral("pDlgBtns"));
    bvDlgBtns = new TTavBevel(pDlgBtns, bsTopLine);
    bvDlgBtns->setObjectName(QStringLiteral("bvDlgBtns"));
    btnOK = new QPushButton(QStringLiteral("OK"), pDlgBtns);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK is triggered by Enter in the password field.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), pDlgBtns);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    // OK does not accept directly; btnOKClick decides whether the dialog may close.
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires only for user edits, not for the clear() in btnOKClick, so the error label
    // stays visible until the user starts retyping.
    connect(ePass, &QLineEdit::textEdited, this, [this] { lFalsch->hide(); });
    btnStorePasswordHelp->OnClick = [this](QObject *) {
        // The help button does nothing without help text; Arrange also hides it in that case.
        if (!StorePasswordHelp.isEmpty())
            MessageDlg(StorePasswordHelp, mtInformation, mbOKOnly);
    };

    FixSysGuiFont(this);
}

void TPassForm::Arrange(bool ShowStorePassword)
{
    const int inner = kWidth - 2 * kMargin;
    // The info text starts at y 78, below the 57 pixel header. With no text its height is 0, so
    // pBottom begins directly at y 78. Otherwise the height fits the text wrapped at 256 pixels.
    lInfo->setGeometry(kMargin, 78, inner, lInfo->text().isEmpty() ? 0 : lInfo->heightForWidth(inner));

    lPasswordName->adjustSize();
    lPasswordName->move(kMargin, 12);
    lFalsch->adjustSize();
    // The error label sits 8 pixels right of the caption, top-aligned with it.
    lFalsch->move(lPasswordName->x() + lPasswordName->width() + 8, lPasswordName->y());
    ePass->setGeometry(kMargin, bottom(lPasswordName) + 4, inner, ePass->sizeHint().height());
    cbStorePassword->adjustSize();
    cbStorePassword->move(kMargin, bottom(ePass) + 8);
    cbStorePassword->setVisible(ShowStorePassword);
    // The help button sits 4 pixels right of the checkbox and is centred against it. For example,
    // a checkbox 19 pixels high gives (19 - 23) / 2 = -2, so the button starts 2 pixels above the
    // checkbox.
    btnStorePasswordHelp->move(cbStorePassword->x() + cbStorePassword->width() + 4,
                               cbStorePassword->y() + (cbStorePassword->height() - 23) / 2);
    btnStorePasswordHelp->setVisible(ShowStorePassword && !StorePasswordHelp.isEmpty());

    const int contentBottom = ShowStorePassword ? bottom(cbStorePassword) : bottom(ePass);
    // For example, if ePass ends at y 60 without the checkbox, the panel is 60 + 48 + 20 = 128
    // pixels high.
    const int bottomHeight = contentBottom + kButtonsHeight + 20;
    pBottom->setGeometry(0, bottom(lInfo), kWidth, bottomHeight);
    pDlgBtns->setGeometry(0, bottomHeight - kButtonsHeight, kWidth, kButtonsHeight);
    bvDlgBtns->setGeometry(0, 0, kWidth, 2);
    const int h = 25;
    // Abbrechen is right-aligned 8 pixels from the edge at x 232, and OK sits 4 pixels to its left
    // at x 148. Both are centred in the strip at y (48 - 25) / 2 = 11.
    btnCancel->setGeometry(kWidth - 8 - 80, (kButtonsHeight - h) / 2, 80, h);
    btnOK->setGeometry(btnCancel->x() - 4 - 80, btnCancel->y(), 80, h);
    // The total height is the info area plus the bottom panel, and it stays fixed so the user
    // cannot resize the dialog.
    setFixedSize(kWidth, bottom(lInfo) + bottomHeight);
}

void TPassForm::btnOKClick()
{
    // With Check off, any input is accepted, including an empty one.
    if (!Check || ePass->text() == Pass) {
        accept();
        return;
    }
    // On a wrong password the field is emptied and refocused, so the user retypes it from scratch.
    QApplication::beep();
    lFalsch->show();
    ePass->clear();
    ePass->setModified(false);
    ePass->setFocus();
}
