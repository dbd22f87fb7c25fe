/*
 * Builds the about dialog's widgets in code without a layout, fills them from a TInfoData and
 * places them by hand each time the dialog shows. The constructor creates a white top panel
 * holding the logo, program icon, name and version. Below it come a panel with notice, comment,
 * maker and address, then two link labels and the OK button. Fill sets texts and images and
 * shrinks the name's font. FormShow then sizes every label to its text and derives all positions
 * from those sizes, so it must run after Fill. A left click on the icon asks first, then copies
 * the text OnGetAppInfo produces to the clipboard.
 */
#include "Info.h"

#include "TavBevel.h"
#include "TavLabel.h"
#include "foundation/Dialogs.h"

#include <QApplication>
#include <QBitmap>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The widest a wrapping label may grow before its text breaks; kMargin is the left inset of the
// panels and the offset of the logo.
const int kWrapWidth = 340;
const int kMargin = 16;

// A label sized to its text; wrapped ones at most kWrapWidth wide. An empty
// label keeps the height of one line.
void autoSize(QLabel *l)
{
    const QFontMetrics fm = l->fontMetrics();
    // A single space is measured for an empty label, so its height is still one text line.
    const QString text = l->text().isEmpty() ? QStringLiteral(" ") : l->text();
    const int flags = l->wordWrap() ? Qt::TextWordWrap : 0;
    // A label without wrapping is measured against a very large width, so its text keeps only its
    // own line breaks; one pixel is added to the measured width.
    const QRect r = fm.boundingRect(QRect(0, 0, l->wordWrap() ? kWrapWidth : 0xFFFF, 0xFFFF), flags, text);
    l->resize(l->text().isEmpty() ? 0 : r.width() + 1, r.height());
}

QLabel *label(QWidget *parent, const char *name, bool wrap = false)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    // Plain text keeps address and rights lines from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

TTavLabel *link(QWidget *parent, const char *name)
{
    auto *l = new TTavLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setUnderline(true);
    // Underlined blue, and a darker blue under the pointer.
    l->SetFontNormal({f, RGB(0, 0, 255)});
    l->SetFontHover({f, RGB(0, 0, 128)});
    l->CommandEnabled = true;
    return l;
}

// Exclusive edges in the parent's coordinates: a label at x 48 that is 100 wide has right 148.
int right(const QWidget *w) { return w->x() + w->width(); }
int bottom(const QWidget *w) { return w->y() + w->height(); }

} // namespace

