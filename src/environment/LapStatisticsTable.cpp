/*
 * Builds the lap statistics table. InputsOf gathers the laps of the sessions and reads the speed
 * channel, unit and sector count from [Session]. Make reads each lap's channel values and a
 * distance trace, passes them to LapStatistics::Compute, and turns the result into one row per lap
 * followed by one row per ideal lap. Captions and Cells give the text, with three columns per
 * channel after five fixed ones. RowsOf repoints lap rows at new lap objects without computing
 * again.
 */
#include "environment/LapStatisticsTable.h"

#include "analysis/LapDistance.h"
#include "common/NumberConversion.h"
#include "session/CLap.h"
#include "session/CSession.h"
#include "settings/CAppSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A number as the table shows it: up to `decimals` places, "" for not a number.
std::string Number(double value, int decimals) {
    // Infinite and NaN values show as an empty cell; finite ones use fixed notation, so 14.6 with
    // 2 decimals gives "14.60".
    if (!std::isfinite(value))
        return {};
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

// The setting, or its default when it is missing or empty.
std::string SettingOr(const CAppSettings& settings, const char* key, const char* fallback) {
    std::string value = settings.ReadSetting("Session", key);
    // An empty setting counts as missing, so "SpeedChannel=" still falls back to the default.
    return value.empty() ? std::string(fallback) : value;
}

// What one lap hands to the statistics: the values it keeps alive while they are computed.
struct LapData {
    // The shared pointers keep each channel's values alive while Make builds spans over them.
    std::vector<std::shared_ptr<const std::vector<double>>> channels;
    std::vector<double> metres;
    std::vector<double> seconds;
};

LapData ReadLap(const CLap& lap, const std::vector<std::string>& channels, const std::string& speedChannel,
                LapDistance::SpeedUnit unit) {
    LapData data;
    for (const auto& channel : channels)
        data.channels.push_back(lap.GetChannelValues(channel));
    const auto speed = lap.GetChannelValues(speedChannel);
    const auto times = lap.GetChannelTimes(speedChannel);
    // Distance needs speed values and times of equal count with at least two samples; otherwise
    // metres and seconds stay empty.
    if (!speed || !times || speed->size() != times->size() || speed->size() < 2)
        return data;
    // The times are scaled by 1000 before integrating: 0.02 becomes 20.
    std::vector<double> stampsMs(times->size());
    for (std::size_t i = 0; i < times->size(); ++i)
        stampsMs[i] = (*times)[i] * 1000.0;
    LapDistance::Trace trace = LapDistance::Integrate(*speed, stampsMs, unit);
    // A trace with an error, no points or a final distance of 0 or less is dropped whole, so
    // metres and seconds are both filled or both empty.
    if (trace.error.empty() && !trace.metres.empty() && trace.metres.back() > 0) {
        data.metres = std::move(trace.metres);
        data.seconds.assign(times->begin(), times->end());
    }
    return data;
}

} // namespace

std::vector<std::string> LapStatisticsTable::Captions() const {
    // Five fixed captions, then three per channel: the channels "Speed" and "RPM" give 11
    // captions.
    std::vector<std::string> captions{"Session", "Lap", "Lap time", "Gap", "Rank"};
    for (const auto& channel : channels) {
        captions.push_back(channel + " min");
        captions.push_back(channel + " max");
        captions.push_back(channel + " mean");
    }
    return captions;
}

std::vector<std::string> LapStatisticsTable::Cells(const Row& row) const {
    // An ideal row shows "Ideal" in place of its lap number, and a rank of 0 or less shows empty.
    std::vector<std::string> cells{std::to_string(row.session), row.ideal ? "Ideal" : std::to_string(row.lap),
                                   Number(row.lapTime, 2), Number(row.gapToBest, 2),
                                   row.rank > 0 ? std::to_string(row.rank) : std::string()};
    for (const double figure : row.figures)
        cells.push_back(Number(figure, 2));
    return cells;
}

std::size_t LapStatisticsTable::Inputs::Rows() const {
    // An estimate, not a count: 100 per lap plus each lap's data rows from its start row on. Two
    // laps, one with 500 data rows starting at row 20, give 200 + 480 = 680; a negative start row
    // adds only the 100.
    constexpr std::size_t RowsPerLap = 100;
    std::size_t rows = laps.size() * RowsPerLap;
    for (const auto& lap : laps)
        if (lap && lap->LapStartRow() >= 0)
            rows += lap->GetLapData().size() -
                    std::min(lap->GetLapData().size(), static_cast<std::size_t>(lap->LapStartRow()));
    return rows;
}

