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
// the one line concerned, in place: the file keeps its inode, owner, permissions, ACLs, extended
// attributes and hard links, a link is written through to its target, and only the bytes from the
// changed line to the end of the file are rewritten. A rollback journal beside the file (see
// ProfileJournal) makes an interrupted write come back as the old file. Only regular files are
// opened; a FIFO or a device is refused without waiting on it.
//
// The section is looked for as ProfileScanner::LocateNearEnd says: near the end of a large file
// first, where a session file keeps it.
namespace ProfileFile {

// The value of the key, blanks around it dropped and one pair of matching quotes removed;
// std::nullopt when the file, the section or the key is missing. Throws ProfileReadError when the
// file exists but cannot be read. An interrupted write found first is undone (ProfileJournal).
std::optional<std::string> Read(const std::filesystem::path& file, std::string_view section,
                                std::string_view key);

// Writes key=value into the section (creating file, section or key as needed); an absent value
// removes the key's line. Writing the bytes already there changes nothing. Throws ProfileWriteError,
// with the file unchanged, for a refused write: a read-only file, a missing folder, a path that is
// not a regular file, and names or values that would not read back as written (a line break or a
// NUL byte anywhere, a "]" or nothing but blanks as the section name, an unusable key name).
void Write(const std::filesystem::path& file, std::string_view section, std::string_view key,
           std::optional<std::string_view> value);

} // namespace ProfileFile
