#pragma once

#include <QColor>
#include <QPointF>
#include <qcustomplot.h>

#include <optional>
#include <vector>

// The stacked plot areas of a chart: one axis rect per pane, top to bottom, in a grid of their
// own in the plot layout's first cell (so the legend keeps its cells beside them). Pane 0 is the
// plot's default axis rect, which always stays. The panes' left and right margins are kept equal so
// their time axes line up.
class ChartPanes {
public:
    explicit ChartPanes(QCustomPlot& plot);

    // Adds or removes panes at the bottom. Nothing may still draw on a pane that goes; it is kept
    // hidden for reuse.
    void Resize(int count);
    int Count() const { return static_cast<int>(rects_.size()); }
    QCPAxisRect* Rect(int pane) const { return rects_[static_cast<std::size_t>(pane)]; }
    QCPAxis* X(int pane) const { return Rect(pane)->axis(QCPAxis::atBottom); }
    QCPAxis* Y(int pane) const { return Rect(pane)->axis(QCPAxis::atLeft); }
    const std::vector<QCPAxisRect*>& Rects() const { return rects_; }
    // The pane whose plot area holds the pixel, within `slack` pixels; -1 for none.
    int PaneAt(QPointF pixel, int slack = 0) const;
    // Value ticks as many as each pane's height has room for (run after each layout).
    void FitValueTicks();

private:
    void Spare(QCPAxisRect* rect);
    void PutOnPaneLayers(QCPAxisRect* rect);

    QCustomPlot& plot_;
    QCPLayoutGrid* grid_ = nullptr;
    QCPMarginGroup* margins_ = nullptr;
    std::vector<QCPAxisRect*> rects_;
    std::vector<QCPAxisRect*> spares_; // panes out of the layout, kept for reuse
};

// What the cursors draw: a vertical line at each cursor's time through every pane, and for an XY
// chart a dot per series at the point it reached at the first cursor's time. On the chart's
// buffered overlay layer, so a cursor step repaints only that layer.
class ChartCursorMarks : public QCPLayerable {
public:
    struct Dot {
        QPointF coords;
        QColor colour;
    };

    ChartCursorMarks(QCustomPlot& plot, const QString& layer);
    void Lines(std::vector<QCPAxisRect*> panes, std::optional<double> first, std::optional<double> second);
    void Dots(QCPAxisRect* rect, std::vector<Dot> dots);

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    std::vector<QCPAxisRect*> panes_;
    std::optional<double> first_;
    std::optional<double> second_;
    QCPAxisRect* dotsRect_ = nullptr;
    std::vector<Dot> dots_;
};
