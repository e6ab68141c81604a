/*
 * Builds a table of laps and each session's ideal lap. Compute groups the laps by session in the
 * order each session first appears and fills each row's channel figures. Then, per session,
 * RankSession sets rank, gap and best, and IdealOf keeps the best time of each sector. SectorTimes
 * splits a lap at equal shares of its distance through TimeDelta::TimeAtDistance when every timed
 * lap of the session has a usable trace (HasTrace), otherwise at equal shares of its lap time.
 */
#include "analysis/LapStatistics.h"

#include "analysis/TimeDelta.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LapStatistics {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Caps the per-lap sector vectors that are allocated.
constexpr int MaxSectors = 1000;

// A NaN lap time fails both tests, so it counts as untimed.
bool Timed(const LapInput& lap) {
    return std::isfinite(lap.lapTime) && lap.lapTime > 0.0;
}

// Minimum, maximum and mean of the values that are numbers (not NaN, not infinite). A session of
// hundreds of laps holds tens of millions of values, so the usual case, every value a number, takes a
// loop the compiler vectorises (independent lanes, compares that pass over NaN by themselves); a sum
// that is not finite shows a value that is not a number, and the careful loop runs instead.
ChannelFigures Figures(std::span<const double> values) {
    if (values.empty())
        return {NaN, NaN, NaN};
    constexpr std::size_t Lanes = 8;
    double low[Lanes];
    double high[Lanes];
    double sum[Lanes] = {};
    // Seeding every lane with the first value keeps each lane's min and max real values from the
    // start.
    std::fill(std::begin(low), std::end(low), values[0]);
    std::fill(std::begin(high), std::end(high), values[0]);
    const double* data = values.data();
    // Example: 21 values give 16 in the lanes, and the 5 left over go to lane 0.
    const std::size_t whole = values.size() / Lanes * Lanes;
    for (std::size_t i = 0; i < whole; i += Lanes) {
        for (std::size_t k = 0; k < Lanes; ++k) {
            const double value = data[i + k];
            low[k] = value < low[k] ? value : low[k];
            high[k] = value > high[k] ? value : high[k];
            sum[k] += value;
        }
    }
    double total = 0.0;
    for (std::size_t k = 0; k < Lanes; ++k)
        total += sum[k];
    for (std::size_t i = whole; i < values.size(); ++i) {
        low[0] = std::min(low[0], data[i]);
        high[0] = std::max(high[0], data[i]);
        total += data[i];
    }
    // A NaN or infinite value makes the total NaN or infinite, so a finite total shows every value
    // was a number.
    if (std::isfinite(total))
        return {*std::min_element(std::begin(low), std::end(low)),
                *std::max_element(std::begin(high), std::end(high)),
                total / static_cast<double>(values.size())};

    // Seeded with plus and minus infinity, so the first value that is a number replaces both.
    ChannelFigures figures{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           0.0};
    std::size_t counted = 0;
    for (const double value : values) {
        if (!std::isfinite(value))
            continue;
        figures.min = std::min(figures.min, value);
        figures.max = std::max(figures.max, value);
        figures.mean += value;
        ++counted;
    }
    if (counted == 0)
        return {NaN, NaN, NaN};
    figures.mean /= static_cast<double>(counted);
    return figures;
}

// The trace must be usable for a search by distance: the same length as the seconds, at least two
// points, starting at or above 0 m and ending above it, all finite and never going back.
bool HasTrace(const LapInput& lap) {
    if (lap.metres.size() != lap.seconds.size() || lap.metres.size() < 2)
        return false;
    if (!(lap.metres.front() >= 0.0) || !(lap.metres.back() > 0.0) || !std::isfinite(lap.metres.back()))
        return false;
    for (std::size_t i = 0; i < lap.metres.size(); ++i)
        if (!std::isfinite(lap.metres[i]) || !std::isfinite(lap.seconds[i]) ||
            (i > 0 && lap.metres[i] < lap.metres[i - 1]))
            return false;
    return true;
}

// The lap's sector times; they add up to its lap time.
std::vector<double> SectorTimes(const LapInput& lap, int sectors, SectorBasis basis) {
    const auto count = static_cast<std::size_t>(sectors);
    std::vector<double> ends(count);
    // Example: a 90 s lap in 3 sectors ends its sectors at 30, 60 and 90 s.
    if (basis == SectorBasis::Time) {
        for (std::size_t k = 0; k < count; ++k)
            ends[k] = lap.lapTime * static_cast<double>(k + 1) / static_cast<double>(count);
    } else {
        // The trace starts at 0 m at the lap's start, as the seconds do.
        const TimeDelta::Lap trace{lap.metres, lap.seconds};
        const double total = lap.metres.back();
        for (std::size_t k = 0; k + 1 < count; ++k)
            ends[k] = TimeDelta::TimeAtDistance(trace, total * static_cast<double>(k + 1) /
                                                           static_cast<double>(count));
        // The last end is the lap time itself, not the trace's last second, so the sector times
        // always add up to the lap time.
        ends[count - 1] = lap.lapTime;
    }
    std::vector<double> times(count);
    double previous = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        times[k] = ends[k] - previous;
        previous = ends[k];
    }
    return times;
}

