/*
 * Wires right-clicks on the plot's legend and on the readout's lines to Open, which shows one
 * action and emits Chosen with the series number (from 1) when it is picked, only while a
 * reference is offered.
 */
#include "graphs/ChartSeriesMenu.h"

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

ChartSeriesMenu::ChartSeriesMenu(QWidget& owner, QWidget& plot, QTreeWidget& readout,
                                 std::function<int(QPointF)> legendSeriesAt)
    : QObject(&owner), owner_(owner) {
    plot.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        &plot, &QWidget::customContextMenuRequested, this,
        [this, &plot, legendSeriesAt](const QPoint& at) { Open(legendSeriesAt(at), plot.mapToGlobal(at)); });
    readout.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&readout, &QWidget::customContextMenuRequested, this, [this, &readout](const QPoint& at) {
        Open(readout.indexOfTopLevelItem(readout.itemAt(at)) + 1, readout.viewport()->mapToGlobal(at));
    });
}

void ChartSeriesMenu::Open(int series, QPoint global) {
    if (!offered_ || series < 1)
        return;
    QMenu menu(&owner_);
    const QAction* use = menu.addAction(QStringLiteral("Use as Reference"));
    // The menu runs its own event loop, in which the chart may go.
    const QPointer<ChartSeriesMenu> alive(this);
    if (menu.exec(global) == use && alive)
        emit Chosen(series);
}
