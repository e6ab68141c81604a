/*
 * Exercises CChartControl, a chart widget backed by a grid of cells and drawn with QCustomPlot,
 * from its cell interface to painting and input. The helpers fill the grid cell by cell, count
 * coloured pixels inside the plot area and compare images. Each test builds a fresh control,
 * writes data or settings, then calls Refresh or shows the widget and runs the event loop. It then
 * checks the QCustomPlot objects, the pixels or the emitted signals. The tests reach grid limits,
 * parsing values from text, series per chart type, pen widths, clicks and SelectPart, batched
 * repaints, legend layout, the cursor readout, mouse and key navigation, and ChartSeriesStack's
 * culling of covered faces.
 */
#include "graphs/CChartControl.h"
#include "graphs/ChartBoxSeries.h"
#include "graphs/ChartLineSeries.h"
#include "graphs/ChartSeriesStack.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// Writes the grid one cell at a time through the cell interface: for every column its label, then
// per row the row, its label, the column again and the value (skipped where value is empty).
void Fill(CChartControl& chart, int rows, int columns,
          const std::function<std::optional<double>(int row, int column)>& value) {
    // Cutting the grid to one row first drops every cell below row 1 from an earlier fill. Cells
    // the new fill skips then read as unset, not stale; row 1 keeps its old cells until it is
    // overwritten.
    chart.RowCount(1);
    chart.RowCount(rows);
    chart.ColumnCount(columns);
    for (int column = 1; column <= columns; ++column) {
        chart.Column(column);
        chart.ColumnLabel(QStringLiteral("Column %1").arg(column));
        for (int row = 1; row <= rows; ++row) {
            chart.Row(row);
            // Row labels are tenths, so row 3 is labelled "0.3". rowLabelsLabelTheXAxis looks for
            // that text on the x axis.
            chart.RowLabel(QString::number(row / 10.0, 'f', 1));
            chart.Column(column);
            // An empty optional leaves the cell unwritten, so it reads back as unset. A value goes
            // in as text through std::to_string, with six decimals.
            if (const auto v = value(row, column))
                chart.Data(std::to_string(*v));
        }
    }
}

// Faces and lines of flat series for the stack: `members` series over a 300 x 200 plot, each
// face reaching its floor (areas) or standing round a base (bars), as ChartPixelColumns makes them.
std::vector<ChartFlatPaint> RandomPaints(const QString& kind, int members) {
    // A fixed seed makes every run paint the same faces, so a failure repeats.
    QRandomGenerator random(7);
    std::vector<ChartFlatPaint> paints;
    for (int m = 0; m < members; ++m) {
        ChartFlatPaint paint;
        // The hue steps 29 degrees per member and the value varies too, so neighbouring members
        // differ in colour. Each line is a darker shade of its face.
        paint.faceBrush = QColor::fromHsv(m * 29 % 360, 200, 60 + m * 13 % 180);
        paint.lineColour = paint.faceBrush.color().darker(200);
        // "floors apart" alternates the floor between rows 60 and 170, so odd and even members
        // fill from different heights. The other kinds share row 180.
        const int floor = kind == "floors apart" ? (m % 2 ? 60 : 170) : 180;
        for (int x = 0; x < 300;) {
            // bounded(7) gives 0 to 6, so a wide bucket is 1 to 7 pixels across.
            const int width = kind == "wide buckets" ? 1 + random.bounded(7) : 1;
            const int value = random.bounded(200);
            QRect face;
            // A bar spans from its value to the base row 100: value 40 covers rows 40 to 100, and
            // value 150 covers rows 100 to 150.
            if (kind == "bars round a base")
                face = QRect(QPoint(x, std::min(value, 100)), QPoint(x + width - 1, std::max(value, 100)));
            else
                face =
                    QRect(QPoint(x, std::min(value, floor)), QPoint(x + width - 1, std::max(value, floor)));
            paint.faces.push_back(face);
            if (kind == "lines between")
                paint.lines.push_back(QRect(x, face.top() - 1, width, 3));
            // A wide bucket advances by its width or one less, so neighbours overlap by a column
            // about half the time. A one-pixel face that steps back by one advances nothing, and
            // the next face lands on the same x.
            x += kind == "wide buckets" ? width - random.bounded(2) : width; // overlaps too
        }
        paints.push_back(std::move(paint));
    }
    return paints;
}

QImage PaintAll(const std::vector<ChartFlatPaint>& paints) {
    // The image has the 300 x 200 size the faces assume. Antialiasing is off so faces cover whole
    // pixels and two paintings can match exactly.
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QCPPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ChartFlatPaint& paint : paints)
        paint.Paint(&painter);
    return image;
}

// Sums every face's area, counting an overlapped pixel once per face that covers it. This measures
// how much filling a paint does, not how much is visible.
long FacePixels(const std::vector<ChartFlatPaint>& paints) {
    long pixels = 0;
    for (const ChartFlatPaint& paint : paints)
        for (const QRect& face : paint.faces)
            pixels += static_cast<long>(face.width()) * face.height();
    return pixels;
}

void ShowAndSettle(CChartControl& chart, QSize size = {800, 500}) {
    chart.resize(size);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // The second pass runs anything queued while the first one was handled, before the test reads
    // the plot.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Pixels inside the plot area that carry colour (not white, grey or black): the series' ink.
int InkPixels(CChartControl& chart) {
    // White, greys and black have zero saturation, so a threshold of 60 counts only coloured
    // series ink, not the grid, axes or backdrop. Only pixels inside the axis rect are read.
    const QImage image = chart.Plot()->toPixmap().toImage();
    const QRect area = chart.Plot()->axisRect()->rect();
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (QColor(image.pixel(x, y)).hsvSaturation() > 60)
                ++ink;
        }
    }
    return ink;
}

// Compares only the area the two images share, so images of different sizes count no difference
// outside it.
int DifferentPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
        }
    }
    return count;
}

} // namespace

class TestChartControl : public QObject {
    Q_OBJECT
private slots:
    // A new control holds a 5 x 4 sample grid labelled "R1".."R5" and "C1".."C4", with a value in
    // each cell. Its chart type is 3, the 2D line in everyChartTypeDraws_data.
    void newControlHoldsSampleGrid() {
        CChartControl chart;
        QCOMPARE(chart.RowCount(), 5);
        QCOMPARE(chart.ColumnCount(), 4);
        chart.Row(5);
        chart.Column(4);
        QCOMPARE(chart.RowLabel(), QStringLiteral("R5"));
        QCOMPARE(chart.ColumnLabel(), QStringLiteral("C4"));
        QVERIFY(chart.Data().has_value());
        QCOMPARE(chart.ChartType(), 3);
    }

