#pragma once

#include "settings/ProfileIo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// The rollback journal of in-place profile writes. A write first saves the bytes it is about to
// replace (the old tail of the file, with its offset and the file's old size) in a journal beside
// the file, then rewrites the tail in place, then removes the journal. A journal found later
// means the write was interrupted: restoring it gives back exactly the old file.
//
// Layout, little-endian: an 80-byte header, then the old tail.
//   0  8 bytes  magic "KVJRNL02"
//   8  u64      offset of the tail in the file
//  16  u64      the file's size before the write
//  24  u64      length of the old tail (old size - offset)
//  32  u32      length of the context: the bytes just before the offset, at most 4096
//  36  u32      0
//  40  u64      checksum of the context, as the file holds it
//  48  u64      checksum of the old tail
//  56  u64      the file's size after the write
//  64  u64      checksum of the new tail (from the offset to the new size)
//  72  u64      checksum of bytes 0 to 71
// The header is written last, so a journal cut short by a kill fails one of the checks and is
// known to be incomplete: the file was not touched yet, and the journal is only removed. The
// context checksum keeps a journal from being applied to a file whose bytes before the tail are
// no longer the ones it was made for; the new size and checksum recognise a write that completed
// (its journal's removal lost to a crash), which is then kept.
namespace ProfileJournal {

// The journal's path for a file: beside it (beside the file its links lead to), named
// ".NAME.journal" after the file's name.
std::filesystem::path JournalPath(const std::filesystem::path& file);

// Restores the file from its journal when one is there, then removes the journal. Call before
// reading a file that profile writes may have touched. Returns false only when a journal was
// there and could not be applied (the file is then left as it was and the journal kept).
bool Recover(const std::filesystem::path& file);

// Recover for a file the caller has already opened for writing and locked. `file` is the path
// links lead to.
bool RecoverOpen(const std::filesystem::path& file, int fd);

// The journal of one write in progress.
class Journal {
public:
    // Saves the bytes of the open file from `offset` to `oldSize` in a new journal and makes it
    // durable. The write will make the file's tail from `offset` on `insert` followed by the old
    // bytes from `keptFrom` on. std::nullopt, with the reason in `whyNot`, when the folder takes no
    // new file (not writable, read-only file system) or a journal that cannot be removed is in the
    // way. Throws ProfileIo::Failure otherwise (a full disk, a read error).
    static std::optional<Journal> Begin(const std::filesystem::path& file, int fd, std::uint64_t offset,
                                        std::uint64_t oldSize, std::string_view insert,
                                        std::uint64_t keptFrom, mode_t fileMode, int& whyNot);

    Journal(Journal&&) = default;
    Journal& operator=(Journal&&) = default;
    ~Journal() = default; // a journal neither finished nor rolled back stays for Recover

    // The write is complete and durable: removes the journal (or, where that is refused, empties
    // it so that nothing applies it). Throws ProfileIo::Failure when neither is possible. The
    // removal is not synced: a journal that a crash brings back describes a completed write, and
    // Recover keeps that write.
    void Finish();
    // Puts the saved bytes back into the file, then removes the journal. Throws ProfileIo::Failure;
    // the journal then stays for the next Recover.
    void RollBack(int fd);

private:
    Journal() = default;

    std::filesystem::path path_;
    ProfileIo::FileDescriptor fd_;
    std::uint64_t offset_ = 0;
    std::uint64_t oldSize_ = 0;
};

} // namespace ProfileJournal
