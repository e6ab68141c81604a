#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Small helpers shared by the tests: a scratch folder and whole-file byte access.
namespace TestSupport {

// A fresh, empty folder under the system's temporary folder, removed when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path File(std::string_view name) const { return path_ / std::string(name); }

private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::filesystem::path TestData(std::string_view name);
// Writes the bundled default AppConfig.cfg into `programFolder`, its source folder set to `sessions`.
void WriteSettings(const std::filesystem::path& programFolder, const std::filesystem::path& sessions);

} // namespace TestSupport
