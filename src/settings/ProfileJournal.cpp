#include "settings/ProfileJournal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace ProfileJournal {
namespace {

namespace fs = std::filesystem;
using namespace ProfileIo;

constexpr std::array<char, 8> Magic = {'K', 'V', 'J', 'R', 'N', 'L', '0', '2'};
constexpr std::size_t HeaderSize = 80;
constexpr std::size_t ChecksummedHeader = 72;
constexpr std::uint64_t MaxContext = 4096;
constexpr std::size_t ChunkSize = std::size_t(1) << 20;

struct Header {
    std::uint64_t offset = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t tailLength = 0;
    std::uint32_t contextLength = 0;
    std::uint64_t contextChecksum = 0;
    std::uint64_t tailChecksum = 0;
    std::uint64_t newSize = 0;
    std::uint64_t newTailChecksum = 0;
};

void Put(char* at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t Get(const char* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(at[i])) << (8 * i);
    return value;
}

std::array<char, HeaderSize> Encode(const Header& header) {
    std::array<char, HeaderSize> bytes{};
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    Put(&bytes[8], header.offset, 8);
    Put(&bytes[16], header.oldSize, 8);
    Put(&bytes[24], header.tailLength, 8);
    Put(&bytes[32], header.contextLength, 4);
    Put(&bytes[40], header.contextChecksum, 8);
    Put(&bytes[48], header.tailChecksum, 8);
    Put(&bytes[56], header.newSize, 8);
    Put(&bytes[64], header.newTailChecksum, 8);
    Put(&bytes[72], Checksum(std::string_view(bytes.data(), ChecksummedHeader)), 8);
    return bytes;
}

std::optional<Header> Decode(const std::array<char, HeaderSize>& bytes) {
    if (!std::equal(Magic.begin(), Magic.end(), bytes.begin()) || Get(&bytes[36], 4) != 0 ||
        Get(&bytes[72], 8) != Checksum(std::string_view(bytes.data(), ChecksummedHeader)))
        return std::nullopt;
    Header header;
    header.offset = Get(&bytes[8], 8);
    header.oldSize = Get(&bytes[16], 8);
    header.tailLength = Get(&bytes[24], 8);
    header.contextLength = static_cast<std::uint32_t>(Get(&bytes[32], 4));
    header.contextChecksum = Get(&bytes[40], 8);
    header.tailChecksum = Get(&bytes[48], 8);
    header.newSize = Get(&bytes[56], 8);
    header.newTailChecksum = Get(&bytes[64], 8);
    if (header.offset > header.oldSize || header.newSize < header.offset ||
        header.tailLength != header.oldSize - header.offset ||
        header.contextLength > std::min(MaxContext, header.offset))
        return std::nullopt;
    return header;
}

// The checksum of the `length` bytes of the file just before `offset`.
std::uint64_t ContextChecksum(int fd, std::uint64_t offset, std::uint32_t length) {
    std::string context(length, '\0');
    ReadExactly(fd, context.data(), length, offset - length);
    return Checksum(context);
}

// The checksum of `length` bytes of `fd` from `offset`, read in chunks.
std::uint64_t ChecksumOf(int fd, std::uint64_t offset, std::uint64_t length) {
    std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, length)), '\0');
    std::uint64_t checksum = ChecksumSeed;
    for (std::uint64_t done = 0; done < length;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done));
        ReadExactly(fd, chunk.data(), count, offset + done);
        checksum = Checksum(std::string_view(chunk.data(), count), checksum);
        done += count;
    }
    return checksum;
}

// The header of a complete journal made for this file's bytes; std::nullopt for a journal that a
// kill cut short (or one made for other bytes), which must not be applied.
std::optional<Header> CompleteHeader(int journal, int fd) {
    struct stat journalStatus {};
    struct stat fileStatus {};
    if (::fstat(journal, &journalStatus) != 0 || ::fstat(fd, &fileStatus) != 0)
        throw Failure(ErrorText(errno));
    std::array<char, HeaderSize> bytes{};
    if (static_cast<std::uint64_t>(journalStatus.st_size) < HeaderSize ||
        ReadAt(journal, bytes.data(), HeaderSize, 0) != HeaderSize)
        return std::nullopt;
    const auto header = Decode(bytes);
    if (!header || static_cast<std::uint64_t>(journalStatus.st_size) != HeaderSize + header->tailLength)
        return std::nullopt;
    if (ChecksumOf(journal, HeaderSize, header->tailLength) != header->tailChecksum)
        return std::nullopt;
    // An interrupted write never cuts the file shorter than the offset, nor touches the bytes before it.
    if (static_cast<std::uint64_t>(fileStatus.st_size) < header->offset ||
        ContextChecksum(fd, header->offset, header->contextLength) != header->contextChecksum)
        return std::nullopt;
    return header;
}

// Copies the saved tail back into the file and cuts the file to its old size.
void Apply(int journal, std::uint64_t offset, std::uint64_t oldSize, int fd) {
    std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, oldSize - offset)), '\0');
    for (std::uint64_t done = 0; done < oldSize - offset;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), oldSize - offset - done));
        ReadExactly(journal, chunk.data(), count, HeaderSize + done);
        WriteAt(fd, std::string_view(chunk.data(), count), offset + done);
        done += count;
    }
    Truncate(fd, oldSize);
    SyncData(fd);
}

