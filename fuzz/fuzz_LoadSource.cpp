// Feeds arbitrary bytes as a session file through loading, lap cutting, channel extraction and
// the lap settings writes, with the dialogs answered from the input itself. Aborts when a crash
// would, and when the recording's bytes in front of any section header did not survive.
#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "session/CSession.h"
#include "settings/CAppSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

class Environment : public ISessionEnvironment {
public:
    AllChannelNames& AllChannelsCollection() override { return channels; }
    const CAppSettings& AppSettings() const override { return settings; }
    void RefreshAllLapsList() override {}
    AllChannelNames channels;
    CAppSettings settings;
};

class LapTimes : public ILapTimesDialog {
public:
    void SessionHeading(const std::string&) override {}
    void LetLapTimes(const LapTimesList&) override {}
    void SessionNumber(std::int16_t) override {}
    std::optional<LapTimesList> DisplayDialog() override { return answer; }
    LapTimesList answer;
};

class StartRow : public ILapsStartRowDialog {
public:
    std::optional<std::int32_t> DisplayDialog(const LapCollection&, const std::vector<std::string>&,
                                              std::int32_t, std::int32_t dataStartRow) override {
        return dataStartRow + offset;
    }
    std::int32_t offset = 0;
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("korvane-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MDebug::Capture quiet; // keep the diagnostics off the fuzzer's output
    static UserMessages::Recorder boxes;
    quiet.Clear();

    const std::string original(reinterpret_cast<const char*>(data), size);
    const auto path = Folder() / "input.CDR";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(original.data(), static_cast<std::streamsize>(original.size()));
    }
    Environment environment;
    LapTimes lapTimes;
    StartRow startRow;
    const std::uint8_t seed = size ? data[size - 1] : 0;
    lapTimes.answer = {std::to_string(1 + seed % 20) + ".00", "0.50", "14.63"};
    startRow.offset = seed % 40 - 5;

    try {
        CSession session(SessionLinks{&environment, &lapTimes, &startRow});
        session.SourcePath(path.string());
        session.SessionNumber(1);
        if (session.LoadSource()) {
            session.BuildLaps();
            for (const auto& lap : session.Laps())
                for (const auto& name : session.GetChannelNames())
                    (void)lap->GetChannel(name);
            session.SaveLapsStartRow(session.DataStartRow() + seed % 7);
        }
    } catch (const std::exception&) {
        // a file too short to make a session of: reported by the caller in the program
    }

    const std::string now = ReadAll(path);
    // Nothing in front of the first "[" (a section header can start no earlier) may change.
    const std::size_t untouched = std::min(original.find('['), original.size());
    if (now.size() < untouched || now.compare(0, untouched, original, 0, untouched) != 0) {
        std::fprintf(stderr, "the recording's bytes were changed\n");
        std::abort();
    }
    boxes.Clear();
    return 0;
}
