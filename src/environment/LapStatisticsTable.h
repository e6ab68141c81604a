#pragma once

#include "analysis/LapDistance.h"
#include "analysis/LapStatistics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAppSettings;
class CLap;
class CSession;

// What the lap statistics window shows, gathered from the loaded sessions: one row per lap (lap 0,
// the whole session, is no lap), then one ideal lap per session. Every figure is a number, so the
// window can sort on it; texts are made when the table is shown or copied.
struct LapStatisticsTable {
    struct Row {
        std::int16_t session = 0;
        std::int16_t lap = 0; // 0 on an ideal lap's row
        bool ideal = false;
        bool best = false;
        double lapTime = 0;              // seconds; NaN when the lap time is not a number
        double gapToBest = 0;            // seconds; NaN without a lap time or on an ideal lap
        int rank = 0;                    // 0 without a lap time or on an ideal lap
        std::vector<double> figures;     // per channel: minimum, maximum, mean
        std::shared_ptr<CLap> lapObject; // null on an ideal lap's row
    };

    std::vector<std::string> channels; // the displayed channels, in order
    std::vector<Row> rows;
    bool distanceSectors = false; // the ideal laps split laps by distance (else by time)
    int sectors = 3;

    // The column captions: "Session", "Lap", "Lap time", "Gap", "Rank", then per channel
    // "<name> min", "<name> max", "<name> mean".
    std::vector<std::string> Captions() const;
    // A row's cells as text, as the table shows them (also for copying and export).
    std::vector<std::string> Cells(const Row& row) const;

    // What the table is made of, taken on the window's thread: the laps of every session (lap 0,
    // the whole session, is no lap) and the settings read, [Session] SpeedChannel (default
    // "Speed"), SpeedUnit (km/h, m/s or mph; default km/h), Sectors (1 to 1000, default 3).
    struct Inputs {
        std::vector<std::shared_ptr<CLap>> laps;
        std::vector<std::string> channels;
        std::string speedChannel = "Speed";
        LapDistance::SpeedUnit unit = LapDistance::SpeedUnit::KilometresPerHour;
        int sectors = 3;
        // What making the table costs, counted in rows read: the rows of all laps, plus a hundred
        // for each lap (its own share of the work).
        std::size_t Rows() const;
    };
    static Inputs InputsOf(const std::vector<std::shared_ptr<CSession>>& sessions,
                           const std::vector<std::string>& channels, const CAppSettings& settings);
    // The table of the laps given. It reads their values: on another thread, give it copies of the
    // laps (their rows are shared, not copied) and put the laps back with RowsOf afterwards.
    // A session without the speed channel gets time sectors.
    static LapStatisticsTable Make(const Inputs& inputs);
    static LapStatisticsTable Gather(const std::vector<std::shared_ptr<CSession>>& sessions,
                                     const std::vector<std::string>& channels, const CAppSettings& settings) {
        return Make(InputsOf(sessions, channels, settings));
    }
    // Each row's lap taken from `laps` (the laps the copies given to Make were made of, in order).
    void RowsOf(const std::vector<std::shared_ptr<CLap>>& laps);
};
