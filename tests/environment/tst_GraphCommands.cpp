/*
 * Drives the graph commands through the environment fixture: the traction circle button over one
 * or two loaded sessions, and the commands that set graph type and line widths through a property
 * dialog. Each test builds its own fixture and loads sessions. It then clicks panel buttons or
 * calls environment commands, and checks the "Graph" settings, the active graphs and the message
 * boxes the fixture records. A command's dialog is answered by whatever was last passed to
 * propertyAnswer, so each test sets that before the command, and cleanup clears it after every
 * test.
 */
#include "dialogs/frmSetProperty.h"
#include "environment/EnvironmentFixture.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphWindow.h"
#include "graphs/frmTractionCircle.h"
#include "support/ModalAnswer.h"
#include "support/TestMain.h"

#include <QMdiArea>
#include <QtTest>

using Fixture = EnvironmentFixture;

namespace {

// Reads from the "Graph" section, where the commands under test store their choices as text.
std::string Setting(Fixture& f, const char* key) {
    return f.Environment().AppSettings().ReadSetting("Graph", key);
}

void SetSetting(Fixture& f, const char* key, const char* value) {
    f.Environment().AppSettings().WriteSetting("Graph", key, std::string_view(value));
}

int TractionCircleWindows(Fixture& f) {
    // Deferred deletes are flushed first, so a traction circle window that was closed but only
    // scheduled for deletion is not counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QMdiSubWindow* window : f.window->mdiArea->subWindowList())
        count += qobject_cast<frmTractionCircle*>(window) != nullptr;
    return count;
}

} // namespace

class TestGraphCommands : public QObject {
    Q_OBJECT

    // Answers every property dialog the way the last call to AnswerProperty said, within a test.
    TestSupport::ModalAnswer<frmSetProperty> propertyAnswer{{}};

    // The entry at the position (from 0) and Save, or Cancel (-1).
    void AnswerProperty(int position) {
        // The position is captured by value, so the answer still holds when a later command opens
        // the dialog after AnswerProperty has returned.
        propertyAnswer.Set([position](frmSetProperty& dialog) {
            if (position < 0) {
                dialog.cmdCancel->click();
                return;
            }
            dialog.lstPropertyValue->Selected(position, true);
            dialog.cmdSave->click();
        });
    }

private slots:
    // Clearing the answer keeps one test's dialog choice from answering a dialog in the next test.
    void cleanup() { propertyAnswer.Set({}); }

    void tractionCircleOfTwoSessions() {
        Fixture f;
        f.Load("Qualifying.CDR");
        // This takes effect for the load that follows, which is the Final session, not Qualifying.
        f.startRowEntry = 138; // where Final's first lap starts
        f.Load("Final.CDR");
        frmEnvironment& panel = f.Panel();
        const QStringList laps = Fixture::Entries(*panel.lstLaps);
        // Entries are matched by prefix because each one ends with a lap time that the test does
        // not spell out; a missing lap gives -1.
        auto position = [&laps](const QString& start) {
            for (int i = 0; i < laps.size(); ++i)
                if (laps[i].startsWith(start))
                    return i;
            return -1;
        };
        panel.lstLaps->Selected(position("Session: 1 Lap: 2 "), true);
        panel.lstLaps->Selected(position("Session: 2 Lap: 5 "), true);
        // Across these tests, the checked widths fit pen = 10 × (setting + 1): "2" gives 30 here,
        // "3" gives 40, "5" gives 60 and "1" gives 20.
        SetSetting(f, "LineWidthTractionCircle", "2");
        panel.cmdTractionCircle->click();
        QCOMPARE(panel.cmdTractionCircle->text(), QStringLiteral("Update Traction Circle"));
        CGraphManager& manager = f.Environment().GraphManager();
        CGraph& circle = manager.GetActiveTractionCircleGraph();
        CChartControl& chart = circle.GraphForm()->MSChart1();
        QCOMPARE(chart.SeriesCount(), 2);
        // Column 1 and column 3 hold the labels of the two selected laps, in list order.
        chart.Column(1);
        QCOMPARE(chart.ColumnLabel(), QStringLiteral("Session: 1 - Lap: 2"));
        chart.Column(3);
        QCOMPARE(chart.ColumnLabel(), QStringLiteral("Session: 2 - Lap: 5"));
        QCOMPARE(chart.SeriesPenWidth(1), 30);
        // The form's size is checked with a 30-unit tolerance around 9000 by 5000.
        QVERIFY(std::abs(circle.GraphForm()->Width() - 9000) <= 30);
        QVERIFY(std::abs(circle.GraphForm()->Height() - 5000) <= 30);
        manager.CreateGraph();
        QCOMPARE(manager.GetActiveGraph().LineWidth(), std::int16_t(30));
    }

    void tractionCircleWithoutLapsOrWidth() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmEnvironment& panel = f.Panel();
        panel.cmdTractionCircle->click();
        // With no lap selected, the click shows only this information box, and no circle is drawn.
        QCOMPARE(f.boxes.size(), std::size_t(1));
        QCOMPARE(f.boxes[0].text, QStringLiteral("Please select at least one lap from the Laps list."));
        QCOMPARE(f.boxes[0].icon, MessageIcon::Information);
        QCOMPARE(f.boxes[0].title, QStringLiteral("Korvane"));

