/*
 * Checks the settings class against files in a scratch folder. ReadSettings loads the application
 * fields and reports a failure in one critical box; ReadSetting, ReadLongSetting and
 * ReadSettingFromFile read single keys, matching section and key names in any case. WriteSetting
 * changes or removes one line, keeps every other byte, and reports a refused write both in a box
 * and on the Error channel, while WriteSettingSilently returns the same failure text. Each test
 * sets up UserMessages::Recorder and MDebug::Capture so it can count the boxes and log messages.
 * Session files, with settings appended after their sample lines, are read and written in the same
 * way.
 */
#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "settings/CAppSettings.h"
#include "settings/ProfileTestHelpers.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace ProfileTest;
using TestSupport::ReadBytes;
using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

// A null collection gives an empty list, so the comparisons never dereference it.
QByteArrayList Names(const std::shared_ptr<CAppSettings::ChannelCollection>& collection) {
    QByteArrayList names;
    if (collection)
        for (const std::string& name : *collection)
            names.append(QBytes(name));
    return names;
}

// The fixed text, then the file and why on a second line.
void VerifyWriteErrorBox(const UserMessages::Recorder& boxes, const fs::path& file,
                         const std::string& reason) {
    // Exactly one box per refused write.
    QCOMPARE(boxes.Boxes().size(), std::size_t(1));
    QVERIFY(boxes.Boxes()[0].icon == MessageIcon::Critical);
    QCOMPARE(boxes.Boxes()[0].text, "Error writing config file.\n" + file.string() + ": " + reason);
    QCOMPARE(boxes.Boxes()[0].title, std::string("Application Error"));
}

// Every key that ReadSettings checks, with CRLF line ends. DisplayChannels ends in a space, the
// form the setter writes back.
const QByteArray CompleteSettings = "[Application]\r\nAppName=Korvane\r\n"
                                    "[Environment]\r\nSourcePath=/home/racer/runs\r\n"
                                    "DisplayChannels=RPM Speed \r\nProfile=Club\r\n"
                                    "[Graph]\r\nLineWidthGraph=2\r\nBGColor=White\r\n";

} // namespace

class TestCAppSettings : public QObject {
    Q_OBJECT
private slots:
    // Rows where LineWidthGraph fails expect AppName, SourcePath, the channels and Profile read,
    // but LineWidth 0 and BgColour empty: the read stops at the bad value even though BGColor
    // follows it in the file.
    void readSettings_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("appName");
        QTest::addColumn<QByteArray>("sourcePath");
        QTest::addColumn<QByteArrayList>("channels");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<QByteArray>("bgColour");
        // An empty reason marks a row whose read succeeds.
        QTest::addColumn<QString>("reason"); // the box's second line; none when the read succeeds

        // The text is taken by value because QByteArray::replace changes its object;
        // CompleteSettings itself stays as it is.
        auto replaced = [](QByteArray text, const char* from, const char* to) {
            return text.replace(from, to);
        };
        const QByteArrayList rpmSpeed{"RPM", "Speed"};

