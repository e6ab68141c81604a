#include "settings/ProfileFile.h"

#include "common/AsciiText.h"

#include "settings/ProfileIo.h"
#include "settings/ProfileJournal.h"
#include "settings/ProfileScanner.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProfileFile {
namespace {

namespace fs = std::filesystem;
using namespace ProfileIo;
using AsciiText::TrimBlanks;

// A tail up to this size is rewritten from memory; a longer one (a section far from the end) is
// moved through a buffer of this size.
constexpr std::uint64_t InMemoryTail = std::uint64_t(1) << 20;
// Without a journal a crash may damage what follows the changed line: allowed only when that is a
// few lines, as the rest of a lap settings section at the end of a session file is.
constexpr std::uint64_t UnjournaledTail = std::uint64_t(64) << 10;

std::string Unquote(std::string_view value) {
    value = TrimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && AsciiText::IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

bool HasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Names that would not read back as themselves, and anything that would add lines.
void CheckWritable(const fs::path& file, std::string_view section, std::string_view key,
                   std::optional<std::string_view> value) {
    if (HasLineBreak(section) || HasLineBreak(key) || (value && HasLineBreak(*value)))
        throw ProfileWriteError(file, "a line break in a section, key or value is not allowed");
    if (HasNul(section) || HasNul(key) || (value && HasNul(*value)))
        throw ProfileWriteError(file, "a NUL byte in a section, key or value is not allowed");
    if (section.find(']') != std::string_view::npos)
        throw ProfileWriteError(file, "a section name cannot hold \"]\"");
    if (TrimBlanks(section).empty())
        throw ProfileWriteError(file, "not a usable section name: \"" + std::string(section) + "\"");
    const std::string_view name = TrimBlanks(key);
    if (name.empty() || name.find('=') != std::string_view::npos || name.front() == ';' ||
        name.front() == '[')
        throw ProfileWriteError(file, "not a usable key name: \"" + std::string(key) + "\"");
    // A read drops the blanks around a value and one pair of quotes around it. Blanks at its end
    // are padding (lap times are written with one after each); anything else lost is refused.
    if (value && Unquote(*value) != TrimTrailingBlanks(*value))
        throw ProfileWriteError(file,
                                "the value \"" + std::string(*value) +
                                    "\" would not read back as written: a value cannot begin with a blank "
                                    "or be enclosed in quotes");
}

// The section and key, looked for as ProfileScanner::LocateNearEnd does.
ProfileScanner::Location Find(int fd, std::uint64_t size, std::string_view section, std::string_view key) {
    return ProfileScanner::LocateNearEnd(
        [fd](std::uint64_t offset, char* into, std::size_t room) { return ReadAt(fd, into, room, offset); },
        size, section, key);
}

// The new file is the old bytes [0, begin), then `insert`, then the old bytes from `end` on.
struct Change {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::string insert;
};

std::optional<Change> Plan(const ProfileScanner::Location& where, std::string_view section,
                           std::string_view key, std::optional<std::string_view> value) {
    Change change{where.insertAt, where.insertAt, {}};
    if (!value) {
        if (!where.keyFound)
            return std::nullopt; // nothing to remove
        change.begin = where.keyBegin;
        change.end = where.keyEnd;
    } else if (where.keyFound) {
        change.begin = where.keyBegin;
        change.end = where.keyContentEnd; // the line keeps its own ending
        change.insert.append(where.keyName).append("=").append(*value);
        if (change.insert == where.keyContent)
            return std::nullopt; // already so
    } else {
        if (where.insertNeedsBreak)
            change.insert.append("\r\n"); // keep the last line whole
        if (!where.sectionFound)
            change.insert.append("[").append(TrimBlanks(section)).append("]\r\n");
        change.insert.append(TrimBlanks(key)).append("=").append(*value).append("\r\n");
    }
    return change;
}

// Moves `length` bytes of the file from `from` to `to`, in the direction that never overwrites
// bytes still to be moved.
void MoveBytes(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t length) {
    if (from == to || length == 0)
        return;
    std::string chunk(static_cast<std::size_t>(std::min(InMemoryTail, length)), '\0');
    for (std::uint64_t done = 0; done < length;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done));
        const std::uint64_t at = to > from ? length - done - count : done;
        ReadExactly(fd, chunk.data(), count, from + at);
        WriteAt(fd, std::string_view(chunk.data(), count), to + at);
        done += count;
    }
}