        // A width that is not a number: the circle is drawn all the same, with the default pen.
        panel.lstLaps->Selected(1, true);
        SetSetting(f, "LineWidthTractionCircle", "thick");
        // The unreadable width does not stop the draw; the button caption shows that the circle
        // now exists.
        panel.cmdTractionCircle->click();
        QCOMPARE(panel.cmdTractionCircle->text(), QStringLiteral("Update Traction Circle"));
        CGraph& circle = f.Environment().GraphManager().GetActiveTractionCircleGraph();
        QCOMPARE(circle.LapSet().Count(), std::size_t(1));
        QVERIFY(dynamic_cast<QWidget*>(circle.GraphForm())->isVisible());
    }

    void tractionCircleClosedAndDrawnAgain() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmEnvironment& panel = f.Panel();
        panel.lstLaps->Selected(1, true);
        panel.cmdTractionCircle->click();
        CGraph& first = f.Environment().GraphManager().GetActiveTractionCircleGraph();
        // Closing the form turns the button back to "Traction Circle", and the next draw numbers
        // its caption from 1 again.
        dynamic_cast<QWidget*>(first.GraphForm())->close();
        QCOMPARE(panel.cmdTractionCircle->text(), QStringLiteral("Traction Circle"));
        panel.cmdTractionCircle->click();
        CGraph& fresh = f.Environment().GraphManager().GetActiveTractionCircleGraph();
        QCOMPARE(fresh.GraphForm()->Caption(), QStringLiteral("Traction Circle - 1"));
        QCOMPARE(fresh.LapSet().Count(), std::size_t(1));
        // Only the fresh window remains once the closed one has been deleted.
        QCOMPARE(TractionCircleWindows(f), 1);
    }

    void graphTypeCommand() {
        Fixture f;
        CGraph& graph = f.Environment().GraphManager().GetActiveGraph();
        // The setting stores the position plus one, so position 6 becomes "7" and, further down,
        // position 3 becomes "4".
        AnswerProperty(6); // "XY Plot"
        f.Environment().SetGraphType();
        QCOMPARE(Setting(f, "GraphType"), std::string("7"));
        QCOMPARE(graph.ChartType(), std::int16_t(16));

        // -2 tells a dialog that never opened apart from one that opened with nothing preselected
        // (-1).
        int preselected = -2;
        propertyAnswer.Set([&preselected](frmSetProperty& dialog) {
            const auto positions = dialog.lstPropertyValue->SelectedPositions();
            preselected = positions.empty() ? -1 : positions.front();
            dialog.cmdCancel->click();
        });
        f.Environment().SetGraphType(); // Cancel rewrites the value unchanged and applies it again
        QCOMPARE(preselected, 6);
        QCOMPARE(Setting(f, "GraphType"), std::string("7"));
        QCOMPARE(graph.ChartType(), std::int16_t(16));

        // The stored value "9" is applied again on Cancel and gives chart type 3, which is the
        // same code ChartTypeCode returns for "07".
        SetSetting(f, "GraphType", "9");
        AnswerProperty(-1);
        f.Environment().SetGraphType();
        QCOMPARE(graph.ChartType(), std::int16_t(3));
        QCOMPARE(CEnvironment::ChartTypeCode("07"), std::int16_t(3));

        // With no graph open the choice is stored and nothing else happens.
        f.Environment().GraphManager().CloseAllGraphs();
        AnswerProperty(3);
        f.Environment().SetGraphType();
        QCOMPARE(Setting(f, "GraphType"), std::string("4"));
        QVERIFY(f.Environment().GraphManager().GraphCollection().Empty());
        QVERIFY(f.boxes.empty());
    }

    void lineWidthCommands() {
        Fixture f;
        CGraphManager& manager = f.Environment().GraphManager();
        AnswerProperty(2); // "3"
        f.Environment().SetLineWidth();
        QCOMPARE(Setting(f, "LineWidthGraph"), std::string("3"));
        QCOMPARE(manager.LineWidth(), std::int16_t(3));
        QCOMPARE(manager.GetActiveGraph().LineWidth(), std::int16_t(40));

        // Absent and cancelled: the graph keeps its width.
        f.Environment().AppSettings().WriteSetting("Graph", "LineWidthGraph", std::nullopt);
        // With the setting removed and the dialog cancelled, there is no width to apply, so 40
        // stays.
        AnswerProperty(-1);
        f.Environment().SetLineWidth();
        QCOMPARE(manager.GetActiveGraph().LineWidth(), std::int16_t(40));

        // With no graph open: stored, no message, no graph made; later graphs take it.
        manager.CloseAllGraphs();
        AnswerProperty(4); // "5"
        f.Environment().SetLineWidth();
        QCOMPARE(Setting(f, "LineWidthGraph"), std::string("5"));
        QVERIFY(manager.GraphCollection().Empty());
        // Asking for the active graph here makes a new graph, and it takes width 60 from the
        // stored "5".
        QCOMPARE(manager.GetActiveGraph().LineWidth(), std::int16_t(60));

        AnswerProperty(0); // "1" for the traction circle
        f.Environment().SetTractionCircleLineWidth();
        QCOMPARE(Setting(f, "LineWidthTractionCircle"), std::string("1"));
        QCOMPARE(manager.GetActiveTractionCircleGraph().LineWidth(), std::int16_t(20));
        QVERIFY(f.boxes.empty());
    }
};

// Runs the private slots of TestGraphCommands as one test program, with cleanup after each slot.
KORVANE_TEST_MAIN(TestGraphCommands)
#include "tst_GraphCommands.moc"
