// Loading a session and cutting its laps: CSession::LoadSource (which runs BuildLaps) on a
// session file with both lap settings stored, so no dialog opens.
//
// KORVANE_SESSION_FILE names the file (bench/compare_pandas.sh generates them). It is read once
// before timing so that the page cache holds it. Reported: the time, MB/s, the laps cut, and the
// process's peak resident size in MB and as a multiple of the file size.

#include "session/CSession.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void WarmPageCache(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

void BM_LoadSourceAndBuildLaps(benchmark::State& state, const std::string& path) {
    const double fileMegabytes = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    std::size_t laps = 0;
    for (auto _ : state) {
        CSession session;
        session.SourcePath(path);
        session.SessionNumber(1);
        if (!session.LoadSource()) {
            state.SkipWithError("the session did not load");
            return;
        }
        laps = session.Laps().Count() - 1;
        benchmark::DoNotOptimize(laps);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
    state.counters["laps"] = static_cast<double>(laps);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    state.counters["peak_rss_x_file"] = PeakResidentMegabytes() / fileMegabytes;
}

} // namespace

int main(int argc, char** argv) {
    const char* path = std::getenv("KORVANE_SESSION_FILE");
    if (!path || !std::filesystem::exists(path)) {
        std::fprintf(stderr, "Set KORVANE_SESSION_FILE to a session file (bench/compare_pandas.sh makes them).\n");
        return 2;
    }
    WarmPageCache(path);
    benchmark::RegisterBenchmark("LoadSource+BuildLaps", BM_LoadSourceAndBuildLaps, std::string(path))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
