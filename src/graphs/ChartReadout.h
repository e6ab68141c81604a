#pragma once

#include "graphs/ChartTypes.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QTreeWidget;

// The cursor readout beside the chart: the cursor time (with two cursors both and the time
// between them) over a table of every series with its colour swatch, lap, channel and value;
// with two cursors also the value at the second, the change and the minimum, maximum and mean
// between them.
class ChartReadout : public QWidget {
    Q_OBJECT
public:
    explicit ChartReadout(QWidget* parent = nullptr);

    // Times and values with the system's decimal sign; times with `timeDecimals` decimals.
    void Show(double first, std::optional<double> second, const std::vector<ChartReadoutRow>& rows,
              int timeDecimals);
    // Cursors at metres instead of seconds.
    void OverDistance(bool value) { overDistance_ = value; }
    // Cursors at numbered rows instead of times: data point k (key k, from 1) reads as row
    // k - 1 + `firstRow`. None: times again.
    void OverRows(std::optional<int> firstRow) { firstRow_ = firstRow; }
    QLabel* Title() const { return title_; }
    QTreeWidget* Table() const { return table_; }
    // A number as the readout writes it: up to three decimals, none that are trailing zeros.
    static QString Number(std::optional<double> value);

private:
    QLabel* title_;
    QTreeWidget* table_;
    bool twoCursors_ = false;
    bool headed_ = false;
    bool overDistance_ = false;
    std::optional<int> firstRow_;
};
