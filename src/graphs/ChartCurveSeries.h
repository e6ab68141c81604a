#pragma once

#include "graphs/ChartData.h"

#include <qcustomplot.h>

#include <memory>
#include <optional>
#include <vector>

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
