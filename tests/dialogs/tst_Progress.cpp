#include "dialogs/CProgressManager.h"
#include "dialogs/MWait.h"
#include "dialogs/frmProgress.h"
#include "support/DialogHost.h"
#include "support/TestMain.h"

#include <QtTest>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>

#include <limits>
#include <memory>

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

bool AnyProgressWindowVisible() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qobject_cast<frmProgress*>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

// Share of the pixels along the bar's middle line, between two fractions of its width, that have
// the chunk's colour.
double ChunkShare(const QImage& bar, double from, double to) {
    const int y = bar.height() / 2;
    const int first = int(bar.width() * from);
    const int last = int(bar.width() * to);
    int chunk = 0;
    for (int x = first; x < last; ++x) {
        if (bar.pixelColor(x, y) == QColor(0x00, 0x00, 0x80))
            ++chunk;
    }
    return double(chunk) / (last - first);
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT

    std::unique_ptr<QMdiArea> area;
    TestSupport::DialogHost host; // the main window: a child window area only when a row asks

    // The main window's child window area, when the test row asks for one.
    void UseArea(bool inArea) {
        if (!inArea)
            return;
        area = std::make_unique<QMdiArea>();
        area->resize(900, 600);
        area->show();
        host.area = area.get();
    }

private slots:
    void cleanup() { area.reset(); }

    // The wait keeps the event loop running: a timer due within it fires before it returns.
    void waitKeepsEventsGoing() {
        bool fired = false;
        qint64 firedAt = -1;
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(100, [&] {
            fired = true;
            firedAt = clock.elapsed();
        });
        MWait::Wait(1);
        const qint64 waited = clock.elapsed();
        QVERIFY(fired);
        QVERIFY2(waited >= 900, qPrintable(QString("returned after %1 ms").arg(waited)));
        QVERIFY(firedAt < waited);
    }

    // Nothing to wait for: the events already pending are handled and the call returns.
    void nonPositiveWaitHandlesPendingEvents_data() {
        QTest::addColumn<int>("seconds");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
        QTest::newRow("smallest") << std::numeric_limits<int>::min();
    }
    void nonPositiveWaitHandlesPendingEvents() {
        QFETCH(int, seconds);
        bool ran = false;
        QMetaObject::invokeMethod(
            this, [&] { ran = true; }, Qt::QueuedConnection);
        MWait::Wait(seconds);
        QVERIFY(ran);
    }

    // Writing a property loads the window without showing it and puts the value in at once;
    // reading gives back what was written.
    void propertiesReachTheWindow_data() {
        QTest::addColumn<bool>("inArea");
        QTest::newRow("tool window") << false;
        QTest::newRow("child window") << true;
    }
    void propertiesReachTheWindow() {
        QFETCH(bool, inArea);
        UseArea(inArea);
        CProgressManager manager(host);
        QVERIFY(!manager.IsLoaded());
        QCOMPARE(manager.Caption(), std::string("Loading Data..."));
        manager.Filename("race.CDR");
        QVERIFY(manager.IsLoaded());
        QVERIFY(!manager.Window()->isVisible());
        frmProgress* form = manager.Form();
        QCOMPARE(form->windowTitle(), QString("Loading Data..."));
        QCOMPARE(form->lblPrefix->text(), QString("File:"));
        QVERIFY(form->lblPrefix->font().bold());
        QCOMPARE(form->lblFilename->text(), QString("race.CDR"));
        QCOMPARE(form->ProgressBar1->orientation(), Qt::Horizontal);

        manager.Caption("Reading laps");
        manager.Label("Lap:");
        manager.Min(10);
        manager.Max(40);
        manager.ProgressValue(25);
        manager.SmoothBar(true);
        QCOMPARE(manager.Window()->windowTitle(), QString("Reading laps"));
        QCOMPARE(form->lblPrefix->text(), QString("Lap:"));
        QCOMPARE(form->ProgressBar1->minimum(), 10);
        QCOMPARE(form->ProgressBar1->maximum(), 40);
        QCOMPARE(form->ProgressBar1->value(), 25);
        QVERIFY(form->Smooth());
        QCOMPARE(manager.Caption(), std::string("Reading laps"));
        QCOMPARE(manager.Label(), std::string("Lap:"));
        QCOMPARE(manager.Filename(), std::string("race.CDR"));
        QCOMPARE(manager.Min(), std::int16_t(10));
        QCOMPARE(manager.Max(), std::int16_t(40));
        QCOMPARE(manager.ProgressValue(), std::int16_t(25));
        QVERIFY(manager.SmoothBar());
        QVERIFY(!manager.Window()->isVisible());
        if (inArea) {
            QCOMPARE(area->subWindowList().size(), 1);
            QCOMPARE(area->subWindowList().front(), manager.Window());
        }

        // A window loaded again shows every stored value, not its initial ones.
        manager.Finish();
        manager.ProgressValue(30);
        QCOMPARE(manager.Window()->windowTitle(), QString("Reading laps"));
        QCOMPARE(manager.Form()->lblFilename->text(), QString("race.CDR"));
        QCOMPARE(manager.Form()->ProgressBar1->minimum(), 10);
        QCOMPARE(manager.Form()->ProgressBar1->value(), 30);
        QVERIFY(manager.Form()->Smooth());
    }

    // Values that do not fit the range never fail: the bar shows the nearer end, and a range
    // written upside down follows the last bound written.
    void rangeEdges() {
        CProgressManager manager(host);
        manager.Max(100);
        manager.ProgressValue(150);
        QCOMPARE(manager.ProgressValue(), std::int16_t(150));
        QCOMPARE(manager.Form()->ProgressBar1->value(), 100);
        manager.ProgressValue(-5);
        QCOMPARE(manager.Form()->ProgressBar1->value(), 0);
        manager.Min(200);
        QCOMPARE(manager.Max(), std::int16_t(200));
        QCOMPARE(manager.Form()->ProgressBar1->minimum(), 200);
        QCOMPARE(manager.Form()->ProgressBar1->maximum(), 200);
        manager.Max(std::numeric_limits<std::int16_t>::min());
        QCOMPARE(manager.Min(), std::numeric_limits<std::int16_t>::min());
        QCOMPARE(manager.Form()->ProgressBar1->maximum(), -32768);
    }

    // Max 100 and value 50 fill the left half of the bar: one solid bar when smooth, blocks
    // otherwise.
    void barHalfFull_data() {
        QTest::addColumn<bool>("smooth");
        QTest::newRow("smooth") << true;
        QTest::newRow("blocks") << false;
    }
    void barHalfFull() {
        QFETCH(bool, smooth);
        CProgressManager manager(host);
        manager.SmoothBar(smooth);
        manager.Max(100);
        manager.ProgressValue(50);
        QCOMPARE(manager.Form()->ProgressBar1->maximum(), 100);
        QCOMPARE(manager.Form()->ProgressBar1->value(), 50);
        manager.Window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(manager.Window()));
        const QImage bar = manager.Form()->ProgressBar1->grab().toImage();
        const double filled = ChunkShare(bar, 0.05, 0.45);
        QCOMPARE(ChunkShare(bar, 0.55, 0.95), 0.0);
        if (smooth) {
            QCOMPARE(filled, 1.0);
        } else {
            QVERIFY2(filled > 0.5 && filled < 1.0, qPrintable(QString("chunk share %1").arg(filled)));
        }
    }

    void finishWithoutStart_data() {
        QTest::addColumn<bool>("inArea");
        QTest::newRow("tool window") << false;
        QTest::newRow("child window") << true;
    }
    void finishWithoutStart() {
        QFETCH(bool, inArea);
        UseArea(inArea);
        CProgressManager manager(host);
        manager.Finish();
        QVERIFY(!manager.IsLoaded());
        manager.Caption("Loading");
        QPointer<QWidget> window = manager.Window();
        manager.Finish();
        QVERIFY(!manager.IsLoaded());
        QVERIFY(window.isNull());
        QVERIFY(!AnyProgressWindowVisible());
        if (inArea)
            QVERIFY(area->subWindowList().isEmpty());
    }

    // Start shows the window and returns about a second later, the window painted meanwhile;
    // Finish hides and unloads it.
    void startAndFinish_data() {
        QTest::addColumn<bool>("inArea");
        QTest::newRow("tool window") << false;
        QTest::newRow("child window") << true;
    }
    void startAndFinish() {
        QFETCH(bool, inArea);
        UseArea(inArea);
        CProgressManager manager(host);
        manager.Filename("race.CDR");
        PaintCounter counter;
        manager.Form()->installEventFilter(&counter);
        QElapsedTimer clock;
        clock.start();
        manager.Start();
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= 900, qPrintable(QString("returned after %1 ms").arg(waited)));
        QVERIFY(manager.Window()->isVisible());
        QVERIFY(counter.paints > 0);
        const Qt::WindowFlags flags = manager.Window()->windowFlags();
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        if (inArea)
            QVERIFY(qobject_cast<QMdiSubWindow*>(manager.Window()));

        manager.Finish();
        QVERIFY(!manager.IsLoaded());
        QVERIFY(!AnyProgressWindowVisible());
        if (inArea)
            QVERIFY(area->subWindowList().isEmpty());
    }

    // Releasing the manager does what Finish does.
    void releasingFinishes_data() {
        QTest::addColumn<bool>("inArea");
        QTest::newRow("tool window") << false;
        QTest::newRow("child window") << true;
    }
    void releasingFinishes() {
        QFETCH(bool, inArea);
        UseArea(inArea);
        QPointer<frmProgress> form;
        {
            CProgressManager manager(host);
            manager.Filename("race.CDR");
            manager.Window()->show();
            form = manager.Form();
            QVERIFY(form->isVisible());
        }
        QVERIFY(form.isNull());
        QVERIFY(!AnyProgressWindowVisible());
        if (inArea)
            QVERIFY(area->subWindowList().isEmpty());
    }

    // The child window area closing every child (as at exit) takes the window with it; the next
    // write loads a new one, and Finish and release stay harmless.
    void closedByTheArea() {
        UseArea(true);
        CProgressManager manager(host);
        manager.Filename("race.CDR");
        manager.Window()->show();
        area->closeAllSubWindows();
        QTRY_VERIFY(!manager.IsLoaded());
        manager.Finish();
        manager.ProgressValue(20);
        QVERIFY(manager.IsLoaded());
        QCOMPARE(area->subWindowList().size(), 1);
        QCOMPARE(manager.Form()->lblFilename->text(), QString("race.CDR"));
        area.reset();
        QVERIFY(!manager.IsLoaded());
        manager.Finish();
    }
};

KORVANE_TEST_MAIN(TestProgress)
#include "tst_Progress.moc"
