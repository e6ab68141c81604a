// The rollback journal on its own: which journals are applied, and that the next read or write
// of the file applies one before it looks at the file.

#include "settings/ProfileFile.h"
#include "settings/ProfileJournal.h"
#include "settings/ProfileTestHelpers.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using namespace ProfileTest;
using TestSupport::ReadBytes;
using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

class TestProfileJournal : public QObject {
    Q_OBJECT
private slots:
    // A journal is applied only when it is complete and made for the bytes the file holds before
    // its offset; any other journal is removed and the file left alone. A journal whose write
    // completed (its removal lost to a crash) is removed and the write kept.
    void journalIsAppliedOnlyWhenWhole_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("outcome"); // "old": restored; "as is": left as the write left it
        QTest::newRow("complete") << "none"
                                  << "old";
        QTest::newRow("empty") << "cut 0"
                               << "as is";
        QTest::newRow("cut in its header") << "cut 30"
                                           << "as is";
        QTest::newRow("header without the tail") << "cut 80"
                                                 << "as is";
        QTest::newRow("one byte short") << "cut -1"
                                        << "as is";
        QTest::newRow("a byte of the header changed") << "flip 12"
                                                      << "as is";
        QTest::newRow("a byte of the tail changed") << "flip 85"
                                                    << "as is";
        QTest::newRow("file changed before the tail") << "context"
                                                      << "as is";
        QTest::newRow("write completed") << "completed"
                                         << "as is";
    }
    void journalIsAppliedOnlyWhenWhole() {
        QFETCH(QString, damage);
        QFETCH(QString, outcome);
        ScratchFolder folder;
        const fs::path file = folder.File("session.cdr");
        const std::string old =
            SampleLines(20000) + "[Korvane]\r\nLapTimes=14.63 15.02 \r\nLapsStartRow=9\r\n";
        const std::uint64_t offset = old.find("LapTimes");
        const std::uint64_t lineEnd = old.find("\r\nLapsStartRow");
        const std::string insert = "LapTimes=9.99 9.99 9.99 9.99 9.99 9.99 ";
        WriteBytes(file, old);
        const fs::path journalPath = ProfileJournal::JournalPath(file);
        {
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            int whyNot = 0;
            const auto journal =
                ProfileJournal::Journal::Begin(file, fd, offset, old.size(), insert, lineEnd, 0644, whyNot);
            QVERIFY(journal.has_value());
            if (damage == "completed") {
                const std::string tail = insert + old.substr(lineEnd);
                QCOMPARE(::pwrite(fd, tail.data(), tail.size(), off_t(offset)), ssize_t(tail.size()));
            } else { // stopped half way
                QCOMPARE(::pwrite(fd, insert.data(), 30, off_t(offset)), ssize_t(30));
            }
            ::close(fd);
        } // left on disk, as a kill leaves it
        const std::string left = ReadBytes(file);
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
        }
        std::string expected = outcome == "old" ? old : left;
        if (damage == "context") {
            expected[offset - 3] = '7';
            WriteBytes(file, expected);
        }

        QVERIFY(ProfileJournal::Recover(file));
        QCOMPARE(ReadWhole(file), expected);
        QCOMPARE(FolderEntries(folder.Path()), std::vector<std::string>{"session.cdr"});
        QVERIFY(ProfileJournal::Recover(file)); // nothing left to do
        QCOMPARE(ReadWhole(file), expected);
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
        {
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            int whyNot = 0;
            // A write of "LapTimes=1.00 " into the LapTimes line, cut off inside that line.
            QVERIFY(ProfileJournal::Journal::Begin(file, fd, 21, old.size(), "LapTimes=1.00 ",
                                                   old.find("\r\nLaps"), 0644, whyNot)
                        .has_value());
            QCOMPARE(::ftruncate(fd, 30), 0);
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

QTEST_APPLESS_MAIN(TestProfileJournal)
#include "tst_ProfileJournal.moc"
