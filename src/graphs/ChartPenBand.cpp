#include "graphs/ChartPenBand.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChartPenBand {

namespace {

// How far above or below the pane a span may reach, in pixels: whole pixels must hold its ends.
constexpr double Far = 1 << 24;

// The edge through the middles of columns begin..end (left to right when it is a top, right to
// left otherwise), leaving out each middle in line with its neighbours.
void AddEdge(QPolygonF& outline, const std::vector<double>& ys, std::size_t begin, std::size_t end,
             double left, bool top) {
    const auto point = [&](std::size_t c) { return QPointF(left + static_cast<double>(c) + 0.5, ys[c]); };
    const auto add = [&](std::size_t c, std::size_t before, std::size_t after) {
        // Kept where the rise into it and out of it differ by more than a tenth of a pixel.
        if (c == before || c == after || std::abs((ys[after] - ys[c]) - (ys[c] - ys[before])) > 0.1)
            outline << point(c);
    };
    const std::size_t last = end - 1;
    if (top) {
        for (std::size_t c = begin; c <= last; ++c)
            add(c, c == begin ? c : c - 1, c == last ? c : c + 1);
    } else {
        for (std::size_t c = end; c-- > begin;)
            add(c, c == last ? c : c + 1, c == begin ? c : c - 1);
    }
}

// Per pixel column of the clip, the highest and lowest pixel the stroke covers.
class Columns {
public:
    Columns(const QRect& clip)
        : left_(clip.left()),
          top_(static_cast<std::size_t>(std::max(0, clip.width())), std::numeric_limits<double>::infinity()),
          bottom_(top_.size(), -std::numeric_limits<double>::infinity()), nearest_(clip.top() - Far),
          farthest_(clip.bottom() + Far) {}

    // Covers rows top..bottom of the pixel columns from x0 to x1 (exclusive), within the clip.
    void Cover(double x0, double x1, double top, double bottom) {
        const long first = std::max(0L, static_cast<long>(std::floor(x0)) - static_cast<long>(left_));
        const long last = std::min(static_cast<long>(top_.size()),
                                   static_cast<long>(std::ceil(x1)) - static_cast<long>(left_));
        top = std::clamp(top, nearest_, farthest_);
        bottom = std::clamp(bottom, nearest_, farthest_);
        for (long x = first; x < last; ++x) {
            const auto at = static_cast<std::size_t>(x);
            top_[at] = std::min(top_[at], top);
            bottom_[at] = std::max(bottom_[at], bottom);
        }
    }

    // Each run of covered columns as one polygon through its columns' middles: its top edge left
    // to right, its bottom edge back. Along a segment the edges run straight, so points in line
    // with their neighbours are left out: a few per segment instead of one per column.
    std::vector<QPolygonF> Outlines() const {
        std::vector<QPolygonF> outlines;
        std::size_t at = 0;
        while (at < top_.size()) {
            if (!(top_[at] <= bottom_[at])) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < top_.size() && top_[end] <= bottom_[end])
                ++end;
            QPolygonF outline;
            const double left = left_ + static_cast<double>(at);
            const double right = left_ + static_cast<double>(end);
            outline << QPointF(left, top_[at]);
            AddEdge(outline, top_, at, end, left_, true);
            outline << QPointF(right, top_[end - 1]) << QPointF(right, bottom_[end - 1]);
            AddEdge(outline, bottom_, at, end, left_, false);
            outline << QPointF(left, bottom_[at]);
            outlines.push_back(std::move(outline));
            at = end;
        }
        return outlines;
    }

private:
    int left_;
    std::vector<double> top_;
    std::vector<double> bottom_;
    double nearest_;
    double farthest_;
};

} // namespace

namespace {

// Covers, in each pixel column whose middle it spans, the rows of a convex quadrilateral.
void CoverQuad(Columns& columns, const QPointF (&corners)[4], double clipLeft, double clipRight) {
    double left = corners[0].x();
    double right = left;
    for (const QPointF& corner : corners) {
        left = std::min(left, corner.x());
        right = std::max(right, corner.x());
    }
    left = std::max(left, clipLeft);
    right = std::min(right, clipRight);
    for (double x = std::floor(left); x < right; x += 1) {
        const double middle = x + 0.5;
        double top = std::numeric_limits<double>::infinity();
        double bottom = -top;
        for (int i = 0; i < 4; ++i) {
            const QPointF p = corners[i];
            const QPointF q = corners[(i + 1) % 4];
            if (middle < std::min(p.x(), q.x()) || middle > std::max(p.x(), q.x()) || p.x() == q.x())
                continue;
            const double y = p.y() + (middle - p.x()) * (q.y() - p.y()) / (q.x() - p.x());
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        if (top <= bottom)
            columns.Cover(x, x + 1, top, bottom);
    }
}

} // namespace

std::vector<QPolygonF> Outlines(const std::vector<QPolygonF>& pieces, double width, const QRect& clip) {
    if (!(width > 0) || clip.width() <= 0)
        return {};
    Columns columns(clip);
    const double half = width / 2;
    const double clipLeft = clip.left() - width;
    const double clipRight = clip.right() + 1 + width;
    for (const QPolygonF& piece : pieces) {
        if (piece.size() == 1) {
            const QPointF p = piece.first();
            const QPointF square[4] = {p + QPointF(-half, -half), p + QPointF(half, -half),
                                       p + QPointF(half, half), p + QPointF(-half, half)};
            CoverQuad(columns, square, clipLeft, clipRight);
        }
        for (qsizetype i = 1; i < piece.size(); ++i) {
            const QPointF from = piece[i - 1];
            const QPointF to = piece[i];
            const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
            if (!std::isfinite(length))
                continue;
            // The segment with its square caps: half a pen past either end and to either side.
            const QPointF along = length > 0 ? (to - from) * (half / length) : QPointF(half, 0);
            const QPointF across(-along.y(), along.x());
            const QPointF quad[4] = {from - along + across, to + along + across, to + along - across,
                                     from - along - across};
            CoverQuad(columns, quad, clipLeft, clipRight);
        }
    }
    return columns.Outlines();
}

} // namespace ChartPenBand
