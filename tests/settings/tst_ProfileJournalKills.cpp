// A lap settings write killed at each of its steps, then the file kept, replaced or edited: the
// next load of the session restores the old bytes or keeps the new ones only when the file is in a
// state that the killed write can have left, and never changes a file that was replaced or edited
// since. The writer's system calls are wrapped here, so a kill lands exactly at the step named.

#include "session/CDataSource.h"
#include "settings/ProfileFile.h"
#include "settings/ProfileJournal.h"
#include "settings/ProfileTestHelpers.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ProfileTest;
using TestSupport::ReadBytes;
using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Where the wrapped calls stop the process, and what they saw.
struct Hook {
    ino_t session = 0;              // the session file's inode; 0: the wrappers only pass calls on
    std::string killAt;             // the step at which this process kills itself
    fs::path journal;               // the journal's path
    bool sessionSynced = false;     // the session file was synced ...
    bool syncedWithJournal = false; // ... while its journal was still there
};
Hook hook;

bool IsSession(int fd) {
    struct stat status {};
    return hook.session != 0 && ::fstat(fd, &status) == 0 && status.st_ino == hook.session;
}

template <typename Function> Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int fdatasync(int fd) {
    static const auto real = Real<int (*)(int)>("fdatasync");
    const bool session = IsSession(fd);
    if (session && hook.killAt == "at the file's sync")
        ::raise(SIGKILL);
    if (session) {
        hook.sessionSynced = true;
        hook.syncedWithJournal = hook.syncedWithJournal || fs::exists(fs::symlink_status(hook.journal));
    }
    const int result = real(fd);
    if (!session && hook.session != 0 && hook.killAt == "journal made")
        ::raise(SIGKILL);
    return result;
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (IsSession(fd) && hook.killAt == "half written") {
        // A kill stops a write between two pages of the file, never inside one.
        const off_t half = (offset + off_t(count / 2)) / 4096 * 4096;
        if (half > offset)
            real(fd, bytes, size_t(half - offset), offset);
        ::raise(SIGKILL);
    }
    return real(fd, bytes, count, offset);
}

int ftruncate(int fd, off_t length) {
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    if (IsSession(fd) && hook.killAt == "before the cut")
        ::raise(SIGKILL);
    return real(fd, length);
}

int unlink(const char* path) {
    static const auto real = Real<int (*)(const char*)>("unlink");
    if (hook.session != 0 && hook.killAt == "before the journal goes" && fs::path(path) == hook.journal)
        ::raise(SIGKILL);
    return real(path);
}

} // extern "C"

