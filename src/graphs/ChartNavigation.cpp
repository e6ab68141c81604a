/*
 * Turns mouse and key events on a QCustomPlot into zooms and pans applied through ChartZoomTarget.
 * The constructor connects the plot's mouse signals and installs an event filter for keys. A press
 * records the position, the time range and the pane. A move past ClickSlack becomes a pan, or a
 * rubber band with Shift, and the release either applies the band's box or reports a click. Each
 * zoom is checked by KeyRangeAllowed or ValueRangeAllowed and dropped whole when refused.
 */
#include "graphs/ChartNavigation.h"

#include "graphs/ChartPanes.h"
#include "graphs/ChartZoomTarget.h"

#include <QKeyEvent>
#include <QRubberBand>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

// A time range no deeper than a millionth of the whole, no wider than ten times it.
bool KeyRangeAllowed(const QCPRange& range, const QCPRange& home) {
    const double whole = home.size();
    // With a home range of 1,000 seconds, ranges wider than 1 ms and up to 10,000 s pass.
    return range.size() > whole * 1e-6 && range.size() <= whole * 10;
}

// A value range no deeper than a hundred thousandth of the pane's scale (its home range, or the
// size of its values where that is larger), no wider than ten thousand times it. Deeper, the
// single precision the chart keeps its values in draws steps, not a line, and values far off the
// pane lie billions of pixels away.
bool ValueRangeAllowed(const QCPRange& range, const QCPRange& home) {
    // With a home range of 990 to 1010, the size is 20 but the scale is 1010, so ranges from
    // 0.0101 up to 10,100,000 pass.
    const double scale = std::max({home.size(), std::abs(home.lower), std::abs(home.upper)});
    return std::isfinite(range.lower) && std::isfinite(range.upper) && range.size() >= scale * 1e-5 &&
           range.size() <= scale * 1e4;
}

} // namespace

ChartNavigation::ChartNavigation(QCustomPlot& plot, ChartZoomTarget& target)
    : QObject(&plot), plot_(plot), target_(target) {
    connect(&plot_, &QCustomPlot::mousePress, this, &ChartNavigation::OnPress);
    connect(&plot_, &QCustomPlot::mouseMove, this, &ChartNavigation::OnMove);
    connect(&plot_, &QCustomPlot::mouseRelease, this, &ChartNavigation::OnRelease);
    connect(&plot_, &QCustomPlot::mouseWheel, this, &ChartNavigation::OnWheel);
    connect(&plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* event) {
        // Only a left double-click on a zoomable chart goes home.
        if (event->button() == Qt::LeftButton && target_.Zoomable())
            Home();
    });
    plot_.installEventFilter(this);
}

void ChartNavigation::Replot() {
    // A queued replot lets several changes in one event loop pass draw only once.
    plot_.replot(QCustomPlot::rpQueuedReplot);
}

void ChartNavigation::ZoomTime(double factor, double around) {
    // `!(factor > 0)` also refuses a NaN factor.
    if (!target_.Zoomable() || !(factor > 0) || !std::isfinite(around))
        return;
    const QCPRange range = target_.KeyRange();
    // The time under `around` stays put. For example, 0..100 round 40 with factor 0.8 gives 8..88.
    const double low = around - (around - range.lower) * factor;
    const double high = around + (range.upper - around) * factor;
    if (!KeyRangeAllowed({low, high}, target_.HomeKeyRange()))
        return;
    target_.ShowKeyRange({low, high});
    Replot();
    if (rangeChanged)
        rangeChanged(false);
}

void ChartNavigation::Home() {
    target_.ShowKeyRange(target_.HomeKeyRange());
    // Home also restores every pane's values, not only the time range.
    for (int pane = 0; pane < target_.Panes().Count(); ++pane)
        target_.ShowHomeValues(pane);
    Replot();
    if (rangeChanged)
        rangeChanged(true);
}

void ChartNavigation::ZoomValues(int pane, double factor, double aroundPixel) {
    QCPAxis* axis = target_.Panes().Y(pane);
    const double around = axis->pixelToCoord(aroundPixel);
    const QCPRange range = axis->range();
    const QCPRange zoomed(around - (around - range.lower) * factor, around + (range.upper - around) * factor);
    if (!ValueRangeAllowed(zoomed, target_.HomeValueRange(pane)))
        return;
    axis->setRange(zoomed);
    Replot();
}

void ChartNavigation::OnPress(QMouseEvent* event) {
    // A press of any other button still records its place, but leaves pressed_ false, so OnMove
    // ignores it.
    pressed_ = event->button() == Qt::LeftButton;
    dragging_ = banding_ = false;
    pressedAt_ = event->position();
    const QCPRange range = target_.KeyRange();
    pressLow_ = range.lower;
    pressHigh_ = range.upper;
    // A press off every pane gives -1, and both OnMove and OnRelease then ignore the drag.
    pressPane_ = target_.Panes().PaneAt(pressedAt_);
}

