/*
 * Writes small session files into a scratch folder and checks how CDataSource reads them.
 * LoadMetaData finds the profile line, skipped lines, marker pairs, the names line and the first
 * data row. It then maps the names to fields and picks the time-stamp channel. ReadLapsData parses
 * the lap settings section appended at the end of the file. Failures and messages are watched
 * through MDebug::Capture. Sources given a FakeEnvironment add their channels to its shared list
 * of all channel names.
 */
#include "diagnostics/MDebug.h"
#include "session/CDataSource.h"
#include "support/SessionFakes.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace TestSupport;

namespace {
// Every line, the last one included, ends in CR LF, so the file always ends in a line break.
std::string CrLf(const QStringList& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line.toStdString() + "\r\n";
    return text;
}
} // namespace

class TestDataSource : public QObject {
    Q_OBJECT
private slots:
    void layout_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("dataStartRow");
        QTest::addColumn<QString>("names"); // the names list joined by "|"
        QTest::addColumn<QString>("profile");

        QTest::newRow("plain") << QStringList{"P", "H", "A B C", "1 2 3"} << true << 3 << "A|B|C"
                               << "P";
        // A line starting All or Session and the line after it form a marker pair before the
        // names. Two pairs move the names from row 2 to row 6 and the data to row 7.
        QTest::newRow("two marker pairs")
            << QStringList{"P", "H", "All laps", "x", "Session 4", "y", "A B C", "1 2 3"} << true << 7
            << "A|B|C"
            << "P";
        // The marker words match by prefix, so Allowed and Sessions count too.
        QTest::newRow("longer marker words")
            << QStringList{"P", "H", "Allowed", "x", "Sessions", "y", "A B", "1 2"} << true << 7 << "A|B"
            << "P";
        QTest::newRow("line 1 skipped unseen")
            << QStringList{"P", "Session 1", "A B", "1 2"} << true << 3 << "A|B"
            << "P";
        QTest::newRow("line 0 is the profile")
            << QStringList{"All of it", "H", "A B", "1 2"} << true << 3 << "A|B"
            << "All of it";
        // The marker match is case-sensitive, so a lower-case session line is read as the names.
        QTest::newRow("lower-case session is the names line")
            << QStringList{"P", "H", "session x", "1 2"} << true << 3 << "session|x"
            << "P";
        // The line after a marker is skipped whatever it holds, even when it is empty.
        QTest::newRow("marker detail line holds anything")
            << QStringList{"P", "H", "Session", "", "A B", "1 2"} << true << 5 << "A|B"
            << "P";
        // The empty piece after the final line break is the first data row.
        QTest::newRow("names but no data") << QStringList{"P", "H", "A B"} << true << 3 << "A|B"
                                           << "P";
        // ... and where the names line is expected it is an empty names line.
        QTest::newRow("header lines and a line break") << QStringList{"P", "H"} << false << 0 << ""
                                                       << "P";
        // An empty names line fails the load.
        QTest::newRow("empty names line") << QStringList{"P", "H", "", "1 2"} << false << 0 << ""
                                          << "P";
        QTest::newRow("second names line after a misplaced marker")
            << QStringList{"P", "H", "A B", "Session", "x", "A B", "1 2"} << false << 0 << "A|B"
            << "P";
        // Two blanks in a row give an empty name between A and B.
        QTest::newRow("two blanks give an empty name")
            << QStringList{"P", "H", "A  B", "1  2"} << true << 3 << "A||B"
            << "P";
        QTest::newRow("names line of blanks") << QStringList{"P", "H", "   ", "1 2"} << false << 0 << ""
                                              << "P";
    }
    void layout() {
        QFETCH(QStringList, lines);
        QFETCH(bool, loaded);
        QFETCH(int, dataStartRow);
        QFETCH(QString, names);
        QFETCH(QString, profile);
        ScratchFolder folder;
        WriteBytes(folder.File("s.CDR"), CrLf(lines));
        FakeEnvironment environment;
        CDataSource source(&environment);
        MDebug::Capture capture;
        // LoadMetaData returns whether the layout was accepted.
        QCOMPARE(source.LoadMetaData(folder.File("s.CDR")), loaded);
        // The profile is checked before the branch, so it must be read even when the load fails.
        QCOMPARE(QString::fromStdString(std::string(source.Profile())), profile);
        if (!loaded) {
            QVERIFY(capture.Has(MDebug::Channel::Error, "CDataSource::LoadMetaData: Error: "));
            QVERIFY(!source.LoadError().empty()); // the file was read: the user is told why it failed
            return;
        }
        QVERIFY(source.LoadError().empty());
        // LapsStartRow is the zero-based line of the first data row.
        QCOMPARE(source.LapsStartRow(), dataStartRow);
        QStringList got;
        for (const auto& name : source.GetChannelNames())
            got << QString::fromStdString(name);
        QCOMPARE(got.join(QLatin1Char('|')), names);
        QCOMPARE(source.AllLaps().size(), std::size_t(lines.size() + 1)); // the piece after the last CR LF
    }

    // Blanks at the ends of the names line name no channel: the time stamp stays the last real
    // name, and the names keep the fields of the data rows.
    void namesLineEnds_data() {
        QTest::addColumn<QString>("namesLine");
        QTest::addColumn<QString>("names"); // joined by "|"
        QTest::addColumn<int>("timestampField");
        QTest::newRow("blank at the end") << "RPM Speed Milliseconds "
                                          << "RPM|Speed|Milliseconds" << 2;
        QTest::newRow("blank in front") << " RPM Speed Milliseconds"
                                        << "RPM|Speed|Milliseconds" << 2;
        QTest::newRow("blanks at both ends") << "  RPM Speed Milliseconds  "
                                             << "RPM|Speed|Milliseconds" << 2;
        QTest::newRow("tab at the end") << "RPM Speed Milliseconds\t"
                                        << "RPM|Speed|Milliseconds" << 2;
        QTest::newRow("two blanks inside still name an empty channel") << "RPM  Milliseconds "
                                                                       << "RPM||Milliseconds" << 2;
    }
    // Blanks and tabs at either end of the names line are dropped, so Milliseconds stays at field
    // 2 and the last name in each case.
    void namesLineEnds() {
        QFETCH(QString, namesLine);
        QFETCH(QString, names);
        QFETCH(int, timestampField);
        ScratchFolder folder;
        WriteBytes(folder.File("s.CDR"), CrLf({"P", "H", namesLine, "900 12 5000"}));
        FakeEnvironment environment;
        CDataSource source(&environment);
        QVERIFY(source.LoadMetaData(folder.File("s.CDR")));
        QStringList got;
        for (const auto& name : source.GetChannelNames())
            got << QString::fromStdString(name);
        QCOMPARE(got.join(QLatin1Char('|')), names);
        QCOMPARE(source.ChannelTimestamp(), std::string("Milliseconds"));
        QCOMPARE(source.Channels()->Field("Milliseconds").value_or(~0u), std::uint32_t(timestampField));
        QCOMPARE(source.Channels()->Count(), std::size_t(got.size()));
        // The shared list gets an empty name only where two blanks inside the line made one.
        QCOMPARE(environment.allChannels.Contains(""), names.contains(QLatin1String("||")));
    }

    // The lap settings section that the program appends is found from the end of the file; lines
    // that may be samples end the search.
    void lapSettingsRow_data() {
        QTest::addColumn<QStringList>("tail"); // lines after the samples
        QTest::addColumn<int>("row");          // -1: none, the number of lines
        QTest::newRow("no section") << QStringList{} << -1;
        // Six lines come before the tail: profile, header, names and three samples. A section
        // found at the end therefore starts at row 6.
        QTest::newRow("section at the end")
            << QStringList{"[Korvane]", "LapTimes=1.00 ", "LapsStartRow=2"} << 6;
        // The header matches in any case and with blanks around it, and the keys may have blanks
        // around the equals sign.
        QTest::newRow("any case, blanks around") << QStringList{"  [korvane] ", "laptimes = 1.00"} << 6;
        QTest::newRow("comments and blank lines")
            << QStringList{"[Korvane]", "; by hand", "", "LapTimes=1.00 ", ""} << 6;
        QTest::newRow("header alone") << QStringList{"[Korvane]"} << 6;
        // A line that may be a sample, after the section, ends the search with nothing found.
        QTest::newRow("a sample after the section")
            << QStringList{"[Korvane]", "LapTimes=1.00 ", "1 4"} << -1;
        // Another section after ours also means none is found.
        QTest::newRow("another section last")
            << QStringList{"[Korvane]", "LapTimes=1.00 ", "[Other]", "x=1"} << -1;
        QTest::newRow("another section only") << QStringList{"[Other]", "x=1"} << -1;
    }
    void lapSettingsRow() {
        QFETCH(QStringList, tail);
        QFETCH(int, row);
        ScratchFolder folder;
        WriteBytes(folder.File("s.CDR"), CrLf(QStringList{"P", "H", "A B", "1 1", "1 2", "1 3"} + tail));
        CDataSource source;
        QVERIFY(source.LoadMetaData(folder.File("s.CDR")));
        // With no section found, the row equals AllLaps().size(), one past the last piece.
        QCOMPARE(source.LapSettingsRow(), row < 0 ? source.AllLaps().size() : std::size_t(row));
    }

    // Two lines with no final break still load, with no names and a first data row of 0.
    void headerLinesOnly() {
        ScratchFolder folder;
        WriteBytes(folder.File("s.CDR"), "P\r\nH");
        CDataSource source;
        QVERIFY(source.LoadMetaData(folder.File("s.CDR")));
        QCOMPARE(source.LapsStartRow(), 0);
        QVERIFY(source.GetChannelNames().empty());
    }

    // A names line of A B C B gives three channels, because the repeated B keeps field 1.
    void channelMapAndTimestamp() {
        ScratchFolder folder;
        WriteBytes(folder.File("s.CDR"), CrLf({"P", "H", "A B C B", "1 2 3 4"}));
        FakeEnvironment environment;
        // B is already in the shared list. Item counts from 1, so B stays 1 and the file adds A as
        // 2 and C as 3.
        environment.allChannels.Register(std::make_shared<ChannelMap>(ChannelMap::FromNames({"B"})));
        CDataSource source(&environment);
        QVERIFY(source.LoadMetaData(folder.File("s.CDR")));
        const auto& channels = *source.Channels();
        QCOMPARE(channels.Count(), std::size_t(3));
        QCOMPARE(channels.Field("A").value_or(~0u), 0u);
        QCOMPARE(channels.Field("b").value_or(~0u), 1u); // the repeat keeps the first index
        QCOMPARE(channels.Field("C").value_or(~0u), 2u);
        QCOMPARE(channels.LastField().value_or(~0u), 2u);
        QCOMPARE(source.ChannelTimestamp(), std::string("B")); // the last name, repeated or not
        QCOMPARE(environment.allChannels.Count(), std::size_t(3));
        QCOMPARE(std::string(environment.allChannels.Item(2)), std::string("A"));

        // A configured time-stamp channel wins, whether or not it is in the file.
        WriteBytes(folder.File("AppConfig.cfg"), "[Session]\r\nTimestampChannel=Clock\r\n");
        // The settings file is read for each new source, so only the source made after this line
        // sees Clock.
        environment.settings.ConfigFile(folder.File("AppConfig.cfg"));
        CDataSource configured(&environment);
        QVERIFY(configured.LoadMetaData(folder.File("s.CDR")));
        QCOMPARE(configured.ChannelTimestamp(), std::string("Clock"));
    }

    void lapSettings_data() {
        QTest::addColumn<QStringList>("section"); // lines after [Korvane]; empty: no section
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("rowSet");
        QTest::addColumn<QString>("lapTimes"); // joined by "|"
        QTest::addColumn<bool>("lapTimesSet");

        // Without a section, the row is 0, nothing counts as set, and no message is logged.
        QTest::newRow("new file") << QStringList{} << 0 << false << "" << false;
        QTest::newRow("both") << QStringList{"LapTimes=14.63 15.02 ", "LapsStartRow=12"} << 12 << true
                              << "14.63|15.02" << true;
        // Rows 0 and below are kept as read but do not count as set.
        QTest::newRow("row 0 is not set") << QStringList{"LapsStartRow=0"} << 0 << false << "" << false;
        QTest::newRow("negative row is not set")
            << QStringList{"LapsStartRow=-4"} << -4 << false << "" << false;
        QTest::newRow("word row") << QStringList{"LapsStartRow=abc"} << 0 << false << "" << false;
        // The first data row is stored as a word that earlier versions read as not set.
        QTest::newRow("first data row") << QStringList{"LapsStartRow=first"} << 0 << true << "" << false;
        QTest::newRow("first data row, any letter case")
            << QStringList{"LapsStartRow= First "} << 0 << true << "" << false;
        QTest::newRow("a longer word is no row")
            << QStringList{"LapsStartRow=firstly"} << 0 << false << "" << false;
        // 12.5 rounds to the even neighbour, 12, so 13.5 would give 14.
        QTest::newRow("fractional row rounds to even")
            << QStringList{"LapsStartRow=12.5"} << 12 << true << "" << false;
        // Empty or blank lap times count as not set.
        QTest::newRow("empty lap times") << QStringList{"LapTimes="} << 0 << false << "" << false;
        QTest::newRow("single space lap times") << QStringList{"LapTimes= "} << 0 << false << "" << false;
        // Two blanks inside keep an empty piece, while the blank at the end of the both row adds
        // none.
        QTest::newRow("empty piece kept")
            << QStringList{"LapTimes=14.63  15.02"} << 0 << false << "14.63||15.02" << true;
        QTest::newRow("key case ignored")
            << QStringList{"laptimes=14.00", "LAPSSTARTROW=3"} << 3 << true << "14.00" << true;
    }
    void lapSettings() {
        QFETCH(QStringList, section);
        QFETCH(int, row);
        QFETCH(bool, rowSet);
        QFETCH(QString, lapTimes);
        QFETCH(bool, lapTimesSet);
        SessionFileText file;
        file.AddRows(30, 0, 100);
        for (const auto& line : section)
            file.section.push_back(line.toStdString());
        ScratchFolder folder;
        WriteBytes(folder.File("s.CDR"), file.Text());
        CDataSource source;
        MDebug::Capture capture;
        // ReadLapsData reads only the settings section. LoadMetaData is not needed first.
        source.ReadLapsData(folder.File("s.CDR"));
        QCOMPARE(source.UserSetLapsStartRow(), row);
        QCOMPARE(source.IsLapsStartRowSet(), rowSet);
        QStringList got;
        for (const auto& t : source.GetLapTimes())
            got << QString::fromStdString(t);
        QCOMPARE(got.join(QLatin1Char('|')), lapTimes);
        QCOMPARE(source.IsLapTimesSet(), lapTimesSet);
        QVERIFY(capture.Messages().empty()); // a new file is not a failure
    }

    void longLapTimesAreReadWhole() {
        // Sixty laps are about 360 characters, past the 254 of an ordinary setting.
        std::string value;
        // The values run from 14.10 to 14.69, six characters each with its blank, so 60 * 6 = 360.
        for (int lap = 0; lap < 60; ++lap)
            value += "14." + std::to_string(10 + lap) + " ";
        SessionFileText file;
        file.AddRows(30, 0, 100);
        file.section = {"LapTimes=" + value};
        ScratchFolder folder;
        WriteBytes(folder.File("s.CDR"), file.Text());
        CDataSource source;
        source.ReadLapsData(folder.File("s.CDR"));
        QCOMPARE(source.GetLapTimes().size(), std::size_t(60));
        // The last lap's time arriving shows that the value was not cut short.
        QCOMPARE(source.GetLapTimes().back(), std::string("14.69"));
    }
};

// The appless macro is used because these tests make no widgets.
KORVANE_TEST_APPLESS_MAIN(TestDataSource)
#include "tst_DataSource.moc"
