/*
 * Holds the chart control's data grid. A ChartColumn keeps either cells written one at a time or a
 * whole shared column with an optional key per value. Switching to cells copies the whole column
 * first. View turns either form into a ChartSeriesView, and for cells it caches one snapshot until
 * a cell changes or the grid's row count differs. ChartGrid checks 1-based rows and columns, keeps
 * its row count and labels in step with the columns, and picks each row's label.
 */
#include "graphs/ChartGrid.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {
// What every read past a column's end returns; ChartSpan::Add skips it, so unset cells add nothing
// to a span.
constexpr double Unset = std::numeric_limits<double>::quiet_NaN();

// Throws before anything is changed, so a rejected count leaves the grid as it was.
void CheckCount(int count, const char* what) {
    if (count < 1 || count > ChartGrid::MaxCount)
        throw std::out_of_range(std::string(what) + " " + std::to_string(count) + " is outside 1 to 32767");
}
} // namespace

double ChartColumn::Value(std::size_t row) const {
    if (whole_)
        return row < wholeCount_ ? whole_->At(row) * scale_ : Unset;
    return row < cells_.size() ? cells_[row] : Unset;
}

void ChartColumn::Set(std::size_t row, double value) {
    if (whole_) {
        // The copy already holds the scaled values, so the scale goes back to 1; the keys are
        // dropped and the rows label by number again.
        std::vector<double> cells(wholeCount_);
        for (std::size_t r = 0; r < wholeCount_; ++r)
            cells[r] = Value(r);
        cells_ = std::move(cells);
        whole_.reset();
        keys_.reset();
        wholeCount_ = 0;
        scale_ = 1;
    }
    if (row >= cells_.size())
        cells_.resize(row + 1, Unset);
    cells_[row] = value;
    snapshot_.reset();
}

void ChartColumn::Truncate(std::size_t count) {
    if (whole_) {
        // Only shrinks the count; the shared values stay as they are, and a later larger count
        // does not bring the cut rows back.
        wholeCount_ = std::min(wholeCount_, count);
    } else if (cells_.size() > count) {
        cells_.resize(count);
        snapshot_.reset();
    }
}

void ChartColumn::Whole(std::shared_ptr<const ChartValues> values, std::size_t count,
                        std::shared_ptr<const std::vector<double>> keys, double scale) {
    // A null `values` still leaves the column whole (not cells) and is never dereferenced as null.
    whole_ = values ? std::move(values) : ChartValues::Of(std::shared_ptr<const std::vector<double>>());
    wholeCount_ = std::min(count, whole_->Size());
    keys_ = std::move(keys);
    scale_ = scale;
    cells_ = {};
    snapshot_.reset();
}

int ChartColumn::KeyDecimals() const {
    ChartSeriesView keys;
    keys.keys = keys_;
    // Without keys the view gets no keys and no count.
    keys.count = keys_ ? wholeCount_ : 0;
    const double step = keys.KeyStep();
    // Thresholds sit just under 0.1 and 0.01, so a mean step of 0.1 (10 values a second) gives 1
    // and a step of 0.01 gives 2 even after rounding.
    if (step >= 0.095)
        return 1;
    return step >= 0.0095 ? 2 : 3;
}

ChartSeriesView ChartColumn::View(std::size_t rows) const {
    ChartSeriesView view;
    if (whole_) {
        view.values = whole_;
        view.count = wholeCount_;
        view.scale = scale_;
        view.keys = keys_;
        return view;
    }
    // 3 cells in a 5-row grid give 5 values, the last two Unset; cells beyond `rows` are cut. The
    // cached snapshot keeps ChartValues from building its blocks again at each redraw.
    if (!snapshot_ || snapshot_->Size() != rows) {
        auto cells = std::make_shared<std::vector<double>>(cells_);
        cells->resize(rows, Unset);
        snapshot_ = ChartValues::Of(std::shared_ptr<const std::vector<double>>(std::move(cells)));
    }
    view.values = snapshot_;
    view.count = rows;
    return view;
}