// Rewrites the file in place from change.begin on. With a journal a failure or a kill gives back
// the old file; without one (the folder takes no new file) the bytes before change.begin are
// still never touched.
void Rewrite(const fs::path& target, int fd, const struct stat& status, const Change& change) {
    const auto oldSize = static_cast<std::uint64_t>(status.st_size);
    const std::uint64_t newSize = oldSize - (change.end - change.begin) + change.insert.size();
    const std::uint64_t tailLength = oldSize - change.begin;
    int whyNot = 0;
    auto journal = ProfileJournal::Journal::Begin(target, fd, change.begin, oldSize, change.insert,
                                                  change.end, tailLength <= InMemoryTail, whyNot);
    if (!journal && tailLength > UnjournaledTail)
        throw Failure("cannot make a journal beside it (" + ErrorText(whyNot) +
                      "), and without one a change this far from its end is not safe");

    std::string oldTail;
    bool touched = false;
    try {
        if (tailLength <= InMemoryTail) {
            oldTail.resize(static_cast<std::size_t>(tailLength));
            ReadExactly(fd, oldTail.data(), oldTail.size(), change.begin);
            const std::string newTail =
                change.insert + oldTail.substr(static_cast<std::size_t>(change.end - change.begin));
            // Bytes that stay the same are not written again.
            const auto same = static_cast<std::size_t>(
                std::mismatch(oldTail.begin(), oldTail.end(), newTail.begin(), newTail.end()).first -
                oldTail.begin());
            touched = true;
            WriteAt(fd, std::string_view(newTail).substr(same), change.begin + same);
        } else {
            touched = true;
            MoveBytes(fd, change.end, change.begin + change.insert.size(), oldSize - change.end);
            WriteAt(fd, change.insert, change.begin);
        }
        if (newSize < oldSize)
            Truncate(fd, newSize);
        SyncData(fd);
    } catch (const Failure&) {
        try {
            if (journal && touched) {
                journal->RollBack(fd);
            } else if (journal) {
                journal->Finish();
            } else if (touched) {
                WriteAt(fd, oldTail, change.begin);
                Truncate(fd, oldSize);
            }
        } catch (const Failure&) {
            // A journal left behind restores the file at its next read or write.
        }
        throw;
    }
    if (journal)
        journal->Finish();
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Temporary files ".NAME.tmp-<pid>-<n>" that earlier versions wrote beside the file and a kill
// left behind. Only those of processes that no longer exist go: another program's write may
// still be using its own.
void RemoveStaleTemporaries(const fs::path& target) {
    DIR* folder = ::opendir(FolderOf(target).c_str());
    if (!folder)
        return;
    std::string prefix = ".";
    prefix.append(target.filename().string()).append(".tmp-");
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        const std::string_view rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos || !IsDigits(rest.substr(0, dash)) ||
            !IsDigits(rest.substr(dash + 1)))
            continue;
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
        if (error != std::errc() || end != rest.data() + dash || pid <= 0)
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

void WriteUnchecked(const fs::path& file, std::string_view section, std::string_view key,
                    std::optional<std::string_view> value) {
    const fs::path target = ResolveLinks(file);
    Opened opened = OpenRegular(file, O_RDWR);
    std::optional<std::string> readOnly;
    if (!opened.fd.Valid() && !opened.notRegular) {
        if (opened.error == ENOENT || opened.error == ENOTDIR) {
            if (!value)
                return; // nothing to remove
            // Through a dangling link this makes its target, as any open(O_CREAT) does.
            opened = OpenRegular(file, O_RDWR | O_CREAT, 0666);
            if (!opened.fd.Valid() && !opened.notRegular)
                throw Failure("cannot make a new file in " + FolderOf(target).string() + ": " +
                              ErrorText(opened.error));
        } else if (opened.error == EACCES || opened.error == EPERM || opened.error == EROFS ||
                   opened.error == ETXTBSY) {
            // Still read it: writing what is already there is no change and succeeds.
            readOnly = ErrorText(opened.error);
            opened = OpenRegular(file, O_RDONLY);
            if (!opened.fd.Valid() && !opened.notRegular)
                throw Failure(*readOnly);
        } else {
            throw Failure(ErrorText(opened.error));
        }
    }
    if (opened.notRegular)
        throw Failure("it is not a regular file");
    const int fd = opened.fd.Get();

    Lock(fd, !readOnly);
    if (const auto found = ProfileJournal::RecoverOpen(target, fd, !readOnly); found.BlocksWrites())
        throw Failure(readOnly ? *readOnly : found.message);
    RemoveStaleTemporaries(target);

    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw Failure(ErrorText(errno));
    const auto change =
        Plan(Find(fd, static_cast<std::uint64_t>(status.st_size), section, key), section, key, value);
    if (!change)
        return;
    if (readOnly)
        throw Failure(*readOnly);
    // The permission bits count even for a user whom the system would let write anyway.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw Failure(ErrorText(EACCES));
    Rewrite(target, fd, status, *change);
}

} // namespace

std::optional<std::string> Read(const std::filesystem::path& file, std::string_view section,
                                std::string_view key) {
    try {
        // A journal that a killed write left is undone first; anything else at its path is left
        // alone, and the file is read as it is.
        if (const auto found = ProfileJournal::Recover(file); found.BlocksLoad())
            throw ProfileReadError(file, found.message);
        Opened opened = OpenRegular(file, O_RDONLY);
        if (!opened.fd.Valid()) {
            if (opened.notRegular)
                throw ProfileReadError(file, "it is not a regular file");
            if (opened.error == ENOENT || opened.error == ENOTDIR)
                return std::nullopt;
            throw ProfileReadError(file, ErrorText(opened.error));
        }
        Lock(opened.fd.Get(), false);
        struct stat status {};
        if (::fstat(opened.fd.Get(), &status) != 0)
            throw ProfileReadError(file, ErrorText(errno));
        const auto found = Find(opened.fd.Get(), static_cast<std::uint64_t>(status.st_size), section, key);
        if (!found.keyFound)
            return std::nullopt;
        return Unquote(found.keyValue);
    } catch (const Failure& failure) {
        throw ProfileReadError(file, failure.what());
    }
}

void Write(const std::filesystem::path& file, std::string_view section, std::string_view key,
           std::optional<std::string_view> value) {
    CheckWritable(file, section, key, value);
    try {
        WriteUnchecked(file, section, key, value);
    } catch (const Failure& failure) {
        throw ProfileWriteError(file, failure.what());
    }
}

} // namespace ProfileFile
