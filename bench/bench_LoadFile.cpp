// Reading a whole session file: CDelimitedFileHandler::LoadFile on a ~200 MB file of CR LF lines.
//
// The file is KORVANE_BENCH_FILE when that is set, otherwise one generated in a temporary folder
// (KORVANE_BENCH_MB sets its size, 200 by default) and removed afterwards. It is read once before
// timing so that the page cache holds it: the figure is the reader's, not the disk's.
// Reported: MB/s (bytes_per_second) and the process's peak resident size, in MB and as a multiple
// of the file size.

#include "session/CDelimitedFileHandler.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path benchFile;
std::uintmax_t benchFileSize = 0;

// A small, fast, reproducible source of sample values.
struct Lcg {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int Between(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1));
    }
};

void AppendFixed(std::string& out, int hundredths) {
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    out += std::to_string(hundredths / 100);
    out += '.';
    const int fraction = hundredths % 100;
    out += static_cast<char>('0' + fraction / 10);
    out += static_cast<char>('0' + fraction % 10);
}

// Header, channel names, then rows of "steering throttle rpm speed gx gy ms", CR LF after each line,
// about 60 bytes a row.
void GenerateSessionFile(const fs::path& path, std::uintmax_t targetBytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::string chunk = "Profile: Bench 1\r\nLogger export\r\nSession 1\r\nTrack: Bench\r\n"
                        "Steering Throttle RPM Speed GForceX*100 GForceY*100 Milliseconds\r\n";
    Lcg random;
    std::uintmax_t written = 0;
    for (std::int64_t ms = 1000000; written < targetBytes; ms += 10) {
        AppendFixed(chunk, random.Between(-12000, 12000));
        chunk += ' ';
        AppendFixed(chunk, random.Between(-10000, 10000));
        chunk += ' ';
        AppendFixed(chunk, random.Between(1000000, 4500000));
        chunk += ' ';
        AppendFixed(chunk, random.Between(0, 9000));
        chunk += ' ';
        AppendFixed(chunk, random.Between(-30000, 30000));
        chunk += ' ';
        AppendFixed(chunk, random.Between(-30000, 30000));
        chunk += ' ';
        chunk += std::to_string(ms);
        chunk += "\r\n";
        if (chunk.size() >= (1 << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), file);
            written += chunk.size();
            chunk.clear();
        }
    }
    chunk += "[Korvane]\r\nLapTimes=14.63 14.20 \r\nLapsStartRow=120\r\n";
    std::fwrite(chunk.data(), 1, chunk.size(), file);
    if (std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// Reads the file through a small buffer, so that it is in the page cache without staying in
// this process's memory.
void WarmPageCache(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

double PeakRssBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0; // kilobytes on Linux
}

void BM_LoadFile(benchmark::State& state) {
    std::size_t lines = 0;
    for (auto _ : state) {
        // A fresh handler per load, as the session loader does; freeing it is not part of the load.
        auto handler = std::make_unique<CDelimitedFileHandler>();
        handler->Delimiter(" ");
        if (!handler->LoadFile(benchFile)) {
            state.SkipWithError("LoadFile failed");
            break;
        }
        lines = handler->Lines().size();
        benchmark::DoNotOptimize(lines);
        state.PauseTiming();
        handler.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(benchFileSize));
    state.counters["file_MB"] = static_cast<double>(benchFileSize) / 1e6;
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["peak_rss_MB"] = PeakRssBytes() / 1e6;
    state.counters["peak_rss_x_file"] = PeakRssBytes() / static_cast<double>(benchFileSize);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    fs::path generatedFolder;
    if (const char* given = std::getenv("KORVANE_BENCH_FILE"); given && *given) {
        benchFile = given;
    } else {
        const char* megabytes = std::getenv("KORVANE_BENCH_MB");
        const std::uintmax_t target = (megabytes ? std::strtoull(megabytes, nullptr, 10) : 200) * 1000 * 1000;
        generatedFolder = fs::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid()));
        fs::create_directories(generatedFolder);
        benchFile = generatedFolder / "LoadFile.CDR";
        GenerateSessionFile(benchFile, target);
    }
    std::error_code error;
    benchFileSize = fs::file_size(benchFile, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", benchFile.c_str(), error.message().c_str());
        return 1;
    }
    WarmPageCache(benchFile);
    std::fprintf(stderr, "file %s, %.1f MB\n", benchFile.c_str(), static_cast<double>(benchFileSize) / 1e6);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!generatedFolder.empty())
        fs::remove_all(generatedFolder, error);
    return 0;
}
