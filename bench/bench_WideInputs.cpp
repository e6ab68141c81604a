// Inputs that are wide rather than long, which must cost time linear in their size:
//   - loading a session whose names line holds 100,000 channels (20 rows of 100,001 values and the
//     lap settings), through CSession::LoadSource with an environment that collects every channel;
//   - reading an AppConfig.cfg whose DisplayChannels value names 100,000 channels, through
//     CAppSettings::ReadSettings.
// Both files are generated in a temporary folder and read once before timing (page cache).
// KORVANE_BENCH_CHANNELS sets the number of channels (100000 by default).
//
// Names lines that are large rather than long, one load in a fresh process (peak memory is the
// process's, so each shape needs its own run):
//   bench_WideInputs --fresh one-name MB [--environment]
//       a names line of one channel name of MB megabytes (2^20 bytes), then 20 rows
//   bench_WideInputs --fresh short-names COUNT [--environment]
//       a names line of COUNT names "c0" "c1" ..., then the 9 rows a session needs at least
//   bench_WideInputs --fresh names-only COUNT [--environment]
//       the same names line over 9 rows of one value each: rows that do not carry the channels,
//       so the file is refused as no session once read (the names line is most of the file)
//   bench_WideInputs --fresh names-heavy COUNT [--environment]
//       the same, but the last name repeats the first, so the time stamp is every row's one value
//       and the file is a session: the worst case for the channel index against the file's size
// Each prints the file size, the wall-clock time of CSession::LoadSource, the peak resident size
// as a multiple of the file, and what the load added beyond the file's own bytes per channel.
// Without --environment the load is the one a read on another thread makes (no list of all
// channels); with it the names also go into the environment's list of all channels, which views
// them in the session's channel map.

#include "session/CSession.h"
#include "settings/CAppSettings.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path folder;
int channels = 100000;

class Environment : public ISessionEnvironment {
public:
    AllChannelNames& AllChannelsCollection() override { return allChannels; }
    const CAppSettings& AppSettings() const override { return settings; }
    void RefreshAllLapsList() override {}
    AllChannelNames allChannels;
    CAppSettings settings;
};

void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

std::string ChannelName(int c) {
    return "Channel" + std::to_string(c);
}

fs::path WideSession() {
    std::string names;
    std::string values;
    for (int c = 0; c < channels; ++c) {
        names += ChannelName(c) + ' ';
        values += std::to_string(c % 1000) + ' ';
    }
    std::string text = "Profile: wide\r\nLogged\r\n" + names + "Milliseconds\r\n";
    for (int row = 0; row < 20; ++row)
        text += values + std::to_string(row * 100) + "\r\n";
    text += "[Korvane]\r\nLapTimes=0.50 0.50 \r\nLapsStartRow=1\r\n";
    const fs::path path = folder / "Wide.CDR";
    Write(path, text);
    return path;
}

fs::path WideSettings() {
    std::string text =
        "[Application]\r\nAppName=Korvane\r\n[Environment]\r\nSourcePath=sessions\r\nDisplayChannels=";
    for (int c = 0; c < channels; ++c)
        text += ChannelName(c) + ' ';
    text += "\r\nProfile=\r\n[Graph]\r\nLineWidthGraph=1\r\nBGColor=\r\nGraphType="
            "1\r\nLineWidthTractionCircle=1\r\n"
            "[Session]\r\nTimestampChannel=\r\n";
    const fs::path path = folder / "AppConfig.cfg";
    Write(path, text);
    return path;
}

