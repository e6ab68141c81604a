// Files that are not what a session file usually is: not a regular file at all, too large for the
// line table, very wide, or with megabytes in one field. Each gets a clear outcome at once.

#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "session/CSession.h"
#include "support/SessionFakes.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace TestSupport;

namespace {

struct Loaded {
    ScratchFolder folder;
    FakeEnvironment environment;
    FakeLapTimesDialog lapTimesDialog;
    FakeLapsStartRowDialog startRowDialog;
    std::unique_ptr<CSession> session;

    std::filesystem::path Path() const { return folder.File("Run1.CDR"); }
    void Make(const std::filesystem::path& path) {
        session = std::make_unique<CSession>(SessionLinks{&environment, &lapTimesDialog, &startRowDialog});
        session->SourcePath(path.string());
        session->SessionNumber(1);
    }
    bool Load(const std::string& text) {
        WriteBytes(Path(), text);
        Make(Path());
        return session->LoadSource();
    }
};

} // namespace

class TestUnusualFiles : public QObject {
    Q_OBJECT
private slots:
    // Only a regular file is read. Anything else at a session's path is refused at once with the
    // reader's box: a named pipe without a writer must not block, a device must not be read, and a
    // file too large for the line table must not be read (nor its size allocated).
    void specialFilesAreRefusedAtOnce_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << "pipe"
                                    << "Not a regular file: a named pipe";
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("socket") << "socket"
                                << "No such device or address";
        QTest::newRow("character device") << "device"
                                          << "Not a regular file: a character device";
        QTest::newRow("4 GiB") << "large"
                               << "File too large: 4294967296 bytes. Files of 4 GiB (4294967296 bytes) or "
                                  "more cannot be read.";
    }
    void specialFilesAreRefusedAtOnce() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Loaded loaded;
        std::filesystem::path path = loaded.Path();
        int listening = -1;
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            std::filesystem::create_directory(path);
        } else if (kind == QLatin1String("socket")) {
            listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(path.string().size() < sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            QCOMPARE(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        } else if (kind == QLatin1String("device")) {
            path = "/dev/null";
        } else {
            WriteBytes(path, "");
            std::filesystem::resize_file(path, std::uintmax_t(1) << 32); // sparse: no disk space
        }
        UserMessages::Recorder boxes;
        loaded.Make(path);
        auto load = std::async(std::launch::async, [&loaded] { return loaded.session->LoadSource(); });
        const bool atOnce = load.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!atOnce && kind == QLatin1String("pipe")) {
            // A reader waiting for a writer: give it one, so the suite goes on, and fail.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        const bool result = load.get();
        if (listening >= 0)
            ::close(listening);
        QVERIFY2(atOnce, "the load waited");
        QVERIFY(!result);
        QVERIFY(loaded.session->LoadError().empty()); // the reader's box said why
        QCOMPARE(boxes.Boxes().size(), std::size_t(1));
        QCOMPARE(boxes.Boxes()[0].text,
                 "Error Opening File:\n" + path.string() + "\n\n" + reason.toStdString());
        QCOMPARE(loaded.lapTimesDialog.shown + loaded.startRowDialog.shown, 0);
    }

    // A names line of a hundred thousand channels loads (its time is the benchmark's business).
    void namesLineOfManyChannels() {
        constexpr int Channels = 100000;
        std::string names;
        std::string row;
        for (int c = 0; c < Channels; ++c) {
            names += "Ch" + std::to_string(c) + " ";
            row += std::to_string(c % 10) + " ";
        }
        names += "Milliseconds";
        std::string text = "Profile\r\nHeader\r\n" + names + "\r\n";
        for (int r = 0; r < 20; ++r)
            text += std::to_string(r + 1) + " " + row.substr(2) + std::to_string(r * 100) + "\r\n";
        text += "[Korvane]\r\nLapTimes=0.50 \r\nLapsStartRow=1\r\n";
        Loaded loaded;
        QVERIFY(loaded.Load(text));
        const CSession& session = *loaded.session;
        QCOMPARE(session.Channels()->Count(), std::size_t(Channels + 1));
        QCOMPARE(session.GetChannelNames().size(), std::size_t(Channels + 1));
        QCOMPARE(session.Channels()->Field("ch99999").value_or(~0u), 99999u);
        QCOMPARE(session.ChannelTimestamp(), std::string("Milliseconds"));
        QCOMPARE(loaded.environment.allChannels.Count(), std::size_t(Channels + 1));
        QCOMPARE(session.Laps().Item(1)->GetChannel("Ch5").front(), std::string_view("5"));
    }

    // Names are kept as views into the file's bytes: a long name (of every byte but the blanks and
    // line ends) reads back exactly, is found in any ASCII letter case and only in that, and a
    // lap still finds its channels after its session has gone.
    void longNamesReadBackAndAreFoundInAnyCase() {
        std::string longName;
        for (std::size_t i = 0; longName.size() < (std::size_t(1) << 20) + 5; ++i) {
            const char c = static_cast<char>(i % 256);
            if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0')
                longName += c;
        }
        const auto fold = [](std::string text) {
            for (char& c : text)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            return text;
        };
        std::string otherCase = fold(longName);
        std::string notFound = otherCase;
        notFound[notFound.size() - 3] = static_cast<char>(notFound[notFound.size() - 3] ^ 0x20);
        QVERIFY(fold(notFound) != fold(longName)); // a byte that differs not only in case
        std::string text = "Profile\r\nHeader\r\n" + longName + " RPM Milliseconds\r\n";
        for (int r = 0; r < 12; ++r)
            text +=
                std::to_string(r) + " " + std::to_string(1000 + r) + " " + std::to_string(r * 100) + "\r\n";
        text += "[Korvane]\r\nLapTimes=0.50 \r\nLapsStartRow=1\r\n";
        Loaded loaded;
        QVERIFY(loaded.Load(text));
        const CSession& session = *loaded.session;
        QVERIFY(session.ChannelNames()[0] == longName);
        QCOMPARE(session.Channels()->Field(otherCase).value_or(~0u), 0u);
        QVERIFY(!session.Channels()->Contains(notFound));
        QVERIFY(loaded.environment.allChannels.Contains(otherCase));
        QVERIFY(loaded.environment.allChannels.Item(1) == longName);
        const std::shared_ptr<CLap> wholeSession = session.Laps().Item(1);
        loaded.session.reset();
        QCOMPARE(wholeSession->GetChannel(otherCase).front(), std::string_view("1"));
        QCOMPARE(wholeSession->GetChannel("rpm").front(), std::string_view("1001"));
    }

    // Messages quote what the file holds by a short excerpt: a field or a name may be megabytes.
    void messagesQuoteShortExcerpts_data() {
        QTest::addColumn<QByteArray>("bytes");
        const std::string huge(1 << 20, 'x');
        SessionFileText wordyStamp; // the laps start row's time stamp is a word of a megabyte
        wordyStamp.AddRows(100, 0, 100);
        wordyStamp.rows[1] = "1 2 " + huge;
        wordyStamp.section = {"LapTimes=5.00 ", "LapsStartRow=1"};
        SessionFileText repeatedName; // a second names line whose long first name is a channel
        repeatedName.names = huge + " Milliseconds";
        repeatedName.rows = {"Session 2", "x", huge + " Milliseconds"};
        repeatedName.AddRows(20, 0, 100);
        QTest::newRow("wordy time stamp") << QByteArray::fromStdString(wordyStamp.Text());
        QTest::newRow("long repeated name") << QByteArray::fromStdString(repeatedName.Text());
    }
    void messagesQuoteShortExcerpts() {
        QFETCH(QByteArray, bytes);
        Loaded loaded;
        MDebug::Capture capture;
        loaded.Load(bytes.toStdString());
        QVERIFY(!capture.Messages().empty());
        for (const auto& message : capture.Messages())
            QVERIFY2(message.text.size() < 300, message.text.substr(0, 80).c_str());
        QVERIFY(loaded.session->LoadError().size() < 300);
    }
};

KORVANE_TEST_APPLESS_MAIN(TestUnusualFiles)
#include "tst_UnusualFiles.moc"
