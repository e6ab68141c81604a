#pragma once

// The settings file a window benchmark starts the program with: the six channels of a generated
// session displayed, thin lines, a line chart, no source folder.

#include <filesystem>
#include <fstream>
#include <string>

namespace BenchSettings {

// A program folder of its own under the temporary folder, with its AppConfig.cfg written.
inline std::filesystem::path ProgramFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "AppConfig.cfg", std::ios::binary)
        << "[Application]\r\nAppName=Korvane\r\n[Environment]\r\nSourcePath=\r\n"
           "DisplayChannels=Steering Throttle RPM Speed GForceX*100 GForceY*100 \r\n[Graph]\r\n"
           "LineWidthGraph=1\r\nGraphType=3\r\nLineWidthTractionCircle=1\r\n[Session]\r\nTimestampChannel="
           "\r\nSpeedChannel=Speed\r\n";
    return folder;
}

} // namespace BenchSettings
