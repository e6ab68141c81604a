#include "settings/ProfileWriteStates.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ProfileWriteStates {
namespace {

constexpr std::uint64_t Chunk = std::uint64_t(1) << 20; // a multiple of every granularity

// The bytes the finished write holds at [at, at + count), with the old bytes beyond the new end
// (the write has not cut the file yet).
void NewBytes(const Write& write, std::uint64_t at, char* into, std::size_t count) {
    const std::uint64_t insertEnd = write.insert.size();
    const std::uint64_t newEnd = write.NewLength();
    while (count > 0) {
        std::size_t piece = 0;
        if (at < insertEnd) {
            piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, insertEnd - at));
            std::memcpy(into, write.insert.data() + at, piece);
        } else if (at < newEnd) {
            piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, newEnd - at));
            write.oldTail(write.keptAt + (at - insertEnd), into, piece);
        } else {
            piece = count;
            write.oldTail(at, into, piece);
        }
        at += piece;
        into += piece;
        count -= piece;
    }
}

} // namespace

State Judge(const Write& write, std::uint64_t fileLength, const Source& file) {
    const std::uint64_t newLength = write.NewLength();
    if (fileLength < std::min(write.oldLength, newLength) ||
        fileLength > std::max(write.oldLength, newLength))
        return State::Unreachable;
    // The finished write before its cut is as long as the longer of the two.
    const std::uint64_t extendedNew = std::max(write.oldLength, newLength);
    const std::uint64_t granularity = write.granularity;
    bool allNew = fileLength == newLength;
    std::string now, old, made;
    for (std::uint64_t start = 0; start < fileLength;) {
        // Chunks end on multiples of Chunk in the file, so no sector straddles two.
        const std::uint64_t end =
            std::min(fileLength, ((write.offset + start) / Chunk + 1) * Chunk - write.offset);
        const auto count = static_cast<std::size_t>(end - start);
        now.resize(count);
        made.resize(count);
        file(start, now.data(), count);
        NewBytes(write, start, made.data(), count); // fileLength <= extendedNew
        const std::size_t oldCount =
            start < write.oldLength
                ? static_cast<std::size_t>(std::min<std::uint64_t>(count, write.oldLength - start))
                : 0;
        old.resize(oldCount);
        if (oldCount > 0)
            write.oldTail(start, old.data(), oldCount);
        for (std::uint64_t block = start; block < end;) {
            const std::uint64_t blockEnd =
                std::min(end, ((write.offset + block) / granularity + 1) * granularity - write.offset);
            const auto from = static_cast<std::size_t>(block - start);
            const auto length = static_cast<std::size_t>(blockEnd - block);
            const std::string_view piece(now.data() + from, length);
            const bool isOld =
                blockEnd <= write.oldLength && piece == std::string_view(old.data() + from, length);
            const bool isNew =
                blockEnd <= extendedNew && piece == std::string_view(made.data() + from, length);
            if (!isOld && !isNew)
                return State::Unreachable;
            allNew = allNew && isNew;
            block = blockEnd;
        }
        start = end;
    }
    return allNew ? State::Completed : State::Interrupted;
}

} // namespace ProfileWriteStates