TInfoForm::TInfoForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("Info über..."));
    // The custom hints leave a title bar with only the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    setPalette(pal);

    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setAutoFillBackground(true);
    QPalette topPal = pTop->palette();
    topPal.setColor(QPalette::Window, ColorToQColor(clWindow));
    pTop->setPalette(topPal);
    iVendorLogo = label(pTop, "iVendorLogo");
    iVendorLogo->move(kMargin, kMargin);
    pIcon = new QWidget(pTop);
    pIcon->setObjectName(QStringLiteral("pIcon"));
    Image1 = label(pIcon, "Image1");
    Image1->setGeometry(0, 0, 32, 32);
    Image1->setCursor(Qt::PointingHandCursor);
    // The dialog filters the icon's events, so a click on it reaches eventFilter.
    Image1->installEventFilter(this);
    lProduktName = label(pIcon, "lProduktName");
    QFont bold = font();
    bold.setBold(true);
    lProduktName->setFont(bold);
    QPalette black = lProduktName->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lProduktName->setPalette(black);
    lVersion = label(pIcon, "lVersion");
    bTop = new TTavBevel(this, bsTopLine);
    bTop->setObjectName(QStringLiteral("bTop"));

    pHinten = new QWidget(this);
    pHinten->setObjectName(QStringLiteral("pHinten"));
    lCopyright = label(pHinten, "lCopyright", true);
    lComment = label(pHinten, "lComment", true);
    bLine = new TTavBevel(pHinten, bsTopLine);
    bLine->setObjectName(QStringLiteral("bLine"));
    lFirma = label(pHinten, "lFirma");
    lAnschrift = label(pHinten, "lAnschrift", true);
    lTelFax = label(pHinten, "lTelFax");
    // The panel is disabled so that its labels do not react; they keep the normal text colour.
    QPalette hinten = pHinten->palette();
    hinten.setColor(QPalette::Disabled, QPalette::WindowText, hinten.color(QPalette::Active, QPalette::WindowText));
    pHinten->setPalette(hinten);
    pHinten->setEnabled(false);

    // The links are children of the dialog, not of the disabled panel, so they stay enabled.
    lHomepage = link(this, "lHomepage");
    lEMail = link(this, "lEMail");
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->resize(75, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TInfoForm::Fill(const TInfoData &Data)
{
    if (!Data.Caption.isEmpty())
        setWindowTitle(Data.Caption);
    lProduktName->setText(Data.ProduktName);
    lVersion->setText(Data.Version);
    lCopyright->setText(Data.Copyright);
    lComment->setText(Data.Comment);
    lFirma->setText(Data.Firma);
    // Address and phone lists each become one label, with one line per entry.
    lAnschrift->setText(Data.Anschrift.join(u'\n'));
    lTelFax->setText(Data.TelFax.join(u'\n'));
    lHomepage->setText(Data.Homepage);
    lEMail->setText(Data.EMail);
    lEMail->Command = Data.EMailCommand;
    if (!Data.ProgramIcon.isNull())
        Image1->setPixmap(QPixmap::fromImage(Data.ProgramIcon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    if (!Data.VendorLogo.isNull()) {
        QImage logo = Data.VendorLogo;
        // Only a logo without its own alpha channel gets a colour key; a logo with alpha is shown
        // as it is.
        if (Data.VendorLogoTransparent && !logo.hasAlphaChannel()) {
            // The bottom-left pixel's colour is the logo's background.
            const QImage mask = logo.createMaskFromColor(logo.pixel(0, logo.height() - 1), Qt::MaskOutColor);
            QPixmap pm = QPixmap::fromImage(logo);
            pm.setMask(QBitmap::fromImage(mask));
            iVendorLogo->setPixmap(pm);
        } else {
            iVendorLogo->setPixmap(QPixmap::fromImage(logo));
        }
        // The label takes the logo's full size; FormShow does not resize it and places the icon
        // block below it.
        iVendorLogo->resize(logo.size());
    }
    // Kept on the form because the icon click comes later, after Fill has returned.
    OnGetAppInfo = Data.OnGetAppInfo;
    FitProductName();
}

void TInfoForm::FitProductName()
{
    // Counted in points also for a font given in pixels; never below 6 points.
    QFont f = lProduktName->font();
    // A font sized in pixels reports no point size, so the point size the font resolves to is used
    // instead.
    double points = f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF();
    auto width = [&] { return QFontMetrics(f).horizontalAdvance(lProduktName->text()); };
    // A 10 pt name that is 300 pixels wide tries 9 pt, then 8 pt and so on until it fits in 251
    // pixels; at 6 pt the loop stops even if the name is still wider.
    while (width() > MaxProductNameWidth && points > 6) {
        points = std::max(6.0, points - 1);
        f.setPointSizeF(points);
    }
    lProduktName->setFont(f);
}

void TInfoForm::FormShow()
{
    // The link labels are sized like the others through their QLabel base.
    for (QLabel *l : {lProduktName, lVersion, lCopyright, lComment, lFirma, lAnschrift, lTelFax,
                      static_cast<QLabel *>(lHomepage), static_cast<QLabel *>(lEMail)})
        autoSize(l);
    // Without a logo the label shrinks to nothing, so it adds no height above the icon block.
    const bool hasLogo = iVendorLogo->pixmap().isNull() == false;
    if (!hasLogo)
        iVendorLogo->resize(0, 0);

    // Top panel: logo, then icon with name and version.
    lProduktName->move(48, 0);
    lVersion->move(48, bottom(lProduktName) + 2);
    // The icon block starts 12 pixels below the logo, or at 16 without one, and is at least 32
    // high so the icon fits.
    pIcon->setGeometry(kMargin, hasLogo ? bottom(iVendorLogo) + 12 : 16,
                       std::max(right(lProduktName), right(lVersion)), std::max(32, bottom(lVersion)));
    // The top panel ends 20 pixels below the icon block.
    const int topHeight = bottom(pIcon) + 20;

    // Lower panel.
    lCopyright->move(0, 0);
    const bool hasComment = !lComment->text().isEmpty();
    // An empty notice lets the comment take its place at the top instead of leaving a 16-pixel
    // gap.
    lComment->move(0, lCopyright->text().isEmpty() ? lCopyright->y() : bottom(lCopyright) + 16);
    // The separator sits 9 pixels below the last text, and the maker's name starts 9 pixels below
    // the 1-pixel line.
    const int lineTop = (hasComment ? bottom(lComment) : bottom(lCopyright)) + 9;
    lFirma->move(0, lineTop + 1 + 9);
    lAnschrift->move(0, bottom(lFirma) + 5);
    const int panelTop = topHeight + 16;
    pHinten->move(kMargin, panelTop);
    const int panelHeight = bottom(lAnschrift);

    // Links on one line under the panel; telephone and e-mail in a second column.
    lHomepage->move(kMargin, panelTop + panelHeight + 5);
    // In dialog coordinates: an address whose right edge is 200 inside the panel and a homepage
    // whose right edge is 180 give max(216, 180) + 24 = 240.
    const int column = std::max(kMargin + right(lAnschrift), right(lHomepage)) + 24;
    // lTelFax lies inside the panel, which starts at kMargin, so subtracting kMargin lines the
    // phone column up with the e-mail link.
    lTelFax->move(column - kMargin, lAnschrift->y());
    lEMail->move(column, lHomepage->y());
    const int panelWidth = std::max({right(lTelFax), right(lCopyright), right(lComment)});
    // The panel is as tall as the address or the phone column, whichever ends lower.
    pHinten->resize(panelWidth, std::max(panelHeight, bottom(lTelFax)));
    bLine->setGeometry(0, lineTop, panelWidth, 1);

    const int contentRight = std::max({right(lEMail), right(pHinten), right(iVendorLogo), right(pIcon)});
    // Leaves 32 pixels to the right of the rightmost content.
    const int clientWidth = contentRight + 32;
    pTop->setGeometry(0, 0, clientWidth, topHeight);
    bTop->setGeometry(0, topHeight, clientWidth, 1);
    // OK is right-aligned with the content, 32 pixels below the lower of the two links.
    btnOK->move(contentRight - btnOK->width(), std::max(bottom(lHomepage), bottom(lEMail)) + 32);
    // The fixed size stops the user from resizing the hand-placed layout; 13 pixels remain below
    // the button.
    setFixedSize(clientWidth, bottom(btnOK) + 13);
}

void TInfoForm::showEvent(QShowEvent *Event)
{
    // Layout runs before the base class shows the dialog, so it appears at its computed size.
    FormShow();
    QDialog::showEvent(Event);
}

bool TInfoForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == Image1 && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        CopyAppInfo();
        // Returning true consumes the release.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TInfoForm::CopyAppInfo()
{
    // Without a handler the click does nothing, not even asking.
    if (!OnGetAppInfo)
        return;
    const QString question = QStringLiteral(
        "Kopiert Informationen über das Programm und System in die Zwischenablage. Über die Tasten Strg+C oder das "
        "Menü \"Bearbeiten | Einfügen\" können diese Infos in andere Programme, wie z.B. Ihr E-Mail Programm, "
        "kopiert werden.\n\nInfos jetzt kopieren?");
    if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes)
        return;
    QString s;
    // The handler writes into an empty string, and the clipboard gets whatever it wrote.
    OnGetAppInfo(s);
    QApplication::clipboard()->setText(s);
}

void ShowInfoForm(const TInfoData &Data)
{
    // Has no parent and is destroyed when exec returns.
    TInfoForm form;
    form.Fill(Data);
    form.exec();
}
