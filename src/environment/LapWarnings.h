#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CLap;
class CSession;

// Warnings about entered lap times that disagree with the laps found in the session's signal (a
// lap's end more than 0.3 s from a boundary found, lap times that run past the recording) or that
// no lap can take (not above 0 s), per lap of each session; on lap 0, why no lap was cut at all. Detection
// runs once per session and lap settings; Make may run it ahead, on any thread, for a session no one else
// touches yet, and Keep hands the result over.
class LapWarnings {
public:
    struct Known {
        std::weak_ptr<const CLap> wholeSession;
        std::string settings;              // the lap times and start row they were made for
        std::vector<std::string> warnings; // element 0 is lap 1's
        std::string noLapReason;           // lap 0's note: why no lap was cut
    };

    // The warning for lap `lap` of the session (lap 0: why no lap was cut); empty when the lap is
    // fine or the signal says nothing.
    std::string For(const CSession& session, std::int16_t lap, const std::string& speedChannel);
    static Known Make(const CSession& session, const std::string& speedChannel);
    void Keep(std::int16_t sessionNumber, Known known) {
        known_.insert_or_assign(sessionNumber, std::move(known));
    }

private:
    static std::string Settings(const CSession& session);
    const Known& Current(const CSession& session, const std::string& speedChannel);

    std::map<std::int16_t, Known> known_;
};
