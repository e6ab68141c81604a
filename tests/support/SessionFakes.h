#pragma once

#include "session/SessionLinks.h"
#include "settings/CAppSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Stand-ins for the environment and the two lap dialogs, answering as a test tells them.
namespace TestSupport {

class FakeEnvironment : public ISessionEnvironment {
public:
    AllChannelNames& AllChannelsCollection() override { return allChannels; }
    const CAppSettings& AppSettings() const override { return settings; }
    void RefreshAllLapsList() override { ++refreshes; }

    AllChannelNames allChannels;
    CAppSettings settings; // ConfigFile empty: every setting reads empty
    int refreshes = 0;
};

class FakeLapTimesDialog : public ILapTimesDialog {
public:
    void SessionHeading(const std::string& label) override { heading = label; }
    void LetLapTimes(const LapTimesList& lapTimes) override { given = lapTimes; }
    void SessionNumber(std::int16_t number) override { sessionNumber = number; }
    std::optional<LapTimesList> DisplayDialog() override {
        ++shown;
        if (answer)
            return answer();
        return std::nullopt;
    }

    std::function<std::optional<LapTimesList>()> answer; // none: Cancel
    std::string heading;
    LapTimesList given;
    std::int16_t sessionNumber = 0;
    int shown = 0;
};

class FakeLapsStartRowDialog : public ILapsStartRowDialog {
public:
    std::optional<std::int32_t> DisplayDialog(const LapCollection& laps, const std::vector<std::string>&,
                                              std::int32_t lapsStartRow, std::int32_t dataStartRow) override {
        ++shown;
        lapsSeen = laps.Count();
        givenRow = lapsStartRow;
        givenDataStartRow = dataStartRow;
        if (answer)
            return answer(lapsStartRow, dataStartRow);
        return std::nullopt;
    }

    // none: Cancel
    std::function<std::optional<std::int32_t>(std::int32_t lapsStartRow, std::int32_t dataStartRow)> answer;
    std::int32_t givenRow = -1;
    std::int32_t givenDataStartRow = -1;
    std::size_t lapsSeen = 0;
    int shown = 0;
};

// A session file in the logger's layout: profile line, header line, the names line, the rows,
// ten trailing lines of filler, an optional lap settings section; CR LF everywhere.
struct SessionFileText {
    std::vector<std::string> header{"Profile: test", "Logged by test"};
    std::string names = "RPM Speed Milliseconds";
    std::vector<std::string> rows;
    std::vector<std::string> section; // lines after "[Korvane]"; none: no section
    int trailingLines = 10;

    // Rows with time stamps first, first + step, ... (count rows).
    void AddRows(int count, int firstStamp, int step);
    std::string Text() const;
};

} // namespace TestSupport
