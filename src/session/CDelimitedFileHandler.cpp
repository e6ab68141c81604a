#include "session/CDelimitedFileHandler.h"

#include "diagnostics/UserMessages.h"
#include "session/FileTailReader.h"
#include "settings/ProfileIo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Read in blocks that fit the cache, and split each block right after it arrived.
constexpr std::size_t ReadBlock = std::size_t(256) << 10;
// From this size on the second half is read on a second thread, from a 2 MB page on.
constexpr std::size_t TailFrom = std::size_t(16) << 20;
constexpr std::size_t HugePage = std::size_t(2) << 20;

std::string ErrorText(int error) {
    return std::make_error_code(static_cast<std::errc>(error)).message();
}

// Closes the file on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string NotRegularText(mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? ": a named pipe"
                       : S_ISCHR(mode)  ? ": a character device"
                       : S_ISBLK(mode)  ? ": a block device"
                       : S_ISSOCK(mode) ? ": a socket"
                                        : "";
    return std::string("Not a regular file") + kind;
}

std::string TooLargeText(std::uint64_t size) {
    return "File too large: " + std::to_string(size) + " bytes. Files of 4 GiB (" +
           std::to_string(TextLines::MaxBytes) + " bytes) or more cannot be read.";
}

// Opens a regular file for reading and gives its size; otherwise the system's error text (or
// ours). It never waits: opened without blocking, a named pipe without a writer or a device is
// refused at once by its type, before a byte is read.
std::string OpenRegular(const std::filesystem::path& path, int& fd, std::uint64_t& size) {
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return ErrorText(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return ErrorText(errno);
    if (S_ISDIR(status.st_mode))
        return ErrorText(EISDIR);
    if (!S_ISREG(status.st_mode))
        return NotRegularText(status.st_mode);
    size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        return ErrorText(errno);
    return {};
}

// One read, retried when a signal interrupts it. Throws the system's error text.
std::size_t ReadSome(int fd, char* into, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(fd, into, room);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category());
    }
}

// The system's error text, or an empty text when the file was read whole into `lines`. A read that
// `control` cancels gives CancelledText.
constexpr std::string_view CancelledText = "cancelled";

// How long a load waits for another program's write into the file to end.
constexpr int WriterWait = 3000; // milliseconds

std::string ReadLines(const std::filesystem::path& path, TextLines& lines, const ReadControl& control,
                      bool& unlocked) {
    int fd = -1;
    std::uint64_t size = 0;
    std::string error = OpenRegular(path, fd, size);
    const Descriptor file(fd);
    if (!error.empty())
        return error;
    // A writer holds the file's lock while it changes it: the lines are read between two writes.
    unlocked = !ProfileIo::TryLock(fd, false, WriterWait);
    if (!unlocked) {
        struct stat status {};
        if (::fstat(fd, &status) != 0)
            return ErrorText(errno);
        size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
    }
    // Too large for the line table: refused before anything is allocated or read.
    if (size >= TextLines::MaxBytes)
        return TooLargeText(size);
    try {
        TextLines::Builder builder(static_cast<std::size_t>(size));
        control.Total(size);
        const std::size_t capacity = builder.Capacity();
        // A large file's tail is read and split on a second thread (declared after the builder,
        // so it is stopped before the buffer goes) while this one reads and splits the head.
        const std::size_t head = capacity < TailFrom ? capacity : capacity / 2 / HugePage * HugePage;
        std::optional<FileTailReader> tail;
        if (head < capacity)
            tail.emplace(fd, builder.TailFrom(head), capacity);
        // The splitting looks a little past the bytes it splits: until the tail is read, it stops
        // short of the tail's bytes.
        const auto splitTo = [&builder](std::size_t end) {
            if (end > builder.Filled())
                builder.Append(end - builder.Filled());
        };
        std::size_t read = 0;
        while (read < head) {
            if (control.Cancelled())
                return std::string(CancelledText);
            const std::size_t got = ReadSome(fd, builder.Data() + read, std::min(ReadBlock, head - read));
            if (got == 0)
                break; // the file got shorter since its size was taken
            read += got;
            splitTo(tail ? std::min(read, head - TextLines::Builder::LooksAhead) : read);
            control.Read(builder.Filled());
        }
        if (read < head) {
            tail.reset(); // the file ends in the head
            splitTo(read);
        }
        for (std::size_t known = 0; tail;) {
            if (control.Cancelled())
                return std::string(CancelledText);
            const FileTailReader::Progress progress = tail->Wait(known);
            known = progress.read;
            control.Read(head + known);
            if (!progress.done)
                continue;
            if (progress.error != 0)
                throw std::system_error(progress.error, std::generic_category());
            TextLines::Builder::Tail part = tail->Take();
            tail.reset();
            splitTo(head);
            builder.Join(std::move(part));
        }
        lines = builder.Finish();
    } catch (const std::system_error& failure) {
        return ErrorText(failure.code().value());
    } catch (const std::bad_alloc&) {
        return ErrorText(ENOMEM);
    } catch (const std::length_error&) {
        return TooLargeText(size);
    }
    return {};
}

