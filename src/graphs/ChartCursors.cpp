/*
 * Keeps the two cursor times as optionals and moves them for clicks, arrow keys, Escape and linked
 * windows. A move by the user goes through Moved, which emits Changed and then Placed, with NaN
 * for an absent cursor. Show emits only Changed, and only when a time differs. Read fills the
 * readout rows from ChartReadings at cursor 1 and, when it is set, cursor 2.
 */
#include "graphs/ChartCursors.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

std::optional<double> ChartCursors::Time(int cursor) const {
    if (cursor != 1 && cursor != 2)
        throw std::out_of_range("cursor " + std::to_string(cursor) + " does not exist");
    return cursor == 1 ? first_ : second_;
}

void ChartCursors::Click(double time, bool second) {
    (second && first_ ? second_ : first_) = time;
    Moved();
}

bool ChartCursors::Key(int key, bool second, const std::vector<const ChartSeriesView*>& series,
                       bool overTime) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        std::optional<double>& cursor = second && second_ ? second_ : first_;
        if (!cursor || !overTime)
            return false;
        // Right steps +1 and Left steps -1; when there is no next sample the cursor stays put but
        // the key still counts as taken.
        if (const auto next = ChartReadings::NextSampleTime(series, *cursor, key == Qt::Key_Right ? 1 : -1)) {
            cursor = *next;
            Moved();
        }
        return true;
    }
    case Qt::Key_Escape:
        // Escape removes cursor 2 before cursor 1.
        if (second_)
            second_.reset();
        else if (first_)
            first_.reset();
        else
            return false;
        Moved();
        return true;
    default:
        return false;
    }
}

void ChartCursors::Show(std::optional<double> first, std::optional<double> second) {
    if (first && !std::isfinite(*first))
        first.reset();
    // Dropping the first cursor drops the second as well.
    if (!first || (second && !std::isfinite(*second)))
        second.reset();
    // Optionals compare equal when both are empty or hold the same time, so an unchanged placement
    // emits nothing.
    if (first == first_ && second == second_)
        return;
    first_ = first;
    second_ = second;
    emit Changed();
}

void ChartCursors::Read(std::vector<ChartReadoutRow> rows,
                        const std::vector<const ChartSeriesView*>& series) {
    rows_.clear();
    // Without cursor 1 the rows stay empty, even when rows are passed in.
    if (!first_)
        return;
    rows_ = std::move(rows);
    // Rows beyond the number of series keep the reading they were passed with.
    for (std::size_t i = 0; i < rows_.size() && i < series.size(); ++i)
        if (series[i])
            rows_[i].reading = ChartReadings::Read(*series[i], *first_, second_);
}

void ChartCursors::Moved() {
    constexpr double None = std::numeric_limits<double>::quiet_NaN();
    emit Changed();
    emit Placed(first_.value_or(None), second_.value_or(None));
}
