#pragma once

#include "graphs/ChartData.h"
#include "graphs/ChartSeriesStack.h"

#include <qcustomplot.h>

#include <memory>
#include <optional>
#include <vector>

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
