#include "settings/ProfileJournal.h"

#include "settings/ProfileHash.h"
#include "settings/ProfileJournalFormat.h"
#include "settings/ProfileWriteStates.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace ProfileJournal {
namespace {

namespace fs = std::filesystem;
using namespace ProfileIo;
using ProfileJournalFormat::Header;
using ProfileJournalFormat::HeaderSize;
using Found = Outcome::Found;

constexpr std::size_t ChunkSize = std::size_t(1) << 20;
constexpr std::size_t NameMax = 255; // the longest file name Linux file systems take
// What moving a journal aside appends to its name: ".orphaned-YYYYMMDD-HHMMSS-NN".
constexpr std::size_t OrphanSuffix = 28;

// The hash of `length` bytes of `fd` from `offset`, read in chunks.
ProfileDigest HashOf(int fd, std::uint64_t offset, std::uint64_t length, ProfileHash& hash) {
    std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, length)), '\0');
    for (std::uint64_t done = 0; done < length;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), length - done));
        ReadExactly(fd, chunk.data(), count, offset + done);
        hash.Add(std::string_view(chunk.data(), count));
        done += count;
    }
    return hash.Digest();
}

ProfileDigest HashOf(int fd, std::uint64_t offset, std::uint64_t length) {
    ProfileHash hash;
    return HashOf(fd, offset, length, hash);
}

// The hash of the bytes before the write's offset that a journal is bound to: the file's first
// megabyte (its header and channel names) and the megabyte just before the offset. Hashing every
// byte of a 200 MB session would make each write of its lap settings take a tenth of a second;
// a change elsewhere that keeps the file's size and inode is never touched by a recovery, which
// writes only from the offset on.
ProfileDigest PrefixHash(int fd, std::uint64_t offset) {
    constexpr std::uint64_t Window = ChunkSize;
    ProfileHash hash;
    const std::uint64_t head = std::min(offset, Window);
    HashOf(fd, 0, head, hash);
    const std::uint64_t nearFrom = std::max(head, offset > Window ? offset - Window : 0);
    return HashOf(fd, nearFrom, offset - nearFrom, hash);
}

// Copies the saved tail back into the file, cuts the file to its old size and syncs it.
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

