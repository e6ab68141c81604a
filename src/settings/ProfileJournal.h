#pragma once

#include "settings/ProfileIo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The rollback journal of in-place profile writes. A write first saves the bytes it is about to
// replace (the old tail of the file from the write's offset) and the bytes it will insert in a
// journal beside the file, then rewrites the tail in place, then removes the journal. A journal
// found later means the write was interrupted: restoring it gives back exactly the old file.
//
// A journal is trusted only as far as it can be checked (ProfileJournalFormat has its layout):
// - it is a regular file of one link, owned by the owner of the file it protects and writable by
//   nobody else, reached without following links; anything else at its path is left alone;
// - it names the device and inode of the file, the file's first megabyte and the megabyte before
//   the offset by a 128-bit hash, and the old and new bytes of the write itself; it is applied only when the
//   file is in a state that the interrupted write can have left (ProfileWriteStates). Any other journal is
//   moved aside as
//   ".NAME.journal.orphaned-<time>", never deleted, and the file is left as it is: a file that was
//   replaced or edited after a crash is never rewritten.
namespace ProfileJournal {

// The journal's path for a file: beside it (beside the file its links lead to), named
// ".NAME.journal" after the file's name; for a name too long for that (and for the name a journal
// gets when it is moved aside) ".<hash of the name>.journal".
std::filesystem::path JournalPath(const std::filesystem::path& file);

// What a look at the journal path found and did.
struct Outcome {
    enum class Found {
        Nothing,   // no journal (or the folder cannot be looked into: the file's own open says why)
        Restored,  // an interrupted write was undone
        Completed, // the write had completed; it is kept and made durable
        Unfilled,  // a journal whose making was stopped: the file was never touched
        Orphaned,  // a journal made for other bytes, moved aside; the file is left as it is
        LeftAlone, // something at the journal path that is no journal of ours: not touched
        Failed,    // a journal that applies and could not be applied: it stays, the file as it was
    };
    Found found = Found::Nothing;
    // For the user, naming the journal's path: what was done and why; empty when there is nothing
    // to tell.
    std::string message;

    // Writes into the file are refused while the journal path holds something we did not apply.
    bool BlocksWrites() const { return found == Found::LeftAlone || found == Found::Failed; }
    // A load goes on with the file as it is, except when a journal of ours could not be applied.
    bool BlocksLoad() const { return found == Found::Failed; }
};

// Restores the file from its journal when one is there, as the Outcome says. Call before reading a
// file that profile writes may have touched. Never throws.
Outcome Recover(const std::filesystem::path& file);

// Recover for a file the caller has already opened (for writing when `writable`) and locked
// exclusively. `file` is the path links lead to.
Outcome RecoverOpen(const std::filesystem::path& file, int fd, bool writable = true);

// The journal of one write in progress.
class Journal {
public:
    // Saves the bytes of the open file from `offset` to `oldSize`, and `insert`, in a new journal
    // (mode 0600) and makes it durable. The write will make the file's tail from `offset` on
    // `insert` followed by the old bytes from `keptFrom` on, with one write call when
    // `oneWrite`. std::nullopt, with the errno in `whyNot`, when the folder takes no new file (not
    // writable, read-only file system). Throws ProfileIo::Failure otherwise (a full disk, a read
    // error, something in the journal's way, a change too large to journal).
    static std::optional<Journal> Begin(const std::filesystem::path& file, int fd, std::uint64_t offset,
                                        std::uint64_t oldSize, std::string_view insert,
                                        std::uint64_t keptFrom, bool oneWrite, int& whyNot);

    Journal(Journal&&) = default;
    Journal& operator=(Journal&&) = default;
    ~Journal() = default; // a journal neither finished nor rolled back stays for Recover

    // The write is complete and durable (the caller synced the file): removes the journal (or,
    // where that is refused, empties it so that nothing applies it). Throws ProfileIo::Failure
    // when neither is possible.
    void Finish();
    // Puts the saved bytes back into the file, syncs it, then removes the journal. Throws
    // ProfileIo::Failure; the journal then stays for the next Recover.
    void RollBack(int fd);

private:
    Journal() = default;

    std::filesystem::path path_;
    ProfileIo::FileDescriptor fd_;
    std::uint64_t offset_ = 0;
    std::uint64_t oldSize_ = 0;
};

} // namespace ProfileJournal
