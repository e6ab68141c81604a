#pragma once

#include <qcustomplot.h>

#include <optional>
#include <vector>

// The series plottables of the chart control. Both draw dense data (more rows than pixel
// columns) from its pixel columns without antialiasing (ChartPixelColumns.h): what limits a
// chart of 60 series x 6000 rows is painting, not data. Sparse data is drawn point by point,
// antialiased. Both axes must be linear, the key axis horizontal.

// One series of a line or area chart, flat or with depth. The line is drawn with, for areas, the
// face below it down to the floor; with depth also the ribbon it sweeps going back along the
// depth axis (its top surface) and, for areas, the slab's right end. Unset values (NaN) split it
// into pieces.
class ChartLineSeries : public QCPAbstractPlottable {
public:
    struct Geometry {
        double depthKey = 0; // no depth: a flat series
        double depthValue = 0;
        std::optional<double> floor; // areas only
    };

    ChartLineSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // keys ascending, one per row; values NaN where unset.
    void SetLine(std::vector<double> keys, std::vector<double> values, const Geometry& geometry);
    const std::vector<double>& Values() const { return values_; }

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    void DrawDense(QCPPainter* painter);
    void DrawSparse(QCPPainter* painter);
    // The pieces between gaps, in pixels.
    std::vector<QPolygonF> Pieces() const;
    QPointF DepthInPixels() const;
    bool HasDepth() const { return geometry_.depthKey != 0 || geometry_.depthValue != 0; }

    std::vector<double> keys_;
    std::vector<double> values_;
    Geometry geometry_;
};

// One series of a bar chart: every value is a bar from the base to it; with depth a box with a
// front face, a top and a right side, the depth given as a shift along both axes. Boxes are
// painted left to right so a box's front face covers the side of its left neighbour.
class ChartBoxSeries : public QCPAbstractPlottable {
public:
    struct Geometry {
        double halfWidth = 0.35; // key units, half the width of the front face
        double base = 0;         // value at the bottom of the bars
        double depthKey = 0;     // shift of the back faces along the key axis; 0: flat bars
        double depthValue = 0;   // and along the value axis
    };

    ChartBoxSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // keys ascending; values finite. index[i] is what selectTest reports for bar i.
    void SetBoxes(std::vector<double> keys, std::vector<double> values, std::vector<int> index,
                  const Geometry& geometry);
    std::size_t BoxCount() const { return keys_.size(); }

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

    std::vector<double> keys_;
    std::vector<double> values_;
    std::vector<int> index_;
    Geometry geometry_;
};

// One series of an XY chart: the points of a pair of columns joined in row order. Unset points
// (NaN) split it into pieces. Points closer than half a pen to the last one drawn are skipped:
// the pen covers them, and a scribble of thousands of points paints in a fraction of the time.
class ChartCurveSeries : public QCPAbstractPlottable {
public:
    ChartCurveSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // One point per row, NaN in either where unset.
    void SetPoints(std::vector<double> xs, std::vector<double> ys);

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    // The pieces between gaps in pixels, leaving out points nearer than `spacing` to the last kept.
    std::vector<QPolygonF> Pieces(double spacing) const;

    std::vector<double> xs_;
    std::vector<double> ys_;
};
