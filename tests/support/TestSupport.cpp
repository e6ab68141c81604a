/*
 * Provides the test helpers: a temporary folder owned by a ScratchFolder and deleted with it,
 * whole-file binary reads and writes that throw std::runtime_error on failure, paths into the test
 * data folder, and a settings writer that copies the sample AppConfig.cfg with one line changed.
 */
#include "support/TestSupport.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

ScratchFolder::ScratchFolder() {
    // Static and atomic, so folders made in one process get distinct names even if the random
    // device repeats a value.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("korvane-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The destructor must not throw, so the non-throwing overloads report into this and the errors
    // are dropped.
    std::error_code ignored;
    // Read-only files left by a test must not keep the folder alive.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream bad, so this one check covers both opening and writing.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path TestData(std::string_view name) {
    return std::filesystem::path(KORVANE_TEST_DATA_DIR) / name;
}

void WriteSettings(const std::filesystem::path& programFolder, const std::filesystem::path& sessions) {
    std::string settings = ReadBytes(std::filesystem::path(KORVANE_SAMPLES_DIR) / "AppConfig.cfg");
    const auto at = settings.find("SourcePath=");
    const auto end = settings.find("\r\n", at);
    // Replaces from the key up to the CR LF but not including it, so the line ending and every
    // other line keep their bytes.
    settings.replace(at, end - at, "SourcePath=" + sessions.string());
    WriteBytes(programFolder / "AppConfig.cfg", settings);
}

} // namespace TestSupport