QString ChartGrid::RowLabelOf(int row) const {
    if (row < 1 || row > rowCount)
        return {};
    // A null string means "not written"; an empty but non-null label is kept as a blank label.
    if (row <= rowLabels.size() && !rowLabels.at(row - 1).isNull())
        return rowLabels.at(row - 1);
    const auto at = static_cast<std::size_t>(row - 1);
    // A keyed column shorter than this row is skipped in favour of a later one that reaches it.
    for (const ChartColumn& column : columns) {
        if (column.HasKeys() && at < column.Count())
            return KeyLabel(column.Key(at), column.KeyDecimals());
    }
    return numberedRows ? QString::number(row) : QString();
}

QString ChartGrid::KeyLabel(double key, int decimals) {
    QLocale locale = QLocale::system();
    // In an English locale 1234.5 with 1 decimal gives "1234.5", in a German one "1234,5", never
    // "1,234.5".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(key, 'f', decimals);
}

bool ChartGrid::ResizeRows(int count) {
    CheckCount(count, "row count");
    if (count == rowCount)
        return false;
    rowCount = count;
    // Growing costs nothing: cells past a column's end read unset until written.
    for (ChartColumn& column : columns)
        column.Truncate(static_cast<std::size_t>(count));
    // Labels are only cut, never padded; rows past the list fall back to keys or numbers.
    if (rowLabels.size() > count)
        rowLabels.resize(count);
    return true;
}

bool ChartGrid::ResizeColumns(int count) {
    CheckCount(count, "column count");
    if (count == ColumnCount())
        return false;
    // New columns start as empty cells and read unset in every row.
    columns.resize(static_cast<std::size_t>(count));
    columnLabels.resize(count);
    return true;
}

void ChartGrid::CheckRow(int row) const {
    if (row < 1 || row > rowCount)
        throw std::out_of_range("row " + std::to_string(row) + " is outside the grid");
}

void ChartGrid::CheckColumn(int column) const {
    if (column < 1 || column > ColumnCount())
        throw std::out_of_range("column " + std::to_string(column) + " is outside the grid");
}

void ChartGrid::Whole(int column, std::shared_ptr<const ChartValues> values, std::size_t count,
                      std::shared_ptr<const std::vector<double>> keys, double scale) {
    CheckColumn(column);
    // A null `values` counts as a column of no values.
    count = values ? std::min(count, values->Size()) : 0;
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::out_of_range("a column of " + std::to_string(count) + " values is too long");
    // Every kept value needs its key; surplus keys are allowed.
    if (keys && keys->size() < count)
        throw std::invalid_argument("a column of " + std::to_string(count) + " values has only " +
                                    std::to_string(keys->size()) + " keys");
    if (!std::isfinite(scale))
        throw std::invalid_argument("the scale of a column is not a number");
    columns[static_cast<std::size_t>(column - 1)].Whole(std::move(values), count, std::move(keys), scale);
    // The row count is only raised: a shorter column leaves the other columns' rows in place.
    rowCount = std::max(rowCount, static_cast<int>(count));
}

QString ChartGrid::PointLabel(int column, int row) const {
    CheckColumn(column);
    CheckRow(row);
    const ChartColumn& source = columns[static_cast<std::size_t>(column - 1)];
    const auto at = static_cast<std::size_t>(row - 1);
    // A keyed column labels its own rows by key, even where the grid's row label differs.
    if (source.HasKeys() && at < source.Count())
        return KeyLabel(source.Key(at), source.KeyDecimals());
    return RowLabelOf(row);
}

int ChartGrid::KeyDecimals() const {
    for (const ChartColumn& column : columns)
        if (column.HasKeys())
            return column.KeyDecimals();
    return 0;
}

void ChartGrid::FillSample() {
    static constexpr double sample[5][4] = {
        {9, 4, 7, 2}, {6, 8, 3, 5}, {4, 10, 6, 7}, {7, 5, 9, 4}, {10, 7, 5, 8}};
    // Resizing first drops any rows or columns beyond 5 by 4; Set turns whole columns into cells
    // before the sample overwrites them.
    ResizeRows(5);
    ResizeColumns(4);
    rowLabels.resize(5);
    for (int row = 1; row <= 5; ++row) {
        rowLabels[row - 1] = QStringLiteral("R%1").arg(row);
        for (int column = 1; column <= 4; ++column)
            columns[static_cast<std::size_t>(column - 1)].Set(static_cast<std::size_t>(row - 1),
                                                              sample[row - 1][column - 1]);
    }
    for (int column = 1; column <= 4; ++column)
        columnLabels[column - 1] = QStringLiteral("C%1").arg(column);
}
