#pragma once

#include "graphs/ChartData.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

// One column of the chart control's data grid (rows from 0 in here): cells written one at a time
// through the control's cell interface, or a whole column (a lap's channel), shared and never
// copied, with a key for every value. Past its end it reads unset.
class ChartColumn {
public:
    std::size_t Count() const { return whole_ ? wholeCount_ : cells_.size(); }
    // NaN where unset.
    double Value(std::size_t row) const;
    // A cell. A column given whole becomes one of cells first (a copy, keys dropped).
    void Set(std::size_t row, double value);
    // Drops the rows from `count` on.
    void Truncate(std::size_t count);
    // The first `count` values of `values` (at most all), times `scale`; each at its key when
    // there are keys (ascending, at least `count`), else at its row.
    void Whole(std::shared_ptr<const ChartValues> values, std::size_t count,
               std::shared_ptr<const std::vector<double>> keys, double scale);

    bool HasKeys() const { return keys_ != nullptr; }
    double Key(std::size_t row) const { return keys_ ? (*keys_)[row] : static_cast<double>(row) + 1; }
    // Decimals enough to tell two neighbouring keys apart: 1 at 10 values a second, 3 at 1,000.
    int KeyDecimals() const;
    // What a plottable draws, in a grid of `rows` rows: cells as far as the grid goes (unset where
    // never written), values given whole as given.
    ChartSeriesView View(std::size_t rows) const;

private:
    std::vector<double> cells_;
    std::shared_ptr<const ChartValues> whole_;
    std::size_t wholeCount_ = 0;
    std::shared_ptr<const std::vector<double>> keys_;
    double scale_ = 1;
    mutable std::shared_ptr<const ChartValues> snapshot_; // of the cells, until one changes
};

// The chart control's data grid. Rows and columns are counted from 1 outside, from 0 in here.
// A row's label is the one written for it; else the key of that row in the first column with
// keys; else, with numbered rows, its number.
struct ChartGrid {
    int rowCount = 0;
    std::vector<ChartColumn> columns;
    QList<QString> rowLabels; // as written; may be shorter than the grid
    QList<QString> columnLabels;
    bool numberedRows = false;

    // Counts written through the cells are 16-bit; a column given whole may raise the row count
    // beyond.
    static constexpr int MaxCount = 32767;

    int ColumnCount() const { return static_cast<int>(columns.size()); }
    // Counts from 1 to MaxCount (else std::out_of_range, nothing changed). Growing keeps the cells
    // already set; shrinking drops the rows or columns cut off. False when the count is unchanged.
    bool ResizeRows(int count);
    bool ResizeColumns(int count);
    // std::out_of_range for a row or column (from 1) outside the grid.
    void CheckRow(int row) const;
    void CheckColumn(int column) const;
    // Gives a column (from 1) whole, as CChartControl::ColumnSeries describes, and raises the row
    // count to its length. What cannot be drawn throws and changes nothing.
    void Whole(int column, std::shared_ptr<const ChartValues> values, std::size_t count,
               std::shared_ptr<const std::vector<double>> keys, double scale);
    QString RowLabelOf(int row) const;
    // What the X axis says of a row of a column: the column's key there, else the row's label.
    QString PointLabel(int column, int row) const;
    // Decimals of the times: those of the first column with keys; 0 when there is none.
    int KeyDecimals() const;
    // Values and labels R1..R5 and C1..C4 in a grid of 5 rows x 4 columns, so that a chart never
    // filled still shows lines.
    void FillSample();
    // A key as a label: in the system's number format, with the given decimals.
    static QString KeyLabel(double key, int decimals);
};
