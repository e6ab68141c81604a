#include "graphs/ChartSeriesStack.h"

#include <qcustomplot.h>

#include <algorithm>
#include <climits>

void ChartFlatPaint::Paint(QCPPainter* painter) const {
    painter->setPen(Qt::NoPen);
    if (!faces.empty()) {
        painter->setBrush(faceBrush);
        painter->drawRects(faces.data(), static_cast<int>(faces.size()));
    }
    if (!lines.empty()) {
        painter->setBrush(lineColour);
        painter->drawRects(lines.data(), static_cast<int>(lines.size()));
    }
    if (!connectors.empty()) {
        painter->setPen(connectorPen);
        painter->drawLines(connectors.data(), static_cast<int>(connectors.size()));
    }
}

void ChartSeriesStack::Add(QCPAbstractPlottable* series, const ChartFlatSeries* flat) {
    members_.push_back({series, flat});
}

bool ChartSeriesStack::Draw(const QCPAbstractPlottable* member, QCPPainter* painter) {
    const auto shown = [](const Member& candidate) {
        return candidate.plottable && candidate.plottable->realVisibility();
    };
    // The first member draws first in every replot: it decides for the others.
    const auto first = std::find_if(members_.begin(), members_.end(), shown);
    if (first == members_.end() || first->plottable != member)
        return paintedTogether_;
    paintedTogether_ = false;
    std::vector<const ChartFlatSeries*> flat;
    for (const Member& candidate : members_) {
        if (!shown(candidate))
            continue;
        if (!candidate.flat->PaintsFlat())
            return false; // before any paint is worked out: each member draws itself
        flat.push_back(candidate.flat);
    }
    std::vector<ChartFlatPaint> paints;
    paints.reserve(flat.size());
    for (const ChartFlatSeries* series : flat)
        paints.push_back(series->FlatPaint());
    LeaveOutCovered(paints);
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const ChartFlatPaint& paint : paints)
        paint.Paint(painter);
    paintedTogether_ = true;
    return true;
}

namespace {

// Per pixel column, the run of pixel rows the faces after the current one cover: one run, since
// every face reaches its floor; where two runs do not touch, the longer is kept (covering less
// than is covered only paints a pixel twice).
class Cover {
public:
    Cover(int left, int right)
        : left_(left), top_(static_cast<std::size_t>(right - left + 1), INT_MAX),
          bottom_(static_cast<std::size_t>(right - left + 1), INT_MIN) {}

    // Appends the parts of the rectangle not covered; a face then covers its own pixels too.
    void Cut(const QRect& face, std::vector<QRect>& out, bool covers) {
        Run above, below;
        for (int x = face.left(); x <= face.right(); ++x) {
            const auto at = static_cast<std::size_t>(x - left_);
            int& top = top_[at];
            int& bottom = bottom_[at];
            if (top > bottom) {
                above.Add(x, face.top(), face.bottom(), out);
                below.Add(x, 1, 0, out);
                if (covers) {
                    top = face.top();
                    bottom = face.bottom();
                }
                continue;
            }
            // In 64 bits: a pixel far out of sight may lie near the ends of int.
            const long long coverTop = top;
            const long long coverBottom = bottom;
            above.Add(x, face.top(), static_cast<int>(std::min<long long>(face.bottom(), coverTop - 1)), out);
            below.Add(x, static_cast<int>(std::max<long long>(face.top(), coverBottom + 1)), face.bottom(),
                      out);
            if (!covers)
                continue;
            if (face.top() <= coverBottom + 1 && face.bottom() >= coverTop - 1) {
                top = std::min(top, face.top());
                bottom = std::max(bottom, face.bottom());
            } else if (static_cast<long long>(face.bottom()) - face.top() > coverBottom - coverTop) {
                top = face.top();
                bottom = face.bottom();
            }
        }
        above.Close(out);
        below.Close(out);
    }

private:
    // Neighbouring pixel columns with the same rows make one rectangle.
    struct Run {
        QRect open;
        void Add(int x, int top, int bottom, std::vector<QRect>& out) {
            if (top > bottom) {
                Close(out);
                return;
            }
            if (!open.isNull() && open.right() == x - 1 && open.top() == top && open.bottom() == bottom) {
                open.setRight(x);
                return;
            }
            Close(out);
            open = QRect(QPoint(x, top), QPoint(x, bottom));
        }
        void Close(std::vector<QRect>& out) {
            if (!open.isNull())
                out.push_back(open);
            open = QRect();
        }
    };

    int left_;
    std::vector<int> top_;
    std::vector<int> bottom_;
};

} // namespace

void ChartSeriesStack::LeaveOutCovered(std::vector<ChartFlatPaint>& paints) {
    int left = INT_MAX;
    int right = INT_MIN;
    for (const ChartFlatPaint& paint : paints) {
        for (const auto* rects : {&paint.faces, &paint.lines}) {
            for (const QRect& rect : *rects) {
                left = std::min(left, rect.left());
                right = std::max(right, rect.right());
            }
        }
    }
    if (left > right)
        return;
    Cover cover(left, right);
    // Last to first: the cover holds the faces of the series painted after this one, which hide
    // its line as much as its face.
    for (auto paint = paints.rbegin(); paint != paints.rend(); ++paint) {
        std::vector<QRect> lines;
        for (const QRect& line : paint->lines)
            if (line.isValid())
                cover.Cut(line, lines, false);
        paint->lines = std::move(lines);
        std::vector<QRect> faces;
        for (const QRect& face : paint->faces)
            if (face.isValid())
                cover.Cut(face, faces, true);
        paint->faces = std::move(faces);
    }
}
