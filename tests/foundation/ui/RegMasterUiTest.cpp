/*
 * Tests the windows that InstallRegMasterWindows gives TRegMasterDlg. InfoDataFor builds the
 * about-box data from the registration fields, ShowAboutDlg opens a TInfoForm, and ShowWishDlg
 * opens a TWishDlg whose contact button leads to the about box. Each test runs inside a TTempHome.
 * Modal windows are driven from nested zero-delay timers.
 */
#include "common/TempHome.h"
#include "foundation/RegMaster.h"
#include "foundation/TavUtilShell.h"
#include "foundation/ui/RegMasterUi.h"
#include "foundation/ui/TavLabel.h"
#include "foundation/ui/Wish.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Sets the fields every test needs, with the year check and version warning off. Loaded() is
// called before LoadContactOnlineDone is set.
void configure(TRegMasterDlg &r)
{
    r.ProductPrefix = QStringLiteral("Tavrosk");
    r.ProductName = QStringLiteral("Catalox");
    r.Version = QStringLiteral("7.3");
    r.ProgID = QStringLiteral("QLX");
    r.VendorID = QStringLiteral("Tavrosk");
    r.CopyrightYear = QStringLiteral("2026");
    r.CheckYear = false;
    r.VerWarning = false;
    r.Loaded();
    r.LoadContactOnlineDone = true;  // no fetch
}

} // namespace

TEST(RegMasterWindows, AboutBoxData)
{
    TTempHome home;
    TRegMasterDlg r;
    configure(r);
    r.ProductName = QStringLiteral("Cata lox");
    r.Edition = QStringLiteral("Pro");
    r.Comment = QStringLiteral("Eins");
    r.Comment2 = QStringLiteral("Zwei");
    r.Firma2 = QStringLiteral("Abteilung");
    // Worked: prefix and name are joined by a space, and Edition comes before "Version 7.3". The
    // two comments are separated by a blank line, and Firma2 goes on its own line. The space in
    // "Cata lox" becomes %20 in the mail subject.
    const TInfoData d = InfoDataFor(r);
    EXPECT_EQ(d.ProduktName, QStringLiteral("Tavrosk Cata lox"));
    EXPECT_EQ(d.Version, QStringLiteral("Pro Version 7.3"));
    EXPECT_EQ(d.Copyright, QStringLiteral("© 2026 ") + r.CopyrightBy);
    EXPECT_EQ(d.Comment, QStringLiteral("Eins\n\nZwei"));
    EXPECT_EQ(d.Firma, r.Firma + QStringLiteral("\nAbteilung"));
    EXPECT_EQ(d.EMailCommand, QStringLiteral("mailto:") + r.EMail + QStringLiteral("?subject=Cata%20lox"));
    QString info;
    d.OnGetAppInfo(info);
    EXPECT_TRUE(info.startsWith(QStringLiteral("App=Tavrosk Cata lox\r\n")));
}

TEST(RegMasterWindows, LongProductNameInAPixelSizedFont)
{
    TTempHome home;
    // InstallRegMasterWindows is called first so that ShowAboutDlg opens the TInfoForm the timer
    // looks for.
    InstallRegMasterWindows();
    TRegMasterDlg r;
    configure(r);
    r.ProductName = QString(60, u'M');
    const QFont saved = QApplication::font();
    QFont f = saved;
    f.setPixelSize(30);
    QApplication::setFont(f);
    int width = -1;
    double points = 0;
    QTimer::singleShot(0, qApp, [&] {
        auto *form = qobject_cast<TInfoForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        width = form->lProduktName->width();
        points = QFontInfo(form->lProduktName->font()).pointSizeF();
        form->accept();
    });
    QElapsedTimer timer;
    timer.start();
    r.ShowAboutDlg();
    QApplication::setFont(saved);
    EXPECT_LT(timer.elapsed(), 5000);
    // The lower bound here is 6.5 points, looser than the 6.01 in the info form test.
    EXPECT_TRUE(width <= TInfoForm::MaxProductNameWidth || points < 6.5) << width << " " << points;
}

TEST(RegMasterWindows, FeedbackWindowAndHelp)
{
    TTempHome home;
    InstallRegMasterWindows();
    TRegMasterDlg r;
    configure(r);
    QStringList opened;
    const TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &u) {
        opened << u.toString();
        return true;
    });
    bool aboutShown = false;
    // Inside the wish dialog, the feedback click opens the URL. The inner timer is queued before
    // btnContact because that click blocks in the about box's modal loop. There the timer records
    // the TInfoForm, closes it, and queues one more timer to close the wish dialog once its own
    // loop runs again.
    QTimer::singleShot(0, qApp, [&] {
        auto *dlg = qobject_cast<TWishDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->lFeedback->text(), QStringLiteral("Ihnen gefällt Tavrosk Catalox?"));
        dlg->btnFeedback->click();
        QTimer::singleShot(0, qApp, [&] {
            aboutShown = qobject_cast<TInfoForm *>(QApplication::activeModalWidget()) != nullptr;
            QApplication::activeModalWidget()->close();
            QTimer::singleShot(0, qApp, [] { QApplication::activeModalWidget()->close(); });
        });
        dlg->btnContact->click();
    });
    r.ShowWishDlg();
    SetShellOpenHandler(previous);
    // Only the feedback button opens a URL; the contact button shows the about box.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("?prog=qlx"))) << opened[0].toStdString();
    EXPECT_TRUE(aboutShown);
}
