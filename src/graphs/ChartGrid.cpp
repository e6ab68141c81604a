#include "graphs/ChartGrid.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {
constexpr double Unset = std::numeric_limits<double>::quiet_NaN();
} // namespace

double ChartColumn::Value(std::size_t row) const {
    if (whole_)
        return row < wholeCount_ ? whole_->At(row) * scale_ : Unset;
    return row < cells_.size() ? cells_[row] : Unset;
}

void ChartColumn::Set(std::size_t row, double value) {
    if (whole_) {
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
        wholeCount_ = std::min(wholeCount_, count);
    } else if (cells_.size() > count) {
        cells_.resize(count);
        snapshot_.reset();
    }
}

void ChartColumn::Whole(std::shared_ptr<const ChartValues> values, std::size_t count,
                        std::shared_ptr<const std::vector<double>> keys, double scale) {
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
    keys.count = keys_ ? wholeCount_ : 0;
    const double step = keys.KeyStep();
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
    if (row <= rowLabels.size() && !rowLabels.at(row - 1).isNull())
        return rowLabels.at(row - 1);
    const auto at = static_cast<std::size_t>(row - 1);
    for (const ChartColumn& column : columns) {
        if (column.HasKeys() && at < column.Count())
            return KeyLabel(column.Key(at), column.KeyDecimals());
    }
    return numberedRows ? QString::number(row) : QString();
}

QString ChartGrid::KeyLabel(double key, int decimals) {
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(key, 'f', decimals);
}
