#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Thrown when a profile file exists but cannot be read. `Reason` says why without the file's name
// ("Permission denied"); what() names the file too.
class ProfileReadError : public std::runtime_error {
public:
    ProfileReadError(const std::filesystem::path& file, std::string reason)
        : std::runtime_error("Cannot read " + file.string() + ": " + reason), reason_(std::move(reason)) {}
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// Thrown when a profile write cannot be carried out (the file or folder refuses it, the disk is
// full, or the key or value would break the line structure). `Reason` says why without the file's
// name; what() is "<file>: <reason>".
class ProfileWriteError : public std::runtime_error {
public:
    ProfileWriteError(const std::filesystem::path& file, std::string reason)
        : std::runtime_error(file.string() + ": " + reason), reason_(std::move(reason)) {}
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// Our own INI access, for the settings file and for the lap settings section at the end of a
// session file. Reads return whole values (callers cut them where they must); writes change only
// the one line concerned and replace the file atomically, so no crash can leave half a file.
namespace ProfileFile {

// The value of the key, blanks around it dropped and one pair of matching quotes removed;
// std::nullopt when the file, the section or the key is missing. Throws ProfileReadError when the
// file exists but cannot be read.
std::optional<std::string> Read(const std::filesystem::path& file, std::string_view section,
                                std::string_view key);

// Writes key=value into the section (creating file, section or key as needed); an absent value
// removes the key's line. Throws ProfileWriteError.
void Write(const std::filesystem::path& file, std::string_view section, std::string_view key,
           std::optional<std::string_view> value);

} // namespace ProfileFile