// Removes the journal; where the folder refuses that, empties it, which leaves it unfilled. The
// removal is not synced: the file was synced first, and a journal that a crash brings back finds
// the file complete and is removed again.
void Remove(const fs::path& path, int journal) {
    if (::unlink(path.c_str()) != 0) {
        const int error = errno;
        if (journal < 0 || ::ftruncate(journal, 0) != 0 || ::fdatasync(journal) != 0)
            throw Failure("cannot remove " + path.string() + ": " + ErrorText(error));
    }
}

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// Why something at the journal path is not a journal to trust; empty when it is one.
std::string Distrust(const struct stat& journal, const struct stat& file) {
    if (S_ISLNK(journal.st_mode))
        return "it is a symbolic link";
    if (S_ISDIR(journal.st_mode))
        return "it is a folder";
    if (!S_ISREG(journal.st_mode))
        return "it is not a regular file";
    if (journal.st_nlink != 1)
        return "it has " + std::to_string(journal.st_nlink) + " links";
    if (journal.st_uid != file.st_uid)
        return "it belongs to another user than the session file";
    if ((journal.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "other users may write it";
    return {};
}

Outcome LeftAlone(const fs::path& path, const std::string& why) {
    return {Found::LeftAlone, Quoted(path) + " is not a journal of this program that can be trusted (" + why +
                                  "): it is left alone, and the lap settings are not written into this "
                                  "session while it is there."};
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

// Moves a journal that does not belong to the file as it is aside, under a name that no other
// file has; it is never deleted.
Outcome Orphan(const fs::path& path, const std::string& why) {
    const std::string stamp = TimeStamp();
    for (int attempt = 1; attempt < 100; ++attempt) {
        fs::path aside = path;
        aside += ".orphaned-" + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : std::string());
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            SyncFolder(FolderOf(path));
            return {Found::Orphaned, "The journal " + Quoted(path) +
                                         " does not belong to the session file as it is now (" + why +
                                         "): it was moved aside to " + Quoted(aside) +
                                         ", and the file is left as it is."};
        }
        if (errno != EEXIST)
            return LeftAlone(path, why + "; it cannot be moved aside: " + ErrorText(errno));
    }
    return LeftAlone(path, why + "; no free name to move it aside to");
}

// The journal's tail, and the file's bytes, from the write's offset on.
ProfileWriteStates::Source Reader(int fd, std::uint64_t from) {
    return [fd, from](std::uint64_t at, char* into, std::size_t count) {
        ReadExactly(fd, into, count, from + at);
    };
}

// Judges a journal that passed the ownership checks, and applies it where it belongs.
Outcome Judge(const fs::path& path, int journal, const struct stat& journalStatus, int fd,
              const struct stat& fileStatus, bool writable) {
    std::array<char, HeaderSize> bytes{};
    const std::size_t got = ReadAt(journal, bytes.data(), bytes.size(), 0);
    Header header;
    switch (ProfileJournalFormat::Decode(bytes.data(), got, header)) {
    case ProfileJournalFormat::Verdict::Unfilled:
        // A kill stopped its making before the file was touched.
        Remove(path, journal);
        return {Found::Unfilled, {}};
    case ProfileJournalFormat::Verdict::Foreign:
        return Orphan(path, "it is no journal this version of the program wrote, or it is damaged");
    case ProfileJournalFormat::Verdict::Whole:
        break;
    }
    // Everything that needs no more than the header comes first: a journal that claims more than
    // this file can need is refused before its body is read.
    const auto fileSize = static_cast<std::uint64_t>(fileStatus.st_size);
    if (header.device != static_cast<std::uint64_t>(fileStatus.st_dev) ||
        header.inode != static_cast<std::uint64_t>(fileStatus.st_ino))
        return Orphan(path, "it was made for another file");
    if (static_cast<std::uint64_t>(journalStatus.st_size) != header.JournalSize())
        return Orphan(path, "its length does not match its header");
    if (fileSize < std::min(header.oldSize, header.newSize) ||
        fileSize > std::max(header.oldSize, header.newSize))
        return Orphan(path, "the file's size is not one the interrupted write can have left");
    if (HashOf(journal, HeaderSize, header.OldTailLength() + header.insertLength) != header.body)
        return Orphan(path, "it is damaged");
    if (PrefixHash(fd, header.offset) != header.prefix)
        return Orphan(path, "the file's bytes before the write's place were changed since");
    std::string insert(static_cast<std::size_t>(header.insertLength), '\0');
    ReadExactly(journal, insert.data(), insert.size(), HeaderSize + header.OldTailLength());
    const ProfileWriteStates::Write write{
        header.offset, header.OldTailLength(), header.keptFrom - header.offset,
        insert,        header.granularity,     Reader(journal, HeaderSize)};
    switch (ProfileWriteStates::Judge(write, fileSize - header.offset, Reader(fd, header.offset))) {
    case ProfileWriteStates::State::Unreachable:
        return Orphan(path, "the file was changed after the write was interrupted");
    case ProfileWriteStates::State::Completed:
        // Only the journal's removal was lost; the file may not have reached the disk yet.
        SyncData(fd);
        Remove(path, journal);
        return {Found::Completed, {}};
    case ProfileWriteStates::State::Interrupted:
        break;
    }
    if (!writable)
        return {Found::Failed, "An interrupted write of the lap settings cannot be undone, because the file "
                               "cannot be written; its journal " +
                                   Quoted(path) + " is kept and the file is left as it is."};
    Apply(journal, header.offset, header.oldSize, fd);
    Remove(path, journal);
    return {Found::Restored,
            "An interrupted write of the lap settings was undone from its journal " + Quoted(path) + "."};
}

} // namespace

fs::path JournalPath(const fs::path& file) {
    const fs::path target = ResolveLinks(file);
    const std::string name = target.filename().string();
    std::string journal = ".";
    if (1 + name.size() + 8 + OrphanSuffix <= NameMax) {
        journal.append(name);
    } else {
        const ProfileDigest digest = ProfileHash::Of(name);
        char hex[33];
        std::snprintf(hex, sizeof(hex), "%016llx%016llx", static_cast<unsigned long long>(digest.high),
                      static_cast<unsigned long long>(digest.low));
        journal.append(hex);
    }
    journal.append(".journal");
    return target.parent_path() / journal;
}

