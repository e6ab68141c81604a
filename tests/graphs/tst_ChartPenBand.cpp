// A thick line through sparse points, filled rather than stroked, against the stroke itself
// (antialiased): the pixels each covers. A solid line is filled as the band its stroke covers
// (stroked segment by segment, square caps); a dashed one dash by dash (stroked as Qt dashes a
// polyline, flat ends).
#include "graphs/ChartPenBand.h"
#include "graphs/ChartSeriesDrawing.h"
#include "support/TestMain.h"

#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

// Registers the two vector types with Qt's metatype system so QTest::addColumn and QFETCH can
// carry them as row data.
Q_DECLARE_METATYPE(std::vector<QPolygonF>)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Both images share this 400 × 240 pane, and it is also the clip passed to Outlines; Wave's
// default range 0..400 and centre line y = 120 sit inside it.
const QRect Clip(0, 0, 400, 240);

// A white RGB32 image, so any pixel darker than white holds ink and qGray of an untouched pixel is
// 255.
QImage Blank() {
    QImage image(Clip.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The reference picture is antialiased, so partly covered pixels come out grey and the ink measure
// below can grade coverage. A solid line goes through DrawPieces with no dashes and a
// square-capped pen; a dashed one through DashedPen and one drawPolyline per piece.
QImage Stroked(const std::vector<QPolygonF>& pieces, double width, const std::vector<double>& dashes) {
    QImage image = Blank();
    QCPPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Qt::black, width);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    if (dashes.empty()) {
        ChartSeriesDrawing::DrawPieces(&painter, pieces, {});
    } else {
        painter.setPen(DashedPen(pen, dashes));
        for (const QPolygonF& piece : pieces)
            painter.drawPolyline(piece);
    }
    return image;
}

// Antialiasing is off, so each band pixel is plainly black or white. Solid: the polygons from
// Outlines are filled. Dashed: DrawPieces gets the dash pattern and a plain pen of the same width.
QImage Filled(const std::vector<QPolygonF>& pieces, double width, const std::vector<double>& dashes) {
    QImage image = Blank();
    QCPPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (dashes.empty()) {
        ChartSeriesDrawing::FillPolygons(&painter, ChartPenBand::Outlines(pieces, width, Clip), Qt::black);
    } else {
        painter.setPen(QPen(Qt::black, width));
        ChartSeriesDrawing::DrawPieces(&painter, pieces, dashes);
    }
    return image;
}

// Samples y = 120 + amplitude·sin(x / period) every step while x ≤ to. For example, Wave(10, 60,
// 40) gives 41 points, x = 0..400, all with y within 60..180.
QPolygonF Wave(double step, double amplitude, double period, double from = 0, double to = 400) {
    QPolygonF piece;
    for (double x = from; x <= to; x += step)
        piece << QPointF(x, 120 + amplitude * std::sin(x / period));
    return piece;
}

} // namespace

class TestChartPenBand : public QObject {
    Q_OBJECT

private slots:
    void fillCoversWhatTheStrokeCovers_data() {
        QTest::addColumn<std::vector<QPolygonF>>("pieces");
        QTest::addColumn<double>("width");
        QTest::addColumn<std::vector<double>>("dashes");
        QTest::newRow("gentle wave, 6 px")
            << std::vector<QPolygonF>{Wave(10, 60, 40)} << 6.0 << std::vector<double>{};
        QTest::newRow("steep wave, 6 px")
            << std::vector<QPolygonF>{Wave(10, 100, 8)} << 6.0 << std::vector<double>{};
        QTest::newRow("steep wave, 3 px")
            << std::vector<QPolygonF>{Wave(7, 100, 6)} << 3.0 << std::vector<double>{};
        QTest::newRow("flat, 12 px") << std::vector<QPolygonF>{QPolygonF{{20, 50}, {200, 50}, {380, 50}}}
                                     << 12.0 << std::vector<double>{};
        QTest::newRow("two pieces round a gap")
            << std::vector<QPolygonF>{Wave(9, 50, 30, 0, 150), Wave(9, 50, 30, 220, 400)} << 6.0
            << std::vector<double>{};
        // Points at ±1e9 make Outlines deal with segments that start and end far outside Clip;
        // only the middle part should show.
        QTest::newRow("running far off the pane")
            << std::vector<QPolygonF>{QPolygonF{{-1e9, -1e9}, {100, 100}, {200, 60}, {1e9, 1e9}}} << 6.0
            << std::vector<double>{};
        // Dashes and dots as the pen styles give them at 6 px (stretched four times).
        QTest::newRow("gentle wave, dashes")
            << std::vector<QPolygonF>{Wave(10, 60, 40)} << 6.0 << std::vector<double>{32, 16};
        QTest::newRow("steep wave, dash dot")
            << std::vector<QPolygonF>{Wave(10, 100, 8)} << 6.0 << std::vector<double>{32, 12, 8, 12};
        QTest::newRow("flat, dots") << std::vector<QPolygonF>{QPolygonF{{20, 50}, {200, 50}, {380, 50}}}
                                    << 6.0 << std::vector<double>{8, 12};
    }
    void fillCoversWhatTheStrokeCovers() {
        QFETCH(std::vector<QPolygonF>, pieces);
        QFETCH(double, width);
        QFETCH(std::vector<double>, dashes);
        const QImage stroke = Stroked(pieces, width, dashes);
        const QImage band = Filled(pieces, width, dashes);
        // Missed: pixels the stroke covers at least half that the band leaves white. Extra: band
        // pixels the stroke leaves without any ink.
        int covered = 0, missed = 0, filled = 0, extra = 0;
        for (int y = 0; y < Clip.height(); ++y) {
            for (int x = 0; x < Clip.width(); ++x) {
                // Ink runs from 0 (white) to 255 (black). A pixel counts as stroked from 128,
                // about half covered.
                const int ink = 255 - qGray(stroke.pixel(x, y));
                // The band image is binary, so 128 only separates black from white.
                const bool inBand = qGray(band.pixel(x, y)) < 128;
                covered += ink >= 128;
                missed += ink >= 128 && !inBand;
                filled += inBand;
                // A band pixel counts as extra only when the stroke left it nearly white (ink
                // below 8), so the stroke's faint antialiased fringe does not count against the
                // band.
                extra += inBand && ink < 8;
            }
        }
        // Without this, an empty picture would pass both ratio checks with 0 ≤ 0.
        QVERIFY2(covered > 100, "nothing stroked");
        const QString figures = QStringLiteral("%1 of %2 stroked pixels missed, %3 of %4 band pixels extra")
                                    .arg(missed)
                                    .arg(covered)
                                    .arg(extra)
                                    .arg(filled);
        qInfo("%s", qPrintable(figures));
        // Tolerance is 2% by integer division. For example, 5,000 stroked pixels allow 100 missed,
        // and 120 stroked pixels allow only 2.
        QVERIFY2(missed <= covered / 50, qPrintable(figures));
        QVERIFY2(extra <= filled / 50, qPrintable(figures));
    }
};

KORVANE_TEST_MAIN(TestChartPenBand)
#include "tst_ChartPenBand.moc"
