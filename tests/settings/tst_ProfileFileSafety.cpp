// What a profile write must never do to a session file: leave it torn after a kill, change its
// identity (inode, owner, permissions, ACL, extended attributes, links), fail where only the file
// is writable, or leave files beside it.
//
// KORVANE_KILL_TRIALS (trials per file shape, 12 by default) and KORVANE_KILL_MB (megabytes of
// sample lines, 3 by default) make the kill test longer, for example 100 trials on 200 MB (with
// QTEST_FUNCTION_TIMEOUT raised above Qt Test's 300 s): tests/settings/run_kill_trials.sh.

#include "settings/ProfileFile.h"
#include "settings/ProfileJournal.h"
#include "settings/ProfileTestHelpers.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

using namespace ProfileTest;
using TestSupport::ReadBytes;
using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

struct stat Status(const fs::path& file) {
    struct stat status {};
    ::lstat(file.c_str(), &status);
    return status;
}

std::string Attribute(const fs::path& file, const char* name) {
    char value[256];
    const ssize_t size = ::getxattr(file.c_str(), name, value, sizeof(value));
    return size < 0 ? "<" + std::string(std::strerror(errno)) + ">" : std::string(value, std::size_t(size));
}

// An access ACL with a named entry for `uid`, in the kernel's xattr form (version 2, then tag,
// permissions and id of each entry, little-endian), so that no command-line tool is needed.
std::string AclGranting(uid_t uid) {
    std::string acl;
    auto put = [&acl](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += char((value >> (8 * i)) & 0xff);
    };
    auto entry = [&put](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    };
    constexpr std::uint32_t Undefined = 0xffffffff;
    put(2, 4);
    entry(0x01, 6, Undefined); // owner rw
    entry(0x02, 4, uid);       // the named user r
    entry(0x04, 4, Undefined); // group r
    entry(0x10, 4, Undefined); // mask r
    entry(0x20, 0, Undefined); // others nothing
    return acl;
}

// A pid that no process has: a child that has already ended.
pid_t EndedPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