void ChartNavigation::OnMove(QMouseEvent* event) {
    // A redraw during the drag may have taken the pane away.
    if (!pressed_ || !(event->buttons() & Qt::LeftButton) || !target_.Zoomable() || pressPane_ < 0 ||
        pressPane_ >= target_.Panes().Count())
        return;
    const QPointF moved = event->position() - pressedAt_;
    if (!dragging_ && !banding_) {
        if (moved.manhattanLength() <= ClickSlack)
            return;
        // The mode is fixed at the first move beyond the slack, from Shift at that moment;
        // pressing or releasing Shift later does not switch it.
        banding_ = event->modifiers().testFlag(Qt::ShiftModifier);
        dragging_ = !banding_;
    }
    if (banding_) {
        if (!band_)
            band_ = new QRubberBand(QRubberBand::Rectangle, &plot_);
        band_->setGeometry(QRectF(pressedAt_, event->position()).normalized().toRect());
        band_->show();
        return;
    }
    // Time per pixel as it was at the press, so the chart follows the pointer.
    const QRect area = target_.Panes().Rect(pressPane_)->rect();
    // For example, 60 s over 600 pixels is 0.1 s per pixel, so dragging right by 50 pixels moves
    // the range 5 s earlier. The max guards against a zero width.
    const double perPixel = (pressHigh_ - pressLow_) / std::max(1, area.width());
    const double shift = -moved.x() * perPixel;
    target_.ShowKeyRange({pressLow_ + shift, pressHigh_ + shift});
    Replot();
    if (rangeChanged)
        rangeChanged(false);
}

void ChartNavigation::OnRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Read before the flags are cleared below.
    const bool wasDrag = dragging_ || banding_;
    pressed_ = dragging_ = false;
    if (banding_) {
        banding_ = false;
        if (band_)
            band_->hide();
        const QRectF box = QRectF(pressedAt_, event->position()).normalized();
        // A box no wider than ClickSlack only hides the band.
        if (pressPane_ >= 0 && pressPane_ < target_.Panes().Count() && box.width() > ClickSlack) {
            QCPAxis* x = target_.Panes().X(pressPane_);
            const QCPRange keys(x->pixelToCoord(box.left()), x->pixelToCoord(box.right()));
            if (KeyRangeAllowed(keys, target_.HomeKeyRange()))
                target_.ShowKeyRange(keys);
            QCPAxis* y = target_.Panes().Y(pressPane_);
            // The bottom pixel gives the lower value, since pixel y grows downward on an
            // unreversed axis.
            const QCPRange values(y->pixelToCoord(box.bottom()), y->pixelToCoord(box.top()));
            // A box too low to count leaves the values alone and zooms time only.
            if (box.height() > ClickSlack && ValueRangeAllowed(values, target_.HomeValueRange(pressPane_)))
                y->setRange(values);
            Replot();
            if (rangeChanged)
                rangeChanged(false);
        }
        return;
    }
    // A click is a release with no drag, within ClickSlack of the press in Manhattan length.
    if (!wasDrag && (event->position() - pressedAt_).manhattanLength() <= ClickSlack && clicked)
        clicked(event);
}

void ChartNavigation::OnWheel(QWheelEvent* event) {
    if (!target_.Zoomable())
        return;
    // One wheel notch is 120, zooming by 0.8 per notch: two notches in give 0.64, one notch out
    // gives 1.25.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    const double factor = std::pow(0.8, steps);
    const QPointF at = event->position();
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        const int pane = target_.Panes().PaneAt(at);
        if (pane >= 0)
            ZoomValues(pane, factor, at.y());
        // The event is accepted even off every pane, so it is not passed on to scroll anything
        // else.
        event->accept();
        return;
    }
    int pane = target_.Panes().PaneAt(at);
    if (pane < 0)
        pane = target_.Panes().Count() - 1; // over the time labels below the panes
    ZoomTime(factor, target_.Panes().X(pane)->pixelToCoord(at.x()));
    event->accept();
}

bool ChartNavigation::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the plot are handled here.
    if (watched != &plot_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (target_.Zoomable()) {
        const QCPRange range = target_.KeyRange();
        switch (key->key()) {
        case Qt::Key_Home:
            Home();
            return true;
        case Qt::Key_Plus:
        // Equal and Underscore count as + and -.
        case Qt::Key_Equal:
            ZoomTime(0.8, range.center());
            return true;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            // 1.25 is the inverse of 0.8, so zooming in and then out returns to the same range.
            ZoomTime(1.25, range.center());
            return true;
        default:
            break;
        }
    }
    // Keys not taken above, and every key on a chart that is not zoomable, go to keyPressed; if it
    // is unset or declines, the event goes on.
    if (keyPressed && keyPressed(key))
        return true;
    return QObject::eventFilter(watched, event);
}
