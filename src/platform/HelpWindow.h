#pragma once

class QWidget;

// Help ▸ Using Korvane (F1): the README's usage section in a window of its own, not modal, so the
// user can read it beside the program.
namespace HelpWindow {

void Show(QWidget* parent);

} // namespace HelpWindow
