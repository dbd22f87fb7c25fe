#include "foundation/ui/DialogsUi.h"
#include "foundation/ui/RegMasterUi.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Catalox"));
    InstallWidgetDialogs();
    InstallRegMasterWindows();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Catalox"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
