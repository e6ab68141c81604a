#pragma once

#include <QString>

class QMdiArea;

// What the dialogs need of the main window and the environment panel, set by the environment
// when it starts: the main window's caption (the title of their message boxes), the panel's left
// edge and width in twips (some dialogs place themselves from it), and the area that holds child
// windows (the non-modal dialogs live there).
namespace DialogContext {

QString MainCaption();
void MainCaption(const QString& caption);

int PanelLeft();
int PanelWidth();
void Panel(int leftTwips, int widthTwips);

QMdiArea* MdiArea();
void MdiArea(QMdiArea* area);

} // namespace DialogContext
