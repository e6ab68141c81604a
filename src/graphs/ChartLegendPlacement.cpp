#include "graphs/ChartLegendPlacement.h"

#include <qcustomplot.h>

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
