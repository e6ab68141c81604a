/*
 * Loads session files through CSession and checks the results: how the lap times and the laps
 * start row cut the data rows into laps, when each lap dialog opens, what is appended to the file,
 * and which files are refused and with what sentence. Each test builds its text with
 * SessionFileText, or copies a bundled sample, and Loaded writes it into a scratch folder, builds
 * a new CSession linked to its environment and dialog objects, and calls LoadSource. The dialogs
 * answer through lambdas that the tests set, and they record how often they were shown and what
 * they were given. LapSpans turns the cut laps into one short string, so a single comparison
 * checks the first and last time stamp of every lap.
 */
#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "session/CSession.h"
#include "support/SessionFakes.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <filesystem>

using namespace TestSupport;

namespace {

// The first and last time stamps of every cut lap, as "first-last", laps joined by ",".
QString LapSpans(const CSession& session) {
    // Position 1 holds lap 0, which no test counts as a cut lap, so the walk starts at 2. With no
    // cut laps the result is an empty string.
    QStringList spans;
    for (std::size_t position = 2; position <= session.Laps().Count(); ++position) {
        const auto& lap = session.Laps().Item(position);
        // The span reads the Milliseconds channel's first and last entries. A lap whose stamps
        // went back in the middle still shows the stamp at which it closed.
        const auto stamps = lap->GetChannel("Milliseconds");
        spans << QString::fromStdString(std::string(stamps.front()) + "-" + std::string(stamps.back()));
    }
    return spans.join(QLatin1Char(','));
}

// Holds everything one load needs. The session is declared last, so it is destroyed first, before
// the environment and dialogs whose addresses it was given through SessionLinks.
struct Loaded {
    ScratchFolder folder;
    FakeEnvironment environment;
    FakeLapTimesDialog lapTimesDialog;
    FakeLapsStartRowDialog startRowDialog;
    std::unique_ptr<CSession> session;

