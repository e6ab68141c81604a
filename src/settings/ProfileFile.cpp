#include "settings/ProfileFile.h"

#include "settings/ProfileScanner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace ProfileFile {
namespace {

namespace fs = std::filesystem;

using ProfileScanner::TrimBlanks;

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

std::string Unquote(std::string_view value) {
    value = TrimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = other.Release();
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int OpenNoInterrupt(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The file opened for reading; std::nullopt when it does not exist. Throws when it exists but
// cannot be read.
std::optional<FileDescriptor> OpenExisting(const fs::path& file, struct stat& status) {
    FileDescriptor fd(OpenNoInterrupt(file.c_str(), O_RDONLY));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        throw ProfileReadError(file, ErrorText(errno));
    }
    if (::fstat(fd.Get(), &status) != 0)
        throw ProfileReadError(file, ErrorText(errno));
    if (!S_ISREG(status.st_mode))
        throw ProfileReadError(file, "it is not a regular file");
    return std::optional<FileDescriptor>(std::move(fd));
}

ProfileScanner::Source ReadFrom(int fd, const fs::path& file) {
    return [fd, &file](char* into, std::size_t room) {
        for (;;) {
            const ssize_t got = ::read(fd, into, room);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                throw ProfileReadError(file, ErrorText(errno));
        }
    };
}

void WriteAll(int fd, std::string_view bytes, const fs::path& file) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw ProfileWriteError(file, ErrorText(errno));
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

// Copies the bytes of `from` from offset `begin` up to `end` (or to its end) into `to`.
void CopyBytes(int from, std::uint64_t begin, std::optional<std::uint64_t> end, int to,
               const fs::path& file) {
    std::string chunk(ProfileScanner::DefaultBufferSize, '\0');
    for (std::uint64_t offset = begin; !end || offset < *end;) {
        const std::size_t want =
            end ? static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), *end - offset))
                : chunk.size();
        const ssize_t got = ::pread(from, chunk.data(), want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw ProfileWriteError(file, "cannot read it: " + ErrorText(errno));
        if (got == 0) {
            if (end)
                throw ProfileWriteError(file, "it changed while it was being written");
            return;
        }
        WriteAll(to, std::string_view(chunk.data(), static_cast<std::size_t>(got)), file);
        offset += static_cast<std::uint64_t>(got);
    }
}

// A temporary file beside the target, removed again unless it has been renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& target, mode_t mode) {
        static std::atomic<unsigned> counter{0};
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        int error = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(counter++));
            const int fd = OpenNoInterrupt(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
            if (fd >= 0) {
                fd_ = fd;
                return;
            }
            error = errno;
            if (error != EEXIST)
                break;
        }
        throw ProfileWriteError(target,
                                "cannot make a new file in " + folder.string() + ": " + ErrorText(error));
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_; }

    // Flushes, closes and renames over the target: the target is either the old or the new file.
    void Commit(const fs::path& target) {
        if (::fsync(fd_) != 0)
            throw ProfileWriteError(target, ErrorText(errno));
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0)
            throw ProfileWriteError(target, ErrorText(errno));
        if (::rename(path_.c_str(), target.c_str()) != 0)
            throw ProfileWriteError(target, "cannot replace it: " + ErrorText(errno));
        committed_ = true;
        // Make the rename itself durable; the data is already safe, so a failure here is not fatal.
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        FileDescriptor dir(OpenNoInterrupt(folder.c_str(), O_RDONLY | O_DIRECTORY));
        if (dir.Get() >= 0)
            ::fsync(dir.Get());
    }

private:
    fs::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Names that would not read back as themselves, and anything that would add lines.
