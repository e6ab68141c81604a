// The rollback journal on its own: which journals are applied, which are moved aside and which
// are left alone, and that the next read or write of the file looks at the journal first.

#include "settings/ProfileFile.h"
#include "settings/ProfileHash.h"
#include "settings/ProfileJournal.h"
#include "settings/ProfileJournalFormat.h"
#include "settings/ProfileTestHelpers.h"
#include "settings/ProfileWriteStates.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace ProfileTest;
using TestSupport::ReadBytes;
using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
using Found = ProfileJournal::Outcome::Found;
namespace fs = std::filesystem;

namespace {

// Bytes read by this process so far (/proc/self/io), to tell a journal refused at once from one
// that was read.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// A journal of a write of `insert` over [offset, keptFrom) of `file`, made as the writer makes it.
void BeginJournal(const fs::path& file, std::uint64_t offset, std::uint64_t keptFrom, std::string_view insert,
                  bool oneWrite = true) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    int whyNot = 0;
    QVERIFY(ProfileJournal::Journal::Begin(file, fd, offset, std::uint64_t(fs::file_size(file)), insert,
                                           keptFrom, oneWrite, whyNot)
                .has_value());
    ::close(fd);
}

std::string Session(const std::string& startRow) {
    return SampleLines(20000) + "[Korvane]\r\nLapTimes=14.63 15.02 \r\nLapsStartRow=" + startRow + "\r\n";
}

} // namespace

