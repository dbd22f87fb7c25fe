#include "export/ui/uExportAssiForm.h"
#include "foundation/ui/DialogsUi.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Catalox"));
    InstallWidgetDialogs();
    InstallExportDialog();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Catalox"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