void BM_LoadSessionOfManyChannels(benchmark::State& state, const fs::path& path) {
    std::size_t loaded = 0;
    for (auto _ : state) {
        Environment environment;
        CSession session(SessionLinks{&environment, nullptr, nullptr});
        session.SourcePath(path.string());
        session.SessionNumber(1);
        if (!session.LoadSource()) {
            state.SkipWithError("the session did not load");
            return;
        }
        loaded = session.Channels()->Count();
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["channels"] = static_cast<double>(loaded);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

void BM_ReadSettingsOfManyDisplayChannels(benchmark::State& state, const fs::path& path) {
    std::size_t read = 0;
    for (auto _ : state) {
        CAppSettings settings;
        settings.ConfigFile(path);
        if (!settings.ReadSettings()) {
            state.SkipWithError("the settings did not read");
            return;
        }
        read = settings.DisplayChannelsCollection()->Count();
        benchmark::DoNotOptimize(read);
    }
    state.counters["display_channels"] = static_cast<double>(read);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

double PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0; // kilobytes on Linux
}

// Written in small pieces, so that making the file costs the process no memory of its size.
class StreamedFile {
public:
    explicit StreamedFile(const fs::path& path) : out_(path, std::ios::binary | std::ios::trunc) {}
    void Put(std::string_view text) {
        piece_ += text;
        if (piece_.size() >= (1u << 16))
            Flush();
    }
    void Repeat(char c, std::size_t count) {
        while (count > 0) {
            const std::size_t now = std::min<std::size_t>(count, 1u << 16);
            Put(std::string(now, c));
            count -= now;
        }
    }
    void Close() {
        Flush();
        out_.close();
        if (!out_) {
            std::perror("writing the session");
            std::exit(1);
        }
    }

private:
    void Flush() {
        out_.write(piece_.data(), static_cast<std::streamsize>(piece_.size()));
        piece_.clear();
    }
    std::ofstream out_;
    std::string piece_;
};

// A session whose names line is large: one name of `size` bytes, or `size` short names.
fs::path LargeNamesSession(const std::string& shape, std::size_t size) {
    const fs::path path = folder / ("Names-" + shape + ".CDR");
    StreamedFile out(path);
    out.Put("Profile: wide\r\nLogged\r\n");
    if (shape == "one-name") {
        out.Repeat('N', size);
        out.Put("\r\n");
        for (int row = 0; row < 20; ++row)
            out.Put(std::to_string(row * 100) + "\r\n");
    } else {
        for (std::size_t c = 0; c < size; ++c) {
            out.Put("c");
            out.Put(std::to_string(shape == "names-heavy" && c + 1 == size ? 0 : c));
            out.Put(c + 1 < size ? " " : "\r\n");
        }
        for (int row = 0; row < 9; ++row) {
            for (std::size_t c = 0; shape == "short-names" && c + 1 < size; ++c)
                out.Put("1 ");
            out.Put(std::to_string(row * 100) + "\r\n");
        }
    }
    out.Put("[Korvane]\r\nLapTimes=0.50 0.50 \r\nLapsStartRow=1\r\n");
    out.Close();
    return path;
}

int FreshLoadOfLargeNames(const std::string& shape, std::size_t size, bool withEnvironment) {
    const fs::path path = LargeNamesSession(shape, size);
    const auto fileBytes = static_cast<double>(fs::file_size(path));
    {
        std::ifstream warm(path, std::ios::binary); // into the page cache, not into this process
        std::vector<char> buffer(1 << 20);
        while (warm.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || warm.gcount() > 0) {
        }
    }
    const double before = PeakResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    std::size_t channelCount = 0;
    {
        Environment environment;
        CSession session(SessionLinks{withEnvironment ? &environment : nullptr, nullptr, nullptr});
        session.SourcePath(path.string());
        session.SessionNumber(1);
        const bool loaded = session.LoadSource();
        if (!loaded && shape != "names-only") {
            std::fprintf(stderr, "the session did not load\n");
            return 1;
        }
        channelCount = loaded ? session.Channels()->Count() : size;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double peak = PeakResidentBytes();
    std::printf(
        "fresh process, %s %zu%s, %s: file %.1f MB, %zu channels, LoadSource %.1f ms, peak RSS %.1f MB "
        "(%.3f x file; %.1f MB before loading: the load took %.3f x file, %.0f bytes a channel beyond "
        "the file)\n",
        shape.c_str(), size, shape == "one-name" ? " bytes" : "",
        withEnvironment ? "with an environment" : "without an environment", fileBytes / 1e6, channelCount,
        elapsed.count() * 1e3, peak / 1e6, peak / fileBytes, before / 1e6, (peak - before) / fileBytes,
        (peak - before - fileBytes) / static_cast<double>(channelCount));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--fresh") == 0) {
        const std::string shape = argv[2];
        const long long amount = std::atoll(argv[3]);
        if ((shape != "one-name" && shape != "short-names" && shape != "names-only" &&
             shape != "names-heavy") ||
            amount <= 0) {
            std::fprintf(stderr,
                         "usage: %s --fresh one-name MB | short-names | names-only | names-heavy COUNT "
                         "[--environment]\n",
                         argv[0]);
            return 2;
        }
        const bool withEnvironment = argc >= 5 && std::strcmp(argv[4], "--environment") == 0;
        folder = fs::temp_directory_path() / ("korvane-bench-names-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const std::size_t size =
            shape == "one-name" ? static_cast<std::size_t>(amount) << 20 : static_cast<std::size_t>(amount);
        const int result = FreshLoadOfLargeNames(shape, size, withEnvironment);
        std::error_code error;
        fs::remove_all(folder, error);
        return result;
    }
    if (const char* given = std::getenv("KORVANE_BENCH_CHANNELS"); given && *given)
        channels = std::max(1, std::atoi(given));
    folder = fs::temp_directory_path() / ("korvane-bench-wide-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path session = WideSession();
    const fs::path settings = WideSettings();

    benchmark::RegisterBenchmark("LoadSource, names line of many channels", BM_LoadSessionOfManyChannels,
                                 session)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ReadSettings, many display channels", BM_ReadSettingsOfManyDisplayChannels,
                                 settings)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(folder, error);
    return 0;
}
