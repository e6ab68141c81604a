#pragma once

#include "graphs/ChartData.h"
#include "graphs/ChartPixelColumns.h"
#include "graphs/ChartSeriesStack.h"

#include <qcustomplot.h>

#include <memory>
#include <optional>
#include <vector>

// The series plottables of the chart control. They read their data through a ChartSeriesView,
// shared with the grid and never copied. Both draw dense data (more values than pixel columns)
// from its pixel columns without antialiasing (ChartPixelColumns.h), which read the values'
// block spans: a redraw costs what the pixels cost, whether a series holds a hundred values or
// millions. Sparse data is drawn point by point, antialiased. Both axes must be linear, the key
// axis horizontal.

// One series of a line or area chart, flat or with depth. The line is drawn with, for areas, the
// face below it down to the floor; with depth also the ribbon it sweeps going back along the
// depth axis (its top surface) and, for areas, the slab's right end. Unset values (NaN) split it
// into pieces.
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
    std::optional<ChartFlatPaint> FlatPaint() const override;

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

// One series of a bar chart: every value is a bar from the base to it; with depth a box with a
// front face, a top and a right side, the depth given as a shift along both axes. Boxes are
// painted left to right so a box's front face covers the side of its left neighbour.
class ChartBoxSeries : public QCPAbstractPlottable, public ChartFlatSeries {
public:
    struct Geometry {
        double halfWidth = 0.35; // key units, half the width of the front face
        double base = 0;         // value at the bottom of the bars
        double depthKey = 0;     // shift of the back faces along the key axis; 0: flat bars
        double depthValue = 0;   // and along the value axis
    };

    ChartBoxSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Unset values (NaN) have no bar. selectTest reports a bar by its row (from 0).
    void SetBoxes(ChartSeriesView series, const Geometry& geometry);
    std::size_t BoxCount() const;
    // Joins the stack of flat bars it is painted with (2D bars of one plot area).
    void SetStack(std::shared_ptr<ChartSeriesStack> stack);
    // Flat bars narrower than two pixels paint as one span per pixel column.
    std::optional<ChartFlatPaint> FlatPaint() const override;

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    struct Faces {
        QPolygonF front, top, side;
    };
    Faces FacesOf(std::size_t i) const;
    bool HasDepth() const { return geometry_.depthKey != 0 || geometry_.depthValue != 0; }
    // The rows whose boxes may reach between two keys.
    std::pair<std::size_t, std::size_t> RowsBetween(double fromKey, double toKey) const;
    double WidthInPixels() const;

    ChartSeriesView series_;
    Geometry geometry_;
    std::shared_ptr<ChartSeriesStack> stack_;
};

// One series of an XY chart: the points of a pair of columns joined in row order. Unset points
// (NaN) split it into pieces. Points closer than half a pen to the last one drawn are skipped:
// the pen covers them, and a scribble of thousands of points paints in a fraction of the time.
class ChartCurveSeries : public QCPAbstractPlottable {
public:
    ChartCurveSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Point i is (xs value i, ys value i), for as many rows as both have.
    void SetPoints(ChartSeriesView xs, ChartSeriesView ys);
    void SetDash(std::vector<double> pattern);

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    std::size_t Count() const { return std::min(xs_.count, ys_.count); }
    // The pieces between gaps in pixels, leaving out points nearer than `spacing` to the last kept.
    std::vector<QPolygonF> Pieces(double spacing) const;

    ChartSeriesView xs_;
    ChartSeriesView ys_;
    std::vector<double> dash_;
};

// A pen for a series: dashed when the pattern (pixels) is not empty.
QPen DashedPen(QPen pen, const std::vector<double>& pattern);
