/*
 * Builds the About text as rich text, with the program's version and the Qt and QCustomPlot
 * versions filled in, and shows it in a standard about box.
 */
#include "platform/AboutBox.h"

#include <QMessageBox>
#include <qcustomplot.h>

namespace AboutBox {

QString Text() {
    // QT_VERSION_STR is the Qt the program was compiled against and qVersion() is the Qt loaded at
    // run time, so the two can differ.
    return QStringLiteral("<h3>Korvane %1</h3>"
                          "<p>Analysis of the recordings of an on-board data logger for radio-controlled "
                          "car racing: cut a session into laps from its lap times, overlay any laps of any "
                          "sessions channel by channel, and plot the traction circle.</p>"
                          "<p>Built with Qt %2 (running on Qt %3) and QCustomPlot %4.</p>"
                          "<p>Licence: GNU General Public License, version 3 or later.</p>")
        .arg(QStringLiteral(KORVANE_VERSION), QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()),
             QStringLiteral(QCUSTOMPLOT_VERSION_STR));
}

void Show(QWidget* parent) {
    // QMessageBox::about shows the text modally over `parent`.
    QMessageBox::about(parent, QStringLiteral("About Korvane"), Text());
}

} // namespace AboutBox
