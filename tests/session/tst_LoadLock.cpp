// A session loaded while another program writes its lap settings: the load waits for the write
// and reads whole lines; a writer that keeps the file locked too long is waited for briefly, and
// the load then says that it read the file while it was being written.

#include "session/CDataSource.h"
#include "settings/ProfileFile.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using TestSupport::ScratchFolder;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

constexpr int Rows = 300000;

std::string Session() {
    std::string bytes = "Logger profile\r\nRecorded 2026-12-13\r\nSteering Throttle Milliseconds\r\n";
    for (int row = 0; row < Rows; ++row)
        bytes += std::to_string(row % 97) + " " + std::to_string(row % 13) + " " + std::to_string(row * 10) +
                 "\r\n";
    return bytes + "[Korvane]\r\nLapTimes=1 \r\nLapsStartRow=106\r\n";
}

std::string ManyLaps() {
    std::string times;
    for (int lap = 0; lap < 500; ++lap)
        times += "14.63 ";
    return times;
}

} // namespace

class TestLoadLock : public QObject {
    Q_OBJECT
private slots:
    // Another program writes the lap times again and again, long and short, while loads go on:
    // every load sees the whole file as one of the writes left it.
    void loadsReadBetweenWrites() {
        ScratchFolder folder;
        const fs::path file = folder.File("Сессия.CDR");
        WriteBytes(file, Session());
        CDataSource quiet;
        QVERIFY(quiet.LoadMetaData(file));
        const std::size_t lines = quiet.AllLaps().size();
        const std::string many = ManyLaps();
        const pid_t writer = ::fork();
        if (writer == 0) {
            try {
                for (int round = 0;; ++round) {
                    ProfileFile::Write(file, "Korvane", "LapTimes", round % 2 ? many : std::string("1 "));
                    ::usleep(5000); // as a racer clicks OK, not back to back
                }
            } catch (...) {
            }
            ::_exit(1);
        }
        const std::unique_ptr<const pid_t, void (*)(const pid_t*)> stop(&writer, [](const pid_t* child) {
            ::kill(*child, SIGKILL);
            ::waitpid(*child, nullptr, 0);
        });
        for (int load = 0; load < 100; ++load) {
            CDataSource source;
            QVERIFY(source.LoadMetaData(file));
            source.ReadLapsData(file);
            QCOMPARE(source.AllLaps().size(), lines); // no row merged, none torn in two
            const auto times = source.GetLapTimes();
            QVERIFY(times.size() == 1 || times.size() == 500);
            QCOMPARE(source.UserSetLapsStartRow(), 106);
            QVERIFY(source.LoadNotice().empty());
        }
    }

    // A writer that keeps its lock far longer than any write takes: the load goes on after a
    // short wait and says why its lines may be torn.
    void writerThatKeepsTheLockIsNamed() {
        ScratchFolder folder;
        const fs::path file = folder.File("session.CDR");
        WriteBytes(file, Session());
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            ::flock(fd, LOCK_EX);
            [[maybe_unused]] const ssize_t put = ::write(ready[1], "x", 1);
            ::pause();
            ::_exit(0);
        }
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        CDataSource source;
        const bool loaded = source.LoadMetaData(file);
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        QVERIFY(loaded);
        QVERIFY2(source.LoadNotice().find("Another program was writing") != std::string::npos,
                 source.LoadNotice().c_str());
    }
};

KORVANE_TEST_APPLESS_MAIN(TestLoadLock)
#include "tst_LoadLock.moc"
