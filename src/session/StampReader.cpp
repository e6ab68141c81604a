#include "session/StampReader.h"

#include "common/NumberConversion.h"
#include "session/RowFields.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KORVANE_WIDE_STAMPS 1
#endif

namespace StampReader {
namespace {

// The rows are read once, in order, long after the file's bytes were copied in: asking for the
// bytes a page ahead keeps the walk from waiting on memory, where the processor's own prefetching
// does not (on a virtual machine it may not; a 200 MB walk took a quarter less time with this).
// A prefetch never faults, also past the buffer's end.
constexpr std::size_t PrefetchAhead = 4096;

// The stamp of a field: up to eight plain digits are read here, every other form by the number
// conversion. False when it is not a whole number.
inline bool ReadStamp(std::string_view text, std::int32_t& stamp) {
    if (std::uint32_t value = 0; RowFields::ReadDigits(text, value)) {
        stamp = static_cast<std::int32_t>(value);
        return true;
    }
    const auto converted = NumberConversion::ToInt32(text);
    stamp = converted.value_or(0);
    return converted.has_value();
}

std::size_t ReadPortable(TextLines::const_iterator& line, std::size_t count, int field,
                         std::int32_t* stamps) {
    // The iterator is stepped in a local, which stays in registers.
    TextLines::const_iterator it = line;
    std::size_t k = 0;
    for (; k < count; ++k, ++it) {
        const std::string_view row = *it;
        __builtin_prefetch(row.data() + PrefetchAhead);
        if (row.empty())
            stamps[k] = 0;
        else if (!ReadStamp(RowFields::LastOrField(row, field), stamps[k]))
            break;
    }
    line = it;
    return k;
}

#if defined(KORVANE_WIDE_STAMPS)

#define KORVANE_WIDE __attribute__((target("avx2,popcnt")))

// RowFields::LastOrField with 32-byte loads and the processor's own bit count.
KORVANE_WIDE inline std::string_view LastOrFieldWide(std::string_view row, int n) {
    if (row.size() <= 64) {
        const __m256i space = _mm256_set1_epi8(' ');
        const auto* block = reinterpret_cast<const __m256i*>(row.data());
        const auto low = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(block), space)));
        const auto high = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(block + 1), space)));
        std::uint64_t mask = low | (std::uint64_t(high) << 32);
        if (row.size() < 64)
            mask &= (std::uint64_t(1) << row.size()) - 1;
        if (static_cast<unsigned>(_mm_popcnt_u64(mask)) == static_cast<unsigned>(n))
            return row.substr(mask ? static_cast<std::size_t>(64 - __builtin_clzll(mask)) : 0);
    }
    return RowFields::Field(row, n);
}

KORVANE_WIDE std::size_t ReadWide(TextLines::const_iterator& line, std::size_t count, int field,
                                  std::int32_t* stamps) {
    // The iterator is stepped in a local, which stays in registers.
    TextLines::const_iterator it = line;
    std::size_t k = 0;
    for (; k < count; ++k, ++it) {
        const std::string_view row = *it;
        __builtin_prefetch(row.data() + PrefetchAhead);
        if (row.empty())
            stamps[k] = 0;
        else if (!ReadStamp(LastOrFieldWide(row, field), stamps[k]))
            break;
    }
    line = it;
    return k;
}

bool HasWide() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

#endif

} // namespace

Reader Portable() {
    return &ReadPortable;
}

Reader Wide() {
#if defined(KORVANE_WIDE_STAMPS)
    static const bool has = HasWide();
    return has ? &ReadWide : nullptr;
#else
    return nullptr;
#endif
}

Reader Best() {
    static const Reader best = Wide() ? Wide() : Portable();
    return best;
}

} // namespace StampReader
