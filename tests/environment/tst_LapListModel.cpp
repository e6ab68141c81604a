// The pool of all laps behind the panel's laps lists: what each row shows and stands for, and
// finding a row again from the text the laps selector hands back.

#include "environment/LapListModel.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

std::vector<LapListModel::Entry> Laps() {
    return {{"Session: 1 Lap: 0 - 412.3s", {1, "0"}},
            {"Session: 1 Lap: 1 - 14.63s", {1, "1"}},
            {"Session: 2 Lap: 1 - 15.02s", {2, "1"}},
            // A lap time from a file that is not UTF-8: shown as Latin-1, found by its bytes.
            {"Session: 2 Lap: 2 - 15.1\xb0s", {2, "2"}}};
}

} // namespace

class TestLapListModel : public QObject {
    Q_OBJECT
private slots:
    void rowsShowAndStandForTheirLaps() {
        LapListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.Reset(Laps());
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(1).data().toString(), QString("Session: 1 Lap: 1 - 14.63s"));
        QCOMPARE(model.index(3).data().toString(), QString::fromUtf8("Session: 2 Lap: 2 - 15.1°s"));
        QCOMPARE(model.index(2).data(LapListModel::LapRole).value<LapRef>(), (LapRef{2, "1"}));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.At(4));

        model.Reset({});
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.Texts().empty());
    }

    // Entries come back from the laps selector as texts: each leads to its own row, and a text
    // that is no lap's (of a closed session, or changed by a byte) to none.
    void textsLeadBackToTheirRows_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("row");
        QTest::newRow("first") << QByteArray("Session: 1 Lap: 0 - 412.3s") << 0;
        QTest::newRow("same lap number, other session") << QByteArray("Session: 2 Lap: 1 - 15.02s") << 2;
        QTest::newRow("bytes that are not UTF-8") << QByteArray("Session: 2 Lap: 2 - 15.1\xb0s") << 3;
        QTest::newRow("another lap time") << QByteArray("Session: 1 Lap: 1 - 14.64s") << -1;
        QTest::newRow("a trailing blank") << QByteArray("Session: 1 Lap: 1 - 14.63s ") << -1;
        QTest::newRow("the copy of an empty list") << QByteArray() << -1;
    }
    void textsLeadBackToTheirRows() {
        QFETCH(QByteArray, text);
        QFETCH(int, row);
        LapListModel model;
        model.Reset(Laps());
        const auto found = model.RowOf(text.toStdString());
        QCOMPARE(found.value_or(-1), row);
        if (found)
            QCOMPARE(model.At(*found).text, text.toStdString());
    }

    // A rebuild forgets the texts of the laps before it.
    void resetForgetsEarlierTexts() {
        LapListModel model;
        model.Reset(Laps());
        model.Reset({{"Session: 1 Lap: 1 - 14.70s", {1, "1"}}});
        QVERIFY(!model.RowOf("Session: 1 Lap: 1 - 14.63s"));
        QCOMPARE(model.RowOf("Session: 1 Lap: 1 - 14.70s").value_or(-1), 0);
    }
};

KORVANE_TEST_MAIN(TestLapListModel)
#include "tst_LapListModel.moc"
