/*
 * Keeps a registry from each lap to its palette index and to the set of owners drawing it. Use and
 * Release only drop owners. Entries whose owner set has emptied are erased later by FreeUnused,
 * which runs from one zero-delay timer however many calls scheduled it. A lap that is used again
 * before the event loop turns therefore keeps its index.
 */
#include "graphs/LapColours.h"

#include <QTimer>

#include <array>

namespace {

// Okabe and Ito's colours without the yellow, which is too pale on white; black last.
const std::array<QColor, 7>& Palette() {
    static const std::array<QColor, 7> palette{QColor(0xE6, 0x9F, 0x00), QColor(0x56, 0xB4, 0xE9),
                                               QColor(0x00, 0x9E, 0x73), QColor(0x00, 0x72, 0xB2),
                                               QColor(0xD5, 0x5E, 0x00), QColor(0xCC, 0x79, 0xA7),
                                               QColor(0x00, 0x00, 0x00)};
    return palette;
}

} // namespace

int LapColours::PaletteSize() {
    return static_cast<int>(Palette().size());
}

QColor LapColours::Colour(int index) {
    if (index < 0)
        return {};
    // Indices wrap round the palette: with 7 colours, index 9 gives colour 2, and Round gives 1
    // for it.
    return Palette()[static_cast<std::size_t>(index % PaletteSize())];
}

int LapColours::Round(int index) {
    return index < 0 ? 0 : index / PaletteSize();
}

void LapColours::Use(const void* owner, const std::vector<Lap>& laps) {
    // Use replaces what the owner draws: the owner is first dropped from every entry, then added
    // to each lap it lists now.
    for (auto& [lap, entry] : entries_)
        entry.owners.erase(owner);
    for (const Lap& lap : laps) {
        auto found = entries_.find(lap);
        if (found == entries_.end()) {
            // The first place no lap holds, counting those whose freeing is still pending.
            std::set<int> taken;
            for (const auto& [other, entry] : entries_)
                taken.insert(entry.index);
            int index = 0;
            while (taken.count(index) > 0)
                ++index;
            found = entries_.emplace(lap, Entry{index, {}}).first;
        }
        found->second.owners.insert(owner);
    }
    ScheduleFree();
}

void LapColours::Release(const void* owner) {
    for (auto& [lap, entry] : entries_)
        entry.owners.erase(owner);
    ScheduleFree();
}

int LapColours::Index(Lap lap) const {
    const auto found = entries_.find(lap);
    return found == entries_.end() ? -1 : found->second.index;
}

void LapColours::ScheduleFree() {
    if (freeScheduled_)
        return;
    freeScheduled_ = true;
    // With context_ as the timer's context, the call is dropped if the registry is destroyed
    // first.
    QTimer::singleShot(0, &context_, [this] { FreeUnused(); });
}

void LapColours::FreeUnused() {
    freeScheduled_ = false;
    std::erase_if(entries_, [](const auto& entry) { return entry.second.owners.empty(); });
}
