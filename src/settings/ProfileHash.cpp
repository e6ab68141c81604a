/*
 * Wraps an XXH3 128-bit streaming state: the constructor resets it, Add feeds bytes in order,
 * Digest reads the value, and Of hashes a single piece in a throwaway hasher.
 */
#include "settings/ProfileHash.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

struct ProfileHash::State {
    XXH3_state_t xxh;
};

ProfileHash::ProfileHash() : state_(std::make_unique<State>()) {
    XXH3_128bits_reset(&state_->xxh);
}

ProfileHash::~ProfileHash() = default;

void ProfileHash::Add(std::string_view bytes) {
    XXH3_128bits_update(&state_->xxh, bytes.data(), bytes.size());
}

ProfileDigest ProfileHash::Digest() const {
    const XXH128_hash_t hash = XXH3_128bits_digest(&state_->xxh);
    // Splits the 128-bit result into its two 64-bit halves.
    return {hash.low64, hash.high64};
}

ProfileDigest ProfileHash::Of(std::string_view bytes) {
    ProfileHash hash;
    hash.Add(bytes);
    return hash.Digest();
}
