#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QTreeWidget;
class QWidget;

// The right-click menu of a series, on its legend entry in the plot or on its line of the
// readout: "Use as Reference", while one is offered.
class ChartSeriesMenu : public QObject {
    Q_OBJECT
public:
    // `legendSeriesAt` names the series whose legend entry holds a point of the plot (0: none);
    // readout line n is series n. The menu opens over `owner`.
    ChartSeriesMenu(QWidget& owner, QWidget& plot, QTreeWidget& readout,
                    std::function<int(QPointF)> legendSeriesAt);

    void Offered(bool offered) { offered_ = offered; }

signals:
    void Chosen(int series);

private:
    void Open(int series, QPoint global);

    QWidget& owner_;
    bool offered_ = false;
};
