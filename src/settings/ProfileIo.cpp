/*
 * Wraps the POSIX calls the profile code uses so that each one retries when a signal interrupts
 * it, and reports errors either through Failure or, for opens, through return values. Whole reads
 * and writes loop over partial pread and pwrite results. OpenRegular refuses anything but a
 * regular file before it can block. TryLock polls flock until a deadline.
 */
#include "settings/ProfileIo.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace ProfileIo {

namespace fs = std::filesystem;

// Turns an errno value into the system's message text; for example, ENOSPC gives "No space left on
// device".
std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// Closes any descriptor held here before taking over the other's, which is left at -1 so that its
// destructor closes nothing; a self-move is skipped so the object does not close its own
// descriptor.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        Reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void FileDescriptor::Reset() {
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

int OpenNoInterrupt(const char* path, int flags, mode_t mode) {
    int fd;
    do
        fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

Opened OpenRegular(const fs::path& path, int flags, mode_t mode) {
    Opened opened;
    // O_NONBLOCK keeps the open of a FIFO with no writer from waiting, and O_NOCTTY keeps a
    // terminal device from becoming the controlling terminal.
    const int fd = OpenNoInterrupt(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        opened.error = errno;
        // A folder opened for writing, and a socket, fail here rather than at fstat.
        opened.notRegular = errno == EISDIR || errno == ENXIO;
        return opened;
    }
    opened.fd = FileDescriptor(fd);
    if (::fstat(fd, &opened.status) != 0) {
        opened.error = errno;
        opened.fd.Reset();
        return opened;
    }
    if (!S_ISREG(opened.status.st_mode)) {
        opened.notRegular = true;
        opened.fd.Reset();
        return opened;
    }
    // Only a regular file reaches here; blocking mode is restored so that later reads and writes
    // behave normally, and if that fails the descriptor is dropped.
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
        opened.error = errno;
        opened.fd.Reset();
    }
    return opened;
}

fs::path ResolveLinks(fs::path path) {
    // The kernel gives up after 40 links; so do we, and the open that follows reports it.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)) || error)
            return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            return path;
        // A relative target is taken from the link's folder: /data/s.ini pointing to real/s.ini
        // gives /data/real/s.ini.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

fs::path FolderOf(const fs::path& path) {
    // For example, "s.ini" gives "." and "/a/s.ini" gives "/a".
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Loops because pread may return fewer bytes than asked; a return of 0 means end of file, so the
// returned count can be short only there.
std::size_t ReadAt(int fd, char* into, std::size_t count, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Failure("cannot read it: " + ErrorText(errno));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void ReadExactly(int fd, char* into, std::size_t count, std::uint64_t offset) {
    if (ReadAt(fd, into, count, offset) != count)
        throw Failure("it changed while it was being written");
}

// pwrite may take only part of the bytes, so the rest is retried from the advanced offset.
void WriteAt(int fd, std::string_view bytes, std::uint64_t offset) {
    while (!bytes.empty()) {
        const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw Failure(ErrorText(errno));
        bytes.remove_prefix(static_cast<std::size_t>(put));
        offset += static_cast<std::uint64_t>(put);
    }
}

void Truncate(int fd, std::uint64_t size) {
    int result;
    do
        result = ::ftruncate(fd, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    if (result != 0)
        throw Failure(ErrorText(errno));
}

// fdatasync flushes the data and the size needed to read it back, but not every timestamp.
void SyncData(int fd) {
    int result;
    do
        result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        throw Failure(ErrorText(errno));
}

void SyncFolder(const fs::path& folder) {
    const FileDescriptor fd(OpenNoInterrupt(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (fd.Valid())
        ::fsync(fd.Get());
}

bool TryLock(int fd, bool exclusive, int milliseconds) {
    using namespace std::chrono;
    // Polls with LOCK_NB every 2 ms instead of calling a blocking flock, so the wait ends at the
    // deadline; EWOULDBLOCK means another holder has the lock, and any other error ends the wait.
    const auto giveUp = steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true; // no locks on this file system
        if (steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Lock(int fd, bool exclusive) {
    // Waits up to 10000 ms, ten seconds, before giving up.
    if (!TryLock(fd, exclusive, 10000))
        throw Failure("another program is writing it");
}

} // namespace ProfileIo
