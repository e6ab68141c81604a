#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

// A 128-bit hash (XXH3) of bytes that a rollback journal must recognise again: the file's bytes
// before a write's offset, and the journal's own saved bytes. Strong enough that no other bytes
// that a file or a damaged journal could hold give the same value by chance.
struct ProfileDigest {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const ProfileDigest&) const = default;
};

// Hashes bytes given in pieces; the same bytes give the same digest however they are cut.
class ProfileHash {
public:
    ProfileHash();
    ~ProfileHash();
    ProfileHash(const ProfileHash&) = delete;
    ProfileHash& operator=(const ProfileHash&) = delete;

    void Add(std::string_view bytes);
    ProfileDigest Digest() const;

    static ProfileDigest Of(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> state_;
};