LapStatisticsTable::Inputs
LapStatisticsTable::InputsOf(const std::vector<std::shared_ptr<CSession>>& sessions,
                             const std::vector<std::string>& channels, const CAppSettings& settings) {
    Inputs inputs;
    inputs.channels = channels;
    inputs.speedChannel = SettingOr(settings, "SpeedChannel", "Speed");
    inputs.unit = LapDistance::ParseSpeedUnit(SettingOr(settings, "SpeedUnit", "km/h"))
                      .value_or(LapDistance::SpeedUnit::KilometresPerHour);
    // A Sectors value that does not parse leaves the default; one that does is held to 1..1000, so
    // 0 becomes 1 and 5000 becomes 1000.
    if (const auto sectors = NumberConversion::ToInt32(settings.ReadSetting("Session", "Sectors")))
        inputs.sectors = std::clamp(*sectors, 1, 1000);
    for (const auto& session : sessions)
        for (const auto& lap : session->Laps())
            if (lap->LapNumber() > 0)
                inputs.laps.push_back(lap);
    return inputs;
}

void LapStatisticsTable::RowsOf(const std::vector<std::shared_ptr<CLap>>& laps) {
    // The laps' rows come first, one per lap in the order given; the ideal laps' rows have none.
    for (std::size_t i = 0; i < rows.size() && i < laps.size(); ++i)
        if (rows[i].lapObject)
            rows[i].lapObject = laps[i];
}

LapStatisticsTable LapStatisticsTable::Make(const Inputs& inputs) {
    LapStatisticsTable table;
    table.channels = inputs.channels;
    table.sectors = inputs.sectors;
    const std::vector<std::string>& channels = inputs.channels;
    const std::vector<std::shared_ptr<CLap>>& laps = inputs.laps;
    std::vector<LapData> data;
    for (const auto& lap : laps)
        data.push_back(ReadLap(*lap, channels, inputs.speedChannel, inputs.unit));

    std::vector<LapStatistics::LapInput> lapInputs;
    for (std::size_t i = 0; i < laps.size(); ++i) {
        LapStatistics::LapInput input;
        input.session = laps[i]->SessionNumber();
        input.lap = laps[i]->LapNumber();
        // A lap time that does not parse becomes NaN rather than 0.
        input.lapTime = NumberConversion::ToDouble(laps[i]->LapTime()).value_or(NaN);
        for (const auto& values : data[i].channels)
            input.channels.emplace_back(values ? std::span<const double>(*values)
                                               : std::span<const double>());
        input.metres = data[i].metres;
        input.seconds = data[i].seconds;
        lapInputs.push_back(std::move(input));
    }
    const LapStatistics::Result result = LapStatistics::Compute(lapInputs, table.sectors);

    // Row i takes laps[i] as its lap object, so computed rows are matched to laps by position.
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const auto& computed = result.rows[i];
        Row row;
        row.session = static_cast<std::int16_t>(computed.session);
        row.lap = static_cast<std::int16_t>(computed.lap);
        row.best = computed.best;
        row.lapTime = computed.lapTime;
        row.gapToBest = computed.gapToBest;
        row.rank = computed.rank;
        for (const auto& figures : computed.channels)
            row.figures.insert(row.figures.end(), {figures.min, figures.max, figures.mean});
        row.lapObject = laps[i];
        table.rows.push_back(std::move(row));
    }
    for (const auto& ideal : result.ideal) {
        Row row;
        row.session = static_cast<std::int16_t>(ideal.session);
        row.ideal = true;
        row.lapTime = ideal.time;
        row.gapToBest = NaN;
        // Ideal rows have no figures: each channel's three cells and the gap are NaN, shown empty.
        row.figures.assign(channels.size() * 3, NaN);
        // distanceSectors turns true once any ideal lap used distance sectors, and stays true.
        table.distanceSectors = table.distanceSectors || ideal.basis == LapStatistics::SectorBasis::Distance;
        table.rows.push_back(std::move(row));
    }
    return table;
}
