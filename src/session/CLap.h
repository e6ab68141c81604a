#pragma once

#include "session/SessionLinks.h"
#include "session/TextLines.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One lap of one session: its rows (the session file's line texts, shared, not copied) and the
// channel map that says which field of a row holds which channel. Lap 0 is the whole session.
class CLap {
public:
    std::int32_t LapStartRow() const { return lapStartRow_; }
    void LapStartRow(std::int32_t row) {
        lapStartRow_ = row;
        valueCache_.clear();
    }
    std::int16_t LapNumber() const { return lapNumber_; }
    void LapNumber(std::int16_t number) { lapNumber_ = number; }
    std::int16_t SessionNumber() const { return sessionNumber_; }
    void SessionNumber(std::int16_t number) { sessionNumber_ = number; }
    const std::string& LapTime() const { return lapTime_; }
    void LapTime(std::string time) { lapTime_ = std::move(time); }
    const std::string& ChannelTimestamp() const { return channelTimestamp_; }
    void ChannelTimestamp(std::string name) { channelTimestamp_ = std::move(name); }
    const std::shared_ptr<ChannelMap>& ChannelMapping() const { return channelMapping_; }
    void ChannelMapping(std::shared_ptr<ChannelMap> map) {
        channelMapping_ = std::move(map);
        valueCache_.clear();
    }

    void LetLapData(TextLines rows) {
        rows_ = std::move(rows);
        valueCache_.clear();
    }
    const TextLines& GetLapData() const { return rows_; }
    // Takes the rows and the start row; computes the lap time when none is set (lap 0).
    void LoadLapData(TextLines rows, std::int32_t startRow);

    // The non-empty values of one channel from the start row on, densely from the first element
    // (slot 1). No value at all (or an unknown channel) gives one empty element; a start row beyond
    // the last row gives no element. The views stay valid while the lap lives.
    std::vector<std::string_view> GetChannel(std::string_view name) const;
    // GetChannel's values read as numbers (NaN for a text that is not one), kept for the next
    // call: charts redraw every lap on every change, and a lap's rows never change.
    std::shared_ptr<const std::vector<double>> GetChannelValues(std::string_view name) const;

    // A diagnostic walk over the rows; it has no output and no effect.
    void DebugDisplayLapData() const {}

private:
    void CalculateLapTime();
    bool IsDataRow(std::string_view row) const;

    TextLines rows_;
    std::int32_t lapStartRow_ = 0;
    std::shared_ptr<ChannelMap> channelMapping_;
    std::int16_t lapNumber_ = 0;
    std::int16_t sessionNumber_ = 0;
    std::string lapTime_;
    std::string channelTimestamp_;
    mutable std::unordered_map<std::string, std::shared_ptr<const std::vector<double>>> valueCache_;
};
