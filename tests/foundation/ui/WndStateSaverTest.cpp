/*
 * Checks that TWndStateSaver restores a window's size and position from an INI file and writes
 * them back once the window is deleted. SetWorkAreaForTests fixes the work area, so the expected
 * placement is the same on any screen. With nothing stored the window is centred at its default
 * size. A maximized window stores its state but keeps the normal size, and a fixed-size dialog
 * stores only its state. Each test sets an empty work area again at the end.
 */
#include "foundation/TavIni.h"
#include "foundation/ui/WndStateSaver.h"

#include "common/TempHome.h"

#include <QGuiApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QRect kArea(0, 0, 1920, 1040);

// Q_OBJECT, with the moc include at the end of the file, gives the class its own meta-object; the
// expected keys start with its class name TMainDlg, not its object name.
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

TEST(WndStateSaver, FormComesBackWhereItWasClosed)
{
    // Wayland does not let a client place its own window, so the position checks cannot hold
    // there.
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
        EXPECT_EQ(form->size(), QSize(900, 650));
        // With nothing stored, the 900 x 650 default is centred in the 1920 x 1040 area: (1920 −
        // 900) / 2 = 510 and (1040 − 650) / 2 = 195.
        EXPECT_EQ(form->pos(), QPoint(510, 195));
        form->move(100, 120);
        form->resize(700, 500);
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
        // No default size is set this time, so 700 x 500 can only come from the file.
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
