/*
 * Drives TInfoForm, the about box filled from TInfoData, and TWishDlg, the feedback dialog. The
 * layout tests check pixel gaps between labels after Fill and FormShow. Others check three things:
 * a long product name is shrunk within a time limit, the icon copies app info after a
 * confirmation, and the feedback links open the right URL. Message boxes and shell opens are
 * caught by handler scopes and SetShellOpenHandler. Modal forms are read from zero-delay timers.
 */
#include "foundation/Dialogs.h"
#include "foundation/TavUtilShell.h"
#include "foundation/ui/Info.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavLabel.h"
#include "foundation/ui/Wish.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Right and bottom edges, in the coordinates of the widget's parent.
int right(const QWidget *w) { return w->x() + w->width(); }
int bottom(const QWidget *w) { return w->y() + w->height(); }

TInfoData sample()
{
    TInfoData d;
    d.ProduktName = QStringLiteral("Tavrosk Catalox");
    d.Version = QStringLiteral("Version 7.3");
    d.Copyright = QStringLiteral("© 2026 Tavrosk");
    d.Comment = QStringLiteral("Listet Ordnerinhalte.");
    d.Firma = QStringLiteral("Tavrosk GmbH");
    d.Anschrift = {QStringLiteral("Hauptstraße 1"), QStringLiteral("12345 Musterstadt"), QStringLiteral("Deutschland")};
    d.TelFax = {QStringLiteral("Tel: 0123 456"), QStringLiteral("Fax: 0123 457")};
    d.Homepage = QStringLiteral("https://www.tavrosk.example");
    d.EMail = QStringLiteral("info@tavrosk.example");
    d.EMailCommand = QStringLiteral("mailto:info@tavrosk.example?subject=Catalox");
    return d;
}

} // namespace

