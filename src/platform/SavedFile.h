#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QIODevice;

// Writes a file the user asked for (an export) through a temporary file beside it, which replaces
// the file only once everything was written: a failed write leaves what was there before.
namespace SavedFile {

// `write` fills the device and says whether it succeeded. Returns the reason on failure.
std::optional<std::string> Write(const std::filesystem::path& path,
                                 const std::function<bool(QIODevice&)>& write);
std::optional<std::string> Write(const std::filesystem::path& path, std::string_view bytes);

} // namespace SavedFile