namespace {

// A session file of about `sampleBytes` of rows, with its lap settings.
std::string Session(std::string_view lapTimes, std::string_view startRow, std::size_t sampleBytes = 20000) {
    std::string bytes = "Logger profile\r\nRecorded 2026-12-13\r\nSteering Throttle RPM Milliseconds\r\n";
    for (int row = 0; bytes.size() < sampleBytes; ++row)
        bytes += std::to_string(row % 97) + " " + std::to_string(row % 13) + " " +
                 std::to_string(9000 + row % 700) + " " + std::to_string(row * 10) + "\r\n";
    return bytes + "[Korvane]\r\nLapTimes=" + std::string(lapTimes) +
           "\r\nLapsStartRow=" + std::string(startRow) + "\r\n";
}

// Writes the key in a child process that kills itself at `step`; true when it was killed.
bool KilledWrite(const fs::path& file, const std::string& step, const std::string& key,
                 const std::string& value) {
    const pid_t child = ::fork();
    if (child == 0) {
        struct stat status {};
        ::stat(file.c_str(), &status);
        hook.session = status.st_ino;
        hook.killAt = step;
        hook.journal = ProfileJournal::JournalPath(file);
        try {
            ProfileFile::Write(file, "Korvane", key, value);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

class TestProfileJournalKills : public QObject {
    Q_OBJECT
private slots:
    void killThenKeepReplaceOrEdit_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected"); // "old", "new", or "as left": the bytes after `after`
        const QStringList steps = {"journal made", "half written", "before the cut", "at the file's sync",
                                   "before the journal goes"};
        // Shorter lap times over several pages shrink the file, so it is cut; a longer start row
        // grows it.
        for (const QString& key : {QStringLiteral("LapTimes"), QStringLiteral("LapsStartRow")})
            for (const QString& step : steps) {
                if (key == "LapsStartRow" && step == "before the cut")
                    continue;
                const bool done = step == "at the file's sync" || step == "before the journal goes";
                const auto row = [&](const char* after, const char* expected) {
                    QTest::newRow(qPrintable(key + ", " + step + ", " + after))
                        << step << key << after << expected;
                };
                row("kept", done ? "new" : "old");
                row("replaced by another session", "as left");
                row("overwritten by 3,000 more lines", "as left");
                row("another program's section added", "as left");
                row("start row edited by hand", "as left");
                row("a sample edited by hand", "as left");
            }
    }
    void killThenKeepReplaceOrEdit() {
        QFETCH(QString, step);
        QFETCH(QString, key);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        ScratchFolder folder;
        const fs::path file = folder.File("Сессия é.CDR");
        std::string oldTimes, newTimes;
        for (int lap = 0; lap < 1000; ++lap) {
            oldTimes += "14.63 ";
            newTimes += "9.9 ";
        }
        const std::string old = Session(oldTimes, "106");
        const std::string value = key == "LapTimes" ? newTimes : "1100";
        const std::string made = key == "LapTimes" ? Session(newTimes, "106") : Session(oldTimes, "1100");
        WriteBytes(file, old);
        QVERIFY(KilledWrite(file, step.toStdString(), key.toStdString(), value));
        const fs::path journal = ProfileJournal::JournalPath(file);
        QVERIFY(fs::exists(journal));
        const std::string journalBytes = ReadBytes(journal);

        std::string left = ReadBytes(file);
        if (after == "replaced by another session") {
            left = Session(oldTimes, "111");
            WriteBytes(folder.File("other"), left);
            fs::rename(folder.File("other"), file);
        } else if (after == "overwritten by 3,000 more lines") {
            left = Session(oldTimes, "106", 20000 + 3000 * 14);
            WriteBytes(file, left); // the same inode, truncated and written again
        } else if (after == "another program's section added") {
            left += "[Other]\r\nKey=1\r\n";
            WriteBytes(file, left);
        } else if (after == "start row edited by hand") {
            // A value that mixes the old and the new one's digits, the same length as the file now.
            const std::size_t at = left.rfind("LapsStartRow=") + 13;
            left[at + 1] = left[at + 1] == '1' ? '0' : '1';
            left[at + 2] = '6';
            WriteBytes(file, left);
        } else if (after == "a sample edited by hand") {
            left[1000] = left[1000] == '7' ? '8' : '7';
            WriteBytes(file, left);
        }

        CDataSource source;
        QVERIFY(source.LoadMetaData(file));
        const std::string now = ReadBytes(file);
        if (expected == "old") {
            QCOMPARE(now, old);
        } else if (expected == "new") {
            QCOMPARE(now, made);
        } else {
            QCOMPARE(now, left);
            const auto orphans = Orphans(folder.Path());
            QCOMPARE(orphans.size(), std::size_t(1));
            QCOMPARE(ReadBytes(folder.File(orphans[0])), journalBytes);
            QVERIFY(source.LoadNotice().find("moved aside") != std::string::npos);
        }
        QVERIFY(!fs::exists(fs::symlink_status(journal)));
        // The session loads the same again, and takes lap settings again.
        QVERIFY(CDataSource().LoadMetaData(file));
        QCOMPARE(ReadBytes(file), now);
        ProfileFile::Write(file, "Korvane", "LapsStartRow", "107");
        QCOMPARE(ProfileFile::Read(file, "Korvane", "LapsStartRow"), std::optional<std::string>("107"));
    }

    // A write that completed but was killed before it synced the file: the load that keeps it
    // syncs the file before the journal goes, or a power loss could still tear it with no journal.
    void completedWriteIsSyncedBeforeItsJournalGoes() {
        ScratchFolder folder;
        const fs::path file = folder.File("session.CDR");
        WriteBytes(file, Session("14.63 15.02 ", "106"));
        QVERIFY(KilledWrite(file, "at the file's sync", "LapsStartRow", "110"));
        struct stat status {};
        QCOMPARE(::stat(file.c_str(), &status), 0);
        hook = Hook{status.st_ino, {}, ProfileJournal::JournalPath(file)};
        CDataSource source;
        const bool loaded = source.LoadMetaData(file);
        const Hook seen = hook;
        hook = Hook{};
        QVERIFY(loaded);
        QCOMPARE(ReadBytes(file), Session("14.63 15.02 ", "110"));
        QVERIFY(seen.sessionSynced);
        QVERIFY(seen.syncedWithJournal);
        QVERIFY(!fs::exists(ProfileJournal::JournalPath(file)));
    }
};

KORVANE_TEST_APPLESS_MAIN(TestProfileJournalKills)
#include "tst_ProfileJournalKills.moc"
