/*
 * Builds a fixed-size feedback dialog in code. A blue "Like!" tile and a button open the rating
 * page, a second button calls the about-box callback, and a close button accepts. The caller fills
 * Data before showing the dialog: showEvent puts AppName into the heading, and FeedbackAddress
 * puts the lower-cased ProgID into FeedbackURL for RunCmd.
 */
#include "Wish.h"

#include "TavBevel.h"
#include "foundation/TavUtilImage.h"
#include "foundation/TavUtilShell.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {

// Places a label at x, y, sized to its text in the font it has now; navy sets its text colour to
// clNavy.
QLabel *text(QWidget *parent, const QString &caption, int x, int y, bool navy = false)
{
    auto *l = new QLabel(caption, parent);
    l->move(x, y);
    if (navy) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, ColorToQColor(clNavy));
        l->setPalette(pal);
    }
    l->adjustSize();
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int x, int y)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->move(x, y);
    // The width is the larger of 170 and the size hint, so a hint of 190 gives 190; the height is
    // fixed at 25.
    b->resize(std::max(170, b->sizeHint().width()), 25);
    return b;
}

// The picture behind "Like!": a blue tile.
QPixmap likePicture()
{
    QPixmap pm(140, 106);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 106);
    g.setColorAt(0, QColor(75, 145, 205));
    g.setColorAt(1, QColor(28, 71, 140));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 140, 106), 10, 10);
    return pm;
}

} // namespace

TWishDlg::TWishDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WishDlg"));
    setWindowTitle(QStringLiteral("Wünsche/Feedback"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(clWindow));
    setPalette(pal);
    setFixedSize(476, 324);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 140, 106);
    Image1->setPixmap(likePicture());
    Image1->setCursor(Qt::PointingHandCursor);
    // Labels send no click signal, so the dialog filters the mouse events of the tile and of its
    // caption itself.
    Image1->installEventFilter(this);
    lLike = new QLabel(QStringLiteral("Like!"), this);
    lLike->setObjectName(QStringLiteral("lLike"));
    QFont likeFont = font();
    likeFont.setBold(true);
    likeFont.setPixelSize(28);
    lLike->setFont(likeFont);
    QPalette white = lLike->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lLike->setPalette(white);
    lLike->setAlignment(Qt::AlignCenter);
    // lLike is created later and lies over Image1 with the same geometry; both are filtered, so a
    // click on either one counts.
    lLike->setGeometry(Image1->geometry());
    lLike->setCursor(Qt::PointingHandCursor);
    lLike->installEventFilter(this);

    // The "%s" text is a placeholder until showEvent puts the program name there.
    lFeedback = text(this, QStringLiteral("Ihnen gefällt %s?"), 172, 16, true);
    lFeedback->setObjectName(QStringLiteral("lFeedback"));
    QFont big = font();
    big.setPixelSize(17);
    lFeedback->setFont(big);
    lFeedback->setWordWrap(true);
    text(this, QStringLiteral("Zeigen Sie es mit einem Klick!"), 172, 48);
    btnFeedback = button(this, "btnFeedback", QStringLiteral("Bewertungsseite öffnen"), 172, 76);
    connect(btnFeedback, &QPushButton::clicked, this, &TWishDlg::OpenFeedback);

    QLabel *heading = text(this, QStringLiteral("Ich habe einen Wunsch"), 16, 140, true);
    QFont headingFont = font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    // Sized again because the bold font set after text() makes the text wider.
    heading->adjustSize();
    // The lines sit 18 pixels apart from y = 166 (166, 184, 202), so after the loop y is 220 and
    // the contact button lands at 228.
    int y = 166;
    for (const char *line : {"Ihnen fehlt eine bestimmte Funktion?", "Etwas sollte anders funktionieren?",
                             "Wir ändern diese Software nach Ihren Wünschen."}) {
        text(this, QString::fromUtf8(line), 16, y);
        y += 18;
    }
    btnContact = button(this, "btnContact", QStringLiteral("Kontakt mit uns aufnehmen"), 16, y + 8);
    connect(btnContact, &QPushButton::clicked, this, &TWishDlg::Contact);

    auto *bottomPanel = new QWidget(this);
    bottomPanel->setObjectName(QStringLiteral("pBottom"));
    bottomPanel->setGeometry(0, 324 - 43, 476, 43);
    auto *line = new TTavBevel(bottomPanel, bsTopLine);
    line->setGeometry(0, 0, 476, 1);
    btnClose = new QPushButton(QStringLiteral("Schließen"), bottomPanel);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    // Right-aligned with a 16-pixel margin: x = 476 - 16 - 75 = 385.
    btnClose->setGeometry(476 - 16 - 75, 9, 75, 25);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

QString TWishDlg::FeedbackAddress() const
{
    // Works on a copy because replace changes the string in place; "rate/%s" with ProgID "ABC"
    // gives "rate/abc".
    QString address = Data.FeedbackURL;
    return address.replace(QStringLiteral("%s"), Data.ProgID.toLower());
}

void TWishDlg::OpenFeedback()
{
    RunCmd(FeedbackAddress());
}

void TWishDlg::Contact()
{
    if (Data.ShowAboutDlg)
        Data.ShowAboutDlg();
}

void TWishDlg::showEvent(QShowEvent *Event)
{
    // Built again from Data on every show, so an AppName changed between shows is used.
    lFeedback->setText(QStringLiteral("Ihnen gefällt %1?").arg(Data.AppName));
    // Long names wrap within the window.
    const int width = this->width() - lFeedback->x() - 16;
    // Word wrap is on, so the height comes from heightForWidth; the width leaves a 16-pixel right
    // margin, for example 476 - 172 - 16 = 288.
    lFeedback->resize(width, lFeedback->heightForWidth(width));
    QDialog::showEvent(Event);
}

bool TWishDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if ((Watched == Image1 || Watched == lLike) && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        OpenFeedback();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
