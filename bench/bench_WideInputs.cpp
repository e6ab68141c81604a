// Inputs that are wide rather than long, which must cost time linear in their size:
//   - loading a session whose names line holds 100,000 channels (20 rows of 100,001 values and the
//     lap settings), through CSession::LoadSource with an environment that collects every channel;
//   - reading an AppConfig.cfg whose DisplayChannels value names 100,000 channels, through
//     CAppSettings::ReadSettings.
// Both files are generated in a temporary folder and read once before timing (page cache).
// KORVANE_BENCH_CHANNELS sets the number of channels (100000 by default).

#include "session/CSession.h"
#include "settings/CAppSettings.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path folder;
int channels = 100000;

class Environment : public ISessionEnvironment {
public:
    ChannelNameCollection& AllChannelsCollection() override { return allChannels; }
    const CAppSettings& AppSettings() const override { return settings; }
    void RefreshAllLapsList() override {}
    ChannelNameCollection allChannels;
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

} // namespace

int main(int argc, char** argv) {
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
