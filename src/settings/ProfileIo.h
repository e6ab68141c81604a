#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <utility>

// The POSIX file access that the profile file and its journal share: descriptors that close
// themselves, whole reads and writes at an offset, opening only regular files without blocking,
// locks with a bounded wait, and the steps that make a change durable.
namespace ProfileIo {

// A failed step, with the text the user sees ("No space left on device", "cannot read it: ...").
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& reason) : std::runtime_error(reason) {}
};

std::string ErrorText(int error);

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset();

private:
    int fd_ = -1;
};

// open(2) with O_CLOEXEC, repeated when a signal interrupts it.
int OpenNoInterrupt(const char* path, int flags, mode_t mode = 0);

struct Opened {
    FileDescriptor fd;
    struct stat status {};
    int error = 0;           // errno of a failed open when fd is not valid
    bool notRegular = false; // the path names a FIFO, device, folder or socket
};

// Opens the path (following links) with O_NONBLOCK, so that a FIFO or a device cannot make the
// open wait, and keeps the descriptor only when fstat says it is a regular file; then clears
// O_NONBLOCK again.
Opened OpenRegular(const std::filesystem::path& path, int flags, mode_t mode = 0);

// The file a chain of symbolic links ends at, also when that file does not exist yet. Other paths
// come back as they are.
std::filesystem::path ResolveLinks(std::filesystem::path path);

// The folder that holds the path: "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// Reads `count` bytes at `offset`; fewer only at the end of the file. Throws Failure.
std::size_t ReadAt(int fd, char* into, std::size_t count, std::uint64_t offset);
// Reads exactly `count` bytes; a file that ends sooner changed under us. Throws Failure.
void ReadExactly(int fd, char* into, std::size_t count, std::uint64_t offset);
// Writes all bytes at `offset`. Throws Failure.
void WriteAt(int fd, std::string_view bytes, std::uint64_t offset);
void Truncate(int fd, std::uint64_t size);
void SyncData(int fd);
// Makes the creation or removal of a name in the folder durable. Best effort: a folder that
// cannot be opened or synced is left as it is.
void SyncFolder(const std::filesystem::path& folder);

// flock(2) with a bounded wait, so that two programs never write one file at once. A file system
// without locks is used unlocked. Throws Failure when another holder keeps the lock too long.
void Lock(int fd, bool exclusive);
// The same, waiting at most `milliseconds`; false when another holder kept the lock that long.
bool TryLock(int fd, bool exclusive, int milliseconds);

} // namespace ProfileIo