void CheckWritable(const fs::path& file, std::string_view section, std::string_view key,
                   std::optional<std::string_view> value) {
    if (HasLineBreak(section) || HasLineBreak(key) || (value && HasLineBreak(*value)))
        throw ProfileWriteError(file, "a line break in a section, key or value is not allowed");
    if (section.find(']') != std::string_view::npos)
        throw ProfileWriteError(file, "a section name cannot hold \"]\"");
    const std::string_view name = TrimBlanks(key);
    if (name.empty() || name.find('=') != std::string_view::npos || name.front() == ';' ||
        name.front() == '[')
        throw ProfileWriteError(file, "not a usable key name: \"" + std::string(key) + "\"");
}

// Symbolic links are followed so that the link stays and its target is updated.
fs::path ResolveTarget(const fs::path& file) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(file, error))) {
        fs::path target = fs::weakly_canonical(file, error);
        if (!error)
            return target;
    }
    return file;
}

// Why the file may not be changed; std::nullopt when it may.
std::optional<std::string> WhyReadOnly(const fs::path& file, const struct stat& status) {
    if (::access(file.c_str(), W_OK) != 0)
        return ErrorText(errno);
    // The permission bits count even for a user whom the system would let write anyway.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return ErrorText(EACCES);
    return std::nullopt;
}

} // namespace

std::optional<std::string> Read(const std::filesystem::path& file, std::string_view section,
                                std::string_view key) {
    struct stat status {};
    const auto fd = OpenExisting(file, status);
    if (!fd)
        return std::nullopt;
    const auto where = ProfileScanner::Locate(ReadFrom(fd->Get(), file), section, key);
    if (!where.keyFound)
        return std::nullopt;
    return Unquote(where.keyValue);
}

void Write(const std::filesystem::path& file, std::string_view section, std::string_view key,
           std::optional<std::string_view> value) {
    CheckWritable(file, section, key, value);
    const fs::path target = ResolveTarget(file);

    struct stat status {};
    std::optional<FileDescriptor> original;
    ProfileScanner::Location where;
    try {
        original = OpenExisting(target, status);
        if (original)
            where = ProfileScanner::Locate(ReadFrom(original->Get(), target), section, key);
    } catch (const ProfileReadError& error) {
        throw ProfileWriteError(file, error.Reason());
    }

    // The new file is the old bytes [0, cutBegin), then insert, then the old bytes from cutEnd on.
    std::uint64_t cutBegin = where.insertAt;
    std::uint64_t cutEnd = where.insertAt;
    std::string insert;
    if (!value) {
        if (!where.keyFound)
            return; // nothing to remove
        cutBegin = where.keyBegin;
        cutEnd = where.keyEnd;
    } else if (where.keyFound) {
        cutBegin = where.keyBegin;
        cutEnd = where.keyContentEnd; // the line keeps its own ending
        insert.append(where.keyName).append("=").append(*value);
        if (insert == where.keyContent)
            return; // already so
    } else {
        if (where.insertNeedsBreak)
            insert.append("\r\n"); // keep the last line whole
        if (!where.sectionFound)
            insert.append("[").append(TrimBlanks(section)).append("]\r\n");
        insert.append(TrimBlanks(key)).append("=").append(*value).append("\r\n");
    }

    if (original)
        if (auto why = WhyReadOnly(target, status))
            throw ProfileWriteError(file, *why);

    TemporaryFile temporary(target, original ? S_IRUSR | S_IWUSR : 0666);
    if (original) {
        // Owner and group are kept where the system allows it; the permission bits always.
        [[maybe_unused]] const int ownerKept = ::fchown(temporary.Fd(), status.st_uid, status.st_gid);
        if (::fchmod(temporary.Fd(), status.st_mode & 07777) != 0)
            throw ProfileWriteError(target, "cannot set its permissions: " + ErrorText(errno));
        CopyBytes(original->Get(), 0, cutBegin, temporary.Fd(), target);
    }
    WriteAll(temporary.Fd(), insert, target);
    if (original)
        CopyBytes(original->Get(), cutEnd, std::nullopt, temporary.Fd(), target);
    temporary.Commit(target);
}

} // namespace ProfileFile
