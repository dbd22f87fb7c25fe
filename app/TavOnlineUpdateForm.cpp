/*
 * Builds and runs the update dialog. The constructor lays out widgets at fixed positions. The
 * owner then sets the update object, message, interval and message number before exec, and the
 * first showEvent uses them to fill the description, the info text and the interval combo. Info
 * text goes through UpdateHtmlToRichText into a scrolled label whose links open only by way of
 * IsOpenableUpdateLink. The check button runs a blocking CheckForUpdates while a progress bar
 * steps forward, and done copies the combo choice back for the caller to read after exec.
 */
#include "TavOnlineUpdateForm.h"

#include "foundation/RegMaster.h"
#include "foundation/TavUtilImage.h"
#include "foundation/TavUtilShell.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavLabel.h"
#include "foundation/ui/TavUtilFonts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QThread>
#include <QUrl>

namespace {

constexpr int kClientWidth = 604;
constexpr int kBottomHeight = 55;

}  // namespace

bool IsOpenableUpdateLink(const QString &Link)
{
    const QUrl url(Link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

TOnlineUpdateDlg::TOnlineUpdateDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OnlineUpdateDlg"));
    setWindowTitle(QStringLiteral("Update-Assistent"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(clWindow));
    setPalette(pal);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 16, 128, 128);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(96, 96));

    // The two %s marks are filled in order by formShow, first with the application name, then with
    // its version.
    lDesc = new QLabel(QStringLiteral("Dieser Assistent prüft mit einer Internet-Anfrage, ob es eine neue Version von %s "
                                      "gibt. Sie verwenden Version %s"),
                       this);
    lDesc->setObjectName(QStringLiteral("lDesc"));
    lDesc->setWordWrap(true);
    lDesc->setTextFormat(Qt::PlainText);
    lDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    scMain = new QScrollArea(this);
    scMain->setObjectName(QStringLiteral("scMain"));
    scMain->setGeometry(150, 107, 427, 110);
    scMain->setFrameShape(QFrame::NoFrame);
    scMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scMain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scMain->setWidgetResizable(false);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scMainContent"));
    content->setAutoFillBackground(false);
    lInfo = new QLabel(content);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setTextFormat(Qt::RichText);
    lInfo->setWordWrap(true);
    lInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label does not open links itself; linkActivated goes to lInfoLinkClick, which filters
    // them.
    lInfo->setOpenExternalLinks(false);
    lInfo->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lInfo->move(0, 0);
    ProgressBar1 = new QProgressBar(content);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->resize(233, 17);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    scMain->setWidget(content);
    scMain->viewport()->setAutoFillBackground(false);
    connect(lInfo, &QLabel::linkActivated, this, [this](const QString &Link) { lInfoLinkClick(Link); });

    lSettings = new TTavLabel(QStringLiteral("Einstellungen..."), this);
    lSettings->setObjectName(QStringLiteral("lSettings"));
    QFont link = lSettings->font();
    link.setUnderline(true);
    lSettings->SetFontNormal({link, clNavy});
    lSettings->SetFontHover({link, clBlue});
    lSettings->adjustSize();
    lSettings->move(22, 240);
    lSettings->OnClick = [this](QObject *) { lSettingsClick(); };

    lIntervall = new QLabel(QStringLiteral("Automatisch nach neuen Versionen suchen"), this);
    lIntervall->setObjectName(QStringLiteral("lIntervall"));
    lIntervall->adjustSize();
    // Stays hidden, together with the combo, until lSettingsClick swaps them in for the settings
    // link.
    lIntervall->hide();
    cbAutoUpdate = new QComboBox(this);
    cbAutoUpdate->setObjectName(QStringLiteral("cbAutoUpdate"));
    cbAutoUpdate->resize(113, cbAutoUpdate->sizeHint().height());
    cbAutoUpdate->hide();

    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    bvBottom = new TTavBevel(pBottom, bsTopLine);
    bvBottom->setObjectName(QStringLiteral("bvBottom"));
    btnUpdate = new QPushButton(QStringLiteral("Neue Version suchen"), pBottom);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnUpdate->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Schließen"), pBottom);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The font fix changes text sizes, so the link label's size is recomputed before it sets the
    // dialog height.
    FixSysGuiFont(this);
    lSettings->RefreshFont();
    lSettings->adjustSize();
    // The interval row stays hidden until "Einstellungen..." is clicked.
    setClientHeight(lSettings->y() + lSettings->height() + kBottomHeight + 16);
}

TOnlineUpdateDlg::~TOnlineUpdateDlg() = default;

void TOnlineUpdateDlg::setClientHeight(int Height)
{
    // The width is fixed and the bottom band is pinned to the new height. Example: the 25-pixel
    // buttons sit at top (55 - 25) / 2 = 15; btnClose starts at 604 - 12 - 90 = 502 and btnUpdate
    // at 502 - 8 - 153 = 341.
    setFixedSize(kClientWidth, Height);
    pBottom->setGeometry(0, Height - kBottomHeight, kClientWidth, kBottomHeight);
    bvBottom->setGeometry(0, 0, kClientWidth, 2);
    const int h = 25;
    const int top = (kBottomHeight - h) / 2;
    btnClose->setGeometry(kClientWidth - 12 - 90, top, 90, h);
    btnUpdate->setGeometry(btnClose->x() - 8 - 153, top, 153, h);
}