TEST(InfoForm, Layout)
{
    TInfoForm form;
    form.Fill(sample());
    form.FormShow();
    // lAnschrift and lTelFax are positioned relative to pHinten, so the panel's left is added to
    // compare them with lHomepage and lEMail. Worked: the column is the farther right edge of the
    // two, plus 24.
    const int panelLeft = form.pHinten->x();
    // Telephone and e-mail stand 24 pixels right of the wider of address and homepage.
    const int column = std::max(panelLeft + right(form.lAnschrift), right(form.lHomepage)) + 24;
    EXPECT_EQ(panelLeft + form.lTelFax->x(), column);
    EXPECT_EQ(form.lEMail->x(), column);
    EXPECT_EQ(form.lTelFax->y(), form.lAnschrift->y());
    EXPECT_EQ(form.lComment->y(), bottom(form.lCopyright) + 16);
    EXPECT_EQ(form.bLine->y(), bottom(form.lComment) + 9);
    EXPECT_EQ(form.lFirma->y(), bottom(form.bLine) + 9);
    EXPECT_EQ(form.lAnschrift->y(), bottom(form.lFirma) + 5);
    EXPECT_EQ(form.pHinten->y(), bottom(form.pTop) + 16);
    EXPECT_EQ(form.btnOK->y(), bottom(form.lHomepage) + 32);
    EXPECT_EQ(form.height(), bottom(form.btnOK) + 13);
    // The form is 32 wider than the farther right edge of the e-mail label and the panel, and pTop
    // spans that full width.
    EXPECT_EQ(form.width(), std::max(right(form.lEMail), right(form.pHinten)) + 32);
    EXPECT_EQ(form.pTop->width(), form.width());
    EXPECT_EQ(form.lEMail->Command, QStringLiteral("mailto:info@tavrosk.example?subject=Catalox"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Info über..."));
}

TEST(InfoForm, LineUnderAnEmptyNoticeWithoutComment)
{
    TInfoData d = sample();
    d.Copyright.clear();
    d.Comment.clear();
    TInfoForm form;
    form.Fill(d);
    form.FormShow();
    EXPECT_GT(form.lCopyright->height(), 0);
    EXPECT_EQ(form.bLine->y(), bottom(form.lCopyright) + 9);
}

TEST(InfoForm, LongProductNameShrinksToTheWidthOrSixPoints)
{
    for (int pixels : {13, 40}) {
        TInfoData d = sample();
        d.ProduktName = QString(60, u'W');
        QFont saved = QApplication::font();
        QFont f = saved;
        f.setPixelSize(pixels);  // pointSize() is -1 for such a font
        QApplication::setFont(f);
        int width = 0;
        double points = 0;
        // ShowInfoForm runs modally, so the form is read from a zero-delay timer and closed with
        // accept to let the call return.
        QTimer::singleShot(0, qApp, [&] {
            auto *form = qobject_cast<TInfoForm *>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            width = form->lProduktName->width();
            points = QFontInfo(form->lProduktName->font()).pointSizeF();
            form->accept();
        });
        QElapsedTimer timer;
        timer.start();
        ShowInfoForm(d);
        // The font is restored before the checks, so a failing check does not leave later tests
        // with the changed font.
        QApplication::setFont(saved);
        EXPECT_LT(timer.elapsed(), 5000);
        // The 5 second limit catches a shrink loop that does not end. The name must either fit
        // MaxProductNameWidth or have come down to about 6 points.
        EXPECT_TRUE(width <= TInfoForm::MaxProductNameWidth || points <= 6.01) << width << " " << points;
        EXPECT_GT(width, 0);
    }
}

TEST(InfoForm, IconCopiesTheInformationAfterYes)
{
    TInfoData d = sample();
    d.OnGetAppInfo = [](QString &s) { s += QStringLiteral("App=Tavrosk Catalox\r\nVer=7.3\r\n"); };
    TInfoForm form;
    form.Fill(d);
    QApplication::clipboard()->setText(QStringLiteral("vorher"));
    QString asked;
    // answer starts as mrNo, so the first click only asks a yes/no confirmation and the clipboard
    // keeps "vorher". After switching to mrYes, the second click copies the OnGetAppInfo text.
    int answer = mrNo;
    TMessageDlgHandlerScope scope([&](const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons) {
        asked = msg;
        EXPECT_EQ(type, mtConfirmation);
        EXPECT_EQ(buttons, mbYesNo);
        return answer;
    });
    form.show();
    QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(asked.endsWith(QStringLiteral("kopiert werden.\n\nInfos jetzt kopieren?")));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("vorher"));
    answer = mrYes;
    QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("App=Tavrosk Catalox\r\nVer=7.3\r\n"));
}

TEST(WishDlg, FeedbackPageAndContact)
{
    QStringList opened;
    // URLs are recorded instead of opened. The previous handler is put back before ASSERT_EQ,
    // which would otherwise return early and leave this handler installed.
    const TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &u) {
        opened << u.toString();
        return true;
    });
    int aboutShown = 0;
    TWishDlg dlg;
    dlg.Data.AppName = QStringLiteral("Tavrosk Catalox");
    dlg.Data.FeedbackURL = QStringLiteral("https://www.tavrosk.example/feedback.php?prog=%s");
    dlg.Data.ProgID = QStringLiteral("QLX");
    dlg.Data.ShowAboutDlg = [&] { ++aboutShown; };
    dlg.show();
    EXPECT_EQ(dlg.lFeedback->text(), QStringLiteral("Ihnen gefällt Tavrosk Catalox?"));
    dlg.btnFeedback->click();
    QTest::mouseClick(dlg.lLike, Qt::LeftButton, {}, QPoint(10, 10));
    dlg.btnContact->click();
    SetShellOpenHandler(previous);
    ASSERT_EQ(opened.size(), 2);
    // The %s in FeedbackURL becomes the ProgID in lower case. The button and the lLike label both
    // open this URL, while btnContact only calls ShowAboutDlg.
    EXPECT_EQ(opened[0], QStringLiteral("https://www.tavrosk.example/feedback.php?prog=qlx"));
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(aboutShown, 1);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Wünsche/Feedback"));
}