// Untimed laps keep the rank 0 and the NaN gap from Compute. stable_sort keeps equal times in
// input order.
void RankSession(std::span<const LapInput> laps, std::vector<LapRow>& rows,
                 const std::vector<std::size_t>& members) {
    std::vector<std::size_t> timed;
    for (std::size_t index : members)
        if (Timed(laps[index]))
            timed.push_back(index);
    if (timed.empty())
        return;
    std::stable_sort(timed.begin(), timed.end(),
                     [&](std::size_t a, std::size_t b) { return laps[a].lapTime < laps[b].lapTime; });
    const double best = laps[timed.front()].lapTime;
    for (std::size_t position = 0; position < timed.size(); ++position) {
        LapRow& row = rows[timed[position]];
        // Example: times 80, 81, 81 and 83 s get ranks 1, 2, 2 and 4, because an untied lap takes
        // its position.
        const bool tied = position > 0 && laps[timed[position]].lapTime == laps[timed[position - 1]].lapTime;
        row.rank = tied ? rows[timed[position - 1]].rank : static_cast<int>(position + 1);
        // Every lap tied at the fastest time is marked best.
        row.best = row.rank == 1;
        row.gapToBest = row.lapTime - best;
    }
}

IdealLap IdealOf(int session, std::span<const LapInput> laps, const std::vector<std::size_t>& members,
                 int sectors) {
    IdealLap ideal{session, NaN, {}, {}, SectorBasis::Distance};
    bool any = false;
    for (std::size_t index : members) {
        if (!Timed(laps[index]))
            continue;
        any = true;
        // One timed lap without a trace switches the whole session to time shares, so all its
        // laps' sectors are cut the same way.
        if (!HasTrace(laps[index]))
            ideal.basis = SectorBasis::Time;
    }
    if (!any) {
        ideal.basis = SectorBasis::Time;
        return ideal;
    }
    const auto count = static_cast<std::size_t>(sectors);
    ideal.sectorTimes.assign(count, NaN);
    ideal.sectorLaps.assign(count, 0);
    for (std::size_t index : members) {
        if (!Timed(laps[index]))
            continue;
        const std::vector<double> times = SectorTimes(laps[index], sectors, ideal.basis);
        for (std::size_t k = 0; k < count; ++k) {
            // The negated comparison also takes the first number over the NaN start. An equal time
            // keeps the earlier lap.
            if (std::isfinite(times[k]) && !(times[k] >= ideal.sectorTimes[k])) {
                ideal.sectorTimes[k] = times[k];
                ideal.sectorLaps[k] = laps[index].lap;
            }
        }
    }
    // Stays NaN if some sector never got a time that is a number.
    ideal.time = 0.0;
    for (double time : ideal.sectorTimes)
        ideal.time += time;
    return ideal;
}

} // namespace

Result Compute(std::span<const LapInput> laps, int sectors) {
    Result result;
    if (sectors < 1 || sectors > MaxSectors) {
        result.error = "The number of sectors must be from 1 to " + std::to_string(MaxSectors) + ", not " +
                       std::to_string(sectors) + ".";
        return result;
    }
    // Sessions in the order they first appear, with the positions of their laps.
    std::vector<int> sessions;
    std::vector<std::vector<std::size_t>> members;
    result.rows.reserve(laps.size());
    for (std::size_t i = 0; i < laps.size(); ++i) {
        const LapInput& lap = laps[i];
        LapRow row{lap.session, lap.lap, lap.lapTime, NaN, 0, false, {}};
        row.channels.reserve(lap.channels.size());
        for (std::span<const double> values : lap.channels)
            row.channels.push_back(Figures(values));
        result.rows.push_back(std::move(row));
        // A linear search over the sessions seen so far, so the cost grows with laps times
        // sessions.
        const auto known = std::find(sessions.begin(), sessions.end(), lap.session);
        if (known == sessions.end()) {
            sessions.push_back(lap.session);
            // A new session's member list starts holding this lap's position.
            members.emplace_back(1, i);
        } else {
            members[static_cast<std::size_t>(known - sessions.begin())].push_back(i);
        }
    }
    for (std::size_t s = 0; s < sessions.size(); ++s) {
        RankSession(laps, result.rows, members[s]);
        result.ideal.push_back(IdealOf(sessions[s], laps, members[s], sectors));
    }
    return result;
}

} // namespace LapStatistics
