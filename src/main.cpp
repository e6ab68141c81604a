#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    // The main window arrives with the environment; until then say so plainly.
    QMessageBox::information(nullptr, QStringLiteral("Korvane"),
                             QStringLiteral("Korvane is built. The main window is not there yet."));
    return 0;
}
