#include "graphs/ChartPanes.h"

#include <algorithm>
#include <cmath>

namespace {

const QString SpareLayer = QStringLiteral("spare panes");

} // namespace

ChartPanes::ChartPanes(QCustomPlot& plot) : plot_(plot) {
    QCPLayoutGrid* layout = plot_.plotLayout();
    QCPAxisRect* first = plot_.axisRect();
    layout->take(first);
    grid_ = new QCPLayoutGrid;
    layout->addElement(0, 0, grid_);
    grid_->setRowSpacing(6);
    grid_->addElement(0, 0, first);
    margins_ = new QCPMarginGroup(&plot_);
    first->setMarginGroup(QCP::msLeft | QCP::msRight, margins_);
    rects_.push_back(first);
}

void ChartPanes::Resize(int count) {
    count = std::max(1, count);
    while (Count() > count) {
        QCPAxisRect* last = rects_.back();
        rects_.pop_back();
        Spare(last);
    }
    grid_->simplify();
    while (Count() < count) {
        QCPAxisRect* rect = nullptr;
        if (!spares_.empty()) {
            rect = spares_.back();
            spares_.pop_back();
        } else {
            rect = new QCPAxisRect(&plot_);
        }
        PutOnPaneLayers(rect);
        grid_->addElement(Count(), 0, rect);
        rect->setMarginGroup(QCP::msLeft | QCP::msRight, margins_);
        rects_.push_back(rect);
    }
}

// A pane that goes is kept aside, out of the layout and on the hidden spare layer, for the next
// chart that needs it: a new axis rect costs more than its whole first drawing (its axes measure
// and render every tick label anew).
void ChartPanes::Spare(QCPAxisRect* rect) {
    grid_->take(rect);
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, nullptr);
    if (!plot_.layer(SpareLayer)) {
        plot_.addLayer(SpareLayer);
        plot_.layer(SpareLayer)->setVisible(false);
    }
    rect->setLayer(SpareLayer);
    for (QCPAxis* axis : rect->axes()) {
        axis->setLayer(SpareLayer);
        axis->grid()->setLayer(SpareLayer);
    }
    spares_.push_back(rect);
}

// Layers as the first pane has them: the grid below the series, the axes above.
void ChartPanes::PutOnPaneLayers(QCPAxisRect* rect) {
    rect->setLayer(rects_.front()->layer());
    for (QCPAxis* axis : rect->axes()) {
        axis->setLayer(QStringLiteral("axes"));
        axis->grid()->setLayer(QStringLiteral("grid"));
    }
}

int ChartPanes::PaneAt(QPointF pixel, int slack) const {
    for (int pane = 0; pane < Count(); ++pane) {
        if (Rect(pane)->rect().adjusted(-slack, -slack, slack, slack).contains(pixel.toPoint()))
            return pane;
    }
    return -1;
}

ChartCursorMarks::ChartCursorMarks(QCustomPlot& plot, const QString& layer) : QCPLayerable(&plot, layer) {}

void ChartCursorMarks::Lines(std::vector<QCPAxisRect*> panes, std::optional<double> first,
                             std::optional<double> second) {
    panes_ = std::move(panes);
    first_ = first;
    second_ = second;
}

void ChartCursorMarks::Dots(QCPAxisRect* rect, std::vector<Dot> dots) {
    dotsRect_ = rect;
    dots_ = std::move(dots);
}

void ChartCursorMarks::applyDefaultAntialiasingHint(QCPPainter* painter) const {
    painter->setAntialiasing(false);
}

void ChartCursorMarks::draw(QCPPainter* painter) {
    painter->setAntialiasing(false);
    const auto line = [&](double time, const QPen& pen) {
        painter->setPen(pen);
        for (QCPAxisRect* pane : panes_) {
            const double x = std::round(pane->axis(QCPAxis::atBottom)->coordToPixel(time));
            const QRect area = pane->rect();
            if (x >= area.left() && x <= area.right())
                painter->drawLine(QLineF(x, area.top(), x, area.bottom()));
        }
    };
    if (second_)
        line(*second_, QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    if (first_)
        line(*first_, QPen(QColor(20, 20, 20), 1));
    if (!dotsRect_ || dots_.empty())
        return;
    painter->setAntialiasing(true);
    painter->save();
    painter->setClipRect(dotsRect_->rect());
    QCPAxis* x = dotsRect_->axis(QCPAxis::atBottom);
    QCPAxis* y = dotsRect_->axis(QCPAxis::atLeft);
    for (const Dot& dot : dots_) {
        const QPointF at(x->coordToPixel(dot.coords.x()), y->coordToPixel(dot.coords.y()));
        painter->setPen(QPen(Qt::black, 1.5));
        painter->setBrush(dot.colour);
        painter->drawEllipse(at, 6, 6);
    }
    painter->restore();
}

void ChartPanes::FitValueTicks() {
    // Low panes get fewer value labels, so they do not run into each other. The panes' heights are
    // known only once the layout has run: a change lays the plot out again within the same replot
    // (the ticks are worked out in the layout's first phase), rather than asking for a second one.
    bool changed = false;
    for (QCPAxisRect* pane : rects_) {
        QCPAxisTicker& ticker = *pane->axis(QCPAxis::atLeft)->ticker();
        const int wanted = Count() > 1 ? std::clamp(pane->rect().height() / 30, 2, 5) : 5;
        if (ticker.tickCount() != wanted) {
            ticker.setTickCount(wanted);
            changed = true;
        }
    }
    if (changed) {
        QCPLayoutGrid& layout = *plot_.plotLayout();
        layout.update(QCPLayoutElement::upPreparation);
        layout.update(QCPLayoutElement::upMargins);
        layout.update(QCPLayoutElement::upLayout);
    }
}
