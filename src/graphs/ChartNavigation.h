#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class ChartZoomTarget;
class QCustomPlot;
class QKeyEvent;
class QMouseEvent;
class QRubberBand;
class QWheelEvent;

// Zoom and pan of a chart over time, by mouse and keyboard: the wheel zooms the time axis round
// the pointer (with Ctrl the value axis of the pane under it); dragging pans the time axis;
// Shift-dragging zooms to the rectangle drawn; a double-click or Home shows everything; + and -
// zoom round the middle. A press and release that moved at most a few pixels is a click, handed
// on. Every pane shares the time range. Only charts over time zoom (not XY charts). Zooms stop
// where the data has nothing finer to show (see KeyRangeAllowed and ValueRangeAllowed).
class ChartNavigation : public QObject {
    Q_OBJECT
public:
    ChartNavigation(QCustomPlot& plot, ChartZoomTarget& target);

    // The user changed the time range; `home` when it shows everything again.
    std::function<void(bool home)> rangeChanged;
    // A click (not a drag), with the position and modifiers of its release.
    std::function<void(QMouseEvent* event)> clicked;
    // Keys the navigation does not take itself; true when taken.
    std::function<bool(QKeyEvent* event)> keyPressed;

    // Zooms the time axis by `factor` (below 1: in) round a time.
    void ZoomTime(double factor, double around);
    void Home();

    // Pixels a press may move and still be a click.
    static constexpr double ClickSlack = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnPress(QMouseEvent* event);
    void OnMove(QMouseEvent* event);
    void OnRelease(QMouseEvent* event);
    void OnWheel(QWheelEvent* event);
    void ZoomValues(int pane, double factor, double aroundPixel);
    void Replot();

    QCustomPlot& plot_;
    ChartZoomTarget& target_;
    QRubberBand* band_ = nullptr;
    QPointF pressedAt_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool banding_ = false;
    double pressLow_ = 0; // the time range at the press
    double pressHigh_ = 0;
    int pressPane_ = -1;
};