    void growingKeepsCellsShrinkingDropsThem() {
        CChartControl chart;
        Fill(chart, 3, 2, [](int row, int column) { return row * 10.0 + column; });
        chart.RowCount(100);
        chart.ColumnCount(5);
        chart.Row(3);
        chart.Column(2);
        // Row 3, column 2 from Fill: 3 * 10 + 2.
        QCOMPARE(chart.Data(), std::optional<double>(32));
        QCOMPARE(chart.RowLabel(), QStringLiteral("0.3"));
        QCOMPARE(chart.ColumnLabel(), QStringLiteral("Column 2"));
        chart.Row(100);
        chart.Column(5);
        // Cells added by growing hold neither a value nor labels.
        QCOMPARE(chart.Data(), std::nullopt);
        QCOMPARE(chart.RowLabel(), QString());
        QCOMPARE(chart.ColumnLabel(), QString());

        // Cut to one row and one column, then grown again: the cut cells do not come back.
        chart.RowCount(1);
        chart.ColumnCount(1);
        // The selection, at row 100 and column 5, falls back to 1, 1 when the grid shrinks below
        // it.
        QCOMPARE(chart.Row(), 1);
        QCOMPARE(chart.Column(), 1);
        // Row 1, column 1 survives the cut: 1 * 10 + 1.
        QCOMPARE(chart.Data(), std::optional<double>(11));
        chart.RowCount(3);
        chart.ColumnCount(2);
        chart.Row(3);
        chart.Column(2);
        QCOMPARE(chart.Data(), std::nullopt);
        QCOMPARE(chart.RowLabel(), QString());
        QCOMPARE(chart.ColumnLabel(), QString());
    }