Outcome RecoverOpen(const fs::path& file, int fd, bool writable) {
    const fs::path path = JournalPath(file);
    try {
        struct stat fileStatus {};
        struct stat seen {};
        if (::fstat(fd, &fileStatus) != 0)
            throw Failure(ErrorText(errno));
        if (::lstat(path.c_str(), &seen) != 0) {
            if (errno == ENOENT || errno == ENOTDIR || errno == EACCES)
                return {};
            throw Failure(ErrorText(errno));
        }
        // Nothing is opened that could not be ours: no link, device, FIFO or folder.
        if (std::string why = Distrust(seen, fileStatus); !why.empty())
            return LeftAlone(path, why);
        FileDescriptor journal(OpenNoInterrupt(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        if (!journal.Valid() && errno == EACCES)
            journal =
                FileDescriptor(OpenNoInterrupt(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        if (!journal.Valid()) {
            if (errno == ENOENT)
                return {};
            return LeftAlone(path, "it cannot be opened: " + ErrorText(errno));
        }
        struct stat journalStatus {};
        if (::fstat(journal.Get(), &journalStatus) != 0)
            throw Failure(ErrorText(errno));
        if (journalStatus.st_dev != seen.st_dev || journalStatus.st_ino != seen.st_ino)
            return LeftAlone(path, "it was replaced while it was being looked at");
        if (std::string why = Distrust(journalStatus, fileStatus); !why.empty())
            return LeftAlone(path, why);
        return Judge(path, journal.Get(), journalStatus, fd, fileStatus, writable);
    } catch (const Failure& failure) {
        return {Found::Failed, "An interrupted write of the lap settings could not be undone (" +
                                   std::string(failure.what()) + "); its journal " + Quoted(path) +
                                   " is kept and the file is left as it is."};
    }
}

Outcome Recover(const fs::path& file) {
    const fs::path target = ResolveLinks(file);
    struct stat status {};
    // No journal, or a folder that cannot be looked into: then the file's own open says why.
    if (::lstat(JournalPath(target).c_str(), &status) != 0)
        return {};
    bool writable = true;
    Opened opened = OpenRegular(target, O_RDWR);
    if (!opened.fd.Valid() && (opened.error == EACCES || opened.error == EPERM || opened.error == EROFS ||
                               opened.error == ETXTBSY)) {
        writable = false;
        opened = OpenRegular(target, O_RDONLY);
    }
    if (!opened.fd.Valid())
        return {}; // no file to restore: its read or write says why
    try {
        Lock(opened.fd.Get(), true);
    } catch (const Failure& failure) {
        return {Found::Failed, "An interrupted write of the lap settings could not be undone (" +
                                   std::string(failure.what()) + "); its journal " +
                                   Quoted(JournalPath(target)) + " is kept and the file is left as it is."};
    }
    return RecoverOpen(target, opened.fd.Get(), writable);
}

std::optional<Journal> Journal::Begin(const fs::path& file, int fd, std::uint64_t offset,
                                      std::uint64_t oldSize, std::string_view insert, std::uint64_t keptFrom,
                                      bool oneWrite, int& whyNot) {
    Header header;
    header.offset = offset;
    header.keptFrom = keptFrom;
    header.oldSize = oldSize;
    header.insertLength = insert.size();
    header.newSize = offset + insert.size() + (oldSize - keptFrom);
    header.granularity = oneWrite ? 512 : 1;
    if (header.insertLength > ProfileJournalFormat::MaxChange ||
        std::max(oldSize, header.newSize) - std::min(oldSize, header.newSize) >
            ProfileJournalFormat::MaxChange)
        throw Failure("a change of more than " + std::to_string(ProfileJournalFormat::MaxChange >> 20) +
                      " MB cannot be written safely");
    struct stat fileStatus {};
    if (::fstat(fd, &fileStatus) != 0)
        throw Failure(ErrorText(errno));
    header.device = static_cast<std::uint64_t>(fileStatus.st_dev);
    header.inode = static_cast<std::uint64_t>(fileStatus.st_ino);

    Journal journal;
    journal.path_ = JournalPath(file);
    journal.offset_ = offset;
    journal.oldSize_ = oldSize;
    journal.fd_ = FileDescriptor(
        OpenNoInterrupt(journal.path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (!journal.fd_.Valid()) {
        whyNot = errno;
        if (whyNot == EACCES || whyNot == EPERM || whyNot == EROFS)
            return std::nullopt;
        throw Failure("cannot make its journal " + Quoted(journal.path_) + ": " + ErrorText(whyNot));
    }
    try {
        // The body first, the header last: a journal whose making is stopped has no header.
        ProfileHash body;
        std::string chunk(
            static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, header.OldTailLength())), '\0');
        for (std::uint64_t done = 0; done < header.OldTailLength();) {
            const auto count = static_cast<std::size_t>(
                std::min<std::uint64_t>(chunk.size(), header.OldTailLength() - done));
            ReadExactly(fd, chunk.data(), count, offset + done);
            const std::string_view bytes(chunk.data(), count);
            body.Add(bytes);
            WriteAt(journal.fd_.Get(), bytes, HeaderSize + done);
            done += count;
        }
        body.Add(insert);
        WriteAt(journal.fd_.Get(), insert, HeaderSize + header.OldTailLength());
        header.body = body.Digest();
        header.prefix = PrefixHash(fd, offset);
        const auto headerBytes = ProfileJournalFormat::Encode(header);
        WriteAt(journal.fd_.Get(), std::string_view(headerBytes.data(), headerBytes.size()), 0);
        SyncData(journal.fd_.Get());
        SyncFolder(FolderOf(journal.path_));
    } catch (const Failure& failure) {
        ::unlink(journal.path_.c_str());
        throw Failure("cannot make its journal " + Quoted(journal.path_) + ": " + failure.what());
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
