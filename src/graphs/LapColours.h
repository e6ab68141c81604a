#pragma once

#include <QColor>
#include <QObject>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

// The colour of each lap drawn anywhere: the same lap (session number, lap number) gets the same
// colour in every graph and in the traction circle for as long as any of them draws it. Colours
// come from a palette that reads well on white and for colour-blind eyes (Okabe and Ito), in
// order; past its end they come round again with another dash pattern.
//
// Each graph tells which laps it draws at every redraw (Use). A lap none draws any more gives its
// colour back only once the event loop turns: one click redraws a graph several times, clearing it
// first, and its laps must find their colours again.
class LapColours {
public:
    using Lap = std::pair<std::int16_t, std::int16_t>; // session number, lap number

    LapColours() = default;
    LapColours(const LapColours&) = delete;
    LapColours& operator=(const LapColours&) = delete;

    // The laps `owner` draws now (repeats allowed), each given a colour if it has none.
    void Use(const void* owner, const std::vector<Lap>& laps);
    // `owner` draws nothing any more (it is going away).
    void Release(const void* owner);
    // The lap's place in the colour order; -1 for a lap no one draws.
    int Index(Lap lap) const;

    static int PaletteSize();
    static QColor Colour(int index);
    // 0 for the first round of the palette, 1 for the second and so on.
    static int Round(int index);

private:
    struct Entry {
        int index;
        std::set<const void*> owners;
    };
    void ScheduleFree();
    void FreeUnused();

    std::map<Lap, Entry> entries_;
    bool freeScheduled_ = false;
    QObject context_; // ends the scheduled freeing with the registry
};