    // After Fill the grid has rows 1 to 6 and columns 1 to 3, so 7 and 4 are each one past the
    // end, and 0 or a negative is below the start.
    void selectionOutsideTheGridThrows_data() {
        QTest::addColumn<bool>("isRow");
        QTest::addColumn<int>("number");
        QTest::newRow("row 0") << true << 0;
        QTest::newRow("row past the end") << true << 7;
        QTest::newRow("negative row") << true << -1;
        QTest::newRow("column 0") << false << 0;
        QTest::newRow("column past the end") << false << 4;
    }
    void selectionOutsideTheGridThrows() {
        QFETCH(bool, isRow);
        QFETCH(int, number);
        CChartControl chart;
        Fill(chart, 6, 3, [](int r, int c) { return r * 10.0 + c; });
        chart.Row(2);
        chart.Column(3);
        if (isRow)
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.Row(number));
        else
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.Column(number));
        // A failed selection leaves the old one in place.
        QCOMPARE(chart.Row(), 2);
        QCOMPARE(chart.Column(), 3);
        // Row 2, column 3: 2 * 10 + 3.
        QCOMPARE(chart.Data(), std::optional<double>(23));
    }

    // Counts from 1 to 32767 are accepted. 0, negative counts and 32768 throw out_of_range.
    void countsAreSixteenBit_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1") << 1 << true;
        QTest::newRow("32767") << 32767 << true;
        QTest::newRow("32768") << 32768 << false;
        QTest::newRow("0") << 0 << false;
        QTest::newRow("-5") << -5 << false;
    }
    void countsAreSixteenBit() {
        QFETCH(int, count);
        QFETCH(bool, accepted);
        CChartControl chart;
        if (accepted) {
            // One at a time: a full 32767 x 32767 grid would take gigabytes.
            chart.RowCount(count);
            QCOMPARE(chart.RowCount(), count);
            // The row count goes back to 1 before the column count grows, so the grid stays one
            // row by count columns.
            chart.RowCount(1);
            chart.ColumnCount(count);
            QCOMPARE(chart.ColumnCount(), count);
        } else {
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.RowCount(count));
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.ColumnCount(count));
            // A rejected count leaves the sample grid's 5 rows and 4 columns.
            QCOMPARE(chart.RowCount(), 5);
            QCOMPARE(chart.ColumnCount(), 4);
        }
    }

    void dataFromText_data() {
        QTest::addColumn<QString>("text");
        // A double column cannot be empty, so NaN marks an unset cell. The test checks it with
        // isnan, because NaN never equals itself.
        QTest::addColumn<double>("value"); // NaN: the cell is unset
        const double unset = std::nan("");
        QTest::newRow("whole") << QStringLiteral("4500") << 4500.0;
        QTest::newRow("decimal point") << QStringLiteral("12.5") << 12.5;
        QTest::newRow("negative") << QStringLiteral("-37") << -37.0;
        QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7.0;
        // Only a whole number with a point as decimal separator counts, with blanks allowed around
        // it. A comma, a word, empty text or a trailing letter clears the cell.
        QTest::newRow("decimal comma") << QStringLiteral("1,5") << unset;
        QTest::newRow("word") << QStringLiteral("abc") << unset;
        QTest::newRow("empty") << QString() << unset;
        QTest::newRow("number then text") << QStringLiteral("12x") << unset;
    }
    void dataFromText() {
        QFETCH(QString, text);
        QFETCH(double, value);
        CChartControl chart;
        chart.Row(2);
        chart.Column(3);
        QVERIFY(chart.Data().has_value()); // a sample value is there before
        // Data takes a std::string, so the QString goes through Latin-1.
        chart.Data(text.toLatin1().toStdString());
        if (std::isnan(value))
            QCOMPARE(chart.Data(), std::nullopt);
        else
            QCOMPARE(chart.Data(), std::optional<double>(value));
    }

    // Each rejected setting throws and leaves the old value: chart type 3, legend location 4, axis
    // 0 tick style 3.
    void unknownSettingsAreRejected() {
        CChartControl chart;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.ChartType(6));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.ChartType(-1));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.LegendLocationType(9));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.LegendHorzAlignment(3));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.BackdropFillStyle(2));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.AxisTickStyle(0, 4));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.WallPenStyle(9));
        // Unlike the calls above, this one is expected to throw out_of_range, not
        // invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.AxisGridMajorPenStyle(2, 0));
        QCOMPARE(chart.ChartType(), 3);
        QCOMPARE(chart.LegendLocationType(), 4);
        QCOMPARE(chart.AxisTickStyle(0), 3);
    }

    void seriesCountFollowsChartType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("series");
        // Every non-XY type gives one series per column.
        for (int type : {3, 2, 1, 0, 5, 4})
            QTest::addRow("type %d, 5 columns", type) << type << 5 << 5;
        // XY (type 16) pairs columns into series: 6 columns give 3 series, 5 give 2 with one
        // column left over, and 1 gives none.
        QTest::newRow("XY, 6 columns") << 16 << 6 << 3;
        QTest::newRow("XY, odd column left over") << 16 << 5 << 2;
        QTest::newRow("XY, 1 column") << 16 << 1 << 0;
    }
    void seriesCountFollowsChartType() {
        QFETCH(int, type);
        QFETCH(int, columns);
        QFETCH(int, series);
        CChartControl chart;
        chart.ChartType(type);
        chart.ColumnCount(columns);
        for (int c = 1; c <= columns; ++c) {
            chart.Column(c);
            chart.ColumnLabel(QStringLiteral("Column %1").arg(c));
        }
        QCOMPARE(chart.SeriesCount(), series);
        chart.Refresh();
        // After a refresh the legend has one entry per series.
        QCOMPARE(chart.Plot()->legend->itemCount(), series);
        if (series > 0) {
            // A series whose column has no label gets no legend entry.
            chart.Column(1);
            chart.ColumnLabel(QString());
            chart.Refresh();
            QCOMPARE(chart.Plot()->legend->itemCount(), series - 1);
        }
        for (int s = 1; s <= series; ++s)
            QVERIFY(chart.SeriesPlottable(s));
        // Asking for the series one past the last throws.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.SeriesPenWidth(series + 1, 20));
    }

    void everyChartTypeDraws_data() {
        QTest::addColumn<int>("type");
        // Each 3D type is paired with the 2D type of the same kind, so the test can show that the
        // 3D drawing differs.
        QTest::addColumn<int>("flatPartner"); // the 2D type the 3D type must look unlike, or -1
        QTest::newRow("2d Line") << 3 << -1;
        QTest::newRow("3d Line") << 2 << 3;
        QTest::newRow("2d Bar") << 1 << -1;
        QTest::newRow("3d Bar") << 0 << 1;
        QTest::newRow("2d Area") << 5 << -1;
        QTest::newRow("3d Area") << 4 << 5;
        QTest::newRow("XY Plot") << 16 << -1;
    }
    void everyChartTypeDraws() {
        QFETCH(int, type);
        QFETCH(int, flatPartner);
        CChartControl chart;
        chart.resize(640, 400);
        // Three columns, the last one shorter: its missing rows are gaps.
        Fill(chart, 40, 3, [](int row, int column) -> std::optional<double> {
            if (column == 3 && row > 25)
                return std::nullopt;
            return 50 + 30 * std::sin(row / 5.0 + column) + 10 * column;
        });
        chart.ChartType(type);
        chart.Refresh();
        const QImage image = chart.Plot()->toPixmap().toImage();
        QVERIFY(!image.isNull());
        // At least 500 coloured pixels inside the plot area mean some series was drawn.
        QVERIFY2(InkPixels(chart) > 500, "no series drawn");
        if (flatPartner >= 0) {
            chart.ChartType(flatPartner);
            chart.Refresh();
            const QImage flat = chart.Plot()->toPixmap().toImage();
            // The 3D image must differ from its 2D partner in more than a twentieth of its pixels.
            // For a 640 x 400 image that is more than 12800.
            QVERIFY2(DifferentPixels(image, flat) > image.width() * image.height() / 20,
                     "the 3D chart looks like its 2D partner");
        }
    }

    // Rows 4, 9 and 10 are unset, and the other rows hold their own number.
    void unsetCellsAreGaps() {
        CChartControl chart;
        Fill(chart, 10, 1, [](int row, int) -> std::optional<double> {
            if (row == 4 || row > 8)
                return std::nullopt;
            return row;
        });
        chart.Refresh();
        auto* line = dynamic_cast<ChartLineSeries*>(chart.SeriesPlottable(1));
        QVERIFY(line);
        // The line series keeps one value per row, ten in all, with NaN at index 3 (row 4) and
        // index 9 (row 10). Index 4 holds row 5's value.
        QCOMPARE(line->Values().size(), std::size_t(10));
        QVERIFY(std::isnan(line->Values()[3]));
        QVERIFY(std::isnan(line->Values()[9]));
        QCOMPARE(line->Values()[4], 5.0);

        // As 2D bars (type 1) only the seven set cells become boxes.
        chart.ChartType(1);
        chart.Refresh();
        auto* bars = dynamic_cast<ChartBoxSeries*>(chart.SeriesPlottable(1));
        QVERIFY(bars);
        QCOMPARE(bars->BoxCount(), std::size_t(7));
    }

    void penWidthReachesEverySeries_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("pixels");
        // A pen width of 10 or less draws a zero-width (hairline) pen. Above that, the width is
        // divided by 10 to give pixels: 20 gives 2, 60 gives 6.
        QTest::newRow("line, 0: hairline") << 3 << 0 << 0.0;
        QTest::newRow("line, 1: hairline") << 3 << 1 << 0.0;
        QTest::newRow("line, 10: hairline") << 3 << 10 << 0.0;
        QTest::newRow("line, 20") << 3 << 20 << 2.0;
        QTest::newRow("line, 60") << 3 << 60 << 6.0;
        QTest::newRow("XY, 40") << 16 << 40 << 4.0;
        QTest::newRow("3d bar, 30") << 0 << 30 << 3.0;
        QTest::newRow("3d area, 50") << 4 << 50 << 5.0;
    }
    void penWidthReachesEverySeries() {
        QFETCH(int, type);
        QFETCH(int, width);
        QFETCH(double, pixels);
        CChartControl chart;
        Fill(chart, 20, 6, [](int row, int column) { return row * column; });
        chart.ChartType(type);
        for (int s = 1; s <= chart.SeriesCount(); ++s)
            chart.SeriesPenWidth(s, width);
        chart.Refresh();
        for (int s = 1; s <= chart.SeriesCount(); ++s) {
            QCOMPARE(chart.SeriesPenWidth(s), width);
            QCOMPARE(chart.SeriesPlottable(s)->pen().widthF(), pixels);
        }
        // A series added later starts as a hairline.
        chart.ColumnCount(8);
        QCOMPARE(chart.SeriesPenWidth(chart.SeriesCount()), 0);
    }

    // 3000 rows are more than the plot's pixel columns, so one pixel column holds several samples.
    void thickerPensDrawMoreInk_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rows");
        QTest::newRow("line, fewer rows than pixels") << 3 << 200;
        QTest::newRow("line, more rows than pixels") << 3 << 3000;
        QTest::newRow("XY") << 16 << 300;
    }
    void thickerPensDrawMoreInk() {
        QFETCH(int, type);
        QFETCH(int, rows);
        CChartControl chart;
        chart.resize(640, 400);
        chart.ChartType(type);
        Fill(chart, rows, 2, [](int row, int column) {
            return column == 1 ? std::sin(row / 8.0) + row / 1000.0
                               : std::cos(row / 8.0) + 0.3 * std::sin(row / 3.0);
        });
        int previous = 0;
        // Width 1 is a hairline. Each wider pen must ink more pixels than the width before it.
        for (int width : {1, 20, 30, 40, 50, 60}) {
            chart.SeriesPenWidth(1, width);
            chart.Refresh();
            const int ink = InkPixels(chart);
            QVERIFY2(ink > previous, qPrintable(QStringLiteral("width %1 is not thicker").arg(width)));
            previous = ink;
        }
    }

    void clickOnPointEmitsPointSelected_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("row");
        // The returned position is the point's top, so for bars the click moves a few pixels down
        // to land inside the box.
        QTest::addColumn<int>("below"); // pixels below the point's top, to land inside a bar
        QTest::newRow("2d line") << 3 << 2 << 4 << 0;
        QTest::newRow("2d line, last row") << 3 << 3 << 12 << 0;
        QTest::newRow("2d line, thick pen") << 3 << 1 << 7 << 2;
        QTest::newRow("3d line") << 2 << 1 << 5 << 0;
        QTest::newRow("2d bar") << 1 << 2 << 6 << 6;
        QTest::newRow("3d bar") << 0 << 1 << 9 << 6;
        QTest::newRow("2d area") << 5 << 3 << 3 << 0;
        QTest::newRow("XY") << 16 << 1 << 8 << 0;
        QTest::newRow("2d line, more rows than pixels") << 3 << 2 << 1500 << 0;
    }
    void clickOnPointEmitsPointSelected() {
        QFETCH(int, type);
        QFETCH(int, series);
        QFETCH(int, row);
        QFETCH(int, below);
        CChartControl chart;
        // Series far apart; XY: column 1 (X) runs along, column 2 (Y) rises and falls.
        const int rows = std::max(12, row);
        Fill(chart, rows, 3,
             [&](int r, int c) { return type == 16 && c == 1 ? r * 3.0 : 100.0 * c + 5 * (r % 3); });
        chart.ChartType(type);
        // A 60 pen (6 pixels) on series 1 makes sure the thick line still hits the right point.
        chart.SeriesPenWidth(1, 60);
        ShowAndSettle(chart);
        QList<QList<int>> reported;
        connect(&chart, &CChartControl::PointSelected, this, [&](int s, int p, int flags, int* cancel) {
            // A null cancel pointer is recorded as -1.
            reported.append({s, p, flags, cancel ? *cancel : -1});
        });
        const auto position = chart.DataPointPosition(series, row);
        QVERIFY(position);
        QTest::mouseClick(chart.Plot(), Qt::LeftButton, Qt::NoModifier,
                          position->toPoint() + QPoint(0, below));
        QCOMPARE(reported.size(), 1);
        // Where rows are denser than pixels a click hits the point at the pointer or a neighbour.
        const int tolerance = rows > 1000 ? 3 : 0;
        QCOMPARE(reported.front()[0], series);
        QVERIFY2(std::abs(reported.front()[1] - row) <= tolerance,
                 qPrintable(QString::number(reported.front()[1])));
        // The click reports flags 0 and a cancel value of 0, and the control keeps the reported
        // point as its selection.
        QCOMPARE(reported.front()[2], 0);
        QCOMPARE(reported.front()[3], 0);
        QCOMPARE(chart.SelectedSeries(), series);
        QCOMPARE(chart.SelectedDataPoint(), reported.front()[1]);
    }

    void clicksNeedPointSelection_data() {
        QTest::addColumn<bool>("allowSelections");
        QTest::addColumn<bool>("allowSeriesSelection");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("selections not allowed") << false << false << Qt::LeftButton;
        QTest::newRow("series selection on") << true << true << Qt::LeftButton;
        // Here a click must report nothing: with selections off, with series selection on, or with
        // the right button. The selected point stays 0.
        QTest::newRow("right button") << true << false << Qt::RightButton;
    }
    void clicksNeedPointSelection() {
        QFETCH(bool, allowSelections);
        QFETCH(bool, allowSeriesSelection);
        QFETCH(Qt::MouseButton, button);
        CChartControl chart;
        Fill(chart, 10, 1, [](int r, int) { return r; });
        chart.AllowSelections(allowSelections);
        chart.AllowSeriesSelection(allowSeriesSelection);
        ShowAndSettle(chart);
        int reported = 0;
        connect(&chart, &CChartControl::PointSelected, this, [&] { ++reported; });
        QTest::mouseClick(chart.Plot(), button, Qt::NoModifier, chart.DataPointPosition(1, 5)->toPoint());
        QCOMPARE(reported, 0);
        QCOMPARE(chart.SelectedDataPoint(), 0);
    }

    // A flat line at 5 on a 0 to 100 scale, clicked 60 pixels above a point, is too far from the
    // series to select it.
    void clickAwayFromSeriesSelectsNothing() {
        CChartControl chart;
        Fill(chart, 10, 1, [](int, int) { return 5.0; });
        chart.Refresh();
        chart.Plot()->yAxis->setRange(0, 100);
        ShowAndSettle(chart);
        int reported = 0;
        connect(&chart, &CChartControl::PointSelected, this, [&] { ++reported; });
        const QPointF point = *chart.DataPointPosition(1, 5);
        QTest::mouseClick(chart.Plot(), Qt::LeftButton, Qt::NoModifier, (point - QPointF(0, 60)).toPoint());
        QCOMPARE(reported, 0);
    }

    void cancelKeepsPreviousSelection() {
        CChartControl chart;
        Fill(chart, 10, 1, [](int r, int) { return r; });
        ShowAndSettle(chart);
        chart.SelectPart(CChartControl::PartDataPoint, 1, 2, 0, 0);
        // The handler vetoes the click by setting cancel, so the selection stays on point 2 from
        // SelectPart instead of moving to 8.
        connect(&chart, &CChartControl::PointSelected, this, [](int, int, int, int* cancel) { *cancel = 1; });
        QTest::mouseClick(chart.Plot(), Qt::LeftButton, Qt::NoModifier,
                          chart.DataPointPosition(1, 8)->toPoint());
        QCOMPARE(chart.SelectedDataPoint(), 2);
    }

    void selectPartHighlightsWithoutNotifying() {
        CChartControl chart;
        Fill(chart, 300, 2, [](int r, int c) { return r * c; });
        ShowAndSettle(chart);
        int reported = 0;
        connect(&chart, &CChartControl::PointSelected, this, [&] { ++reported; });
        // SelectPart sets the selection without emitting PointSelected, even after events run.
        chart.SelectPart(CChartControl::PartDataPoint, 2, 51, 0, 0);
        QCoreApplication::processEvents();
        QCOMPARE(reported, 0);
        QCOMPARE(chart.SelectedSeries(), 2);
        QCOMPARE(chart.SelectedDataPoint(), 51);
        // The highlight: a marker on the overlay layer, on the point.
        QCPGraph* marker = nullptr;
        for (int i = 0; i < chart.Plot()->graphCount(); ++i) {
            if (chart.Plot()->graph(i)->layer()->name() == QStringLiteral("overlay"))
                marker = chart.Plot()->graph(i);
        }
        QVERIFY(marker);
        QCOMPARE(marker->dataCount(), 1);
        QCOMPARE(marker->data()->at(0)->key, 51.0);
        // The marker sits at key 51 (the row) and value 102, series 2's cell 51 * 2.
        QCOMPARE(marker->data()->at(0)->value, 102.0);
        QVERIFY(marker->visible());
        QVERIFY(!marker->scatterStyle().isNone());
    }

    void selectPartRejectsWhatItCannotSelect() {
        CChartControl chart;
        // The part code 3 is rejected as unsupported (invalid_argument). With code 7, series 5 on
        // the four-column sample grid, point 6 past its 5 rows, and point 0 are each out of range.
        // The selection stays empty.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, chart.SelectPart(3, 1, 1, 0, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.SelectPart(7, 5, 1, 0, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.SelectPart(7, 1, 6, 0, 0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, chart.SelectPart(7, 1, 0, 0, 0));
        QCOMPARE(chart.SelectedSeries(), 0);
    }

    void selectionFollowsAShrinkingGrid() {
        CChartControl chart;
        // On the 5 x 4 sample grid, series 4 point 5 is valid. Cutting to 3 rows drops the point
        // and resets it to 0.
        chart.SelectPart(7, 4, 5, 0, 0);
        chart.RowCount(3);
        QCOMPARE(chart.SelectedDataPoint(), 0);
        chart.SelectPart(7, 4, 2, 0, 0);
        // XY pairs the 4 columns into 2 series, so series 4 no longer exists and the selected
        // series resets to 0.
        chart.ChartType(16); // two series now
        QCOMPARE(chart.SelectedSeries(), 0);
    }

    void manyWritesCauseOnePaint() {
        CChartControl chart;
        ShowAndSettle(chart);
        int replots = 0;
        connect(chart.Plot(), &QCustomPlot::afterReplot, this, [&] { ++replots; });
        // Three redraws of the model in one turn: clearing, then two laps.
        for (int redraw = 0; redraw < 3; ++redraw) {
            chart.RowCount(1);
            Fill(chart, 2000, 2 * (redraw + 1), [](int r, int c) { return r + c; });
            for (int s = 1; s <= chart.SeriesCount(); ++s)
                chart.SeriesPenWidth(s, 40);
        }
        QCOMPARE(replots, 0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Once the loop runs, the three fills with 2, 4 and 6 columns cause one replot, and its
        // legend shows the last fill's 6 series.
        QCOMPARE(replots, 1);
        QCOMPARE(chart.Plot()->legend->itemCount(), 6);
    }

    void hiddenControlDrawsWhenShown() {
        CChartControl chart;
        int replotsWithData = 0;
        connect(chart.Plot(), &QCustomPlot::afterReplot, this, [&] {
            // Counts only replots that show the three filled series, not ones of the sample grid.
            if (chart.Plot()->legend->itemCount() == 3)
                ++replotsWithData;
        });
        Fill(chart, 50, 3, [](int r, int c) { return r * c; });
        QCoreApplication::processEvents();
        // While hidden, the control does not replot with the data, even after events run.
        QCOMPARE(replotsWithData, 0);
        ShowAndSettle(chart);
        QVERIFY(replotsWithData >= 1);
    }

    void legendListsColumnLabels_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("line") << 3
                              << QStringList{QStringLiteral("Column 1"), QStringLiteral("Column 2"),
                                             QStringLiteral("Column 3"), QStringLiteral("Column 4")};
        QTest::newRow("3d area") << 4
                                 << QStringList{QStringLiteral("Column 1"), QStringLiteral("Column 2"),
                                                QStringLiteral("Column 3"), QStringLiteral("Column 4")};
        // XY lists the odd columns: each pair's series takes the label of its first column.
        QTest::newRow("XY") << 16 << QStringList{QStringLiteral("Column 1"), QStringLiteral("Column 3")};
    }
    void legendListsColumnLabels() {
        QFETCH(int, type);
        QFETCH(QStringList, names);
        CChartControl chart;
        Fill(chart, 5, 4, [](int r, int c) { return r + c; });
        chart.ChartType(type);
        chart.LegendLocationType(4);
        chart.LegendHorzAlignment(0);
        ShowAndSettle(chart);
        QCPLegend* legend = chart.Plot()->legend;
        QStringList shown;
        for (int i = 0; i < legend->itemCount(); ++i)
            shown << qobject_cast<QCPPlottableLegendItem*>(legend->item(i))->plottable()->name();
        QCOMPARE(shown, names);
        QVERIFY(legend->visible());
        // Location 4 puts the legend to the right of the axis rect.
        QVERIFY(legend->outerRect().left() >= chart.Plot()->axisRect()->outerRect().right());

        chart.ShowLegend(false);
        chart.Refresh();
        QVERIFY(!legend->visible());
        // Hiding the legend takes it out of the layout, so it leaves no space behind.
        QVERIFY(!legend->layout());
    }

    void legendPlaces_data() {
        QTest::addColumn<int>("location");
        QTest::newRow("left") << 3;
        QTest::newRow("right") << 4;
        QTest::newRow("top") << 1;
        QTest::newRow("bottom") << 6;
        QTest::newRow("top left, inside") << 0;
    }
    void legendPlaces() {
        QFETCH(int, location);
        CChartControl chart;
        chart.LegendLocationType(location);
        ShowAndSettle(chart);
        const QRect legend = chart.Plot()->legend->outerRect();
        const QRect plot = chart.Plot()->axisRect()->rect();
        switch (location) {
        case 3:
            QVERIFY(legend.right() <= chart.Plot()->axisRect()->outerRect().left());
            break;
        case 4:
            QVERIFY(legend.left() >= chart.Plot()->axisRect()->outerRect().right());
            break;
        case 1:
            QVERIFY(legend.bottom() <= chart.Plot()->axisRect()->outerRect().top());
            break;
        case 6:
            QVERIFY(legend.top() >= chart.Plot()->axisRect()->outerRect().bottom());
            break;
        default:
            // Location 0 puts the legend inside the plot area: a point two pixels in from its
            // top-left corner lies in the axis rect.
            QVERIFY(plot.contains(legend.topLeft() + QPoint(2, 2)));
        }
        // Moving it back and forth keeps one legend and one plot.
        chart.LegendLocationType(4);
        chart.Refresh();
        chart.LegendLocationType(location);
        chart.Refresh();
        // Moving the legend away and back leaves exactly one axis rect, and the 4 entries of the
        // sample grid's series.
        QCOMPARE(chart.Plot()->axisRectCount(), 1);
        QCOMPARE(chart.Plot()->legend->itemCount(), 4);
    }

    // A legend longer than the chart ends with a line counting the series left out, inside the
    // chart; when the series go, so do their entries.
    void longLegendFitsAndShrinks() {
        CChartControl chart;
        ShowAndSettle(chart, {800, 400});
        Fill(chart, 20, 60, [](int r, int c) { return r + c; });
        chart.Refresh();
        QCPLegend* legend = chart.Plot()->legend;
        const int shown = legend->itemCount();
        QVERIFY(shown >= 2 && shown < 60);
        // 60 entries cannot fit in 400 pixels, so the legend shows fewer. Its last item is not a
        // series entry but the line counting the series left out.
        QVERIFY(!qobject_cast<QCPPlottableLegendItem*>(legend->item(shown - 1)));
        for (int i = 0; i < shown - 1; ++i)
            QCOMPARE(qobject_cast<QCPPlottableLegendItem*>(legend->item(i))->plottable()->name(),
                     QStringLiteral("Column %1").arg(i + 1));
        // An immediate replot lays the legend out before its rectangle is checked against the
        // plot's.
        chart.Plot()->replot(QCustomPlot::rpImmediateRefresh);
        QVERIFY(legend->outerRect().bottom() <= chart.Plot()->rect().bottom());

        // Refilling with 3 columns leaves 3 entries in 3 rows, and the count line is gone with the
        // series it counted.
        Fill(chart, 20, 3, [](int r, int c) { return r * c; });
        chart.Refresh();
        QCOMPARE(legend->itemCount(), 3);
        QCOMPARE(legend->rowCount(), 3);
    }

    void axisAndWallStyles() {
        CChartControl chart;
        // A grid pen style of 0 and a tick style of 0 on axis 0 hide that axis's grid and ticks.
        // Axis 1, the y axis, keeps both.
        chart.AxisGridMajorPenStyle(0, 0);
        chart.AxisTickStyle(0, 0);
        // Wall pen style 0 hides the top and right axes. Style 1 shows them, closing a box round
        // the plot.
        chart.WallPenStyle(0);
        chart.Refresh();
        QCustomPlot* plot = chart.Plot();
        QVERIFY(!plot->xAxis->grid()->visible());
        QCOMPARE(plot->xAxis->tickLengthIn() + plot->xAxis->tickLengthOut(), 0);
        QVERIFY(plot->xAxis->tickLabels()); // the row labels stay
        QVERIFY(plot->yAxis->grid()->visible());
        QVERIFY(plot->yAxis->tickLengthIn() + plot->yAxis->tickLengthOut() > 0);
        QVERIFY(!plot->xAxis2->visible());
        QVERIFY(!plot->yAxis2->visible());

        chart.WallPenStyle(1);
        chart.Refresh();
        QVERIFY(plot->xAxis2->visible());
        QVERIFY(plot->yAxis2->visible());
    }

    void rowLabelsLabelTheXAxis() {
        CChartControl chart;
        Fill(chart, 6, 1, [](int r, int) { return r; });
        chart.Refresh();
        QCustomPlot* plot = chart.Plot();
        const QVector<QString> labels = plot->xAxis->tickVectorLabels();
        // The x axis shows the row labels, such as "0.3", in place of the row numbers.
        QVERIFY(labels.contains(QStringLiteral("0.3")));
        QVERIFY(!labels.contains(QStringLiteral("3")));
    }

    void backdrops() {
        CChartControl chart;
        chart.BackdropFillColor(QColor(255, 255, 255));
        chart.BackdropFillStyle(1);
        chart.PlotBackdropFillColor(QColor(10, 20, 30));
        chart.PlotBackdropFillStyle(1);
        chart.resize(400, 300);
        chart.Refresh();
        const QImage image = chart.Plot()->toPixmap().toImage();
        // Pixel (1, 1) lies outside the plot area, so it shows the control's backdrop.
        QCOMPARE(QColor(image.pixel(1, 1)), QColor(255, 255, 255));
        const QRect plot = chart.Plot()->axisRect()->rect();
        // A pixel just inside the bottom-left of the axis rect shows the plot backdrop.
        QCOMPARE(QColor(image.pixel(plot.left() + 2, plot.bottom() - 2)), QColor(10, 20, 30));
    }

    // As a child widget, the control keeps the geometry it was given, takes focus and hides like
    // any widget.
    void hostsLikeAWidget() {
        QWidget window;
        auto* chart = new CChartControl(&window);
        chart->setGeometry(10, 20, 300, 200);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(chart->geometry(), QRect(10, 20, 300, 200));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        chart->setFocus();
        QTRY_VERIFY(chart->hasFocus());
        chart->setVisible(false);
        QVERIFY(!chart->isVisible());
    }

    // Readings of a small fixture against numbers worked out by hand: series A
    // 3 7 1 9 4 6 and series B 10 20 30 40 50 60 halved, both at 0.0, 0.1 ... 0.5 s.
    void cursorReadoutAndTwoCursorStatistics() {
        CChartControl chart;
        chart.ColumnCount(2);
        // Both series share six keys, 0.1 s apart.
        const auto keys =
            std::make_shared<const std::vector<double>>(std::vector<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5});
        const auto a = std::make_shared<const std::vector<double>>(std::vector<double>{3, 7, 1, 9, 4, 6});
        const auto b =
            std::make_shared<const std::vector<double>>(std::vector<double>{10, 20, 30, 40, 50, 60});
        chart.ColumnSeries(1, ChartValues::Of(a), 6, keys);
        // The trailing 0.5 scales series B, so its cells read 5, 10 ... 30.
        chart.ColumnSeries(2, ChartValues::Of(b), 6, keys, 0.5);
        chart.SeriesNames({{"S1 Lap 1", "RPM"}, {"S1 Lap 2", "Speed"}}, true);
        ShowAndSettle(chart);

        // One cursor at 0.1 s reads A's second sample (7) and B's halved 20 (10). With one cursor
        // there is no mean.
        chart.ShowCursors(0.1, std::nullopt);
        QVERIFY(chart.Readout()->isVisible());
        QTRY_VERIFY(!chart.Plot()->legend->visible()); // the readout lists the series instead
        const std::vector<ChartReadoutRow>& rows = chart.ReadoutRows();
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[0].lap, QStringLiteral("S1 Lap 1"));
        QCOMPARE(rows[1].channel, QStringLiteral("Speed"));
        QCOMPARE(rows[0].reading.first, std::optional<double>(7));
        QCOMPARE(rows[1].reading.first, std::optional<double>(10));
        QCOMPARE(rows[0].reading.mean, std::optional<double>());

        // Between samples the nearest counts; past the last sample and a half there is none.
        chart.ShowCursors(0.26, std::nullopt);
        QCOMPARE(chart.ReadoutRows()[0].reading.first, std::optional<double>(9));
        chart.ShowCursors(0.56, std::nullopt);
        QCOMPARE(chart.ReadoutRows()[0].reading.first, std::optional<double>());

        // Between 0.1 and 0.4, A has 7, 1, 9 and 4: low 1, high 9, and 4 at the second cursor. B
        // has 10, 15, 20 and 25: low 10, high 25, mean 17.5.
        chart.ShowCursors(0.1, 0.4);
        const ChartReading& first = chart.ReadoutRows()[0].reading;
        QCOMPARE(first.second, std::optional<double>(4));
        QCOMPARE(first.low, std::optional<double>(1));
        QCOMPARE(first.high, std::optional<double>(9));
        QCOMPARE(first.mean, std::optional<double>(5.25)); // (7 + 1 + 9 + 4) / 4
        const ChartReading& second = chart.ReadoutRows()[1].reading;
        QCOMPARE(second.low, std::optional<double>(10));
        QCOMPARE(second.high, std::optional<double>(25));
        QCOMPARE(second.mean, std::optional<double>(17.5));
        QTreeWidget* table = chart.Readout()->Table();
        // Column 4 shows the change from the first to the second cursor: 4 - 7 = -3. The title
        // gives the 0.3 s span.
        QCOMPARE(table->topLevelItem(0)->text(4), ChartReadout::Number(-3.0)); // the change, 7 to 4
        QVERIFY(chart.Readout()->Title()->text().contains(QStringLiteral("0.3 s")));
        // The cursors the wrong way round read the same span.
        chart.ShowCursors(0.4, 0.1);
        QCOMPARE(chart.ReadoutRows()[0].reading.mean, std::optional<double>(5.25));
        // Reversed, the statistics are the same but the change flips sign, from 4 back to 7: +3.
        QCOMPARE(table->topLevelItem(0)->text(4), ChartReadout::Number(3.0));
        // Back to one cursor: one value per series, and no statistics columns left over.
        chart.ShowCursors(0.2, std::nullopt);
        // With one cursor the table keeps three columns. Column 2 shows A at 0.2 s, which is 1.
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->topLevelItem(0)->text(2), ChartReadout::Number(1.0));
    }

    // The mouse and keys as a user has them: click, Shift+click, arrows and Escape for the
    // cursors; wheel, drag, Shift-drag, +, - and Home for the time range.
    void mouseAndKeysMoveCursorsAndTimeRange() {
        CChartControl chart;
        chart.ColumnCount(1);
        // 101 samples from 0 to 10 s, 0.1 s apart, with values repeating 0 to 6.
        std::vector<double> times(101);
        std::vector<double> values(101);
        for (int i = 0; i <= 100; ++i) {
            times[static_cast<std::size_t>(i)] = i / 10.0;
            values[static_cast<std::size_t>(i)] = i % 7;
        }
        chart.ColumnSeries(1, ChartValues::Of(std::make_shared<const std::vector<double>>(values)), 101,
                           std::make_shared<const std::vector<double>>(times));
        ShowAndSettle(chart);
        QList<QPair<double, double>> ranges;
        connect(&chart, &CChartControl::TimeRangeChanged, this, [&](double low, double high) {
            ranges.append({low, high});
        });
        QCustomPlot* plot = chart.Plot();
        // The pixel for a time, at the vertical middle of the axis rect. It follows the axis as it
        // is now, so it is read again after any layout change.
        const auto pixelOf = [&](double time) {
            return QPoint(static_cast<int>(std::lround(plot->xAxis->coordToPixel(time))),
                          plot->axisRect()->rect().center().y());
        };

        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, pixelOf(2.02));
        // A click at 2.02 s puts cursor 1 on the nearest sample, 2.0.
        QCOMPARE(chart.CursorTime(1), std::optional<double>(2.0)); // on the nearest sample
        QTRY_VERIFY(chart.Readout()->isVisible() && !plot->legend->visible());
        // Showing the readout narrows the plot, so pixels map to other times until the layout runs
        // again.
        QCoreApplication::processEvents(); // the plot, narrowed for the readout, lays out again
        QTest::mouseClick(plot, Qt::LeftButton, Qt::ShiftModifier, pixelOf(5.0));
        QCOMPARE(chart.CursorTime(2), std::optional<double>(5.0));
        // The right arrow moves cursor 1 one sample on, from 2.0 to 2.1.
        QTest::keyClick(plot, Qt::Key_Right);
        QCOMPARE(chart.CursorTime(1), std::optional<double>(2.1));
        // Escape removes cursor 2 and leaves cursor 1 in place.
        QTest::keyClick(plot, Qt::Key_Escape);
        QCOMPARE(chart.CursorTime(2), std::optional<double>());
        QVERIFY(chart.CursorTime(1).has_value());
        QVERIFY(ranges.isEmpty()); // cursors leave the time range alone
        QCoreApplication::processEvents();

        const auto [low, high] = chart.TimeRange();
        const QPoint at = pixelOf(2.5);
        // One wheel step (120) upward zooms in: the span shrinks by more than 15 percent and one
        // TimeRangeChanged is emitted.
        QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(plot, &wheel);
        auto [zoomedLow, zoomedHigh] = chart.TimeRange();
        QVERIFY(zoomedHigh - zoomedLow < (high - low) * 0.85);
        // Round the pointer: the time under it stays where it was.
        QVERIFY(std::abs(plot->xAxis->pixelToCoord(at.x()) - 2.5) < 0.05);
        QCOMPARE(ranges.size(), 1);

        // A drag pans: the time under the pointer follows it.
        const QPoint grip = pixelOf(4);
        // Dragging 100 pixels left must bring the grabbed time to the drop point, within 0.05 s.
        const QPoint dropped = grip + QPoint(-100, 0);
        const double grabbed = plot->xAxis->pixelToCoord(grip.x());
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(dropped), plot->mapToGlobal(QPointF(dropped)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, dropped);
        QVERIFY(std::abs(plot->xAxis->pixelToCoord(dropped.x()) - grabbed) < 0.05);
        QCOMPARE(chart.CursorTime(1), std::optional<double>(2.1)); // a drag is no click

        // Shift-drag zooms to the rectangle.
        const QPoint from = pixelOf(3);
        // The 40-pixel vertical offset of the band does not change the time range, which becomes 3
        // to 4 s.
        const QPoint to = pixelOf(4) + QPoint(0, 40);
        QTest::mousePress(plot, Qt::LeftButton, Qt::ShiftModifier, from);
        QMouseEvent band(QEvent::MouseMove, QPointF(to), plot->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(plot, &band);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::ShiftModifier, to);
        const auto [boxLow, boxHigh] = chart.TimeRange();
        QVERIFY(std::abs(boxLow - 3) < 0.05 && std::abs(boxHigh - 4) < 0.05);

        // Home shows everything; + and - zoom round the middle.
        QTest::keyClick(plot, Qt::Key_Home);
        QCOMPARE(chart.TimeRange(), std::make_pair(low, high));
        QTest::keyClick(plot, Qt::Key_Plus);
        std::tie(zoomedLow, zoomedHigh) = chart.TimeRange();
        QVERIFY(zoomedHigh - zoomedLow < high - low);
        QTest::keyClick(plot, Qt::Key_Minus);
        std::tie(zoomedLow, zoomedHigh) = chart.TimeRange();
        // Minus undoes plus: the span returns to the full span within 1e-9.
        QVERIFY(std::abs((zoomedHigh - zoomedLow) - (high - low)) < 1e-9);
        // A redraw keeps the zoom.
        QTest::keyClick(plot, Qt::Key_Plus);
        const auto kept = chart.TimeRange();
        chart.ShowLegend(false);
        chart.Refresh();
        // Refreshing after hiding the legend leaves the zoomed range as it was.
        QCOMPARE(chart.TimeRange(), kept);
    }

    // Ctrl+wheel zooms the values in only as far as the data can show: however often the wheel
    // turns, the scale stops, and the line still crosses the pane from edge to edge.
    void deepValueZoomStopsAndKeepsTheLine() {
        CChartControl chart;
        chart.ColumnCount(1);
        // 20000 samples 0.01 s apart, on a slow sine between 5000 and 15000.
        constexpr int Count = 20000;
        std::vector<double> times(Count);
        std::vector<double> values(Count);
        for (int i = 0; i < Count; ++i) {
            times[static_cast<std::size_t>(i)] = i / 100.0;
            values[static_cast<std::size_t>(i)] = 10000 + 5000 * std::sin(i / 1500.0);
        }
        chart.ColumnSeries(1, ChartValues::Of(std::make_shared<const std::vector<double>>(values)), Count,
                           std::make_shared<const std::vector<double>>(times));
        ShowAndSettle(chart);
        QCustomPlot* plot = chart.Plot();
        const double home = plot->yAxis->range().size();
        const QPoint at = plot->axisRect()->rect().center();
        // 200 Ctrl+wheel steps at the centre.
        for (int turn = 0; turn < 200; ++turn) {
            QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(plot, &wheel);
        }
        const double zoomed = plot->yAxis->range().size();
        // The value scale must shrink below a thousandth of its home size, yet stop above a
        // billionth.
        QVERIFY2(zoomed < home / 1000, qPrintable(QString::number(zoomed)));
        QVERIFY2(zoomed > home * 1e-9, qPrintable(QString::number(zoomed))); // 0.8^200 would be 4e-20
        plot->replot();
        // The line's ink reaches every pixel row of the pane where it crosses it (the edge rows
        // carry the axes).
        const QImage image = plot->toPixmap().toImage();
        // The top and bottom pixel rows carry the axes, so they are left out.
        const QRect area = plot->axisRect()->rect().adjusted(0, 1, 0, -1);
        int inkedRows = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            bool ink = false;
            for (int x = area.left(); x <= area.right() && !ink; ++x)
                ink = QColor(image.pixel(x, y)).hsvSaturation() > 60;
            inkedRows += ink ? 1 : 0;
        }
        // Every remaining pixel row must contain coloured ink: zoomed in, the line still crosses
        // the whole height of the pane.
        QCOMPARE(inkedRows, area.height());
    }

    // Opaque faces painted together leave out what later faces cover: the same picture, each
    // pixel filled about once instead of once per series.
    void stackedFacesPaintTheSamePicture_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"areas over one floor", "bars round a base", "floors apart", "wide buckets", "lines between"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void stackedFacesPaintTheSamePicture() {
        QFETCH(QString, kind);
        // 40 members over the same 300 x 200 area, overlapping heavily.
        const std::vector<ChartFlatPaint> whole = RandomPaints(kind, 40);
        std::vector<ChartFlatPaint> stacked = whole;
        // LeaveOutCovered trims the copy in place. Painted, it must match the untrimmed picture
        // pixel for pixel.
        ChartSeriesStack::LeaveOutCovered(stacked);
        QCOMPARE(PaintAll(stacked), PaintAll(whole));
        // Pixels the faces reach, counted once.
        std::set<std::pair<int, int>> reached;
        for (const ChartFlatPaint& paint : whole)
            for (const QRect& face : paint.faces)
                for (int x = face.left(); x <= face.right(); ++x)
                    for (int y = face.top(); y <= face.bottom(); ++y)
                        reached.insert({x, y});
        const long once = static_cast<long>(reached.size());
        // With floors apart, the trimmed faces need only come in under a quarter of the untrimmed
        // fill. Every other kind must fill exactly the pixels reached, once each.
        if (kind == "floors apart")
            QVERIFY(FacePixels(stacked) < FacePixels(whole) / 4);
        else
            QCOMPARE(FacePixels(stacked), once);
        // The untrimmed fill is over ten times the pixels reached, so there is heavy overlap for
        // the trimming to remove.
        QVERIFY(FacePixels(whole) > 10 * once);
    }
};

KORVANE_TEST_MAIN(TestChartControl)
#include "tst_ChartControl.moc"
