#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

// Controls as the program's windows make them.
namespace DialogControls {

// A label in the bold variant of its font.
inline QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A button that never becomes the default one: Enter belongs to the entry boxes of the dialogs.
inline QPushButton* Button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace DialogControls
