#include "environment/frmEnvironmentMDI.h"

#include <QApplication>
#include <filesystem>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    frmEnvironmentMDI mainWindow(std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()));
    mainWindow.Start();
    return QApplication::exec();
}
