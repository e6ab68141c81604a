#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>

#include <optional>

class QSpinBox;

// Asks the size of a chart picture, in pixels (points in a PDF), starting from the chart's size
// on the screen.
class frmChartImageSize : public QDialog {
    Q_OBJECT
public:
    explicit frmChartImageSize(QSize initial, QWidget* parent = nullptr);

    // Runs the dialog; the size after OK, nothing after Cancel or the close box.
    std::optional<QSize> Ask();

    QPointer<QSpinBox> txtWidth;
    QPointer<QSpinBox> txtHeight;

    static constexpr int Smallest = 50;
    static constexpr int Largest = 10000;
};