        QTest::newRow("complete") << true << CompleteSettings << true << QByteArray("Korvane")
                                  << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 2
                                  << QByteArray("White") << QString("");
        QTest::newRow("no file") << false << QByteArray() << false << QByteArray() << QByteArray()
                                 << QByteArrayList() << QByteArray() << 0 << QByteArray()
                                 << QString("The file does not exist.");
        // Halves go to the even neighbour: 3.5 gives 4 and 2.5 gives 2.
        QTest::newRow("3.5 rounds to 4")
            << true << replaced(CompleteSettings, "LineWidthGraph=2", "LineWidthGraph=3.5") << true
            << QByteArray("Korvane") << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 4
            << QByteArray("White") << QString("");
        QTest::newRow("2.5 rounds to 2")
            << true << replaced(CompleteSettings, "LineWidthGraph=2", "LineWidthGraph=2.5") << true
            << QByteArray("Korvane") << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 2
            << QByteArray("White") << QString("");
        QTest::newRow("line width a word")
            << true << replaced(CompleteSettings, "LineWidthGraph=2", "LineWidthGraph=thick") << false
            << QByteArray("Korvane") << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 0
            << QByteArray() << QString("LineWidthGraph is not a whole number from -32768 to 32767: thick");
        // 40000 is past 32767, the 16-bit limit named in the message.
        QTest::newRow("line width beyond 16 bits")
            << true << replaced(CompleteSettings, "LineWidthGraph=2", "LineWidthGraph=40000") << false
            << QByteArray("Korvane") << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 0
            << QByteArray() << QString("LineWidthGraph is not a whole number from -32768 to 32767: 40000");
        // An empty value and an absent key fail with different reasons.
        QTest::newRow("line width empty")
            << true << replaced(CompleteSettings, "LineWidthGraph=2", "LineWidthGraph=") << false
            << QByteArray("Korvane") << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 0
            << QByteArray() << QString("LineWidthGraph is empty.");
        // A name repeated in another letter case is skipped; every other name stays.
        QTest::newRow("repeated display channel")
            << true << replaced(CompleteSettings, "RPM Speed ", "RPM Speed rpm Throttle ") << true
            << QByteArray("Korvane") << QByteArray("/home/racer/runs")
            << QByteArrayList{"RPM", "Speed", "Throttle"} << QByteArray("Club") << 2 << QByteArray("White")
            << QString("");
        // A run of blanks between names adds no empty name.
        QTest::newRow("two blanks in a row")
            << true << replaced(CompleteSettings, "RPM Speed ", "RPM  Speed ") << true
            << QByteArray("Korvane") << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 2
            << QByteArray("White") << QString("");
        QTest::newRow("line width absent")
            << true << replaced(CompleteSettings, "LineWidthGraph=2\r\n", "") << false
            << QByteArray("Korvane") << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 0
            << QByteArray() << QString("LineWidthGraph is missing.");
        QTest::newRow("line width past 32 bits")
            << true << replaced(CompleteSettings, "LineWidthGraph=2", "LineWidthGraph=99999999999") << false
            << QByteArray("Korvane") << QByteArray("/home/racer/runs") << rpmSpeed << QByteArray("Club") << 0
            << QByteArray()
            << QString("LineWidthGraph is not a whole number from -32768 to 32767: 99999999999");
        QTest::newRow("empty display channels")
            << true << replaced(CompleteSettings, "RPM Speed ", "") << true << QByteArray("Korvane")
            << QByteArray("/home/racer/runs") << QByteArrayList() << QByteArray("Club") << 2
            << QByteArray("White") << QString("");
        // Section and key names match in any case, lines may end in a bare LF, and an absent
        // Profile is read as empty without failing.
        QTest::newRow("names in another case")
            << true
            << QByteArray("[application]\nappname=K\n[ENVIRONMENT]\nsourcepath=/r\ndisplaychannels=RPM\n"
                          "[graph]\nlinewidthgraph=5\nbgcolor=Black\n")
            << true << QByteArray("K") << QByteArray("/r") << QByteArrayList{"RPM"} << QByteArray() << 5
            << QByteArray("Black") << QString("");
        // 300 bytes: ReadSettings reads the path whole, while ReadSetting stops at 254 bytes.
        const QByteArray longPath = "/" + QByteArray(299, 'p');
        QTest::newRow("long source path read whole")
            << true << replaced(CompleteSettings, "/home/racer/runs", longPath.constData()) << true
            << QByteArray("Korvane") << longPath << rpmSpeed << QByteArray("Club") << 2 << QByteArray("White")
            << QString("");
    }
    void readSettings() {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, content);
        QFETCH(bool, ok);
        QFETCH(QByteArray, appName);
        QFETCH(QByteArray, sourcePath);
        QFETCH(QByteArrayList, channels);
        QFETCH(QByteArray, profile);
        QFETCH(int, lineWidth);
        QFETCH(QByteArray, bgColour);
        QFETCH(QString, reason);
        ScratchFolder folder;
        const fs::path file = folder.File("AppConfig.cfg");
        if (fileExists)
            WriteBytes(file, Std(content));
        UserMessages::Recorder boxes;
        MDebug::Capture capture;

        CAppSettings settings;
        settings.ConfigFile(file);
        QCOMPARE(settings.ReadSettings(), ok);

        QCOMPARE(QBytes(settings.AppName()), appName);
        QCOMPARE(QBytes(settings.SourcePath()), sourcePath);
        // The collection is never null, even after a failed read.
        QVERIFY(settings.DisplayChannelsCollection() != nullptr);
        QCOMPARE(Names(settings.DisplayChannelsCollection()), channels);
        QCOMPARE(QBytes(settings.Profile()), profile);
        QCOMPARE(int(settings.LineWidth()), lineWidth);
        QCOMPARE(QBytes(settings.BgColour()), bgColour);
        if (ok) {
            QVERIFY(boxes.Boxes().empty());
        } else {
            QCOMPARE(boxes.Boxes().size(), std::size_t(1));
            QVERIFY(boxes.Boxes()[0].icon == MessageIcon::Critical);
            QCOMPARE(boxes.Boxes()[0].title, std::string("Application Error"));
            // The fixed line with the file name, then the reason on a second line.
            QCOMPARE(boxes.Boxes()[0].text,
                     "Cannot read the settings file " + file.string() + "\n" + reason.toStdString());
        }
        // Reading never creates the file and never changes its bytes.
        QCOMPARE(fs::exists(file), fileExists); // reading writes nothing
        if (fileExists)
            QCOMPARE(QBytes(ReadBytes(file)), content);
    }

    // A folder at the configuration path: the read fails because the path is not a regular file.
    void unreadableSettingsFile() {
        ScratchFolder folder; // a folder where the file should be
        UserMessages::Recorder boxes;
        CAppSettings settings;
        settings.ConfigFile(folder.Path());
        QVERIFY(!settings.ReadSettings());
        QVERIFY(settings.DisplayChannelsCollection() != nullptr);
        QCOMPARE(boxes.Boxes().size(), std::size_t(1));
        QCOMPARE(boxes.Boxes()[0].text, "Cannot read the settings file " + folder.Path().string() +
                                            "\nThe file cannot be read: it is not a regular file");
    }

    // ReadSetting and ReadSettingFromFile return only the first 254 bytes of a value;
    // ReadLongSetting returns all 300.
    void readSettingCutsAt254() {
        ScratchFolder folder;
        const std::string value(254, 'a');
        const std::string longValue = value + std::string(46, 'b');
        WriteBytes(folder.File("AppConfig.cfg"), "[Korvane]\r\nLapTimes=" + longValue + "\r\n");
        // Spaces and double quotes around the value are removed, so the same 254 bytes come back.
        WriteBytes(folder.File("other.cfg"), "[Korvane]\r\nLapTimes=  \"" + longValue + "\"  \r\n");
        CAppSettings settings;
        settings.ConfigFile(folder.File("AppConfig.cfg"));

        // Names match in any case: "korvane" and "LAPTIMES" find the section and key.
        QCOMPARE(settings.ReadSetting("korvane", "LAPTIMES"), value);
        QCOMPARE(settings.ReadSettingFromFile("Korvane", "LapTimes", folder.File("other.cfg")), value);
        QCOMPARE(settings.ReadLongSetting("Korvane", "LapTimes"), longValue);
        QCOMPARE(settings.ReadSetting("Korvane", "Missing"), std::string());
    }

    // A missing file reads as an empty value without a message; a path that cannot be read logs on
    // the Debug channel, for short and long reads alike.
    void readFailureGoesToTheDebugChannel() {
        ScratchFolder folder;
        MDebug::Capture capture;
        CAppSettings settings;

        settings.ConfigFile(folder.File("missing.cfg")); // missing is not a failure
        QCOMPARE(settings.ReadSetting("Graph", "GraphType"), std::string());
        QVERIFY(capture.Messages().empty());

        settings.ConfigFile(folder.Path()); // a folder cannot be read as a file
        QCOMPARE(settings.ReadSetting("Graph", "GraphType"), std::string());
        QVERIFY(capture.Has(MDebug::Channel::Debug, "Error Reading file: " + folder.Path().string()));
        capture.Clear();
        QCOMPARE(settings.ReadLongSetting("Korvane", "LapTimes"), std::string());
        QVERIFY(capture.Has(MDebug::Channel::Debug, "Error Reading file: " + folder.Path().string()));
    }

    void writeSettingAbsentRemovesEmptyKeeps() {
        ScratchFolder folder;
        const fs::path file = folder.File("AppConfig.cfg");
        WriteBytes(file, "[Graph]\r\nGraphType=3\r\nLineWidthTractionCircle=2\r\n");
        CAppSettings settings;
        settings.ConfigFile(file);

        // An empty value keeps the key line with nothing after "="; nullopt removes the line. The
        // other lines and their order stay as they were.
        settings.WriteSetting("Graph", "GraphType", std::string_view());
        QCOMPARE(ReadBytes(file), std::string("[Graph]\r\nGraphType=\r\nLineWidthTractionCircle=2\r\n"));
        settings.WriteSetting("graph", "graphtype", std::nullopt);
        QCOMPARE(ReadBytes(file), std::string("[Graph]\r\nLineWidthTractionCircle=2\r\n"));
    }

    // The setter writes the file at once, changes only the value's bytes and logs one message.
    void sourcePathIsWrittenAtOnce() {
        ScratchFolder folder;
        const fs::path file = folder.File("AppConfig.cfg");
        WriteBytes(file, Std(CompleteSettings));
        MDebug::Capture capture;
        CAppSettings settings;
        settings.ConfigFile(file);

        settings.SourcePath("/media/logger");
        QCOMPARE(settings.SourcePath(), std::string("/media/logger"));
        QCOMPARE(settings.ReadSetting("Environment", "SourcePath"), std::string("/media/logger"));
        QCOMPARE(QBytes(ReadBytes(file)),
                 QByteArray(CompleteSettings).replace("/home/racer/runs", "/media/logger"));
        QCOMPARE(capture.Messages().size(), std::size_t(1));
        QCOMPARE(capture.Messages()[0].text, std::string("Setting SourcePath to: /media/logger"));
    }

    void displayChannelsRoundTrip() {
        ScratchFolder folder;
        const fs::path file = folder.File("AppConfig.cfg");
        WriteBytes(file, "[Environment]\r\nSourcePath=/r\r\n[Graph]\r\nLineWidthGraph=1\r\n");
        CAppSettings settings;
        settings.ConfigFile(file);

        // Setting names from text changes only the collection held in memory; the file is not
        // written.
        settings.DisplayChannels("Steering Throttle");
        QCOMPARE(Names(settings.DisplayChannelsCollection()), (QByteArrayList{"Steering", "Throttle"}));
        QCOMPARE(ReadBytes(file),
                 std::string("[Environment]\r\nSourcePath=/r\r\n[Graph]\r\nLineWidthGraph=1\r\n"));

        // Setting a collection writes its names joined by spaces, with a trailing space, at the
        // end of the section and before the next section; ReadSetting returns them without the
        // trailing space.
        auto channels = std::make_shared<CAppSettings::ChannelCollection>();
        channels->Add("GForceX*100", "GForceX*100");
        channels->Add("RPM", "RPM");
        settings.DisplayChannelsCollection(channels);
        QVERIFY(settings.DisplayChannelsCollection() == channels); // the very object, shared with its owner
        QCOMPARE(settings.ReadSetting("Environment", "DisplayChannels"), std::string("GForceX*100 RPM"));
        QCOMPARE(ReadBytes(file),
                 std::string("[Environment]\r\nSourcePath=/r\r\nDisplayChannels=GForceX*100 RPM \r\n"
                             "[Graph]\r\nLineWidthGraph=1\r\n"));

        CAppSettings reread;
        reread.ConfigFile(file);
        QVERIFY(reread.ReadSettings());
        QCOMPARE(Names(reread.DisplayChannelsCollection()), (QByteArrayList{"GForceX*100", "RPM"}));
        // The keys are numbered from 1, so KeyAt(2) is the second name, "RPM".
        QCOMPARE(reread.DisplayChannelsCollection()->KeyAt(2), std::optional<std::string>("RPM"));
    }

    // An empty collection removes the key line entirely; reading the file again gives an empty
    // collection, not a null one.
    void emptyCollectionRemovesTheKey() {
        ScratchFolder folder;
        const fs::path file = folder.File("AppConfig.cfg");
        WriteBytes(file, Std(CompleteSettings));
        CAppSettings settings;
        settings.ConfigFile(file);

        settings.DisplayChannelsCollection(std::make_shared<CAppSettings::ChannelCollection>());
        QCOMPARE(QBytes(ReadBytes(file)),
                 QByteArray(CompleteSettings).replace("DisplayChannels=RPM Speed \r\n", ""));

        CAppSettings reread;
        reread.ConfigFile(file);
        QVERIFY(reread.ReadSettings());
        QVERIFY(reread.DisplayChannelsCollection() != nullptr);
        QVERIFY(reread.DisplayChannelsCollection()->Empty());
    }

    void refusedWriteIsReported_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("missingFolder");
        // Every failure the row describes must leave the file unchanged and produce one box and
        // one Error message.
        QTest::addColumn<QString>("reason"); // "<folder>" stands for the scratch folder
        QTest::newRow("read-only file")
            << QByteArray("LapTimes") << QByteArray("1.00 ") << true << false << "Permission denied";
        QTest::newRow("missing folder")
            << QByteArray("LapTimes") << QByteArray("1.00 ") << false << true
            << "cannot make a new file in <folder>/gone: No such file or directory";
        QTest::newRow("CR in value") << QByteArray("LapTimes") << QByteArray("1.00\r[Korvane]") << false
                                     << false << "a line break in a section, key or value is not allowed";
        QTest::newRow("LF in value") << QByteArray("LapTimes") << QByteArray("1.00\nLapsStartRow=9") << false
                                     << false << "a line break in a section, key or value is not allowed";
        QTest::newRow("LF in key") << QByteArray("LapTimes\nx") << QByteArray("1.00") << false << false
                                   << "a line break in a section, key or value is not allowed";
    }
    void refusedWriteIsReported() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, readOnly);
        QFETCH(bool, missingFolder);
        QFETCH(QString, reason);
        ScratchFolder folder;
        // The missing-folder case puts the file inside a folder that does not exist.
        const fs::path file = missingFolder ? folder.File("gone") / "run.cdr" : folder.File("run.cdr");
        // A sample row before the section, as in a session file.
        const std::string before = "0 0 1200\r\n[Korvane]\r\nLapTimes=9.00 \r\n";
        if (!missingFolder)
            WriteBytes(file, before);
        if (readOnly)
            fs::permissions(file, fs::perms(0444));
        UserMessages::Recorder boxes;
        MDebug::Capture capture;
        CAppSettings session;
        session.ConfigFile(file);

        // Replaces the placeholder in the reason with this test's folder path.
        const std::string why =
            reason.replace(QLatin1String("<folder>"), QString::fromStdString(folder.Path().string()))
                .toStdString();
        session.WriteSetting("Korvane", Std(key), std::string_view(Std(value)));
        VerifyWriteErrorBox(boxes, file, why);
        QCOMPARE(capture.Messages().size(), std::size_t(1));
        QVERIFY(capture.Has(MDebug::Channel::Error, "CAppSettings::WriteSetting - "));
        // The file is neither created nor changed by a refused write.
        QCOMPARE(fs::exists(file), !missingFolder);
        if (!missingFolder)
            QCOMPARE(ReadBytes(file), before);

        // Without a box: the same failure for the caller to report.
        boxes.Clear();
        // The silent variant returns "file: reason", the text after the box's fixed line, and
        // shows no box.
        const auto failure = session.WriteSettingSilently("Korvane", Std(key), std::string_view(Std(value)));
        QVERIFY(failure.has_value());
        QCOMPARE(*failure, file.string() + ": " + why);
        QVERIFY(boxes.Boxes().empty());
    }

    // A repeated display channel is dropped once, not with the names after it: the next change
    // writes every other name back.
    void repeatedDisplayChannelKeepsTheOthers() {
        ScratchFolder folder;
        const fs::path file = folder.File("AppConfig.cfg");
        // "rpm" repeats "RPM" in another case; it is dropped while "Throttle" after it stays.
        WriteBytes(file, "[Environment]\r\nDisplayChannels=RPM Speed rpm Throttle \r\n"
                         "[Graph]\r\nLineWidthGraph=1\r\n");
        UserMessages::Recorder boxes;
        CAppSettings settings;
        settings.ConfigFile(file);
        QVERIFY(settings.ReadSettings());
        QVERIFY(boxes.Boxes().empty());
        // Adding to the shared collection and passing it back writes all names, the new one last.
        settings.DisplayChannelsCollection()->Add("Speed*2", "Speed*2");
        settings.DisplayChannelsCollection(settings.DisplayChannelsCollection());
        QCOMPARE(settings.ReadSetting("Environment", "DisplayChannels"),
                 std::string("RPM Speed Throttle Speed*2"));
    }

    // The lap settings of a session file: the first write appends the section after the samples,
    // the next ones change only their own lines.
    void sessionFileKeepsItsSampleLines() {
        ScratchFolder folder;
        const fs::path file = folder.File("run.cdr");
        // Sample data whose last line has no line break.
        const std::string samples = ReadBytes(TestSupport::TestData("session_unterminated_last_line.cdr"));
        QVERIFY(!samples.ends_with('\n'));
        WriteBytes(file, samples);
        UserMessages::Recorder boxes;

        CAppSettings session;
        session.ConfigFile(file);
        QCOMPARE(session.ReadSetting("Korvane", "LapTimes"), std::string());
        session.WriteSetting("Korvane", "LapTimes", "31.20 30.85 ");
        // The first write adds a CRLF to end the last sample line and then appends the section
        // after it.
        QCOMPARE(ReadBytes(file), samples + "\r\n[Korvane]\r\nLapTimes=31.20 30.85 \r\n");
        session.WriteSetting("Korvane", "LapsStartRow", "2");
        // The key is matched in any case and replaced on its own line; LapsStartRow, written
        // earlier, stays after it.
        session.WriteSetting("korvane", "laptimes", "31.10 30.85 ");
        QCOMPARE(ReadBytes(file), samples + "\r\n[Korvane]\r\nLapTimes=31.10 30.85 \r\nLapsStartRow=2\r\n");
        // The trailing space that was written is removed on reading.
        QCOMPARE(session.ReadSetting("Korvane", "LapTimes"), std::string("31.10 30.85"));
        QCOMPARE(session.ReadSetting("KORVANE", "lapsstartrow"), std::string("2"));
        // "Driver=Tester ..." sits before any section and is not a lap setting.
        QCOMPARE(session.ReadSetting("Korvane", "Driver"), std::string());
        QVERIFY(boxes.Boxes().empty());
    }
};

KORVANE_TEST_APPLESS_MAIN(TestCAppSettings)
#include "tst_CAppSettings.moc"