class TestProfileFileSafety : public QObject {
    Q_OBJECT
private slots:
    // A writer killed at random moments: the next read finds exactly the bytes before or after
    // one of its writes, and nothing left beside the file. The writes replace lines with longer
    // and shorter ones, remove a key and add it back; with the section far from the end they also
    // move the megabytes behind it.
    void killedWritesLeaveOldOrNewBytes_data() {
        QTest::addColumn<bool>("farFromTheEnd");
        QTest::newRow("section at the end") << false;
        QTest::newRow("section before 8 MB of other lines") << true;
    }
    void killedWritesLeaveOldOrNewBytes() {
        QFETCH(bool, farFromTheEnd);
        const int trials = EnvNumber("KORVANE_KILL_TRIALS", 12);
        const std::string head = SampleLines(std::size_t(EnvNumber("KORVANE_KILL_MB", 3)) << 20);
        const std::string trailing = farFromTheEnd ? "[Other]\r\n" + SampleLines(8 << 20) : "";
        std::string longTimes;
        for (int lap = 0; lap < 60; ++lap)
            longTimes += "14.63 15.02 ";
        // The writes of the writer's cycle: a line made shorter and longer, a key removed and added.
        const std::vector<std::pair<std::string, std::optional<std::string>>> steps = {
            {"LapsStartRow", "7"},        {"LapTimes", longTimes}, {"LapTimes", std::nullopt},
            {"LapTimes", "14.63 15.02 "}, {"LapsStartRow", "120"},
        };
        // Every state those writes lead to, whichever one they start from.
        std::vector<std::string> states;
        for (const std::string row : {"120", "7"})
            for (const std::string times : {"14.63 15.02 ", longTimes.c_str(), ""})
                states.push_back("[Korvane]\r\nLapsStartRow=" + row + "\r\n" +
                                 (times.empty() ? "" : "LapTimes=" + times + "\r\n"));
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        WriteBytes(file, head + states[0] + trailing);

        const unsigned seed = std::random_device()();
        std::mt19937 random(seed);
        int killedWithJournal = 0;
        int torn = 0;
        std::vector<int> found(states.size(), 0);
        // Which of the states the file holds; -1 for none.
        auto StateOf = [&](const std::string& bytes) {
            if (bytes.size() < head.size() + trailing.size() || !bytes.starts_with(head) ||
                !bytes.ends_with(trailing))
                return -1;
            const auto state =
                std::find(states.begin(), states.end(),
                          bytes.substr(head.size(), bytes.size() - head.size() - trailing.size()));
            return state == states.end() ? -1 : int(state - states.begin());
        };
        for (int trial = 0; trial < trials; ++trial) {
            const struct stat unchanged = Status(file);
            int ready[2];
            QCOMPARE(::pipe(ready), 0);
            const pid_t writer = ::fork();
            if (writer == 0) {
                ::close(ready[0]);
                // At a low priority the writer yields to the watching parent, whose kill then lands
                // inside a write rather than after it.
                ::setpriority(PRIO_PROCESS, 0, 10);
                [[maybe_unused]] const ssize_t put = ::write(ready[1], "w", 1);
                try {
                    // Each trial starts at another write, so that kills meet every kind of write.
                    for (std::size_t step = std::size_t(trial);; ++step) {
                        const auto& [key, value] = steps[step % steps.size()];
                        ProfileFile::Write(file, "Korvane", key,
                                           value ? std::optional<std::string_view>(*value) : std::nullopt);
                    }
                } catch (...) {
                    ::_exit(2);
                }
            }
            ::close(ready[1]);
            char started = 0;
            QCOMPARE(::read(ready[0], &started, 1), ssize_t(1));
            ::close(ready[0]);
            // Most moments of a write are spent syncing; three of four kills aim at the moments
            // that matter: soon after the journal appears, and as soon as the file changes.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            auto waitFor = [&](const std::function<bool()>& reached) {
                while (!reached() && std::chrono::steady_clock::now() < giveUp) {
                }
            };
            switch (trial % 4) {
            case 0:
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
                break;
            case 1:
                waitFor([&] { return fs::exists(fs::symlink_status(ProfileJournal::JournalPath(file))); });
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
                break;
            default:
                waitFor([&] {
                    const struct stat now = Status(file);
                    return now.st_size != unchanged.st_size ||
                           now.st_mtim.tv_sec != unchanged.st_mtim.tv_sec ||
                           now.st_mtim.tv_nsec != unchanged.st_mtim.tv_nsec;
                });
                std::this_thread::sleep_for(
                    std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1000)(random)));
            }
            ::kill(writer, SIGKILL);
            int status = 0;
            ::waitpid(writer, &status, 0);
            QVERIFY2(WIFSIGNALED(status), "a write failed in the writer");
            killedWithJournal += fs::exists(fs::symlink_status(ProfileJournal::JournalPath(file)));
            torn += StateOf(ReadWhole(file)) < 0; // what the kill left, before anything undoes it

            ProfileFile::Read(file, "Korvane", "LapTimes");
            const std::string now = ReadWhole(file);
            const int state = StateOf(now);
            const std::string context = "trial " + std::to_string(trial) + ", seed " + std::to_string(seed) +
                                        ": " + now.substr(std::min(now.size(), head.size()), 200);
            QVERIFY2(state >= 0, context.c_str());
            ++found[std::size_t(state)];
            QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{"session.cdr"});
        }
        qInfo("%d kills: %d during a write with its journal, %d of them leaving a torn file that the next "
              "read restored; states found: %d %d %d %d %d %d",
              trials, killedWithJournal, torn, found[0], found[1], found[2], found[3], found[4], found[5]);
    }

    // The same file after a write: inode, owner, permissions, ACL and extended attribute, its second
    // hard link (which sees the new bytes) and a symbolic link to it.
    void identityIsKept() {
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        WriteBytes(file, "0 0 1200\r\n[Korvane]\r\nLapTimes=1.00 \r\n");
        fs::create_hard_link(file, folder.File("second.cdr"));
        fs::create_symlink("session.cdr", folder.File("link.cdr"));
        QCOMPARE(::chmod(file.c_str(), 0640), 0);
        const Nobody nobody;
        const bool root = ::geteuid() == 0;
        if (root)
            QCOMPARE(::chown(file.c_str(), nobody.uid, nobody.gid), 0);
        const bool attributes = ::setxattr(file.c_str(), "user.x", "kept", 4, 0) == 0;
        const std::string acl = AclGranting(nobody.uid);
        const bool acls = ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
        const struct stat before = Status(file);
        const std::string aclBefore = Attribute(file, "system.posix_acl_access");

        ProfileFile::Write(folder.File("link.cdr"), "Korvane", "LapTimes", "2.00 ");
        ProfileFile::Write(file, "Korvane", "LapsStartRow", "4");

        const std::string expected = "0 0 1200\r\n[Korvane]\r\nLapTimes=2.00 \r\nLapsStartRow=4\r\n";
        QCOMPARE(ReadBytes(file), expected);
        QCOMPARE(ReadBytes(folder.File("second.cdr")), expected);
        const struct stat after = Status(file);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t(2));
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        QVERIFY(fs::is_symlink(folder.File("link.cdr")));
        QCOMPARE(fs::read_symlink(folder.File("link.cdr")), fs::path("session.cdr"));
        QCOMPARE(FolderEntries(folder.Path()),
                 (std::vector<std::string>{"link.cdr", "second.cdr", "session.cdr"}));
        if (attributes)
            QCOMPARE(Attribute(file, "user.x"), std::string("kept"));
        if (acls)
            QCOMPARE(Attribute(file, "system.posix_acl_access"), aclBefore);
        if (!root || !attributes || !acls)
            QSKIP(qPrintable(QStringLiteral("checked all but:%1%2%3")
                                 .arg(root ? "" : " the owner (needs root to give the file another owner)")
                                 .arg(attributes ? "" : " extended attributes (not supported here)")
                                 .arg(acls ? "" : " ACLs (not supported here)")));
    }

    // A link whose target does not exist yet: the write makes the target, as open(O_CREAT)
    // through the link would, and the link stays a link.
    void danglingLinkGetsItsTarget() {
        ScratchFolder folder;
        fs::create_directory(folder.File("real"));
        fs::create_symlink("real/AppConfig.cfg", folder.File("AppConfig.cfg"));
        ProfileFile::Write(folder.File("AppConfig.cfg"), "Graph", "LineWidthGraph", "2");
        QVERIFY(fs::is_symlink(folder.File("AppConfig.cfg")));
        QVERIFY(fs::is_regular_file(fs::symlink_status(folder.File("real") / "AppConfig.cfg")));
        QCOMPARE(ReadBytes(folder.File("real") / "AppConfig.cfg"),
                 std::string("[Graph]\r\nLineWidthGraph=2\r\n"));
        QCOMPARE(ProfileFile::Read(folder.File("AppConfig.cfg"), "graph", "linewidthgraph"),
                 std::optional<std::string>("2"));
        QCOMPARE(FolderEntries(folder.File("real")), std::vector<std::string>{"AppConfig.cfg"});
    }

    // A file that its user may write in a folder that he may not (an AppConfig.cfg open to all in
    // the program's root-owned folder; a sticky shared folder): written in place all the same, and
    // a write that fails half way (a full disk) still leaves the old bytes.
    void writableFileInAFolderOfAnotherUser_data() {
        QTest::addColumn<int>("folderMode");
        QTest::newRow("read-only folder") << 0755;
        QTest::newRow("sticky shared folder") << 01777;
    }
    void writableFileInAFolderOfAnotherUser() {
        QFETCH(int, folderMode);
        const bool root = ::geteuid() == 0;
        if (!root && folderMode != 0755)
            QSKIP("needs root to make a folder of another user");
        ScratchFolder scratch;
        const fs::path folder = scratch.File("shared");
        fs::create_directory(folder);
        const fs::path file = folder / "AppConfig.cfg";
        WriteBytes(file, "[Graph]\r\nLineWidthGraph=1\r\n");
        QCOMPARE(::chmod(file.c_str(), 0666), 0);
        // Without root the folder is ours, but closed to new files all the same.
        QCOMPARE(::chmod(folder.c_str(), root ? mode_t(folderMode) : 0555), 0);
        const std::unique_ptr<const fs::path, void (*)(const fs::path*)> reopen(
            &folder, [](const fs::path* closed) { ::chmod(closed->c_str(), 0755); }); // so that it can go
        QCOMPARE(::chmod(scratch.Path().c_str(), 0755), 0);
        const struct stat before = Status(file);

        const std::string failure = RunInChild(root, [&]() -> std::string {
            if (::access(folder.c_str(), X_OK) != 0)
                return "skip: the temporary folder is closed to other users";
            ProfileFile::Write(file, "Graph", "LineWidthGraph", "3");
            ProfileFile::Write(file, "Graph", "GraphType", "2");
            ProfileFile::Write(file, "Graph", "LineWidthGraph", "12");
            if (ProfileFile::Read(file, "Graph", "LineWidthGraph") != "12")
                return "did not read back";
            // A disk that fills up half way through a write: the old bytes come back.
            const std::string written = ReadWhole(file);
            const rlimit full{rlim_t(written.size()), rlim_t(written.size())};
            std::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &full);
            try {
                ProfileFile::Write(file, "Graph", "LineWidthGraph", "1200");
                return "a write past the file size limit succeeded";
            } catch (const ProfileWriteError&) {
            }
            return ReadWhole(file) == written ? "" : "the failed write changed the file";
        });
        if (failure.starts_with("skip: "))
            QSKIP(failure.c_str() + 6);
        QCOMPARE(failure, std::string());
        QCOMPARE(ReadBytes(file), std::string("[Graph]\r\nLineWidthGraph=12\r\nGraphType=2\r\n"));
        const struct stat after = Status(file);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(FolderEntries(folder), std::vector<std::string>{"AppConfig.cfg"});
    }

    // Temporary files that earlier versions left when killed go at the next write; those of
    // live processes, of other files and with other names stay.
    void staleTemporariesAreRemoved() {
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        WriteBytes(file, "0 0 1200\r\n");
        const pid_t live = ::fork();
        if (live == 0) {
            ::pause();
            ::_exit(0);
        }
        const std::string ended = std::to_string(EndedPid());
        const std::vector<std::string> stale = {".session.cdr.tmp-" + ended + "-0",
                                                ".session.cdr.tmp-" + ended + "-17"};
        const std::vector<std::string> kept = {".session.cdr.tmp-" + std::to_string(live) + "-0",
                                               ".session.cdr.tmp-" + std::to_string(::getpid()) + "-3",
                                               ".other.cdr.tmp-" + ended + "-0",
                                               ".session.cdr.tmp-" + ended + "-x",
                                               ".session.cdr.tmp-" + ended,
                                               "session.cdr.tmp-" + ended + "-0"};
        for (const auto& name : stale)
            WriteBytes(folder.File(name), "half a file");
        for (const auto& name : kept)
            WriteBytes(folder.File(name), "half a file");

        ProfileFile::Write(file, "Korvane", "LapsStartRow", "3");
        ::kill(live, SIGKILL);
        ::waitpid(live, nullptr, 0);
        std::vector<std::string> expected = kept;
        expected.push_back("session.cdr");
        std::sort(expected.begin(), expected.end());
        QCOMPARE(FolderEntries(folder.Path()), expected);
        QCOMPARE(ReadBytes(file), std::string("0 0 1200\r\n[Korvane]\r\nLapsStartRow=3\r\n"));
    }

    // Files larger than the part looked at first: a section far from the end is found and
    // changed with the megabytes behind it moved, both ways; a section near the end counts
    // for reads and writes alike.
    void largeFiles_data() {
        QTest::addColumn<QByteArray>("before"); // "<data>" stands for 1.5 MB of sample lines
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("value"); // written to LapTimes; empty: removes it
        QTest::newRow("grows, far from the end")
            << QByteArray("P\r\n[Korvane]\r\nLapTimes=1.00 \r\n[Graph]\r\n<data>")
            << QByteArray("P\r\n[Korvane]\r\nLapTimes=1.00 2.00 3.00 \r\n[Graph]\r\n<data>")
            << QByteArray("1.00 2.00 3.00 ");
        QTest::newRow("shrinks, far from the end")
            << QByteArray("P\r\n[Korvane]\r\nLapTimes=1.00 2.00 \r\nLapsStartRow=5\r\n[Graph]\r\n<data>")
            << QByteArray("P\r\n[Korvane]\r\nLapsStartRow=5\r\n[Graph]\r\n<data>") << QByteArray();
        QTest::newRow("added far from the end")
            << QByteArray("P\r\n[Korvane]\r\nLapsStartRow=5\r\n\r\n[Graph]\r\n<data>")
            << QByteArray("P\r\n[Korvane]\r\nLapsStartRow=5\r\nLapTimes=4.00 \r\n\r\n[Graph]\r\n<data>")
            << QByteArray("4.00 ");
        QTest::newRow("appended after the data")
            << QByteArray("P\r\n<data>") << QByteArray("P\r\n<data>[Korvane]\r\nLapTimes=4.00 \r\n")
            << QByteArray("4.00 ");
        QTest::newRow("the section near the end counts")
            << QByteArray("[Korvane]\r\nLapTimes=1.00 \r\n<data>[Korvane]\r\nLapTimes=2.00 \r\n")
            << QByteArray("[Korvane]\r\nLapTimes=1.00 \r\n<data>[Korvane]\r\nLapTimes=3.00 \r\n")
            << QByteArray("3.00 ");
    }
    void largeFiles() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, value);
        const std::string data = SampleLines(std::size_t(ProfileScanner::NearEndBytes * 3 / 2));
        auto expand = [&data](const QByteArray& text) {
            std::string bytes = Std(text);
            const std::size_t at = bytes.find("<data>");
            return bytes.replace(at, 6, data);
        };
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        WriteBytes(file, expand(before));
        const std::string text = Std(value);

        ProfileFile::Write(file, "Korvane", "LapTimes",
                           text.empty() ? std::nullopt : std::optional<std::string_view>(text));
        QCOMPARE(ReadWhole(file) == expand(after), true);
        const auto read = ProfileFile::Read(file, "Korvane", "LapTimes");
        QCOMPARE(read.has_value(), !text.empty());
        if (read)
            QCOMPARE(*read + " ", text);
        QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{"session.cdr"});
    }
};

KORVANE_TEST_APPLESS_MAIN(TestProfileFileSafety)
#include "tst_ProfileFileSafety.moc"
