// What the journal path may hold that no write of ours left there: another user's file in a
// folder that everyone may write, a link, a FIFO, a folder, a journal others may write. None is
// applied, opened as a journal or removed; the session loads as it is on disk, says so once, and
// takes no lap settings while it is there. A session in a folder the user cannot enter says
// "Permission denied", not a word about journals.

#include "diagnostics/UserMessages.h"
#include "session/CDataSource.h"
#include "settings/ProfileFile.h"
#include "settings/ProfileJournal.h"
#include "settings/ProfileTestHelpers.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ProfileTest;
using TestSupport::ReadBytes;
using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

std::string Session() {
    std::string bytes = "Logger profile\r\nRecorded 2026-12-13\r\nSteering Throttle Milliseconds\r\n";
    for (int row = 0; row < 2000; ++row)
        bytes += std::to_string(row % 97) + " " + std::to_string(row % 13) + " " + std::to_string(row * 10) +
                 "\r\n";
    return bytes + "[Korvane]\r\nLapTimes=14.63 15.02 \r\nLapsStartRow=106\r\n";
}

// A journal of a start row write, made as the writer makes it, by whoever runs this.
std::string MakeJournal(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot open the session";
    const std::string bytes = ReadBytes(file);
    int whyNot = 0;
    const auto journal = ProfileJournal::Journal::Begin(file, fd, bytes.rfind("LapsStartRow"), bytes.size(),
                                                        "LapsStartRow=1", bytes.size() - 2, true, whyNot);
    ::close(fd);
    return journal ? std::string() : "no journal: " + std::to_string(whyNot);
}

struct Seen {
    std::string bytes;
    struct stat status {};
};

Seen Look(const fs::path& path) {
    Seen seen;
    ::lstat(path.c_str(), &seen.status);
    if (S_ISREG(seen.status.st_mode))
        seen.bytes = ReadBytes(path);
    return seen;
}

} // namespace

