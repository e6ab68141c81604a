// Loading a session and cutting its laps: CSession::LoadSource (which runs BuildLaps) on a
// session file with both lap settings stored, so no dialog opens.
//
// KORVANE_SESSION_FILE names the file (bench/compare_pandas.sh generates them). It is read once
// before timing so that the page cache holds it: the figures are the loader's, not the disk's.
//
//   bench_Session            a warm process: the load repeated (Google Benchmark); the mean time,
//                            the median and slowest load, GB/s (10^9 bytes a second of wall-clock
//                            time), the laps cut, and the process's peak resident size as a
//                            multiple of the file size
//   bench_Session --fresh    a fresh process: one load, the first thing the process does; prints
//                            one line with the wall-clock time, GB/s and the peak resident size
//
// Beside the load (warm process), the yardstick it is held to: the same file read into fresh
// memory in one piece, nothing split or parsed ("Plain read"). And a new laps start row on the loaded
// session: every lap cut again (BuildLaps, without the write of the row into the file), alternating between
// the stored row and one a thousand rows on. Its cost should not grow with the file.

#include "BenchProcess.h"

#include "session/CSession.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using BenchProcess::PeakResidentBytes;
using BenchProcess::WarmPageCache;

namespace {

// The laps cut, or -1 when the session did not load.
long LoadOnce(const std::string& path) {
    CSession session;
    session.SourcePath(path);
    session.SessionNumber(1);
    if (!session.LoadSource())
        return -1;
    return static_cast<long>(session.Laps().Count()) - 1;
}

void BM_LoadSourceAndBuildLaps(benchmark::State& state, const std::string& path) {
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(path));
    long laps = 0;
    std::vector<double> loads; // milliseconds each
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        laps = LoadOnce(path);
        loads.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (laps < 0) {
            state.SkipWithError("the session did not load");
            return;
        }
        benchmark::DoNotOptimize(laps);
    }
    // The mean counts the rare load that the machine stalls (a shared host): the median and the
    // slowest are given beside it.
    std::sort(loads.begin(), loads.end());
    state.counters["median_ms"] = loads[loads.size() / 2];
    state.counters["slowest_ms"] = loads.back();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fileBytes));
    state.counters["laps"] = static_cast<double>(laps);
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["GB_per_s"] =
        benchmark::Counter(fileBytes / 1e9, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_MB"] = PeakResidentBytes() / 1e6;
    state.counters["peak_rss_x_file"] = PeakResidentBytes() / fileBytes;
}

// The whole file into a buffer allocated for it: what any load must at least do. Two ways: one
// read into memory from new[] (4 KB pages, each faulted in as the copy reaches it), and the fastest
// found, 256 KB reads into an anonymous mapping that asks for huge pages (as the loader's buffer
// does). The load is held to the faster.
void BM_PlainRead(benchmark::State& state, const std::string& path, bool hugePages) {
    const auto fileBytes = static_cast<std::size_t>(std::filesystem::file_size(path));
    const std::size_t hugePage = std::size_t(2) << 20;
    const std::size_t capacity = (fileBytes + hugePage) & ~(hugePage - 1);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char* bytes = nullptr;
        std::unique_ptr<char[]> owned;
        if (hugePages) {
            void* mapped =
                ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            bytes = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
            if (bytes)
                ::madvise(bytes, capacity, MADV_HUGEPAGE);
        } else {
            owned.reset(new char[fileBytes]);
            bytes = owned.get();
        }
        const std::size_t block = hugePages ? std::size_t(256) << 10 : fileBytes;
        std::size_t read = 0;
        while (fd >= 0 && bytes && read < fileBytes) {
            const ssize_t got = ::read(fd, bytes + read, std::min(block, fileBytes - read));
            if (got <= 0)
                break;
            read += static_cast<std::size_t>(got);
        }
        benchmark::DoNotOptimize(bytes);
        if (fd >= 0)
            ::close(fd);
        if (hugePages && bytes)
            ::munmap(bytes, capacity);
        if (read != fileBytes) {
            state.SkipWithError("the file could not be read");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fileBytes));
}

void BM_StartRowChange(benchmark::State& state, const std::string& path) {
    CSession session;
    session.SourcePath(path);
    session.SessionNumber(1);
    if (!session.LoadSource()) {
        state.SkipWithError("the session did not load");
        return;
    }
    const std::int32_t stored = session.UserSetLapsStartRow();
    const auto later = static_cast<std::int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(stored) + 1000, session.Lines().size() - 1));
    std::vector<double> changes; // milliseconds each
    bool atStored = true;
    for (auto _ : state) {
        atStored = !atStored;
        const auto start = std::chrono::steady_clock::now();
        session.UserSetLapsStartRow(atStored ? stored : later);
        session.BuildLaps();
        changes.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(session.Laps().Count());
    }
    std::sort(changes.begin(), changes.end());
    state.counters["median_ms"] = changes[changes.size() / 2];
    state.counters["slowest_ms"] = changes.back();
    state.counters["laps"] = static_cast<double>(session.Laps().Count()) - 1;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

int Fresh(const std::string& path) {
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(path));
    const double before = PeakResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    const long laps = LoadOnce(path);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (laps < 0) {
        std::fprintf(stderr, "the session did not load\n");
        return 1;
    }
    std::printf("fresh process: %.1f ms, %.2f GB/s, %ld laps, peak RSS %.1f MB (%.3f x file; %.1f MB before "
                "loading)\n",
                elapsed.count() * 1e3, fileBytes / 1e9 / elapsed.count(), laps, PeakResidentBytes() / 1e6,
                PeakResidentBytes() / fileBytes, before / 1e6);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const char* path = std::getenv("KORVANE_SESSION_FILE");
    if (!path || !std::filesystem::exists(path)) {
        std::fprintf(stderr,
                     "Set KORVANE_SESSION_FILE to a session file (bench/compare_pandas.sh makes them).\n");
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "--fresh") == 0) {
        WarmPageCache(path); // through a small buffer: the page cache holds it, this process does not
        return Fresh(path);
    }
    WarmPageCache(path);
    benchmark::RegisterBenchmark("LoadSource+BuildLaps (warm process)", BM_LoadSourceAndBuildLaps,
                                 std::string(path))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("Plain read: 256 KB reads into huge pages", BM_PlainRead, std::string(path),
                                 true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("Plain read: one read into new[]", BM_PlainRead, std::string(path), false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("Start row change: BuildLaps (warm process)", BM_StartRowChange,
                                 std::string(path))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
