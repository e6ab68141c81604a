// Writing the lap settings of a ~200 MB session file: the in-place write (ProfileFile::Write)
// against the earlier write through a temporary file renamed over the original, whose algorithm is
// kept below for this comparison only.
//
// The file is generated in a temporary folder (KORVANE_BENCH_MB sets its size, 200 by default) and
// read once so that the page cache holds it; both writes run on the same file in the same run.
// Each iteration times one write: replacing the LapsStartRow line, or adding the missing LapTimes
// key (removed again outside the timing). Reported: the mean and the slowest write, and the peak
// resident memory above what the process held when the benchmark started (VmHWM after resetting
// it through /proc/self/clear_refs); at the end, how many times faster the in-place write is.

#include "common/AsciiText.h"
#include "settings/ProfileFile.h"
#include "settings/ProfileScanner.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path benchFile;
std::string lapTimes;

// The write as it was: the whole file copied into a temporary file beside it, with the one line
// changed, flushed, and renamed over the original.
namespace EarlierWrite {

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::optional<FileDescriptor> OpenExisting(const fs::path& file, struct stat& status) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw std::runtime_error(ErrorText(errno));
    }
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw std::runtime_error("not a regular file");
    return std::optional<FileDescriptor>(std::move(fd));
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw std::runtime_error(ErrorText(errno));
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

void CopyBytes(int from, std::uint64_t begin, std::optional<std::uint64_t> end, int to) {
    std::string chunk(ProfileScanner::DefaultBufferSize, '\0');
    for (std::uint64_t offset = begin; !end || offset < *end;) {
        const std::size_t want =
            end ? static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), *end - offset))
                : chunk.size();
        const ssize_t got = ::pread(from, chunk.data(), want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error(ErrorText(errno));
        if (got == 0)
            return;
        WriteAll(to, std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        offset += static_cast<std::uint64_t>(got);
    }
}

void Write(const fs::path& target, std::string_view section, std::string_view key,
           std::optional<std::string_view> value) {
    struct stat status {};
    auto original = OpenExisting(target, status);
    ProfileScanner::Location where;
    if (original)
        where = ProfileScanner::Locate(
            [fd = original->Get()](char* into, std::size_t room) {
                const ssize_t got = ::read(fd, into, room);
                if (got < 0)
                    throw std::runtime_error(ErrorText(errno));
                return static_cast<std::size_t>(got);
            },
            section, key);

    std::uint64_t cutBegin = where.insertAt;
    std::uint64_t cutEnd = where.insertAt;
    std::string insert;
    if (!value) {
        if (!where.keyFound)
            return;
        cutBegin = where.keyBegin;
        cutEnd = where.keyEnd;
    } else if (where.keyFound) {
        cutBegin = where.keyBegin;
        cutEnd = where.keyContentEnd;
        insert.append(where.keyName).append("=").append(*value);
        if (insert == where.keyContent)
            return;
    } else {
        if (where.insertNeedsBreak)
            insert.append("\r\n");
        if (!where.sectionFound)
            insert.append("[").append(AsciiText::TrimBlanks(section)).append("]\r\n");
        insert.append(AsciiText::TrimBlanks(key)).append("=").append(*value).append("\r\n");
    }

    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string name = ".";
    name.append(target.filename().string()).append(".tmp-").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(counter++));
    const fs::path temporary = folder / name;
    FileDescriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (out.Get() < 0)
        throw std::runtime_error(ErrorText(errno));
    if (original) {
        [[maybe_unused]] const int ownerKept = ::fchown(out.Get(), status.st_uid, status.st_gid);
        ::fchmod(out.Get(), status.st_mode & 07777);
        CopyBytes(original->Get(), 0, cutBegin, out.Get());
    }
    WriteAll(out.Get(), insert);
    if (original)
        CopyBytes(original->Get(), cutEnd, std::nullopt, out.Get());
    if (::fsync(out.Get()) != 0 || ::rename(temporary.c_str(), target.c_str()) != 0)
        throw std::runtime_error(ErrorText(errno));
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

} // namespace EarlierWrite

using Writer = void (*)(const fs::path&, std::string_view, std::string_view, std::optional<std::string_view>);

void InPlaceWrite(const fs::path& file, std::string_view section, std::string_view key,
                  std::optional<std::string_view> value) {
    ProfileFile::Write(file, section, key, value);
}

