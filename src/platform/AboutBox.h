#pragma once

#include <QString>

class QWidget;

// Help ▸ About: the program's name and version, what it is for, the libraries it is built on and
// its licence.
namespace AboutBox {

QString Text();
void Show(QWidget* parent);

} // namespace AboutBox
