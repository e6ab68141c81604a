#include "graphs/ChartLegendPlacement.h"

#include <qcustomplot.h>

#include <algorithm>

namespace {

// The last line of a legend too long for the chart: how many series it leaves out, and where
// their names and values are (the readout of a clicked time lists every series).
class MoreSeriesItem : public QCPAbstractLegendItem {
public:
    MoreSeriesItem(QCPLegend* legend, int hidden)
        : QCPAbstractLegendItem(legend),
          text_(QObject::tr("+ %1 more series: click the chart for the readout").arg(hidden)) {}

protected:
    void draw(QCPPainter* painter) override {
        painter->setFont(mFont);
        painter->setPen(QPen(mTextColor));
        painter->drawText(mRect, Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
    QSize minimumOuterSizeHint() const override {
        const QFontMetrics metrics(mFont);
        return QSize(metrics.horizontalAdvance(text_), metrics.height()) +
               QSize(mMargins.left() + mMargins.right(), mMargins.top() + mMargins.bottom());
    }

private:
    QString text_;
};

} // namespace

ChartLegendPlacement::ChartLegendPlacement(QCustomPlot& plot) : plot_(plot) {}

void ChartLegendPlacement::Place(bool show, ChartLegendPlace location) {
    QCPLegend* legend = plot_.legend;
    legend->setVisible(show);
    const std::optional<ChartLegendPlace> place =
        show ? std::optional<ChartLegendPlace>(location) : std::nullopt;
    if (placed_ && place == place_)
        return;
    placed_ = true;
    place_ = place;
    if (legend->layout())
        legend->layout()->take(legend);
    QCPLayoutGrid* layout = plot_.plotLayout();
    if (box_) {
        layout->remove(box_);
        box_ = nullptr;
    }
    layout->simplify();
    if (!show)
        return;

    legend->setBorderPen(QPen(QColor(160, 160, 160)));
    QFont font = legend->font();
    font.setPointSize(8);
    legend->setFont(font);
    // Corners: inside the plot. Left, right (and the custom place), top and bottom: a cell of its
    // own beside the plot, centred along it by two stretching spacers.
    const auto corner = [&](Qt::Alignment alignment) {
        legend->setBrush(QBrush(Qt::white));
        legend->setFillOrder(QCPLayoutGrid::foRowsFirst);
        legend->setWrap(0);
        plot_.axisRect()->insetLayout()->addElement(legend, alignment);
    };
    switch (*place) {
    case ChartLegendPlace::TopLeft:
        return corner(Qt::AlignTop | Qt::AlignLeft);
    case ChartLegendPlace::TopRight:
        return corner(Qt::AlignTop | Qt::AlignRight);
    case ChartLegendPlace::BottomLeft:
        return corner(Qt::AlignBottom | Qt::AlignLeft);
    case ChartLegendPlace::BottomRight:
        return corner(Qt::AlignBottom | Qt::AlignRight);
    case ChartLegendPlace::Top:
    case ChartLegendPlace::Left:
    case ChartLegendPlace::Right:
    case ChartLegendPlace::Bottom:
    case ChartLegendPlace::Custom:
        break;
    }
    legend->setBrush(Qt::NoBrush);
    box_ = new QCPLayoutGrid;
    const bool across = *place == ChartLegendPlace::Top || *place == ChartLegendPlace::Bottom;
    legend->setFillOrder(across ? QCPLayoutGrid::foColumnsFirst : QCPLayoutGrid::foRowsFirst);
    legend->setWrap(across ? 4 : 0);
    if (across) {
        const bool first = *place == ChartLegendPlace::Top;
        layout->insertRow(first ? 0 : layout->rowCount());
        layout->addElement(first ? 0 : layout->rowCount() - 1, 0, box_);
        layout->setRowStretchFactor(first ? 0 : layout->rowCount() - 1, 0.001);
    } else {
        const bool first = *place == ChartLegendPlace::Left;
        layout->insertColumn(first ? 0 : layout->columnCount());
        layout->addElement(0, first ? 0 : layout->columnCount() - 1, box_);
        layout->setColumnStretchFactor(first ? 0 : layout->columnCount() - 1, 0.001);
    }
    for (int i = 0; i < 3; ++i) {
        QCPLayoutElement* element = i == 1 ? legend : new QCPLayoutElement(&plot_);
        box_->addElement(across ? 0 : i, across ? i : 0, element);
    }
    if (across)
        box_->setColumnStretchFactors({1, 0.001, 1});
    else
        box_->setRowStretchFactors({1, 0.001, 1});
}

void ChartLegendPlacement::Clear() {
    QCPLegend* legend = plot_.legend;
    const int count = legend->elementCount();
    // Front to back: each entry is then the first child its parent searches for.
    for (int i = 0; i < count; ++i)
        delete legend->takeAt(i);
    legend->simplify();
}

int ChartLegendPlacement::Room() const {
    const QCPLegend* legend = plot_.legend;
    const QFontMetrics metrics(legend->font());
    const int entry = std::max(metrics.height(), legend->iconSize().height()) + legend->rowSpacing() + 9;
    // Beside the plot the legend has its height (less the axis' room); in a corner a little less;
    // above or below, a third of it.
    int height = plot_.height() - legend->margins().top() - legend->margins().bottom() - 40;
    if (place_ == ChartLegendPlace::Top || place_ == ChartLegendPlace::Bottom)
        height /= 3;
    const int rows = std::max(2, height / entry);
    return legend->wrap() > 0 && legend->fillOrder() == QCPLayoutGrid::foColumnsFirst ? rows * legend->wrap()
                                                                                      : rows;
}

void ChartLegendPlacement::Fill(std::vector<QCPAbstractLegendItem*> items) {
    QCPLegend* legend = plot_.legend;
    if (items.empty())
        return;
    // Entries past the chart's height would be cut off (a white box) and still cost their text
    // at every paint: the last line that fits says how many are left out instead.
    const auto room = static_cast<std::size_t>(Room());
    if (items.size() > room) {
        const auto hidden = static_cast<int>(items.size() - room + 1);
        for (std::size_t i = room - 1; i < items.size(); ++i)
            delete items[i];
        items.resize(room - 1);
        items.push_back(new MoreSeriesItem(legend, hidden));
    }
    // Each entry's cell as QCPLayoutGrid::addElement would find it, without the search.
    const int count = static_cast<int>(items.size());
    const int wrap = legend->wrap();
    const bool rowsFirst = legend->fillOrder() == QCPLayoutGrid::foRowsFirst;
    const auto cell = [&](int i) {
        if (wrap <= 0)
            return rowsFirst ? std::pair(i, 0) : std::pair(0, i);
        return rowsFirst ? std::pair(i % wrap, i / wrap) : std::pair(i / wrap, i % wrap);
    };
    const auto [lastRow, lastColumn] = cell(count - 1);
    const int rows = rowsFirst && wrap > 0 ? std::min(count, wrap) : lastRow + 1;
    const int columns = !rowsFirst && wrap > 0 ? std::min(count, wrap) : lastColumn + 1;
    legend->expandTo(std::max(rows, legend->rowCount()), std::max(columns, legend->columnCount()));
    for (int i = 0; i < count; ++i) {
        const auto [row, column] = cell(i);
        legend->addElement(row, column, items[static_cast<std::size_t>(i)]);
    }
}