// Kilobytes of a "VmRSS:" or "VmHWM:" line of /proc/self/status.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// Starts a new peak: freed heap memory goes back to the system first (or the write would reuse
// pages already counted), then the kernel sets VmHWM back to the current resident size.
void ResetPeakMemory() {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_Write(benchmark::State& state, Writer write, bool addKey) {
    ResetPeakMemory();
    const long startKilobytes = StatusKilobytes("VmRSS:");
    double slowest = 0;
    bool odd = false;
    for (auto _ : state) {
        if (addKey)
            write(benchFile, "Korvane", "LapTimes", std::nullopt); // untimed: makes the key missing again
        odd = !odd;
        const auto begin = std::chrono::steady_clock::now();
        if (addKey)
            write(benchFile, "Korvane", "LapTimes", lapTimes);
        else
            write(benchFile, "Korvane", "LapsStartRow", odd ? "121" : "120");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(took.count());
        slowest = std::max(slowest, took.count());
    }
    state.counters["slowest_ms"] = slowest * 1e3;
    state.counters["peak_MB_above_start"] =
        static_cast<double>(StatusKilobytes("VmHWM:") - startKilobytes) / 1024.0;
}

BENCHMARK_CAPTURE(BM_Write, InPlace_ReplaceStartRow, &InPlaceWrite, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Write, InPlace_AddLapTimes, &InPlaceWrite, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Write, Earlier_ReplaceStartRow, &EarlierWrite::Write, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);
BENCHMARK_CAPTURE(BM_Write, Earlier_AddLapTimes, &EarlierWrite::Write, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// Keeps the mean time of every run, for the comparison printed at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                meanMs[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> meanMs;
};

// Header, channel names, then rows of "steering throttle rpm speed gx gy ms" (about 60 bytes each),
// then the lap settings section with LapsStartRow only.
void GenerateSessionFile(const fs::path& path, std::uintmax_t targetBytes) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk = "Profile: Bench 1\r\nLogger export\r\nSession 1\r\nTrack: Bench\r\n"
                        "Steering Throttle RPM Speed GForceX*100 GForceY*100 Milliseconds\r\n";
    std::uint64_t random = 0x9E3779B97F4A7C15ull;
    auto next = [&random](int low, int high) {
        random = random * 6364136223846793005ull + 1442695040888963407ull;
        return low + static_cast<int>((random >> 33) % static_cast<std::uint64_t>(high - low + 1));
    };
    std::uintmax_t written = 0;
    for (std::int64_t ms = 1000000; written < targetBytes; ms += 10) {
        for (const auto& [low, high] :
             {std::pair{-12000, 12000}, std::pair{-10000, 10000}, std::pair{1000000, 4500000},
              std::pair{0, 9000}, std::pair{-30000, 30000}, std::pair{-30000, 30000}}) {
            // Hundredths written with two decimals.
            const int hundredths = next(low, high);
            const int whole = std::abs(hundredths);
            if (hundredths < 0)
                chunk += '-';
            chunk.append(std::to_string(whole / 100)).append(".");
            chunk += static_cast<char>('0' + whole % 100 / 10);
            chunk += static_cast<char>('0' + whole % 10);
            chunk += ' ';
        }
        chunk.append(std::to_string(ms)).append("\r\n");
        if (chunk.size() >= (1 << 20)) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            written += chunk.size();
            chunk.clear();
        }
    }
    chunk += "[Korvane]\r\nLapsStartRow=120\r\n";
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (!out.flush()) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void WarmPageCache(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const char* megabytes = std::getenv("KORVANE_BENCH_MB");
    const std::uintmax_t target = (megabytes ? std::strtoull(megabytes, nullptr, 10) : 200) * 1000 * 1000;
    const fs::path folder = fs::temp_directory_path() / ("korvane-bench-write-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    benchFile = folder / "Session.CDR";
    GenerateSessionFile(benchFile, target);
    WarmPageCache(benchFile);
    for (int lap = 0; lap < 424; ++lap)
        lapTimes += "14.63 ";
    std::fprintf(stderr, "file %s, %.1f MB\n", benchFile.c_str(),
                 static_cast<double>(fs::file_size(benchFile)) / 1e6);

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names carry the benchmark's options after the capture name ("/iterations:8/manual_time").
    auto meanOf = [&reporter](const std::string& capture) -> std::optional<double> {
        for (const auto& [name, ms] : reporter.meanMs)
            if (name.find("/" + capture + "/") != std::string::npos)
                return ms;
        return std::nullopt;
    };
    for (const char* write : {"ReplaceStartRow", "AddLapTimes"}) {
        const auto inPlace = meanOf(std::string("InPlace_") + write);
        const auto earlier = meanOf(std::string("Earlier_") + write);
        if (inPlace && earlier)
            std::printf("%-16s in place %8.3f ms, earlier %9.3f ms: %.0f x faster\n", write, *inPlace,
                        *earlier, *earlier / *inPlace);
    }
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