void TOnlineUpdateDlg::showEvent(QShowEvent *Event)
{
    // formShow runs on the first show only, because the values it reads are set between
    // construction and exec; a later show must not replace the info text or reset the combo.
    if (!FShown) {
        FShown = true;
        formShow();
    }
    QDialog::showEvent(Event);
}

void TOnlineUpdateDlg::formShow()
{
    TRegMasterDlg *app = FOnlineUpdate ? FOnlineUpdate->AppInfo() : nullptr;
    QString desc = lDesc->text();
    // Each replace takes the first remaining %s, so the name must be filled before the version;
    // without an update object both become empty.
    desc.replace(desc.indexOf(QLatin1String("%s")), 2, app ? app->AppName() : QString());
    desc.replace(desc.indexOf(QLatin1String("%s")), 2, app ? app->Version : QString());
    lDesc->setText(desc);
    // 394 pixels wide, from x 150 to 60 pixels short of the right edge; the height follows the
    // wrapped text.
    const int descWidth = kClientWidth - 150 - 60;
    lDesc->setGeometry(150, 33, descWidth, lDesc->heightForWidth(descWidth));

    // Without a message, the info area asks the user to click the button and quotes its current
    // caption.
    SetInfo(!FUpdMessage.isEmpty() ? FUpdMessage
                                   : QStringLiteral("<br><br>") +
                                         QStringLiteral("Bitte klicken Sie auf \"%1\".").arg(btnUpdate->text()));

    cbAutoUpdate->clear();
    cbAutoUpdate->addItem(QStringLiteral("Alle 4 Wochen"), int(aai4Weeks));
    cbAutoUpdate->addItem(QStringLiteral("Alle 8 Wochen"), int(aai8Weeks));
    cbAutoUpdate->addItem(QStringLiteral("Ein mal im Jahr"), int(aai1Year));
    // aaiDisabled has no entry, so findData gives -1 for it and the first item, four weeks, is
    // selected; done then returns that.
    const int i = cbAutoUpdate->findData(int(FAutoUpdateInterval));
    cbAutoUpdate->setCurrentIndex(i >= 0 ? i : 0);
}

void TOnlineUpdateDlg::SetInfo(const QString &Html)
{
    lInfo->setText(UpdateHtmlToRichText(Html));
    layoutInfo();
}

void TOnlineUpdateDlg::layoutInfo()
{
    const int width = 401;
    // The label width is fixed at 401 and its height follows the wrapped text, at least 1 pixel.
    // The scroll content includes the progress bar only while the bar is visible, so the area
    // scrolls over exactly what is shown.
    lInfo->resize(width, std::max(lInfo->heightForWidth(width), 1));
    ProgressBar1->move(0, lInfo->height() + 8);
    QWidget *content = scMain->widget();
    const int bottom = !ProgressBar1->isHidden() ? ProgressBar1->y() + ProgressBar1->height() : lInfo->height();
    content->resize(width, bottom);
}

void TOnlineUpdateDlg::lSettingsClick()
{
    lSettings->hide();
    lIntervall->move(22, 240);
    lIntervall->show();
    cbAutoUpdate->move(lIntervall->x() + lIntervall->width() + 8,
                       lIntervall->y() + (lIntervall->height() - cbAutoUpdate->height()) / 2);
    cbAutoUpdate->show();
    // The height grows to fit the combo row, which is centred vertically on the label at y 240.
    setClientHeight(cbAutoUpdate->y() + cbAutoUpdate->height() + kBottomHeight + 16);
}

void TOnlineUpdateDlg::btnUpdateClick()
{
    SetInfo(QStringLiteral("Suche neue Version. Bitte warten..."));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    layoutInfo();
    btnUpdate->setEnabled(false);
    // Lets the wait text and the progress bar paint while keyboard and mouse input stay queued;
    // the check itself then blocks the event loop until the fetch returns.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ProgressBar1->setValue(40);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The progress values are fixed steps, not measured progress.
    QThread::msleep(500);
    ProgressBar1->setValue(60);
    QString msg;
    try {
        // CheckAlways is true, so the schedule is ignored and the fetch always runs. FNewLastMsgID
        // is updated in place and later read back by showDialog. The result code is not used here;
        // only the message is shown.
        if (FOnlineUpdate)
            FOnlineUpdate->CheckForUpdates(msg, true, FNewLastMsgID);
    } catch (const std::exception &e) {
        msg = QStringLiteral("<FONT color=\"clWhite\" bgcolor=\"clRed\"><b> Fehler </b></font> ") +
              QString::fromUtf8(e.what()).toHtmlEscaped();
    }
    ProgressBar1->hide();
    btnUpdate->setEnabled(true);
    SetInfo(msg);
}

void TOnlineUpdateDlg::lInfoLinkClick(const QString &Link)
{
    if (IsOpenableUpdateLink(Link))
        ShellOpenUrl(QUrl(Link.trimmed()));
}

void TOnlineUpdateDlg::done(int Result)
{
    // currentIndex is -1 only while the combo is empty, as before the first show; then the
    // interval passed in is returned unchanged.
    if (cbAutoUpdate->currentIndex() >= 0)
        FAutoUpdateInterval = TAutoUpdateInterval(cbAutoUpdate->currentData().toInt());
    QDialog::done(Result);
}
