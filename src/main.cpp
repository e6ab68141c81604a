#include "diagnostics/UserMessages.h"
#include "environment/frmEnvironment.h"
#include "environment/frmEnvironmentMDI.h"
#include "platform/QtMessagePresenter.h"

#include <QApplication>
#include <filesystem>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QtMessagePresenter presenter;
    UserMessages::SetPresenter(&presenter);

    const std::filesystem::path programFolder = QCoreApplication::applicationDirPath().toStdString();
    frmEnvironmentMDI mainWindow(programFolder);
    mainWindow.Start();
    const int result = QApplication::exec();
    UserMessages::SetPresenter(nullptr);
    return result;
}
