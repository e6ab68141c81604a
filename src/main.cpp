#include "environment/frmEnvironmentMDI.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>
#include <filesystem>

namespace {

// The files named on the command line, as absolute paths (relative ones are taken from the
// current folder). --help and --version print and end the program here, before any window.
QStringList FilesFromCommandLine(int argc, char* argv[]) {
    QCoreApplication probe(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Cuts the session files of a radio-controlled car's data logger into laps and overlays them."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Session files to load, in order."),
                                 QStringLiteral("[FILE...]"));
    parser.process(probe);
    QStringList files;
    for (const QString& file : parser.positionalArguments())
        files << QDir::current().absoluteFilePath(file);
    return files;
}

} // namespace

int main(int argc, char* argv[]) {
    const QStringList files = FilesFromCommandLine(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setApplicationVersion(QStringLiteral(KORVANE_VERSION));
    frmEnvironmentMDI mainWindow(TextCodec::ToPath(QCoreApplication::applicationDirPath()));
    mainWindow.Start();
    if (!files.isEmpty()) // once the window is up, as "Load Session" would
        QTimer::singleShot(0, &mainWindow, [&mainWindow, files] { mainWindow.LoadFiles(files); });
    return QApplication::exec();
}