    // Every Loaded writes to Run1.CDR, which is why the lap times heading in the tests reads
    // "Session: 1 - Run1.CDR".
    std::filesystem::path Path() const { return folder.File("Run1.CDR"); }
    // Each call overwrites the file and replaces the session with a new one. The dialog and
    // environment objects are kept, so a second Load on the same object starts from the file alone
    // and a new session.
    bool Load(const std::string& text) {
        WriteBytes(Path(), text);
        session = std::make_unique<CSession>(SessionLinks{&environment, &lapTimesDialog, &startRowDialog});
        // The path and the session number are set before LoadSource, because the load reads the
        // file at that path and the lap times heading is built from the number and the file name.
        session->SourcePath(Path().string());
        session->SessionNumber(1);
        return session->LoadSource();
    }
};

} // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    // Data start row 3 comes after the two header lines and the names line. LapsStartRow=10 counts
    // from it, giving row 13, the eleventh data row, stamped 4000 + 10 × 100 = 5000. A lap time is
    // cut to tenths before use, so 14.63 becomes 14.6 s and lap 1 ends at the last stamp at or
    // below 5000 + 14600 = 19600. Lap 2 starts at the next row, 19700, and 15.02 gives 19700 +
    // 15000 = 34700.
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
        // Lap 1's rows are counted from its own row 0: (19600 − 5000) / 100 + 1 = 147 stamped rows
        // follow that first entry.
        QCOMPARE(lap1->GetLapData().size(), std::size_t(148)); // an empty row 0, then 147 rows
        QVERIFY(lap1->GetLapData()[0].empty());
        QCOMPARE(session.Laps().Item("2")->LapTime(), std::string("15.02"));
        const auto& lap0 = session.Laps().Item(1);
        QCOMPARE(lap0->LapNumber(), std::int16_t(0));
        QCOMPARE(lap0->LapStartRow(), 13);
        QCOMPARE(lap0->GetChannel("Milliseconds").front(), std::string_view("5000"));
    }

    // Every row list follows a "0 0 0" row that the test puts first. Trailing filler lines keep
    // the given rows out of the last ten lines, which are never walked; a trailing count of 0
    // shows what happens when they are walked.
    void cutting_data() {
        QTest::addColumn<QString>("lapTimes");
        QTest::addColumn<QStringList>("rows"); // data rows "RPM Speed Milliseconds"; "" for an empty line
        QTest::addColumn<int>("trailing");     // filler lines after the rows
        QTest::addColumn<QString>("spans");

        // Stamps run from "from" to "to" inclusive; for example, stamps(0, 1300) is 14 rows, 0,
        // 100, … 1300.
        auto stamps = [](int from, int to, int step = 100) {
            QStringList rows;
            for (int t = from; t <= to; t += step)
                rows << QStringLiteral("1 2 %1").arg(t);
            return rows;
        };
        // A lap time of 1.00 s gives a due time of 1000. The row stamped exactly 1000 is kept, and
        // the lap ends before 1100.
        QTest::newRow("equal to the due time stays in the lap")
            << "1.00" << stamps(0, 1300) << 10 << "0-1000";
        // 14.69 and 14.70 differ by one hundredth but end at 14600 and 14700, because the lap time
        // is cut to tenths, not rounded.
        QTest::newRow("14.69 cuts like 14.6") << "14.69" << stamps(0, 15000) << 10 << "0-14600";
        QTest::newRow("14.70 cuts like 14.7") << "14.70" << stamps(0, 15000) << 10 << "0-14700";
        // Lap 1 is 0–1000 and lap 2 runs from 1100 to its due time 2100. Lap 3 would start at 2200
        // and end at 3200, but the data stop at 2500, so it is not cut.
        QTest::newRow("more lap times than data")
            << "1.00 1.00 1.00" << stamps(0, 2500) << 10 << "0-1000,1100-2100";
        // With only one lap time, the rows after lap 1 stay uncut.
        QTest::newRow("fewer lap times than data") << "1.00" << stamps(0, 5000) << 10 << "0-1000";
        // The blank line between 500 and 600 neither ends the walk nor moves the due time.
        QTest::newRow("empty line goes into the current lap")
            << "1.00" << (stamps(0, 500) << "" << stamps(600, 1300)) << 10 << "0-1000";
        // A two-field line has no time stamp and stops the walk at 500, before lap 1's due time of
        // 1000, so no lap is complete.
        QTest::newRow("short line ends the walk")
            << "1.00" << (stamps(0, 500) << "1 2" << stamps(600, 1300)) << 10 << "";
        // Lap 1 (0.50 s) ends at 500, before the "x" row. Lap 2 starts at 600 with a due time of
        // 1600, is stopped by the "x" row, and is dropped.
        QTest::newRow("wordy stamp ends the walk")
            << "0.50 1.00" << (stamps(0, 700) << "1 2 x" << stamps(800, 3000)) << 10 << "0-500";
        // The double space makes the second lap time empty. Cutting stops there and keeps only lap
        // 1.
        QTest::newRow("empty lap time stops before that lap")
            << "0.50  0.50" << stamps(0, 3000) << 10 << "0-500";
        QTest::newRow("wordy lap time stops before that lap")
            << "0.50 abc" << stamps(0, 3000) << 10 << "0-500";
        // The last ten lines are counted before the lap settings section: the empty piece after the
        // last sample line and rows 300 to 1100. Lap 2 would end at row 400: one lap.
        QTest::newRow("last ten lines left out") << "0.10 0.10 0.10" << stamps(0, 1100) << 0 << "0-100";
        // After 900 the stamps restart at 100. Every row up to the one stamped 1000 is still at or
        // below the due time, so the lap takes both runs and ends at 1000.
        QTest::newRow("time stamps going backwards stay in the lap")
            << "1.00" << (stamps(0, 900) << stamps(100, 1500)) << 10 << "0-1000";
    }
    // LapSpans lists only cut laps, so the expected string also fixes how many laps there are.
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

    // 32767 is the largest std::int16_t value, and 40000 goes past it. Either way, the rows before
    // the due time form one lap.
    void lapsOfManyRows_data() {
        QTest::addColumn<int>("rowsInLap");
        QTest::addColumn<int>("laps");
        QTest::newRow("32767 rows make a lap") << 32767 << 1;
        QTest::newRow("40000 rows make a lap too") << 40000 << 1;
    }
    void lapsOfManyRows() {
        QFETCH(int, rowsInLap);
        QFETCH(int, laps);
        // rowsInLap rows stamped 0 ... 3000 ms, then one row past the due time of 3.00 s.
        SessionFileText file;
        file.rows.push_back("0 0 0");
        // k × 3000 / (rowsInLap − 1) spreads the stamps evenly: k = 0 gives 0, and the last k
        // gives exactly 3000, the due time of 3.00 s, so every one of these rows stays in lap 1.
        for (int k = 0; k < rowsInLap; ++k)
            file.rows.push_back("1 2 " + std::to_string(std::int64_t(k) * 3000 / (rowsInLap - 1)));
        // 3001 is the first stamp past the due time and closes lap 1.
        file.rows.push_back("1 2 3001");
        file.rows.push_back("1 2 3002");
        file.section = {"LapTimes=3.00 ", "LapsStartRow=1"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        // Count includes lap 0, hence the subtraction of 1.
        QCOMPARE(int(loaded.session->Laps().Count()) - 1, laps);
    }

    // The file has no lap settings section, so both dialogs open, lap times first. Each answer
    // pushes a name into order, which checks that order.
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
        // The start row dialog is given the current row and the data start row, and returns an
        // absolute row. Data start row + 10 is stored as LapsStartRow=10, counted from the data
        // start row.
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
        // A stored answer refreshes the environment at least once; the cancelled cases further
        // down expect no refresh.
        QVERIFY(loaded.environment.refreshes >= 1);

        // Loading again restores both without a dialog and gives the same laps.
        Loaded again;
        // The second load reads back the section it wrote: 3 + 10 = 13, the same two laps, and no
        // dialog.
        QVERIFY(again.Load(now));
        QCOMPARE(again.lapTimesDialog.shown + again.startRowDialog.shown, 0);
        QCOMPARE(again.session->UserSetLapsStartRow(), 13);
        QCOMPARE(LapSpans(*again.session), QStringLiteral("5000-19600,19700-34700"));
    }

    // Lap 1 may begin at the first data row: the choice is kept, and the next load asks nothing.
    void firstDataRowIsKept() {
        // The answer equals the data start row, a relative row of 0. Because "LapsStartRow=0"
        // reads as not set, the choice is stored as the word first instead.
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        Loaded loaded;
        loaded.lapTimesDialog.answer = [] { return LapTimesList{"14.63", "15.02"}; };
        loaded.startRowDialog.answer = [](std::int32_t, std::int32_t dataStartRow) { return dataStartRow; };
        QVERIFY(loaded.Load(file.Text()));
        const std::string stored = ReadBytes(loaded.Path());
        QVERIFY(stored.ends_with("[Korvane]\r\nLapTimes=14.63 15.02 \r\nLapsStartRow=first\r\n"));

        Loaded again;
        QVERIFY(again.Load(stored));
        QCOMPARE(again.lapTimesDialog.shown + again.startRowDialog.shown, 0);
        // Reading "first" gives back data start row 3, so lap 0 starts at the first data row,
        // stamped 4000, and lap 1 ends at 4000 + 14600 = 18600.
        QCOMPARE(again.session->UserSetLapsStartRow(), 3);
        QCOMPARE(again.session->Laps().Item(1)->LapStartRow(), 3);
        QCOMPARE(LapSpans(*again.session), QStringLiteral("4000-18600,18700-33700"));
    }

    // Cancelling a lap dialog (or closing it) writes nothing: the file keeps every byte, the
    // session has what the file holds (row 0 and no laps when it holds nothing) and the next load
    // asks again. Copies of the bundled recordings, as the logger wrote them.
    void cancelledDialogsLeaveTheFileAlone_data() {
        // lapTimesStored says whether the file already holds lap times, in which case only the
        // start row dialog should open.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("lapTimesStored");

        const auto sample = [](const char* name) {
            return QByteArray::fromStdString(ReadBytes(std::filesystem::path(KORVANE_SAMPLES_DIR) / name));
        };
        SessionFileText rowZero; // "LapsStartRow=0" counts as not set
        // These are 100 rows starting at 0 in steps of 100, so the section here holds only the
        // unset row.
        rowZero.AddRows(100, 0, 100);
        rowZero.section = {"LapsStartRow=0"};
        QTest::newRow("no lap settings (Practice1)") << sample("Practice1.CDR") << false;
        QTest::newRow("lap times only (Final)") << sample("Final.CDR") << true;
        QTest::newRow("LapsStartRow=0 stored") << QByteArray::fromStdString(rowZero.Text()) << false;
    }
    void cancelledDialogsLeaveTheFileAlone() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, lapTimesStored);
        const std::string original = bytes.toStdString();
        // Two loads in a row: the first writes nothing, so the second sees the same bytes and
        // opens the same dialogs again.
        for (int load = 1; load <= 2; ++load) {
            Loaded loaded;
            QVERIFY(loaded.Load(original));
            // No answer is set here, so each dialog that opens comes back cancelled.
            QCOMPARE(loaded.lapTimesDialog.shown, lapTimesStored ? 0 : 1);
            QCOMPARE(loaded.startRowDialog.shown, 1);
            const CSession& session = *loaded.session;
            QCOMPARE(session.IsLapTimesSet(), lapTimesStored);
            QVERIFY(!session.IsLapsStartRowSet());
            // With no laps start row, UserSetLapsStartRow falls back to the data start row, and
            // only lap 0 exists.
            QCOMPARE(session.UserSetLapsStartRow(), session.DataStartRow());
            QCOMPARE(session.Laps().Count(), std::size_t(1));
            QCOMPARE(loaded.environment.refreshes, 0);
            QVERIFY(ReadBytes(loaded.Path()) == original);
        }
    }

    // Cancelling either dialog later (from the panel) keeps the laps as they were cut.
    void cancelAfterLoadingChangesNothing() {
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        file.section = {"LapTimes=14.63 15.02 ", "LapsStartRow=10"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        const auto lap1 = loaded.session->Laps().Item("1");
        // Reopening both dialogs from the panel shows them the stored values. With no answer set,
        // both are cancelled.
        loaded.session->SetLapTimes("Session: 1 - Run1.CDR");
        loaded.session->SetLapsStartRow();
        QCOMPARE(loaded.lapTimesDialog.shown + loaded.startRowDialog.shown, 2);
        QCOMPARE(loaded.lapTimesDialog.given, (LapTimesList{"14.63", "15.02"}));
        QCOMPARE(loaded.startRowDialog.givenRow, 13);
        QCOMPARE(loaded.session->GetLapTimes(), (LapTimesList{"14.63", "15.02"}));
        QCOMPARE(loaded.session->UserSetLapsStartRow(), 13);
        // Comparing the shared pointers shows that lap 1 is the very same object, so the laps were
        // not rebuilt.
        QVERIFY(loaded.session->Laps().Item("1") == lap1); // not cut again
        QCOMPARE(loaded.environment.refreshes, 0);
        QVERIFY(ReadBytes(loaded.Path()) == file.Text());
    }

    void savingLapSettingsLater() {
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        file.section = {"LapTimes=14.63 15.02 ", "LapsStartRow=10"};
        Loaded loaded;
        QVERIFY(loaded.Load(file.Text()));
        auto oldLap1 = loaded.session->Laps().Item("1");
        MDebug::Capture capture;
        // The laps are cut again at once from the stored start row 13: 5000 + 10000 = 15000, a
        // single lap.
        loaded.session->SaveLapTimes({"10.00"});
        QVERIFY(capture.Has(MDebug::Channel::Debug, "CSession::SetLapTimes- Received lap: 1 - 10.00"));
        QCOMPARE(LapSpans(*loaded.session), QStringLiteral("5000-15000"));
        QCOMPARE(oldLap1->GetChannel("Milliseconds").back(),
                 std::string_view("19600")); // a held lap lives on
        // SaveLapsStartRow takes an absolute row. 3 + 25 = 28 is stamped 4000 + 25 × 100 = 6500,
        // so the single 10.00 lap ends at 16500. The file stores 25, counted from the data start
        // row.
        loaded.session->SaveLapsStartRow(loaded.session->DataStartRow() + 25);
        QCOMPARE(loaded.session->UserSetLapsStartRow(), 28);
        QCOMPARE(LapSpans(*loaded.session), QStringLiteral("6500-16500"));
        const std::string bytes = ReadBytes(loaded.Path());
        QVERIFY(bytes.ends_with("[Korvane]\r\nLapTimes=10.00 \r\nLapsStartRow=25\r\n"));
        // There is one refresh for each of the two saves.
        QCOMPARE(loaded.environment.refreshes, 2);
    }

    void timestampChannelNotInTheFile() {
        SessionFileText file;
        file.AddRows(200, 0, 100);
        file.section = {"LapTimes=5.00 ", "LapsStartRow=1"};
        Loaded loaded;
        // The config file names Clock as the timestamp channel, which the rows' names line does
        // not hold. It is written and set before Load, so the load sees it; the load still
        // succeeds, cuts no laps, and logs from BuildLaps.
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
        // The lap is held by a shared pointer taken while the session lived. After the block
        // destroys the Loaded, the lap's rows can still be read.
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
        QTest::addColumn<QString>("reason");
        QTest::newRow("file became read-only") << false << "Permission denied";
        QTest::newRow("file disappeared") << true << "the file no longer exists";
    }
    // Each refused save still changes the laps: row 20 is stamped 4000 + 17 × 100 = 5700, and the
    // single 10.00 lap ends at 15700, although neither write reached the file.
    void refusedLapSettingsWrites() {
        QFETCH(bool, removeFile);
        QFETCH(QString, reason);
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
        QCOMPARE(boxes.Boxes().size(), std::size_t(2)); // two saves, one box each
        for (const auto& box : boxes.Boxes()) {
            // The box text names the file's path and then the reason after a colon.
            QCOMPARE(box.text,
                     "Error writing config file.\n" + loaded.Path().string() + ": " + reason.toStdString());
            QCOMPARE(box.title, std::string("Application Error"));
        }
        if (removeFile)
            QVERIFY(!std::filesystem::exists(loaded.Path()));
        else
            QCOMPARE(ReadBytes(loaded.Path()), file.Text());
        QCOMPARE(LapSpans(*loaded.session), QStringLiteral("5700-15700")); // the laps follow what was asked
    }

    void badInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("outcome"); // "throws", "not loaded", or "loaded:<number of cut laps>"

        // This is the good file: 200 rows from 0 in steps of 100, and two 5.00 laps from row 1,
        // stamped 100, giving laps 100–5100 and 5200–10200. Each variant copies it and changes one
        // thing.
        SessionFileText good;
        good.AddRows(200, 0, 100);
        good.section = {"LapTimes=5.00 5.00 ", "LapsStartRow=1"};
        auto variant = [&](auto change) {
            SessionFileText file = good;
            change(file);
            return QByteArray::fromStdString(file.Text());
        };
        QTest::newRow("empty file") << QByteArray() << "not loaded";
        // Without CR LF every line joins into one, well below the eleven lines a session needs.
        QTest::newRow("LF line ends: one line")
            << QByteArray("P\nH\nA B\n1 2\n2 3\n3 4\n4 5\n5 6\n6 7\n7 8\n8 9\n") << "not loaded";
        // Ten CR LF lines, one short of the eleven needed.
        QTest::newRow("ten lines") << QByteArray(
                                          "P\r\nH\r\nA B\r\n1 2\r\n1 3\r\n1 4\r\n1 5\r\n1 6\r\n1 7\r\n")
                                   << "not loaded";
        QTest::newRow("empty names line")
            << variant([](SessionFileText& f) { f.names = ""; }) << "not loaded";
        // A marker, a detail line and the names again in front of the rows put a second names line
        // among the data, and the file is refused.
        QTest::newRow("second names line after a misplaced marker") << variant([](SessionFileText& f) {
            f.rows.insert(f.rows.begin(), {"Session 2", "detail", "RPM Speed Milliseconds"});
        }) << "not loaded";
        // Repeated names, and names padded with a blank, still load both laps, because the time
        // stamps are still found in the last field of each row.
        QTest::newRow("repeated channel names")
            << variant([](SessionFileText& f) { f.names = "RPM RPM Milliseconds"; }) << "loaded:2";
        // Appending x to every row makes the last field of each row non-numeric.
        QTest::newRow("non-numeric time stamps") << variant([](SessionFileText& f) {
            for (auto& row : f.rows)
                row += "x";
        }) << "not loaded";
        QTest::newRow("missing time stamps") << variant([](SessionFileText& f) {
            for (auto& row : f.rows)
                row = "1";
        }) << "not loaded";
        QTest::newRow("names line ending in a blank")
            << variant([](SessionFileText& f) { f.names += " "; }) << "loaded:2";
        QTest::newRow("names line starting with a blank")
            << variant([](SessionFileText& f) { f.names = " " + f.names; }) << "loaded:2";
        // Reversed, the laps start row is stamped 19800 and every later stamp is lower. All rows
        // stay at or below the due time 24800 until the data end, so no lap ever closes: the file
        // loads with no cut laps.
        QTest::newRow("time stamps going backwards")
            << variant([](SessionFileText& f) { std::reverse(f.rows.begin(), f.rows.end()); }) << "loaded:0";
        // A start row past the data, a negative row or a word is not taken. The dialog opens, is
        // cancelled, and nothing is cut.
        QTest::newRow("laps start row beyond the last line") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=5.00 ", "LapsStartRow=99999"};
        }) << "loaded:0";
        QTest::newRow("laps start row abc") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=5.00 ", "LapsStartRow=abc"};
        }) << "loaded:0"; // the cancelled dialog sets no laps start row: nothing is cut
        QTest::newRow("laps start row negative") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=5.00 ", "LapsStartRow=-2"};
        }) << "loaded:0";
        // Lap times that are words, or too large, give no laps, though the file still loads.
        QTest::newRow("lap times of words") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=fast slow ", "LapsStartRow=1"};
        }) << "loaded:0";
        QTest::newRow("huge lap time") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=99999999999 ", "LapsStartRow=1"};
        }) << "loaded:0";
        // A fixed seed makes the same 4000 bytes on every run, with a CR LF after every 97th byte,
        // so the garbage splits into lines.
        QByteArray garbage;
        quint32 seed = 12345;
        for (int i = 0; i < 4000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            garbage.append(char(seed >> 24));
            if (i % 97 == 0)
                garbage.append("\r\n");
        }
        // "any" accepts every outcome, leaving only the checks on LoadError and on the bytes
        // below.
        QTest::newRow("binary garbage") << garbage << "any";
    }
    void badInput() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, outcome);
        Loaded loaded;
        const std::string original = bytes.toStdString();
        MDebug::Capture capture;
        QString got;
        // Only std::exception is caught and reported as throws. The lap count again leaves lap 0
        // out.
        try {
            got = loaded.Load(original) ? QStringLiteral("loaded:%1").arg(loaded.session->Laps().Count() - 1)
                                        : QStringLiteral("not loaded");
        } catch (const std::exception&) {
            got = QStringLiteral("throws");
        }
        if (outcome != QLatin1String("any"))
            QCOMPARE(got, outcome);
        // A refused load must say why in LoadError.
        if (got == QLatin1String("not loaded"))
            QVERIFY(!loaded.session->LoadError().empty());
        // Whatever happened, the recording's bytes are all still there, in front of any lap settings.
        QVERIFY(ReadBytes(loaded.Path()).starts_with(original.substr(0, original.find("[Korvane]"))));
    }

    // A file that is not a session is refused with a sentence for the user, before any dialog
    // opens, before anything is written and without a box of its own.
    void notASession_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // "*": any sentence

        // Joins the entries with CR LF and ends with one more, so n entries make n lines.
        auto lines = [](const QList<QByteArray>& list) { return list.join("\r\n") + "\r\n"; };
        // Commas leave each line as one field, so the first data row's only field, such as
        // 0,12,9000,0, is not a number.
        QList<QByteArray> csv{"Profile", "Header", "Steering,Throttle,RPM,Milliseconds"};
        for (int k = 0; k < 20; ++k)
            csv << QByteArray("0,12,9000,") + QByteArray::number(k * 100);
        // A fixed eight-byte header, then bytes from a fixed seed with a CR LF after every 61st
        // byte. Any refusal sentence will do.
        QByteArray binary("\x89PNG\r\n\x1a\n", 8);
        quint32 seed = 99;
        for (int i = 0; i < 3000; ++i) {
            seed = seed * 1664525u + 1013904223u;
            binary.append(char(seed >> 24));
            if (i % 61 == 0)
                binary.append("\r\n");
        }
        // Enough lines, the names, then at once the lap settings section: no samples at all.
        QList<QByteArray> noSamples{"P", "H"};
        for (int k = 0; k < 4; ++k)
            noSamples << "All laps"
                      << "detail";
        noSamples << "RPM Milliseconds"
                  << "[Korvane]"
                  << "LapTimes=14.00 "
                  << "LapsStartRow=2";

        QTest::newRow("empty file") << QByteArray() << "The file is empty.";
        // Five lines; the sentence gives both the count and the minimum.
        QTest::newRow("five lines") << lines({"P", "H", "RPM Milliseconds", "9000 0", "9100 100"})
                                    << "The file has 5 lines; a session needs at least 11.";
        // Line ends and encodings that make a session one line are named.
        const QByteArray lfLines("P\nH\nA B\n1 2\n2 3\n3 4\n4 5\n5 6\n6 7\n7 8\n8 9\n");
        // Eleven LF-ended lines hold no CR LF pair, so the file reads as one line.
        QTest::newRow("LF line ends") << lfLines
                                      << "The file's lines end with LF alone, not with CR LF as a session "
                                         "file's do. It reads as 1 line; a session needs at least 11.";
        // Replacing every LF with CR gives the CR-only case from the same eleven lines.
        QTest::newRow("CR line ends") << QByteArray(lfLines).replace('\n', '\r')
                                      << "The file's lines end with CR alone, not with CR LF as a session "
                                         "file's do. It reads as 1 line; a session needs at least 11.";
        // Only the first line ends with CR LF, so the file reads as two lines, and the sentence
        // says most lines end with LF.
        QTest::newRow("LF line ends but the first")
            << QByteArray("P\r\nH\nA B\n1 2\n2 3\n3 4\n4 5\n5 6\n6 7\n7 8\n8 9\n")
            << "Most of the file's lines end with LF alone, not with CR LF as a session file's do. It reads "
               "as 2 lines; a session needs at least 11.";
        // Each character takes two bytes after the byte-order mark that the endianness picks. The
        // zero byte next to each CR and LF leaves no CR LF pair, so the file reads as one line.
        const auto utf16 = [&lines](bool bigEndian) {
            const QByteArray text = lines({"P", "H", "RPM Milliseconds", "9000 0", "9000 100", "9000 200",
                                           "9000 300", "9000 400", "9000 500", "9000 600", "9000 700"});
            QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
            for (const char c : text)
                bytes += bigEndian ? QByteArray(1, '\0') + c : QByteArray(1, c) + '\0';
            return bytes;
        };
        const QString utf16Refusal = "The file is UTF-16 text (it begins with a byte-order mark); a session "
                                     "file is plain text with one byte per character, as the logger writes "
                                     "it. It reads as 1 line; a session needs at least 11.";
        QTest::newRow("UTF-16 little-endian") << utf16(false) << utf16Refusal;
        QTest::newRow("UTF-16 big-endian") << utf16(true) << utf16Refusal;
        QTest::newRow("header lines only")
            << QByteArray("P\r\nH") << "The file has 2 lines; a session needs at least 11.";
        // The third line, where the names belong, is empty.
        QTest::newRow("empty names line")
            << lines({"P", "H", "", "1 0", "1 1", "1 2", "1 3", "1 4", "1 5", "1 6", "1 7", "1 8", "1 9"})
            << "The file has no line of channel names.";
        // Every line after the header is a marker or its detail line, so no names line is ever
        // found.
        QTest::newRow("markers but no names")
            << lines({"P", "H", "All", "x", "All", "x", "All", "x", "All", "x", "All", "x", "All", "x"})
            << "The file has no line of channel names.";
        QTest::newRow("comma-separated")
            << lines(csv) << "No time stamps: the last channel of the first data row is not a number.";
        QTest::newRow("lap settings but no samples")
            << lines(noSamples) << "The file has no data rows after its line of channel names.";
        // After the names come a marker, a detail line and the names again, where data rows should
        // be.
        QTest::newRow("marker line among the data")
            << lines({"P", "H", "RPM Milliseconds", "Session 2", "x", "RPM Milliseconds", "1 0", "1 1", "1 2",
                      "1 3", "1 4", "1 5", "1 6"})
            << "The file has a marker line among its data rows.";
        QTest::newRow("binary") << binary << "*";
    }
    void notASession() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        Loaded loaded;
        UserMessages::Recorder boxes;
        QVERIFY(!loaded.Load(bytes.toStdString()));
        if (error == QLatin1String("*"))
            QVERIFY(!loaded.session->LoadError().empty());
        else
            QCOMPARE(QString::fromStdString(loaded.session->LoadError()), error);
        // The refusal comes before either dialog opens, so both counts stay at zero.
        QCOMPARE(loaded.lapTimesDialog.shown + loaded.startRowDialog.shown, 0);
        QVERIFY(boxes.Boxes().empty());
        QCOMPARE(ReadBytes(loaded.Path()), bytes.toStdString());
        // The refused file's names line adds no channel to the environment.
        QVERIFY(loaded.environment.allChannels.Empty()); // its names are no session's channels
    }

    void unreadableFileLeavesTheReasonToTheReader() {
        Loaded loaded;
        UserMessages::Recorder boxes;
        // The session is built by hand so that no file is ever written. The missing file gives one
        // box starting "Error Opening File:", leaves LoadError empty, and creates no file.
        loaded.session = std::make_unique<CSession>(
            SessionLinks{&loaded.environment, &loaded.lapTimesDialog, &loaded.startRowDialog});
        loaded.session->SourcePath(loaded.Path().string()); // never written: missing
        QVERIFY(!loaded.session->LoadSource());
        QVERIFY(loaded.session->LoadError().empty());
        QCOMPARE(boxes.Boxes().size(), std::size_t(1));
        QVERIFY(boxes.Boxes()[0].text.starts_with("Error Opening File:"));
        QVERIFY(!std::filesystem::exists(loaded.Path()));

        // A good load after a refused one says nothing.
        SessionFileText file;
        file.AddRows(100, 0, 100);
        file.section = {"LapTimes=5.00 ", "LapsStartRow=1"};
        // Load("") writes an empty file, which is refused with a sentence. The next Load builds a
        // new session, whose LoadError stays empty after a good load.
        QVERIFY(!loaded.Load(""));
        QVERIFY(!loaded.session->LoadError().empty());
        QVERIFY(loaded.Load(file.Text()));
        QVERIFY(loaded.session->LoadError().empty());
    }

    // A stored laps start row counts only when it is one of lap 0's rows; otherwise the dialog
    // asks, starting from the first data row.
    void storedLapsStartRow_data() {
        // A stored row is counted from data start row 3: "12" gives 15, and "200" gives 203, lap
        // 0's last row. A refused value opens the dialog, whose answer 3 + 7 = 10 matches no
        // stored case, so the expected row shows which path ran.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("row"); // the laps start row after loading
        // Data start row 3, 200 rows and 10 filler lines: lap 0 holds lines 0 to 203.
        QTest::newRow("inside the data") << "12" << true << 15;
        QTest::newRow("lap 0's last row") << "200" << true << 203;
        QTest::newRow("one past lap 0's rows") << "201" << false << 10;
        // The largest signed 32-bit value and one past it are both refused, like 201.
        QTest::newRow("largest 32-bit number") << "2147483647" << false << 10;
        QTest::newRow("past 32 bits") << "2147483648" << false << 10;
        QTest::newRow("negative") << "-5" << false << 10;
        // Zero is refused like an unset row.
        QTest::newRow("zero") << "0" << false << 10;
    }
    void storedLapsStartRow() {
        QFETCH(QString, stored);
        QFETCH(bool, set);
        QFETCH(int, row);
        SessionFileText file;
        file.AddRows(200, 0, 100);
        file.section = {"LapTimes=5.00 ", "LapsStartRow=" + stored.toStdString()};
        Loaded loaded;
        loaded.startRowDialog.answer = [](std::int32_t, std::int32_t dataStartRow) {
            return dataStartRow + 7;
        };
        QVERIFY(loaded.Load(file.Text()));
        // The dialog opens only for a refused value, and then starts from data start row 3.
        QCOMPARE(loaded.startRowDialog.shown, set ? 0 : 1);
        if (!set)
            QCOMPARE(loaded.startRowDialog.givenRow, 3);
        QCOMPARE(loaded.session->UserSetLapsStartRow(), row);
        // Lap 0 starts at the laps start row, whether it was stored or chosen.
        QCOMPARE(loaded.session->Laps().Item(1)->LapStartRow(), row);
        QVERIFY(loaded.session->IsLapsStartRowSet());
    }

    // Storing the lap settings appends a section to the file; loading it again must cut the very
    // same laps: the section's lines are not samples and not among the last ten lines.
    void sameLapsAfterTheLapSettingsAreStored_data() {
        // startRow is counted from the data start row. Each sample is loaded with its section
        // removed, the dialogs give these times and this row, and a second load of what was stored
        // must cut the same laps.
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("withoutFinalLineBreak");
        QTest::addColumn<QString>("lapTimes");
        QTest::addColumn<int>("startRow"); // from the data start row

        const QString practice = "14.92 15.41 14.94 15.01 14.98 15.14 15.16 15.09 14.88 15.28 15.01 14.96";
        QTest::newRow("Practice1") << "Practice1.CDR" << false << practice << 106;
        QTest::newRow("Practice1 without its last line break") << "Practice1.CDR" << true << practice << 106;
        QTest::newRow("Qualifying") << "Qualifying.CDR" << false
                                    << "15.09 15.01 15.65 15.00 15.19 14.96 15.02 14.86 15.19 14.83 14.93 "
                                       "15.05 14.96 14.93 14.98 15.04 "
                                       "15.00"
                                    << 197;
        QTest::newRow("Final")
            << "Final.CDR" << false
            << "14.72 15.31 14.81 14.89 14.83 15.03 14.93 14.77 14.85 14.78 14.85 14.97 14.81 "
               "14.99 14.94 14.98 14.87 15.07 14.72 14.84 14.88 15.27"
            << 138;
    }
    void sameLapsAfterTheLapSettingsAreStored() {
        QFETCH(QString, sample);
        QFETCH(bool, withoutFinalLineBreak);
        QFETCH(QString, lapTimes);
        QFETCH(int, startRow);
        // The recording as the logger wrote it: a stored section is taken off.
        std::string recording = ReadBytes(std::filesystem::path(KORVANE_SAMPLES_DIR) / sample.toStdString());
        // find gives npos when the sample has no section, and substr then keeps all of it.
        recording = recording.substr(0, recording.find("[Korvane]"));
        // Dropping the last CR LF checks that storing puts one back before the section, so the
        // section's first line is not joined to the last sample line.
        if (withoutFinalLineBreak) {
            QVERIFY(recording.ends_with("\r\n"));
            recording.resize(recording.size() - 2);
        }
        LapTimesList times;
        // Splitting on single spaces gives one entry per lap time. The stored line joins them with
        // spaces and ends with a space.
        for (const auto& t : lapTimes.split(QLatin1Char(' ')))
            times.push_back(t.toStdString());

        // Every lap as the session holds it: number, time, start row and rows, lap 0 included.
        auto snapshot = [](const CSession& session) {
            // The lap headers and every row as text, so two sessions compare equal only if they
            // cut the same laps from the same rows.
            std::vector<std::string> laps;
            for (const auto& lap : session.Laps()) {
                laps.push_back("lap " + std::to_string(lap->LapNumber()) + " time " + lap->LapTime() +
                               " from " + std::to_string(lap->LapStartRow()));
                const auto rows = lap->GetLapData().ToList();
                laps.insert(laps.end(), rows.begin(), rows.end());
            }
            return laps;
        };

        Loaded first;
        first.lapTimesDialog.answer = [&times] { return times; };
        first.startRowDialog.answer = [startRow](std::int32_t, std::int32_t dataStartRow) {
            return dataStartRow + startRow;
        };
        QVERIFY(first.Load(recording));
        QCOMPARE(first.lapTimesDialog.shown + first.startRowDialog.shown, 2);
        // In these samples every lap time is cut into a lap, plus lap 0.
        QCOMPARE(first.session->Laps().Count(), times.size() + 1);
        const std::string stored = ReadBytes(first.Path());
        QCOMPARE(stored, recording + (withoutFinalLineBreak ? "\r\n" : "") +
                             "[Korvane]\r\nLapTimes=" + lapTimes.toStdString() +
                             " \r\nLapsStartRow=" + std::to_string(startRow) + "\r\n");

        Loaded again;
        QVERIFY(again.Load(stored));
        QCOMPARE(again.lapTimesDialog.shown + again.startRowDialog.shown, 0);
        QCOMPARE(snapshot(*again.session), snapshot(*first.session));

        // A start row chosen later, from the panel, holds for lap 0 at once as well.
        again.startRowDialog.answer = [startRow](std::int32_t, std::int32_t dataStartRow) {
            return dataStartRow + startRow + 25;
        };
        again.session->SetLapsStartRow();
        Loaded third;
        QVERIFY(third.Load(ReadBytes(again.Path())));
        // The absolute row is the data start row plus startRow plus 25.
        QCOMPARE(third.session->Laps().Item(1)->LapStartRow(), third.session->DataStartRow() + startRow + 25);
        QCOMPARE(snapshot(*third.session), snapshot(*again.session));
    }

    // A read-only file (or one that goes while a dialog is open) cannot take the lap settings: one
    // box for the load that writes both, naming the file and the reason; the file stays as it was;
    // the laps are cut from what was entered.
    void refusedWritesWhileLoading_data() {
        QTest::addColumn<bool>("removeFile");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << false << "Permission denied";
        QTest::newRow("file removed while the dialog is open") << true << "the file no longer exists";
    }
    void refusedWritesWhileLoading() {
        QFETCH(bool, removeFile);
        QFETCH(QString, reason);
        SessionFileText file;
        file.AddRows(400, 4000, 100);
        const std::string original = file.Text();
        Loaded loaded;
        WriteBytes(loaded.Path(), original);
        // 0444 makes the file read-only for everyone before the load starts.
        if (!removeFile)
            std::filesystem::permissions(loaded.Path(), std::filesystem::perms(0444));
        // Removing the file while the lap times dialog is open, after the load has read the file,
        // makes the later write find no file.
        loaded.lapTimesDialog.answer = [&] {
            if (removeFile)
                std::filesystem::remove(loaded.Path());
            return LapTimesList{"14.63", "15.02"};
        };
        loaded.startRowDialog.answer = [](std::int32_t, std::int32_t dataStartRow) {
            return dataStartRow + 10;
        };
        UserMessages::Recorder boxes;
        // The session is built by hand because Load rewrites the file first, which would undo the
        // read-only or removed setup.
        loaded.session = std::make_unique<CSession>(
            SessionLinks{&loaded.environment, &loaded.lapTimesDialog, &loaded.startRowDialog});
        loaded.session->SourcePath(loaded.Path().string());
        QVERIFY(loaded.session->LoadSource());
        // Both writes made during the load share this one box.
        QCOMPARE(boxes.Boxes().size(), std::size_t(1));
        QVERIFY(boxes.Boxes()[0].icon == MessageIcon::Critical);
        QCOMPARE(boxes.Boxes()[0].text,
                 "Error writing config file.\n" + loaded.Path().string() + ": " + reason.toStdString());
        QCOMPARE(boxes.Boxes()[0].title, std::string("Application Error"));
        if (removeFile)
            QVERIFY(!std::filesystem::exists(loaded.Path()));
        else
            QCOMPARE(ReadBytes(loaded.Path()), original);
        // The laps still follow the answers: start row 13 and laps 5000–19600 and 19700–34700, as
        // in the worked example.
        QCOMPARE(LapSpans(*loaded.session), QStringLiteral("5000-19600,19700-34700"));
    }
};

KORVANE_TEST_APPLESS_MAIN(TestSession)
#include "tst_Session.moc"
