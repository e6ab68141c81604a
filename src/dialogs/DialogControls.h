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

// The label leads to its control (its buddy), and a screen reader announces the control by the
// label's text.
inline void LabelFor(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    QString name = label->text();
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name);
}

} // namespace DialogControls