int ToInt(std::size_t value) {
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace

bool CDelimitedFileHandler::LoadFile(const std::filesystem::path& path, const ReadControl& control) {
    TextLines lines;
    bool unlocked = false;
    const std::string error = ReadLines(path, lines, control, unlocked);
    if (error.empty()) {
        lines_ = std::move(lines);
        readWhileWritten_ = unlocked;
        return true;
    }
    if (error == CancelledText)
        return false; // the user stopped it: no box
    UserMessages::Show(MessageIcon::Critical, "Error Opening File:\n" + path.string() + "\n\n" + error,
                       UserMessages::ProductName);
    return false;
}

std::string CDelimitedFileHandler::GetRecordFromFile(const std::filesystem::path& path, int n) {
    const auto cannotOpen = [&path] {
        return FileAccessError(53, "CDelimitedFileHandler", "Cannot open " + path.string());
    };
    int fd = -1;
    std::uint64_t size = 0;
    const bool opened = OpenRegular(path, fd, size).empty();
    const Descriptor file(fd);
    if (!opened)
        throw cannotOpen();
    if (n < 1)
        return {};

    // Lines end at CR LF, as in LoadFile. Walk the file in blocks, counting line ends, and collect
    // the bytes of line n; a CR at the end of a block waits for the next block's first byte.
    std::string record;
    int line = 1;
    bool pendingCr = false;
    char block[64 * 1024];
    while (true) {
        std::size_t got = 0;
        try {
            got = ReadSome(fd, block, sizeof block);
        } catch (const std::system_error&) {
            throw cannotOpen();
        }
        if (got == 0)
            break;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = block[i];
            if (pendingCr) {
                pendingCr = false;
                if (c == '\n') {
                    if (line == n)
                        return record;
                    ++line;
                    continue;
                }
                if (line == n)
                    record += '\r';
            }
            if (c == '\r')
                pendingCr = true;
            else if (line == n)
                record += c;
        }
    }
    if (pendingCr && line == n)
        record += '\r';
    // The last line has no CR LF after it: it counts when the file reaches it. Past it, "".
    return line == n ? record : std::string();
}

int CDelimitedFileHandler::CountFields(std::string_view text) const {
    if (delimiter_.size() != 1 || text.empty())
        return 1;
    std::size_t count = 0;
    for (const char *p = text.data(), *end = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, delimiter_[0], static_cast<std::size_t>(end - p))));
         ++p)
        ++count;
    return ToInt(count + 1);
}

int CDelimitedFileHandler::pos(std::string_view text, int k) const {
    if (delimiter_.size() != 1 || k < 1 || text.empty())
        return 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (int seen = 0;
         (p = static_cast<const char*>(std::memchr(p, delimiter_[0], static_cast<std::size_t>(end - p))));
         ++p)
        if (++seen == k)
            return ToInt(static_cast<std::size_t>(p - text.data()) + 1);
    return 0;
}

std::string CDelimitedFileHandler::GetField(std::string_view text, int n) const {
    if (n < 1)
        return {};
    if (n == 1) {
        const auto first = delimiter_.size() == 1 ? text.find(delimiter_[0]) : std::string_view::npos;
        return std::string(text.substr(0, first));
    }
    if (CountFields(text) < n)
        return {};
    const auto a = static_cast<std::size_t>(pos(text, n - 1));
    const auto b = static_cast<std::size_t>(pos(text, n));
    return std::string(text.substr(a, b != 0 ? b - a - 1 : std::string_view::npos));
}
