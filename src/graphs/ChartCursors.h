#pragma once

#include "graphs/ChartData.h"
#include "graphs/ChartTypes.h"

#include <QObject>

#include <optional>
#include <vector>

// The two time cursors of a chart over time and the readout's rows at them. A click or a key
// moves them (Changed, then Placed); a linked window places them quietly (Changed only). There is
// never a second cursor without a first.
class ChartCursors : public QObject {
    Q_OBJECT
public:
    explicit ChartCursors(QObject* parent = nullptr) : QObject(parent) {}

    std::optional<double> First() const { return first_; }
    std::optional<double> Second() const { return second_; }
    // Cursor 1 or 2; throws std::out_of_range for any other.
    std::optional<double> Time(int cursor) const;

    // A click at a time puts cursor 1 there; with `second` cursor 2 (cursor 1 while there is none).
    void Click(double time, bool second);
    // Left and Right move cursor 1 (with `second` cursor 2, when there is one) to the series'
    // next sample time that way; Escape removes cursor 2, else cursor 1. False for a key not
    // taken, and for the arrows on a chart that is not over time.
    bool Key(int key, bool second, const std::vector<const ChartSeriesView*>& series, bool overTime);
    // Places both as a linked window asks; a time that is not finite is none.
    void Show(std::optional<double> first, std::optional<double> second);

    // Reads each series (a null view reads nothing) into its row, which brings its colour and
    // names; no rows while there is no cursor.
    void Read(std::vector<ChartReadoutRow> rows, const std::vector<const ChartSeriesView*>& series);
    const std::vector<ChartReadoutRow>& Rows() const { return rows_; }

signals:
    // The cursors moved, whoever moved them.
    void Changed();
    // The user moved them; NaN where a cursor is none.
    void Placed(double first, double second);

private:
    void Moved();

    std::optional<double> first_;
    std::optional<double> second_;
    std::vector<ChartReadoutRow> rows_;
};