class TestProfileJournalTrust : public QObject {
    Q_OBJECT
private slots:
    void foreignThingsAtTheJournalPathAreLeftAlone_data() {
        QTest::addColumn<QString>("thing");
        QTest::newRow("another user's journal") << "another user's journal";
        QTest::newRow("another user's junk") << "another user's junk";
        QTest::newRow("a link to a journal") << "link";
        QTest::newRow("a journal with a second link") << "hard link";
        QTest::newRow("a journal the group may write") << "group-writable";
        QTest::newRow("a journal anyone may write") << "world-writable";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a folder") << "folder";
    }
    void foreignThingsAtTheJournalPathAreLeftAlone() {
        QFETCH(QString, thing);
        const bool otherUser = thing.startsWith("another user");
        if (otherUser && ::geteuid() != 0)
            QSKIP("needs root to act as a second user");
        ScratchFolder scratch;
        fs::permissions(scratch.Path(), fs::perms::others_exec, fs::perm_options::add);
        // A folder that every user may write, as a club laptop's data folder or a USB stick.
        const fs::path folder = scratch.File("Общая папка");
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
        const fs::path file = folder / "Финал.CDR";
        const std::string old = Session();
        WriteBytes(file, old);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
        const fs::path journal = ProfileJournal::JournalPath(file);

        if (thing == "another user's journal") {
            QCOMPARE(QString::fromStdString(RunInChild(true, [&] { return MakeJournal(file); })), QString());
        } else if (thing == "another user's junk") {
            QCOMPARE(QString::fromStdString(RunInChild(true,
                                                       [&] {
                                                           WriteBytes(journal, "junk");
                                                           return std::string();
                                                       })),
                     QString());
        } else if (thing == "link" || thing == "hard link") {
            const fs::path elsewhere = scratch.File("elsewhere.CDR");
            WriteBytes(elsewhere, old);
            QCOMPARE(QString::fromStdString(MakeJournal(elsewhere)), QString());
            const fs::path made = ProfileJournal::JournalPath(elsewhere);
            if (thing == "link")
                fs::create_symlink(made, journal);
            else
                fs::create_hard_link(made, journal);
        } else if (thing == "group-writable" || thing == "world-writable") {
            QCOMPARE(QString::fromStdString(MakeJournal(file)), QString());
            fs::permissions(journal,
                            thing == "group-writable" ? fs::perms::group_write : fs::perms::others_write,
                            fs::perm_options::add);
        } else if (thing == "fifo") {
            QCOMPARE(::mkfifo(journal.c_str(), 0600), 0);
        } else {
            fs::create_directory(journal);
        }
        // The session's own bytes may have been half written by that "journal"'s write: leave
        // them so, and see that they are not touched either.
        WriteBytes(file, old.substr(0, old.size() - 5) + "1\r\n\r\n");
        const std::string onDisk = ReadBytes(file);
        const Seen before = Look(journal);

        for (int load = 0; load < 2; ++load) { // never blocks a load, the second neither
            CDataSource source;
            QVERIFY(source.LoadMetaData(file));
            QVERIFY(source.LoadError().empty());
            QVERIFY2(source.LoadNotice().find(journal.string()) != std::string::npos,
                     source.LoadNotice().c_str());
        }
        QCOMPARE(ReadBytes(file), onDisk);
        const Seen after = Look(journal);
        QCOMPARE(after.status.st_ino, before.status.st_ino);
        QCOMPARE(after.status.st_mode, before.status.st_mode);
        QCOMPARE(after.status.st_uid, before.status.st_uid);
        QCOMPARE(after.bytes, before.bytes);
        QCOMPARE(FolderEntries(folder).size(), std::size_t(2)); // nothing moved aside

        // Read-only from the program's side: a lap settings write is refused, naming the path.
        try {
            ProfileFile::Write(file, "Korvane", "LapsStartRow", "120");
            QFAIL("the write was not refused");
        } catch (const ProfileWriteError& error) {
            QVERIFY2(std::string(error.what()).find(journal.string()) != std::string::npos, error.what());
        }
        QCOMPARE(ReadBytes(file), onDisk);
        QCOMPARE(ProfileFile::Read(file, "Korvane", "LapTimes"), std::optional<std::string>("14.63 15.02"));
    }

    // Journals of this program are made for their owner alone.
    void journalIsMadeForItsOwnerAlone() {
        ScratchFolder folder;
        const fs::path file = folder.File("session.CDR");
        WriteBytes(file, Session());
        fs::permissions(file, fs::perms::all);
        const mode_t mask = ::umask(0);
        QCOMPARE(QString::fromStdString(MakeJournal(file)), QString());
        ::umask(mask);
        struct stat status {};
        QCOMPARE(::lstat(ProfileJournal::JournalPath(file).c_str(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
    }

    // A session in a folder that the user cannot enter: the load says "Permission denied".
    void unreachableFolderSaysPermissionDenied() {
        if (::geteuid() != 0)
            QSKIP("needs root to act as a second user");
        ScratchFolder scratch;
        fs::permissions(scratch.Path(), fs::perms::others_exec, fs::perm_options::add);
        const fs::path folder = scratch.File("private");
        fs::create_directory(folder);
        const fs::path file = folder / "session.CDR";
        WriteBytes(file, Session());
        fs::permissions(folder, fs::perms::owner_all);
        const std::string failure = RunInChild(true, [&]() -> std::string {
            UserMessages::Recorder boxes;
            CDataSource source;
            if (source.LoadMetaData(file))
                return "it loaded";
            if (!source.LoadError().empty())
                return "load error: " + source.LoadError();
            if (boxes.Boxes().size() != 1 ||
                boxes.Boxes()[0].text.find("Permission denied") == std::string::npos)
                return "no box saying Permission denied";
            return {};
        });
        QCOMPARE(QString::fromStdString(failure), QString());
    }
};

KORVANE_TEST_APPLESS_MAIN(TestProfileJournalTrust)
#include "tst_ProfileJournalTrust.moc"
