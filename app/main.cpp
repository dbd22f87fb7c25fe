/*
 * Starts the program in one of two modes chosen by its command-line parameters. The first is a
 * windowless mode that installs or removes the file managers' folder command and exits with 0 or
 * 1. The second is the widget application: it installs the German Qt translation when one is
 * found, registers the dialog, registration and export windows, and runs the main dialog until it
 * closes.
 */
#include "Main.h"

#include "export/ui/uExportAssiForm.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilShell.h"
#include "foundation/ui/DialogsUi.h"
#include "foundation/ui/RegMasterUi.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace {

const QString FolderCmdName = QStringLiteral("TavroskCatalox");

// The folder command of the file managers: installed or removed without a window.
int folderCommand(int argc, char *argv[])
{
    // Only a core application is created, so the folder command needs no display; it has to exist
    // before applicationFilePath is asked for.
    QCoreApplication app(argc, argv);
    try {
        // FolderCmdInstall wins when both keys are given; any other call that reaches this
        // function removes the command.
        if (HasParamKey(QStringLiteral("FolderCmdInstall")))
            FolderCmdInstall(FolderCmdName, ParamValue(QStringLiteral("FolderCmdInstall")),
                             {QCoreApplication::applicationFilePath(), QStringLiteral("Dir=%1")});
        else
            FolderCmdRemove(FolderCmdName);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The parameters are stored first, because the mode is chosen through HasParamKey and
    // HasParam.
    SetParams(argc, argv);
    if (HasParamKey(QStringLiteral("FolderCmdInstall")) || HasParam(QStringLiteral("FolderCmdRemove")))
        return folderCommand(argc, argv);

    SetLocalFormat();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Catalox"));
    // File and input dialogs and edit menus speak German.
    QTranslator qtGerman;
    // When the German qtbase catalogue cannot be loaded, Qt's built-in texts stay untranslated and
    // the program still starts.
    if (qtGerman.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);
    // These registrations run before the main dialog is built, so the windows they provide are
    // known once it opens.
    InstallWidgetDialogs();
    InstallRegMasterWindows();
    InstallExportDialog();

    TMainDlg window;
    window.SetTitle();
    window.show();
    return app.exec();
}