class TestProfileJournal : public QObject {
    Q_OBJECT
private slots:
    // Which states of the file an interrupted write can have left: each sector all old or all new
    // for one write call, each byte for a write that moves the tail; the size between the two.
    void writeStates_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<int>("keptAt");
        QTest::addColumn<int>("granularity");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("state"); // i: interrupted, c: completed, u: unreachable
        QTest::newRow("untouched") << "LapsStartRow=106\r\n"
                                   << "LapsStartRow=110" << 16 << 512 << "LapsStartRow=106\r\n"
                                   << "i";
        QTest::newRow("done") << "LapsStartRow=106\r\n"
                              << "LapsStartRow=110" << 16 << 512 << "LapsStartRow=110\r\n"
                              << "c";
        QTest::newRow("a third value") << "LapsStartRow=106\r\n"
                                       << "LapsStartRow=110" << 16 << 512 << "LapsStartRow=111\r\n"
                                       << "u";
        QTest::newRow("old and new mixed in a sector")
            << "LapsStartRow=106\r\n"
            << "LapsStartRow=110" << 16 << 512 << "LapsStartRow=116\r\n"
            << "u";
        QTest::newRow("mixed byte by byte when moved")
            << "LapsStartRow=106\r\n"
            << "LapsStartRow=110" << 16 << 1 << "LapsStartRow=116\r\n"
            << "i";
        QTest::newRow("shorter: written, not cut yet")
            << "LapTimes=14.63 15.02 \r\n"
            << "LapTimes=9.9 " << 21 << 512 << "LapTimes=9.9 \r\n15.02 \r\n"
            << "i";
        QTest::newRow("shorter: cut") << "LapTimes=14.63 15.02 \r\n"
                                      << "LapTimes=9.9 " << 21 << 512 << "LapTimes=9.9 \r\n"
                                      << "c";
        QTest::newRow("longer: grown part way") << "LapTimes=1 \r\n"
                                                << "LapTimes=1 2 3 " << 11 << 1 << "LapTimes=1 2 3 \r"
                                                << "i";
        QTest::newRow("longer than either") << "LapTimes=1 \r\n"
                                            << "LapTimes=1 2 " << 11 << 512 << "LapTimes=1 2 \r\n\r\n\r\n"
                                            << "u";
        QTest::newRow("shorter than either") << "LapTimes=1 \r\n"
                                             << "LapTimes=1 2 " << 11 << 512 << "LapTi"
                                             << "u";
        QTest::newRow("lines added behind")
            << "LapsStartRow=106\r\n"
            << "LapsStartRow=110" << 16 << 512 << "LapsStartRow=106\r\nX=1\r\n"
            << "u";
    }
    void writeStates() {
        QFETCH(QString, old);
        QFETCH(QString, insert);
        QFETCH(int, keptAt);
        QFETCH(int, granularity);
        QFETCH(QString, now);
        QFETCH(QString, state);
        const std::string oldBytes = old.toStdString(), insertBytes = insert.toStdString(),
                          nowBytes = now.toStdString();
        const auto from = [](const std::string& bytes) {
            return [&bytes](std::uint64_t at, char* into, std::size_t count) {
                std::memcpy(into, bytes.data() + at, count);
            };
        };
        const ProfileWriteStates::Write write{0,
                                              oldBytes.size(),
                                              std::uint64_t(keptAt),
                                              insertBytes,
                                              std::uint32_t(granularity),
                                              from(oldBytes)};
        const auto judged = ProfileWriteStates::Judge(write, nowBytes.size(), from(nowBytes));
        const char* names[] = {"i", "c", "u"};
        QCOMPARE(QString(names[int(judged)]), state);
    }

    // A journal is applied only when it is whole and made for the file as it is; a journal whose
    // making was stopped is removed (the file was never touched); any other is moved aside, byte
    // for byte, and the file left as it is. A journal whose write completed is removed and the
    // write kept.
    void journalIsAppliedOnlyWhenItBelongs_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("outcome"); // "old": restored; "as is": left as the write left it
        QTest::addColumn<bool>("movedAside");
        QTest::newRow("complete") << "none"
                                  << "old" << false;
        QTest::newRow("empty") << "cut 0"
                               << "as is" << false;
        QTest::newRow("header never written") << "zero header"
                                              << "as is" << false;
        QTest::newRow("cut in its header") << "cut 30"
                                           << "as is" << true;
        QTest::newRow("header without the body") << "cut 128"
                                                 << "as is" << true;
        QTest::newRow("one byte short") << "cut -1"
                                        << "as is" << true;
        QTest::newRow("a byte of the header changed") << "flip 30"
                                                      << "as is" << true;
        QTest::newRow("a byte of the body changed") << "flip 133"
                                                    << "as is" << true;
        QTest::newRow("file changed before the write's place") << "before"
                                                               << "as is" << true;
        QTest::newRow("file changed at its start") << "start"
                                                   << "as is" << true;
        QTest::newRow("file replaced by a copy") << "new inode"
                                                 << "as is" << true;
        QTest::newRow("write completed") << "completed"
                                         << "as is" << false;
    }
    void journalIsAppliedOnlyWhenItBelongs() {
        QFETCH(QString, damage);
        QFETCH(QString, outcome);
        QFETCH(bool, movedAside);
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        const std::string old = Session("9");
        const std::uint64_t offset = old.find("LapTimes");
        const std::uint64_t lineEnd = old.find("\r\nLapsStartRow");
        const std::string insert = "LapTimes=9.99 9.99 9.99 9.99 9.99 9.99 ";
        WriteBytes(file, old);
        const fs::path journalPath = ProfileJournal::JournalPath(file);
        // As a write that moves the tail in pieces makes it: any byte may be old or new.
        BeginJournal(file, offset, lineEnd, insert, false);
        {
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            if (damage == "completed") {
                const std::string tail = insert + old.substr(lineEnd);
                QCOMPARE(::pwrite(fd, tail.data(), tail.size(), off_t(offset)), ssize_t(tail.size()));
            } else { // stopped half way
                QCOMPARE(::pwrite(fd, insert.data(), 30, off_t(offset)), ssize_t(30));
            }
            ::close(fd);
        } // left on disk, as a kill leaves it
        const std::string journalBytes = ReadBytes(journalPath);
        const QStringList parts = damage.split(' ');
        if (parts[0] == "cut") {
            const int length = parts[1].toInt();
            fs::resize_file(journalPath,
                            std::uintmax_t(length < 0 ? int(journalBytes.size()) + length : length));
        } else if (parts[0] == "flip") {
            std::string changed = journalBytes;
            changed[std::size_t(parts[1].toInt())] ^= 0x20;
            WriteBytes(journalPath, changed);
        } else if (damage == "zero header") {
            std::string changed = journalBytes;
            std::fill(changed.begin(), changed.begin() + 128, '\0');
            WriteBytes(journalPath, changed);
        }
        std::string expected = outcome == "old" ? old : ReadBytes(file);
        if (damage == "before" || damage == "start") {
            expected[damage == "before" ? offset - 3 : 5] = '7';
            WriteBytes(file, expected);
        } else if (damage == "new inode") {
            WriteBytes(folder.File("copy"), expected);
            fs::rename(folder.File("copy"), file);
        }
        const std::string journalNow = ReadBytes(journalPath);

        const auto found = ProfileJournal::Recover(file);
        QCOMPARE(ReadWhole(file), expected);
        QCOMPARE(found.BlocksLoad(), false);
        QCOMPARE(found.BlocksWrites(), false);
        const auto orphans = Orphans(folder.Path());
        if (movedAside) {
            QCOMPARE(found.found, Found::Orphaned);
            QCOMPARE(orphans.size(), std::size_t(1));
            QVERIFY(orphans[0].starts_with(".session.cdr.journal.orphaned-"));
            QCOMPARE(ReadBytes(folder.File(orphans[0])), journalNow); // never deleted nor changed
            QVERIFY(
                QString::fromStdString(found.message).contains(QString::fromStdString(journalPath.string())));
            QVERIFY(QString::fromStdString(found.message).contains(QString::fromStdString(orphans[0])));
        } else {
            QVERIFY(orphans.empty());
        }
        QVERIFY(!fs::exists(fs::symlink_status(journalPath)));
        QCOMPARE(FolderEntries(folder.Path()).size(), 1 + orphans.size());
        QCOMPARE(ProfileJournal::Recover(file).found, Found::Nothing); // nothing left to do
        QCOMPARE(ReadWhole(file), expected);
    }

    // A journal larger than any write of ours can leave is refused from its header, before its body
    // is read; so is a journal of the earlier format, which names no file.
    void oversizedJournalIsRefusedAtOnce_data() {
        QTest::addColumn<bool>("currentFormat");
        QTest::newRow("current format, 1 GiB claimed") << true;
        QTest::newRow("earlier format, 1 GiB claimed") << false;
    }
    void oversizedJournalIsRefusedAtOnce() {
        QFETCH(bool, currentFormat);
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        const std::string old = Session("9");
        WriteBytes(file, old);
        struct stat status {};
        QCOMPARE(::stat(file.c_str(), &status), 0);
        const std::uint64_t claimed = std::uint64_t(1) << 30;
        std::string header;
        if (currentFormat) {
            ProfileJournalFormat::Header made;
            made.device = std::uint64_t(status.st_dev);
            made.inode = std::uint64_t(status.st_ino);
            made.offset = 0;
            made.keptFrom = claimed;
            made.oldSize = claimed;
            made.insertLength = old.size();
            made.newSize = old.size();
            made.granularity = 512;
            const auto bytes = ProfileJournalFormat::Encode(made);
            header.assign(bytes.begin(), bytes.end());
        } else {
            header = std::string("KVJRNL02") + std::string(72, '\0');
        }
        const fs::path journalPath = ProfileJournal::JournalPath(file);
        WriteBytes(journalPath, header);
        fs::permissions(journalPath, fs::perms::owner_read | fs::perms::owner_write);
        fs::resize_file(journalPath, 128 + claimed); // sparse: costs nothing to make

        const std::uint64_t before = BytesRead();
        const auto found = ProfileJournal::Recover(file);
        QVERIFY2(BytesRead() - before < (std::uint64_t(1) << 20), "the journal's body was read");
        QCOMPARE(found.found, Found::Orphaned);
        QCOMPARE(ReadBytes(file), old);
        QCOMPARE(Orphans(folder.Path()).size(), std::size_t(1));
    }

    // The journal's name fits the file system's 255 bytes whatever the session's name is, and so
    // does the name it gets when moved aside; the longest names still load and take lap settings.
    void longNamesGetJournalsThatFit() {
        ScratchFolder folder;
        std::string name;
        while (name.size() + 2 + 4 <= 255)
            name += "Ж"; // two bytes each
        name += name.size() + 4 < 255 ? "a.CDR" : ".CDR";
        QCOMPARE(name.size(), std::size_t(255));
        const fs::path file = folder.File(name);
        const std::string old = "0 0 1200\r\n[Korvane]\r\nLapTimes=14.63 15.02 \r\nLapsStartRow=9\r\n";
        WriteBytes(file, old);
        const fs::path journalPath = ProfileJournal::JournalPath(file);
        QVERIFY(journalPath.filename().string().size() + 28 <= 255);
        QCOMPARE(journalPath.parent_path(), folder.Path());

        ProfileFile::Write(file, "Korvane", "LapsStartRow", "10");
        QCOMPARE(ProfileFile::Read(file, "Korvane", "LapsStartRow"), std::optional<std::string>("10"));
        // An interrupted write of such a file is undone, and one that belongs elsewhere moved aside.
        const std::string written = ReadBytes(file);
        const auto at = written.find("LapsStartRow");
        BeginJournal(file, at, written.size() - 2, "LapsStartRow=1234", false);
        {
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            QCOMPARE(::pwrite(fd, "LapsStartRow=12", 15, off_t(at)), ssize_t(15)); // stopped half way
            ::close(fd);
        }
        QCOMPARE(ProfileJournal::Recover(file).found, Found::Restored);
        QCOMPARE(ReadBytes(file), written);
        BeginJournal(file, written.find("LapsStartRow"), written.size() - 2, "LapsStartRow=1234");
        WriteBytes(file, old);
        QCOMPARE(ProfileJournal::Recover(file).found, Found::Orphaned);
        QCOMPARE(ReadBytes(file), old);
        QCOMPARE(Orphans(folder.Path()).size(), std::size_t(1));
    }

    // A journal left by a kill is undone by the next read or write, also through a link, before
    // it looks at the file.
    void nextReadOrWriteUndoesAnInterruptedWrite_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("read") << false << false;
        QTest::newRow("read through a link") << false << true;
        QTest::newRow("write") << true << false;
        QTest::newRow("write through a link") << true << true;
    }
    void nextReadOrWriteUndoesAnInterruptedWrite() {
        QFETCH(bool, write);
        QFETCH(bool, throughLink);
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        const std::string old = "0 0 1200\r\n[Korvane]\r\nLapTimes=14.63 15.02 \r\nLapsStartRow=9\r\n";
        WriteBytes(file, old);
        // A write of "LapTimes=1.00 " into the LapTimes line, stopped before it cut the file.
        const std::string tail = "LapTimes=1.00 \r\nLapsStartRow=9\r\n";
        BeginJournal(file, 21, old.find("\r\nLaps"), "LapTimes=1.00 ");
        {
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            QCOMPARE(::pwrite(fd, tail.data(), tail.size(), 21), ssize_t(tail.size()));
            ::close(fd);
        }
        const fs::path path = throughLink ? folder.File("link.cdr") : file;
        if (throughLink)
            fs::create_symlink("session.cdr", path);

        if (write) {
            ProfileFile::Write(path, "Korvane", "LapsStartRow", "10");
            QCOMPARE(ReadBytes(file),
                     "0 0 1200\r\n[Korvane]\r\nLapTimes=14.63 15.02 \r\nLapsStartRow=10\r\n");
        } else {
            QCOMPARE(ProfileFile::Read(path, "Korvane", "LapTimes"),
                     std::optional<std::string>("14.63 15.02"));
            QCOMPARE(ReadBytes(file), old);
        }
        QVERIFY(!fs::exists(fs::symlink_status(ProfileJournal::JournalPath(file))));
    }
};

KORVANE_TEST_APPLESS_MAIN(TestProfileJournal)
#include "tst_ProfileJournal.moc"
