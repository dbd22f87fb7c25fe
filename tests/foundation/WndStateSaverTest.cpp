/*
 * Runs the ComputeWndPlacement cases again, then drives TWndStateSaver on a real QWidget. The
 * saver attached to a form places it when shown, using the defaults or what the ini file holds. It
 * writes the placement to the WndStates section once the form is deleted. SetWorkAreaForTests
 * fixes the work area so the expected pixels do not depend on the screen. Each test resets it with
 * an empty QRect at the end.
 */
#include "foundation/TavIni.h"
#include "foundation/WndPlacement.h"
#include "foundation/WndStateSaver.h"

#include "common/TempHome.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QRect kArea(0, 0, 1920, 1040);

// The ini keys are prefixed with TMainDlg, the class name, although the object name is MainDlg.
// Q_OBJECT in a .cpp file needs the .moc include at the end.
class TMainDlg : public QWidget {
    Q_OBJECT
public:
    TMainDlg()
    {
        setObjectName(QStringLiteral("MainDlg"));
        resize(300, 200);
    }
};

}  // namespace

TEST(WndPlacement, FromStoredValuesAndDefaults)
{
    struct Case {
        const char *what;
        QRect area;
        TStoredPlacement stored;
        QRect expected;
    };
    TStoredPlacement none;
    TStoredPlacement farRight;
    farRight.Left = 3000;
    farRight.Width = 900;
    farRight.Height = 650;
    farRight.Top = -50;
    TStoredPlacement huge;
    huge.Width = 5000;
    huge.Height = 5000;
    huge.Left = 10;
    huge.Top = 10;
    // Worked: centring 900x650 in the area at (1920, 32) with size 1280x992 gives 1920 +
    // (1280-900)/2 and 32 + (992-650)/2, which are the 190 and 171 below.
    const Case cases[] = {
        {"first start, centred", kArea, none, QRect(510, 195, 900, 650)},
        {"pulled into the area", kArea, farRight, QRect(1020, 0, 900, 650)},
        {"larger than the area", kArea, huge, QRect(0, 0, 1920, 1040)},
        // A panel on top and a second screen: the area's own left and top count.
        {"area not at the origin", QRect(1920, 32, 1280, 992), none, QRect(1920 + 190, 32 + 171, 900, 650)},
        {"stored above a top panel", QRect(0, 32, 1920, 1008), farRight, QRect(1020, 32, 900, 650)},
    };
    TPlacementOptions o;
    o.SavePosition = true;
    o.DefWidth = 900;
    o.DefHeight = 650;
    for (const Case &c : cases)
        EXPECT_EQ(ComputeWndPlacement(c.area, c.stored, o, QSize(300, 200)).Geometry, c.expected) << c.what;

    // Without stored position the window is centred; without size the form's stays.
    TPlacementOptions centre;
    centre.SaveSize = false;
    EXPECT_EQ(ComputeWndPlacement(kArea, farRight, centre, QSize(300, 200)).Geometry, QRect(810, 420, 300, 200));
}

TEST(WndPlacement, State)
{
    TPlacementOptions o;
    TStoredPlacement s;
    EXPECT_FALSE(ComputeWndPlacement(kArea, s, o, QSize(1, 1)).StateValid);
    o.DefState = wsMaximized;
    EXPECT_EQ(ComputeWndPlacement(kArea, s, o, QSize(1, 1)).State, wsMaximized);
    s.State = 7;
    const TPlacement p = ComputeWndPlacement(kArea, s, o, QSize(1, 1));
    EXPECT_TRUE(p.StateValid);
    EXPECT_EQ(p.State, wsNormal);
}

TEST(WndStateSaver, FormComesBackWhereItWasClosed)
{
    // On Wayland a client cannot place its own top-level window, so the position checks could not
    // hold there.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        GTEST_SKIP();
    TTempHome home;
    const QString iniName = home.Path() + QStringLiteral("/Settings.ini");
    TWndStateSaver::SetWorkAreaForTests(kArea);
    {
        auto *form = new TMainDlg;
        auto *saver = new TWndStateSaver(form);
        saver->SavePosition = true;
        saver->DefWidth = 900;
        saver->DefHeight = 650;
        saver->IniName = iniName;
        form->show();
        // Nothing is stored on the first show, so DefWidth and DefHeight apply and the window is
        // centred at (510, 195).
        EXPECT_EQ(form->size(), QSize(900, 650));
        EXPECT_EQ(form->pos(), QPoint(510, 195));
        form->move(100, 120);
        form->resize(700, 500);
        // Deleting the form is what gets the moved and resized placement into the ini file, as the
        // reads below show. State 0 is the normal state.
        delete form;
    }
    {
        TTavIni ini(iniName);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("WndStates"), QStringLiteral("TMainDlgWidth"), 0), 700);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("WndStates"), QStringLiteral("TMainDlgLeft"), 0), 100);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("WndStates"), QStringLiteral("TMainDlgState"), -1), 0);
    }
    {
        auto *form = new TMainDlg;
        auto *saver = new TWndStateSaver(form);
        saver->SavePosition = true;
        saver->IniName = iniName;
        form->show();
        // No defaults are set this time, so 700x500 at (100, 120) can only come from the ini file.
        EXPECT_EQ(form->geometry().size(), QSize(700, 500));
        EXPECT_EQ(form->pos(), QPoint(100, 120));
        // Maximized: the state is written, the normal placement stays.
        form->setWindowState(Qt::WindowMaximized);
        delete form;
    }
    TTavIni ini(iniName);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("WndStates"), QStringLiteral("TMainDlgState"), -1), 2);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("WndStates"), QStringLiteral("TMainDlgWidth"), 0), 700);
    TWndStateSaver::SetWorkAreaForTests(QRect());
}

TEST(WndStateSaver, FixedDialogNeverSavesItsSize)
{
    TTempHome home;
    const QString iniName = home.Path() + QStringLiteral("/Settings.ini");
    TWndStateSaver::SetWorkAreaForTests(kArea);
    {
        auto *form = new TMainDlg;
        // With a fixed size, Width is never written but the state still is. No position is
        // checked, so this test needs no Wayland skip.
        form->setFixedSize(320, 240);
        auto *saver = new TWndStateSaver(form);
        saver->IniName = iniName;
        form->show();
        delete form;
    }
    TTavIni ini(iniName);
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("WndStates"), QStringLiteral("TMainDlgWidth")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("WndStates"), QStringLiteral("TMainDlgState")));
    TWndStateSaver::SetWorkAreaForTests(QRect());
}

#include "WndStateSaverTest.moc"
