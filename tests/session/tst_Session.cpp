#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "session/CSession.h"
#include "support/SessionFakes.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <filesystem>

using namespace TestSupport;

namespace {

// The first and last time stamps of every cut lap, as "first-last", laps joined by ",".
QString LapSpans(const CSession& session) {
    QStringList spans;
    for (std::size_t position = 2; position <= session.Laps().Count(); ++position) {
        const auto& lap = session.Laps().Item(position);
        const auto stamps = lap->GetChannel("Milliseconds");
        spans << QString::fromStdString(std::string(stamps.front()) + "-" + std::string(stamps.back()));
    }
    return spans.join(QLatin1Char(','));
}

struct Loaded {
    ScratchFolder folder;
    FakeEnvironment environment;
    FakeLapTimesDialog lapTimesDialog;
    FakeLapsStartRowDialog startRowDialog;
    std::unique_ptr<CSession> session;

    std::filesystem::path Path() const { return folder.File("Run1.CDR"); }
    bool Load(const std::string& text) {
        WriteBytes(Path(), text);
        session = std::make_unique<CSession>(SessionLinks{&environment, &lapTimesDialog, &startRowDialog});
        session->SourcePath(Path().string());
        session->SessionNumber(1);
        return session->LoadSource();
    }
};

} // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void workedExample() {
        // Lap times 14.63 and 15.02, a row every 100 ms, time stamp 5000 at the laps start row.
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        file.section = {"LapTimes=14.63 15.02 ", "LapsStartRow=10"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        QCOMPARE(loaded.lapTimesDialog.shown + loaded.startRowDialog.shown, 0);
        const CSession& session = *loaded.session;
        QCOMPARE(session.DataStartRow(), 3);
        QCOMPARE(session.UserSetLapsStartRow(), 13);
        QCOMPARE(session.Laps().Count(), std::size_t(3));
        QCOMPARE(LapSpans(session), QStringLiteral("5000-19600,19700-34700"));
        const auto& lap1 = session.Laps().Item("1");
        QCOMPARE(lap1->LapTime(), std::string("14.63"));
        QCOMPARE(lap1->LapStartRow(), 0);
        QCOMPARE(lap1->GetLapData().size(), std::size_t(148)); // an empty row 0, then 147 rows
        QVERIFY(lap1->GetLapData()[0].empty());
        QCOMPARE(session.Laps().Item("2")->LapTime(), std::string("15.02"));
        const auto& lap0 = session.Laps().Item(1);
        QCOMPARE(lap0->LapNumber(), std::int16_t(0));
        QCOMPARE(lap0->LapStartRow(), 13);
        QCOMPARE(lap0->GetChannel("Milliseconds").front(), std::string_view("5000"));
    }

    void cutting_data() {
        QTest::addColumn<QString>("lapTimes");
        QTest::addColumn<QStringList>("rows"); // data rows "RPM Speed Milliseconds"; "" for an empty line
        QTest::addColumn<int>("trailing");     // filler lines after the rows
        QTest::addColumn<QString>("spans");

        auto stamps = [](int from, int to, int step = 100) {
            QStringList rows;
            for (int t = from; t <= to; t += step)
                rows << QStringLiteral("1 2 %1").arg(t);
            return rows;
        };
        QTest::newRow("equal to the due time stays in the lap")
            << "1.00" << stamps(0, 1300) << 10 << "0-1000";
        QTest::newRow("14.69 cuts like 14.6") << "14.69" << stamps(0, 15000) << 10 << "0-14600";
        QTest::newRow("14.70 cuts like 14.7") << "14.70" << stamps(0, 15000) << 10 << "0-14700";
        QTest::newRow("more lap times than data")
            << "1.00 1.00 1.00" << stamps(0, 2500) << 10 << "0-1000,1100-2100";
        QTest::newRow("fewer lap times than data") << "1.00" << stamps(0, 5000) << 10 << "0-1000";
        QTest::newRow("empty line goes into the current lap")
            << "1.00" << (stamps(0, 500) << "" << stamps(600, 1300)) << 10 << "0-1000";
        QTest::newRow("short line ends the walk")
            << "1.00" << (stamps(0, 500) << "1 2" << stamps(600, 1300)) << 10 << "";
        QTest::newRow("wordy stamp ends the walk")
            << "0.50 1.00" << (stamps(0, 700) << "1 2 x" << stamps(800, 3000)) << 10 << "0-500";
        QTest::newRow("empty lap time stops before that lap")
            << "0.50  0.50" << stamps(0, 3000) << 10 << "0-500";
        QTest::newRow("wordy lap time stops before that lap")
            << "0.50 abc" << stamps(0, 3000) << 10 << "0-500";
        // The last ten lines (the lap settings lines and the empty piece after the last line break
        // among them) take rows 600 to 1100 away: two laps, not three.
        QTest::newRow("last ten lines left out") << "0.10 0.10 0.10" << stamps(0, 1100) << 0 << "0-100,200-300";
        QTest::newRow("time stamps going backwards stay in the lap")
            << "1.00" << (stamps(0, 900) << stamps(100, 1500)) << 10 << "0-1000";
    }
    void cutting() {
        QFETCH(QString, lapTimes);
        QFETCH(QStringList, rows);
        QFETCH(int, trailing);
        QFETCH(QString, spans);
        // One row in front: "LapsStartRow=1" makes the table's first row the laps start row.
        SessionFileText file;
        file.rows.push_back("0 0 0");
        for (const auto& row : rows)
            file.rows.push_back(row.toStdString());
        file.trailingLines = trailing;
        file.section = {"LapTimes=" + lapTimes.toStdString(), "LapsStartRow=1"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        QCOMPARE(LapSpans(*loaded.session), spans);
    }

    void lapRowLimit_data() {
        QTest::addColumn<int>("rowsInLap");
        QTest::addColumn<int>("laps");
        QTest::newRow("32767 rows make a lap") << 32767 << 1;
        QTest::newRow("32768 rows end the walk") << 32768 << 0;
    }
    void lapRowLimit() {
        QFETCH(int, rowsInLap);
        QFETCH(int, laps);
        // rowsInLap rows stamped 0 ... 3000 ms, then one row past the due time of 3.00 s.
        SessionFileText file;
        file.rows.push_back("0 0 0");
        for (int k = 0; k < rowsInLap; ++k)
            file.rows.push_back("1 2 " + std::to_string(std::int64_t(k) * 3000 / (rowsInLap - 1)));
        file.rows.push_back("1 2 3001");
        file.rows.push_back("1 2 3002");
        file.section = {"LapTimes=3.00 ", "LapsStartRow=1"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        QCOMPARE(int(loaded.session->Laps().Count()) - 1, laps);
    }

    void dialogsOpenForWhatTheFileLacks() {
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        const std::string original = file.Text();
        Loaded loaded;
        std::vector<std::string> order;
        loaded.lapTimesDialog.answer = [&] {
            order.push_back("lap times");
            return LapTimesList{"14.63", "15.02"};
        };
        loaded.startRowDialog.answer = [&](std::int32_t, std::int32_t dataStartRow) {
            order.push_back("start row");
            return dataStartRow + 10;
        };
        QVERIFY(loaded.Load(original));
        QCOMPARE(order, (std::vector<std::string>{"lap times", "start row"}));
        QCOMPARE(loaded.lapTimesDialog.heading, std::string("Session: 1 - Run1.CDR"));
        QCOMPARE(loaded.lapTimesDialog.sessionNumber, std::int16_t(1));
        QCOMPARE(loaded.startRowDialog.givenRow, 3); // no stored row: the data start row
        QCOMPARE(loaded.startRowDialog.givenDataStartRow, 3);
        QCOMPARE(loaded.startRowDialog.lapsSeen, std::size_t(1)); // lap 0 exists when it opens
        QCOMPARE(LapSpans(*loaded.session), QStringLiteral("5000-19600,19700-34700"));
        // The file gained the section at its end, and nothing else changed.
        const std::string now = ReadBytes(loaded.Path());
        QCOMPARE(now, original + "[Korvane]\r\nLapTimes=14.63 15.02 \r\nLapsStartRow=10\r\n");
        QVERIFY(loaded.environment.refreshes >= 1);

        // Loading again restores both without a dialog and gives the same laps.
        Loaded again;
        QVERIFY(again.Load(now));
        QCOMPARE(again.lapTimesDialog.shown + again.startRowDialog.shown, 0);
        QCOMPARE(again.session->UserSetLapsStartRow(), 13);
        QCOMPARE(LapSpans(*again.session), QStringLiteral("5000-19600,19700-34700"));
    }

    void cancelledDialogs() {
        // "LapsStartRow=0" counts as not set: the dialog opens, and cancelling stores 0 again.
        // Cancelling the lap times dialog saves the (empty) list: the flag is set, nothing is cut.
        SessionFileText file;
        file.AddRows(100, 0, 100);
        file.section = {"LapsStartRow=0"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        QCOMPARE(loaded.lapTimesDialog.shown, 1);
        QCOMPARE(loaded.startRowDialog.shown, 1);
        QVERIFY(loaded.session->IsLapTimesSet());
        QVERIFY(loaded.session->IsLapsStartRowSet());
        QCOMPARE(loaded.session->Laps().Count(), std::size_t(1));
        QCOMPARE(ReadBytes(loaded.Path()), file.Text()); // no lap times written, row 0 rewritten as it was
    }

    void savingLapSettingsLater() {
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        file.section = {"LapTimes=14.63 15.02 ", "LapsStartRow=10"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        auto oldLap1 = loaded.session->Laps().Item("1");
        MDebug::Capture capture;
        loaded.session->SaveLapTimes({"10.00"});
        QVERIFY(capture.Has(MDebug::Channel::Debug, "CSession::SetLapTimes- Received lap: 1 - 10.00"));
        QCOMPARE(LapSpans(*loaded.session), QStringLiteral("5000-15000"));
        QCOMPARE(oldLap1->GetChannel("Milliseconds").back(),
                 std::string_view("19600")); // a held lap lives on
        loaded.session->SaveLapsStartRow(loaded.session->DataStartRow() + 25);
        QCOMPARE(loaded.session->UserSetLapsStartRow(), 28);
        QCOMPARE(LapSpans(*loaded.session), QStringLiteral("6500-16500"));
        const std::string bytes = ReadBytes(loaded.Path());
        QVERIFY(bytes.ends_with("[Korvane]\r\nLapTimes=10.00 \r\nLapsStartRow=25\r\n"));
        QCOMPARE(loaded.environment.refreshes, 2);
    }

    void timestampChannelNotInTheFile() {
        SessionFileText file;
        file.AddRows(200, 0, 100);
        file.section = {"LapTimes=5.00 ", "LapsStartRow=1"};
        Loaded loaded;
        WriteBytes(loaded.folder.File("AppConfig.cfg"), "[Session]\r\nTimestampChannel=Clock\r\n");
        loaded.environment.settings.ConfigFile(loaded.folder.File("AppConfig.cfg"));
        MDebug::Capture capture;
        QVERIFY(loaded.Load(file.Text()));
        QCOMPARE(loaded.session->Laps().Count(), std::size_t(1));
        QVERIFY(capture.Has(MDebug::Channel::Debug, "CSession::BuildLaps- "));
    }

    void lapsOutliveTheirSession() {
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        file.section = {"LapTimes=14.63 ", "LapsStartRow=10"};
        std::shared_ptr<CLap> lap;
        {
            Loaded loaded;
            QVERIFY(loaded.Load(file.Text()));
            lap = loaded.session->Laps().Item("1");
        }
        QCOMPARE(lap->GetChannel("Milliseconds").back(), std::string_view("19600"));
    }

    void refusedLapSettingsWrites_data() {
        QTest::addColumn<bool>("removeFile");
        QTest::newRow("file became read-only") << false;
        QTest::newRow("file disappeared") << true;
    }
    void refusedLapSettingsWrites() {
        QFETCH(bool, removeFile);
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        file.section = {"LapTimes=14.63 15.02 ", "LapsStartRow=10"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        if (removeFile)
            std::filesystem::remove(loaded.Path());
        else
            std::filesystem::permissions(loaded.Path(), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
        UserMessages::Recorder boxes;
        MDebug::Capture capture;
        loaded.session->SaveLapTimes({"10.00"});
        loaded.session->SaveLapsStartRow(20);
        QCOMPARE(boxes.Boxes().size(), std::size_t(2));
        QCOMPARE(boxes.Boxes()[0].text, std::string("Error writing config file."));
        QCOMPARE(boxes.Boxes()[0].title, std::string("Application Error"));
        if (removeFile)
            QVERIFY(!std::filesystem::exists(loaded.Path()));
        else
            QCOMPARE(ReadBytes(loaded.Path()), file.Text());
        QCOMPARE(LapSpans(*loaded.session), QStringLiteral("5700-15700")); // the laps follow what was asked
    }

    void badInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outcome"); // "throws", "not loaded", or "loaded:<number of cut laps>"

        SessionFileText good;
        good.AddRows(200, 0, 100);
        good.section = {"LapTimes=5.00 5.00 ", "LapsStartRow=1"};
        auto variant = [&](auto change) {
            SessionFileText file = good;
            change(file);
            return QByteArray::fromStdString(file.Text());
        };
        QTest::newRow("empty file") << QByteArray() << "throws";
        QTest::newRow("LF line ends: one line")
            << QByteArray("P\nH\nA B\n1 2\n2 3\n3 4\n4 5\n5 6\n6 7\n7 8\n8 9\n") << "throws";
        QTest::newRow("ten lines") << QByteArray(
                                          "P\r\nH\r\nA B\r\n1 2\r\n1 3\r\n1 4\r\n1 5\r\n1 6\r\n1 7\r\n")
                                   << "throws";
        QTest::newRow("empty names line")
            << variant([](SessionFileText& f) { f.names = ""; }) << "not loaded";
        QTest::newRow("second names line after a misplaced marker") << variant([](SessionFileText& f) {
            f.rows.insert(f.rows.begin(), {"Session 2", "detail", "RPM Speed Milliseconds"});
        }) << "not loaded";
        QTest::newRow("repeated channel names")
            << variant([](SessionFileText& f) { f.names = "RPM RPM Milliseconds"; }) << "loaded:2";
        QTest::newRow("non-numeric time stamps") << variant([](SessionFileText& f) {
            for (auto& row : f.rows)
                row += "x";
        }) << "loaded:0";
        QTest::newRow("missing time stamps") << variant([](SessionFileText& f) {
            for (auto& row : f.rows)
                row = "1";
        }) << "loaded:0";
        QTest::newRow("time stamps going backwards")
            << variant([](SessionFileText& f) { std::reverse(f.rows.begin(), f.rows.end()); }) << "loaded:0";
        QTest::newRow("laps start row beyond the last line") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=5.00 ", "LapsStartRow=99999"};
        }) << "loaded:0";
        QTest::newRow("laps start row abc") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=5.00 ", "LapsStartRow=abc"};
        }) << "loaded:1"; // the cancelled dialog stores 0: cutting starts at the first data row
        QTest::newRow("laps start row negative") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=5.00 ", "LapsStartRow=-2"};
        }) << "loaded:0";
        QTest::newRow("lap times of words") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=fast slow ", "LapsStartRow=1"};
        }) << "loaded:0";
        QTest::newRow("huge lap time") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=99999999999 ", "LapsStartRow=1"};
        }) << "loaded:0";
        QByteArray garbage;
        quint32 seed = 12345;
        for (int i = 0; i < 4000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            garbage.append(char(seed >> 24));
            if (i % 97 == 0)
                garbage.append("\r\n");
        }
        QTest::newRow("binary garbage") << garbage << "any";
    }
    void badInput() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        Loaded loaded;
        const std::string original = bytes.toStdString();
        MDebug::Capture capture;
        QString got;
        try {
            got = loaded.Load(original) ? QStringLiteral("loaded:%1").arg(loaded.session->Laps().Count() - 1)
                                        : QStringLiteral("not loaded");
        } catch (const std::exception&) {
            got = QStringLiteral("throws");
        }
        if (outcome != QLatin1String("any"))
            QCOMPARE(got, outcome);
        // Whatever happened, the recording's bytes are all still there, in front of any lap settings.
        QVERIFY(ReadBytes(loaded.Path()).starts_with(original.substr(0, original.find("[Korvane]"))));
    }
};

QTEST_APPLESS_MAIN(TestSession)
#include "tst_Session.moc"
