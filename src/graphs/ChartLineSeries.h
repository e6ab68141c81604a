#pragma once

#include "graphs/ChartData.h"
#include "graphs/ChartPixelColumns.h"
#include "graphs/ChartSeriesStack.h"

#include <qcustomplot.h>

#include <memory>
#include <optional>
#include <vector>

// One series of a line or area chart, flat or with depth. The line is drawn with, for areas, the
// face below it down to the floor; with depth also the ribbon it sweeps going back along the
// depth axis (its top surface) and, for areas, the slab's right end. Unset values (NaN) split it
// into pieces.
// It reads its data through a ChartSeriesView, shared with the grid and never copied. Dense data
// (more values than pixel columns) is drawn from its pixel columns without antialiasing
// (ChartPixelColumns.h), which read the values' block spans: a redraw costs what the pixels cost,
// whether a series holds a hundred values or millions. Sparse data is drawn point by point,
// antialiased. Both axes must be linear, the key axis horizontal.
class ChartLineSeries : public QCPAbstractPlottable, public ChartFlatSeries {
public:
    struct Geometry {
        double depthKey = 0; // no depth: a flat series
        double depthValue = 0;
        std::optional<double> floor; // areas only
    };

    ChartLineSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

    void SetLine(ChartSeriesView series, const Geometry& geometry);
    // Alternate lengths of dash and space in pixels; empty for a solid line.
    void SetDash(std::vector<double> pattern);
    // The values as drawn, one per row (NaN where unset).
    std::vector<double> Values() const;
    // Joins the stack of flat areas it is painted with (2D areas of one plot area).
    void SetStack(std::shared_ptr<ChartSeriesStack> stack);
    bool PaintsFlat() const override;
    ChartFlatPaint FlatPaint() const override;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    bool IsDense() const;
    void DrawDense(QCPPainter* painter);
    void DrawSparse(QCPPainter* painter);
    double SelectDense(const QPointF& pos) const;
    // The rows in sight, and one beyond either edge.
    std::pair<std::size_t, std::size_t> RowsInSight() const;
    // The pieces between gaps in sight, in pixels.
    std::vector<QPolygonF> Pieces() const;
    QPointF DepthInPixels() const;
    bool HasDepth() const { return geometry_.depthKey != 0 || geometry_.depthValue != 0; }
    QPen LinePen() const;
    std::vector<ChartPixelColumns::Column> Columns(double pen) const;
    // The floor in pixels, for areas.
    std::optional<double> Floor() const;
    ChartFlatPaint FlatPaintOf(const std::vector<ChartPixelColumns::Column>& columns,
                               std::optional<double> floor, double pen) const;

    ChartSeriesView series_;
    Geometry geometry_;
    std::vector<double> dash_;
    std::shared_ptr<ChartSeriesStack> stack_;
};
