#pragma once

#include <QBrush>
#include <QColor>
#include <QLineF>
#include <QPen>
#include <QPointer>
#include <QRect>

#include <optional>
#include <vector>

class QCPAbstractPlottable;
class QCPPainter;

// What a flat series paints from its pixel columns (ChartPixelColumns.h), in this order: its
// faces (the area down to the floor, or its bars), its line, and the connectors across pauses.
struct ChartFlatPaint {
    std::vector<QRect> faces;
    QBrush faceBrush;
    std::vector<QRect> lines;
    QColor lineColour;
    std::vector<QLineF> connectors;
    QPen connectorPen;

    void Paint(QCPPainter* painter) const;
};

// A series that can be painted as pixel spans.
class ChartFlatSeries {
public:
    virtual ~ChartFlatSeries() = default;
    // Whether it paints as pixel spans now (not with few values in sight, nor with depth).
    virtual bool PaintsFlat() const = 0;
    // Its paint now; only where PaintsFlat.
    virtual ChartFlatPaint FlatPaint() const = 0;
};

// The opaque 2D area and bar series of one plot area, in drawing order. Every face reaches down to
// its floor or base, so with sixty series most of each face is painted over by the later ones:
// the faces cost sixty times the plot's pixels. Painted together, each face leaves out what later
// faces cover (per pixel column, what they cover is one run of pixels round the floor), so every
// pixel is filled about once and the picture stays the same.
class ChartSeriesStack {
public:
    // Members join in drawing order; all on one layer and the same axes.
    void Add(QCPAbstractPlottable* series, const ChartFlatSeries* flat);

    // Called from each member's draw. The first visible member paints the whole stack when
    // every visible member paints flat, and the others then paint nothing: true. False: the
    // member draws itself.
    bool Draw(const QCPAbstractPlottable* member, QCPPainter* painter);

    // Leaves out of each member's faces and line what the faces of the members after it cover;
    // by drawing order.
    static void LeaveOutCovered(std::vector<ChartFlatPaint>& paints);

private:
    struct Member {
        QPointer<QCPAbstractPlottable> plottable;
        const ChartFlatSeries* flat;
    };
    std::vector<Member> members_;
    bool paintedTogether_ = false; // by the first member's draw in this replot
};
