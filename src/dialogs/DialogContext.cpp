/*
 * Keeps the dialog settings in file-local variables behind plain getters and setters, with no
 * synchronization. The area is held by a QPointer, so MdiArea() returns null once that area is
 * destroyed.
 */
#include "dialogs/DialogContext.h"

#include <QMdiArea>
#include <QPointer>

namespace DialogContext {
namespace {
QString mainCaption;
int panelLeft = 0;
int panelWidth = 4850;
QPointer<QMdiArea> mdiArea;
} // namespace

QString MainCaption() {
    return mainCaption;
}
void MainCaption(const QString& caption) {
    mainCaption = caption;
}

int PanelLeft() {
    return panelLeft;
}
int PanelWidth() {
    return panelWidth;
}
void Panel(int leftTwips, int widthTwips) {
    panelLeft = leftTwips;
    panelWidth = widthTwips;
}

QMdiArea* MdiArea() {
    return mdiArea;
}
void MdiArea(QMdiArea* area) {
    mdiArea = area;
}

} // namespace DialogContext