// Removes the journal; where the folder refuses that, empties it, which makes it incomplete.
void Remove(const fs::path& path, int journal) {
    if (::unlink(path.c_str()) != 0) {
        const int error = errno;
        if (journal < 0 || ::ftruncate(journal, 0) != 0 || ::fdatasync(journal) != 0)
            throw Failure("cannot remove " + path.string() + ": " + ErrorText(error));
    }
}

// Whether the file holds what the write was making: it completed, and only the journal's
// removal was lost.
bool Completed(const Header& header, int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw Failure(ErrorText(errno));
    return static_cast<std::uint64_t>(status.st_size) == header.newSize &&
           ChecksumOf(fd, header.offset, header.newSize - header.offset) == header.newTailChecksum;
}

} // namespace

fs::path JournalPath(const fs::path& file) {
    const fs::path target = ResolveLinks(file);
    std::string name = ".";
    name.append(target.filename().string()).append(".journal");
    return target.parent_path() / name;
}

bool RecoverOpen(const fs::path& file, int fd) {
    const fs::path path = JournalPath(file);
    FileDescriptor journal(OpenNoInterrupt(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK));
    if (!journal.Valid() && errno == EACCES)
        journal = FileDescriptor(OpenNoInterrupt(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    if (!journal.Valid())
        // None there; or a link or other thing that no write of ours made.
        return errno == ENOENT || errno == ELOOP || errno == ENXIO || errno == EISDIR;
    try {
        struct stat status {};
        if (::fstat(journal.Get(), &status) != 0)
            return false;
        if (!S_ISREG(status.st_mode))
            return true;
        if (const auto header = CompleteHeader(journal.Get(), fd); header && !Completed(*header, fd))
            Apply(journal.Get(), header->offset, header->oldSize, fd);
        Remove(path, journal.Get());
        return true;
    } catch (const Failure&) {
        return false;
    }
}

bool Recover(const fs::path& file) {
    const fs::path target = ResolveLinks(file);
    struct stat status {};
    if (::lstat(JournalPath(target).c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    Opened opened = OpenRegular(target, O_RDWR);
    if (!opened.fd.Valid()) {
        if (opened.error != ENOENT)
            return opened.notRegular; // not a file our writes touch
        // The file is gone: its journal has nothing left to restore.
        try {
            Remove(JournalPath(target), -1);
            return true;
        } catch (const Failure&) {
            return false;
        }
    }
    try {
        Lock(opened.fd.Get(), true);
    } catch (const Failure&) {
        return false;
    }
    return RecoverOpen(target, opened.fd.Get());
}

std::optional<Journal> Journal::Begin(const fs::path& file, int fd, std::uint64_t offset,
                                      std::uint64_t oldSize, std::string_view insert, std::uint64_t keptFrom,
                                      mode_t fileMode, int& whyNot) {
    Journal journal;
    journal.path_ = JournalPath(file);
    journal.offset_ = offset;
    journal.oldSize_ = oldSize;
    journal.fd_ = FileDescriptor(
        OpenNoInterrupt(journal.path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (!journal.fd_.Valid()) {
        whyNot = errno;
        if (whyNot == EACCES || whyNot == EPERM || whyNot == EROFS || whyNot == EEXIST ||
            whyNot == ENAMETOOLONG)
            return std::nullopt;
        throw Failure("cannot make its journal " + journal.path_.string() + ": " + ErrorText(whyNot));
    }
    try {
        // Whoever may write the file may have to restore it from the journal.
        if (::fchmod(journal.fd_.Get(), (fileMode & 0666) | S_IRUSR | S_IWUSR) != 0)
            throw Failure(ErrorText(errno));
        Header header;
        header.offset = offset;
        header.oldSize = oldSize;
        header.tailLength = oldSize - offset;
        header.contextLength = static_cast<std::uint32_t>(std::min(MaxContext, offset));
        header.contextChecksum = ContextChecksum(fd, offset, header.contextLength);
        header.newSize = offset + insert.size() + (oldSize - keptFrom);
        header.tailChecksum = ChecksumSeed;
        header.newTailChecksum = Checksum(insert);
        std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, header.tailLength)),
                          '\0');
        for (std::uint64_t done = 0; done < header.tailLength;) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), header.tailLength - done));
            ReadExactly(fd, chunk.data(), count, offset + done);
            const std::string_view bytes(chunk.data(), count);
            header.tailChecksum = Checksum(bytes, header.tailChecksum);
            // The old bytes that the write keeps, moved behind the inserted ones.
            const std::uint64_t at = offset + done;
            if (at + count > keptFrom)
                header.newTailChecksum =
                    Checksum(bytes.substr(static_cast<std::size_t>(std::max(at, keptFrom) - at)),
                             header.newTailChecksum);
            WriteAt(journal.fd_.Get(), bytes, HeaderSize + done);
            done += count;
        }
        const auto headerBytes = Encode(header);
        WriteAt(journal.fd_.Get(), std::string_view(headerBytes.data(), headerBytes.size()), 0);
        SyncData(journal.fd_.Get());
        SyncFolder(FolderOf(journal.path_));
    } catch (const Failure& failure) {
        ::unlink(journal.path_.c_str());
        throw Failure("cannot make its journal " + journal.path_.string() + ": " + failure.what());
    }
    return journal;
}

void Journal::Finish() {
    Remove(path_, fd_.Get());
    fd_.Reset();
}

void Journal::RollBack(int fd) {
    Apply(fd_.Get(), offset_, oldSize_, fd);
    Finish();
}

} // namespace ProfileJournal
