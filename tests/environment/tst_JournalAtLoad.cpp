// What the main window says when a load finds something at a session's journal path: an
// interrupted write undone, or a thing that is no journal of ours, which is left alone while the
// session loads as it is and its lap settings are not written.

#include "environment/EnvironmentFixture.h"
#include "settings/ProfileJournal.h"
#include "support/TestMain.h"

#include <QStatusBar>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Fixture = EnvironmentFixture;
namespace fs = std::filesystem;

class TestJournalAtLoad : public QObject {
    Q_OBJECT
private slots:
    // A FIFO where the journal would be: the load goes on, the status bar names it, and the lap
    // times the racer enters are refused with a box that names it too; the file keeps its bytes.
    void somethingForeignAtTheJournalPath() {
        Fixture f;
        const fs::path file = f.sessions / "Practice1.CDR";
        const std::string original = TestSupport::ReadBytes(file);
        const fs::path journal = ProfileJournal::JournalPath(file);
        QCOMPARE(::mkfifo(journal.c_str(), 0600), 0);
        f.Load("Practice1.CDR");
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(1));
        const QString path = QString::fromStdString(journal.string());
        QVERIFY2(f.window->statusBar()->currentMessage().contains(path),
                 qPrintable(f.window->statusBar()->currentMessage()));
        QVERIFY(!f.boxes.empty());
        QVERIFY2(f.boxes.front().text.contains(path), qPrintable(f.boxes.front().text));
        QCOMPARE(TestSupport::ReadBytes(file), original);
        struct stat status {};
        QCOMPARE(::lstat(journal.c_str(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }

    // A write of the start row killed half way: the load puts the old bytes back and says so.
    void interruptedWriteIsUndoneAndTold() {
        Fixture f;
        const fs::path file = f.sessions / "Qualifying.CDR";
        const std::string original = TestSupport::ReadBytes(file);
        const std::size_t at = original.rfind("LapsStartRow=");
        {
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            int whyNot = 0;
            QVERIFY(ProfileJournal::Journal::Begin(file, fd, at, original.size(), "LapsStartRow=99999",
                                                   original.size() - 2, false, whyNot)
                        .has_value());
            QCOMPARE(::pwrite(fd, "LapsStartRow=99", 15, off_t(at)), ssize_t(15));
            ::close(fd);
        }
        f.Load("Qualifying.CDR");
        QCOMPARE(TestSupport::ReadBytes(file), original);
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(1));
        QVERIFY2(f.window->statusBar()->currentMessage().contains("undone"),
                 qPrintable(f.window->statusBar()->currentMessage()));
        QVERIFY(!fs::exists(ProfileJournal::JournalPath(file)));
    }
};

KORVANE_TEST_MAIN(TestJournalAtLoad)
#include "tst_JournalAtLoad.moc"
