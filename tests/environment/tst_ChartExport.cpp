// File ▸ Export Chart…, Edit ▸ Copy Chart and File ▸ Export Data… on a real graph window of the
// main window, with the bundled samples: the files exist, open, and the CSV holds the session
// file's own numbers.
#include "dialogs/frmChartImageSize.h"
#include "environment/EnvironmentFixture.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphWindow.h"
#include "platform/TextCodec.h"
#include "session/CLap.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QtTest>
#include <qcustomplot.h>

using Fixture = EnvironmentFixture;

namespace {

void ClickEntry(CListBox& list, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect rect = list.visualItemRect(list.item(index));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, rect.center());
}

// Splits CSV text without quoted fields into rows of cells.
std::vector<QStringList> Rows(const std::string& csv) {
    std::vector<QStringList> rows;
    for (const QString& line : QString::fromStdString(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows.push_back(line.split(','));
    return rows;
}

// Qualifying with laps 1 and 3 drawn in RPM and Speed, its graph window active.
CGraph& DrawTwoLaps(Fixture& f) {
    f.Load("Qualifying.CDR");
    frmEnvironment& panel = f.Panel();
    ClickEntry(*panel.lstChannels, 2);                      // RPM
    ClickEntry(*panel.lstChannels, 3, Qt::ControlModifier); // Speed
    ClickEntry(*panel.lstLaps, 1);
    ClickEntry(*panel.lstLaps, 3, Qt::ControlModifier);
    CGraph& graph = f.Environment().GraphManager().GetActiveGraph();
    f.window->mdiArea->setActiveSubWindow(dynamic_cast<QMdiSubWindow*>(graph.GraphForm()));
    return graph;
}

// Qualifying with its first channel named like a formula, and "=1+2" logged as the RPM of data
// row 200, the fourth sample from where the laps begin (row 197).
std::string FormulaSession(const Fixture& f) {
    std::string text = TestSupport::ReadBytes(f.sessions / "Qualifying.CDR");
    const std::string names = "\r\nSteering Throttle RPM";
    std::size_t at = text.find(names);
    text.replace(at, names.size(), "\r\n=HYPERLINK(\"http://x\") Throttle RPM");
    for (int row = 0; row <= 200; ++row)
        at = text.find("\r\n", at + 2);
    const std::size_t rpm = text.find(' ', text.find(' ', at + 2) + 1) + 1; // the third field
    text.replace(rpm, text.find(' ', rpm) - rpm, "=1+2");
    return text;
}

void AnswerSaveWith(const std::filesystem::path& path) {
    Platform::SetSaveFileHandler(
        [path](const QString&, const QString&) { return TextCodec::FromPath(path); });
}

} // namespace

class TestChartExport : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Platform::SetSaveFileHandler({}); }

    // The time first, one column per series headed by its legend text, every value of every series
    // exactly as the file holds it, in order, and empty where a lap has no sample.
    void exportDataWritesWhatTheChartDraws() {
        Fixture f;
        CGraph& graph = DrawTwoLaps(f);
        QCOMPARE(graph.LapSet().Count(), std::size_t(2));
        QCOMPARE(graph.ChannelSet(), QStringList({"RPM", "Speed"}));
        QVERIFY(f.window->mnuExportData->isEnabled());

        const auto csv = f.folder.Path() / std::filesystem::u8path("Runde é.csv");
        AnswerSaveWith(csv);
        f.window->mnuExportData->trigger();
        const std::vector<QStringList> rows = Rows(TestSupport::ReadBytes(csv));
        QVERIFY(f.boxes.empty());
        QCOMPARE(rows.front(),
                 QStringList({"Seconds", "Session: 1 - Lap: 1 - RPM", "Session: 1 - Lap: 1 - Speed",
                              "Session: 1 - Lap: 3 - RPM", "Session: 1 - Lap: 3 - Speed"}));
        QCOMPARE(rows[1].front(), QString("0.1")); // a 10-samples-a-second log
        QCOMPARE(rows[2].front(), QString("0.2"));

        double previous = 0;
        std::vector<QStringList> columns(4);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            QCOMPARE(rows[r].size(), 5);
            const double time = rows[r].front().toDouble();
            QVERIFY(time >= previous);
            previous = time;
            for (int c = 0; c < 4; ++c)
                if (!rows[r][c + 1].isEmpty())
                    columns[static_cast<std::size_t>(c)] << rows[r][c + 1];
        }
        for (int c = 0; c < 4; ++c) {
            const CLap& lap = *graph.LapSet().Item(static_cast<std::size_t>(c / 2 + 1));
            QStringList expected;
            for (const std::string_view value : lap.GetChannel(c % 2 ? "Speed" : "RPM"))
                expected << QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
            QCOMPARE(columns[static_cast<std::size_t>(c)], expected);
        }
        // Lap 1 (15.09 s) is shorter than lap 3 (15.65 s): its cells end first.
        QVERIFY(rows.back()[1].isEmpty() && !rows.back()[3].isEmpty());
    }

    // A value or caption that a spreadsheet would run as a formula is written as text, with a
    // leading ' and quoted; numbers, negative ones too, stay as the file has them.
    void exportDataWritesFormulasAsText() {
        Fixture f;
        TestSupport::WriteBytes(f.sessions / "Formulas.CDR", FormulaSession(f));
        f.Load("Formulas.CDR");
        auto displayed = std::make_shared<ChannelNameCollection>();
        displayed->Add("=HYPERLINK(\"http://x\")", "=HYPERLINK(\"http://x\")");
        displayed->Add("RPM", "RPM");
        f.Environment().DisplayChannelsCollection(displayed);
        frmEnvironment& panel = f.Panel();
        const QStringList channels = Fixture::Entries(*panel.lstChannels);
        const int formula = static_cast<int>(channels.indexOf("=HYPERLINK(\"http://x\")"));
        const int rpm = static_cast<int>(channels.indexOf("RPM"));
        QVERIFY(formula >= 0 && rpm >= 0);
        ClickEntry(*panel.lstChannels, formula);
        ClickEntry(*panel.lstChannels, rpm, Qt::ControlModifier);
        ClickEntry(*panel.lstLaps, 0);
        CGraph& graph = f.Environment().GraphManager().GetActiveGraph();
        QCOMPARE(graph.LapSet().Count(), std::size_t(1));
        f.window->mdiArea->setActiveSubWindow(dynamic_cast<QMdiSubWindow*>(graph.GraphForm()));

        const auto csv = f.folder.Path() / "formulas.csv";
        AnswerSaveWith(csv);
        f.window->mnuExportData->trigger();
        QVERIFY(f.boxes.empty());
        const std::string written = TestSupport::ReadBytes(csv);
        QVERIFY(written.find("\r\n0.4,-3,\"'=1+2\"\r\n") != std::string::npos);
        QVERIFY(written.find(",=") == std::string::npos);
        // The rows round it as the file has them, a negative number too.
        QVERIFY(written.find("\r\n0.3,-3,27244\r\n") != std::string::npos);
        QVERIFY(written.find("\r\n0.5,-5,27666\r\n") != std::string::npos);
    }

    // PNG, SVG and PDF at the chosen size, under a non-ASCII name; another suffix is refused and
    // writes nothing; Copy Chart puts the chart on the clipboard at its size on the screen.
    void exportChartAndCopy() {
        Fixture f;
        CGraph& graph = DrawTwoLaps(f);
        QVERIFY(f.window->mnuExportChart->isEnabled());
        QVERIFY(f.window->mnuCopyChart->isEnabled());
        TestSupport::ModalAnswer<frmChartImageSize> size([](frmChartImageSize& dialog) {
            dialog.txtWidth->setValue(800);
            dialog.txtHeight->setValue(500);
            dialog.accept();
        });
        const std::filesystem::path folder = f.folder.Path() / std::filesystem::u8path("Grafik ü");
        std::filesystem::create_directories(folder);
        for (const char* name : {"chart.png", "chart.svg", "chart.PDF"}) {
            const auto path = folder / name;
            AnswerSaveWith(path);
            f.window->mnuExportChart->trigger();
            QVERIFY2(std::filesystem::exists(path), name);
        }
        QCOMPARE(QImage(TextCodec::FromPath(folder / "chart.png")).size(), QSize(800, 500));
        const std::string svg = TestSupport::ReadBytes(folder / "chart.svg");
        QVERIFY(svg.find("<svg") != std::string::npos && svg.find("</svg>") != std::string::npos);
        QVERIFY(svg.find("viewBox=\"0 0 800 500\"") != std::string::npos);
        const std::string pdf = TestSupport::ReadBytes(folder / "chart.PDF");
        QVERIFY(pdf.starts_with("%PDF-") && pdf.find("%%EOF") != std::string::npos);
        QVERIFY(f.boxes.empty());

        AnswerSaveWith(folder / "chart.txt");
        f.window->mnuExportChart->trigger();
        QVERIFY(!std::filesystem::exists(folder / "chart.txt"));
        QCOMPARE(f.boxes.size(), std::size_t(1));
        QVERIFY(f.boxes.front().text.contains(".png, .svg or .pdf"));

        QApplication::clipboard()->clear();
        f.window->mnuCopyChart->trigger();
        QCOMPARE(QApplication::clipboard()->image().size(), graph.GraphForm()->MSChart1().Plot()->size());
    }

    // Only a chart window has a chart to export; the panel has none.
    void commandsFollowTheActiveWindow() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.window->mdiArea->setActiveSubWindow(f.window->mdiArea->subWindowList().front());
        QVERIFY(!f.window->mnuExportChart->isEnabled());
        QVERIFY(!f.window->mnuCopyChart->isEnabled());
        QVERIFY(!f.window->mnuExportData->isEnabled());
    }
};

KORVANE_TEST_MAIN(TestChartExport)
#include "tst_ChartExport.moc"
