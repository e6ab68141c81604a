#pragma once

#include "common/SharedText.h"
#include "session/ChannelField.h"
#include "session/RowFields.h"
#include "session/SessionLinks.h"
#include "session/TextLines.h"

#include <cstdint>
#include <memory>
#include <optional>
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
        if (row == lapStartRow_)
            return; // the values read so far still hold
        lapStartRow_ = row;
        ClearCaches();
    }
    std::int16_t LapNumber() const { return lapNumber_; }
    void LapNumber(std::int16_t number) { lapNumber_ = number; }
    std::int16_t SessionNumber() const { return sessionNumber_; }
    void SessionNumber(std::int16_t number) { sessionNumber_ = number; }
    const std::string& LapTime() const { return lapTime_; }
    void LapTime(std::string time) { lapTime_ = std::move(time); }
    const SharedText& ChannelTimestamp() const { return channelTimestamp_; }
    void ChannelTimestamp(std::string name) { ChannelTimestamp(SharedText(std::move(name))); }
    // Shared with the session (and its file's bytes): every lap of a session names the same channel.
    void ChannelTimestamp(SharedText name) {
        channelTimestamp_ = std::move(name);
        ClearCaches();
    }
    const std::shared_ptr<ChannelMap>& ChannelMapping() const { return channelMapping_; }
    void ChannelMapping(std::shared_ptr<ChannelMap> map) {
        channelMapping_ = std::move(map);
        ClearCaches();
    }

    void LetLapData(TextLines rows) {
        rows_ = std::move(rows);
        ClearCaches();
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
    // Reads the values of every named channel not read yet in one walk over the rows, for the
    // calls of GetChannelValues that follow: a whole session's rows are walked once, not once a
    // channel.
    void ReadChannels(const std::vector<std::string>& names) const;
    // The time of each of GetChannelValues' values: seconds since the lap began, read from the
    // lap's own time stamps (milliseconds) and counted so that a lap's first sample lies one
    // sample interval after its start (at 10 samples a second: 0.1, 0.2, 0.3 ...). A row without
    // a time stamp keeps the time of the row before it, and a stamp that goes back continues one
    // interval on, so the times never decrease. Without any time stamp the rows count at 10 a
    // second. Kept for the next call like the values; channels with a value in every row share
    // one list.
    std::shared_ptr<const std::vector<double>> GetChannelTimes(std::string_view name) const;
    // Calls visit(row index, value text) for every value GetChannel returns, in row order, without
    // collecting them: a whole session has millions.
    template <typename Visit> void VisitChannel(std::string_view name, Visit&& visit) const;
    // A value text of the lap's rows as GetChannelValues reads it: NaN when it is no number.
    // Only for texts within rows (TextLines keeps readable bytes after every row).
    static double ValueOf(std::string_view text);

    // Reading ahead on another thread: a copy of the lap (its rows are shared, not copied) reads
    // what a window is about to need there, and the lap takes the copy's readings over afterwards.
    // The values of the named channels not read yet, counted in rows (0 when all are at hand).
    std::size_t RowsToRead(const std::vector<std::string>& names) const;
    // Reads the values and times of every named channel.
    void ReadAll(const std::vector<std::string>& names) const;
    // Takes over what `reading` (a copy of this lap) read and this lap has not; nothing when the
    // lap's rows, start row, channels or time stamp changed since the copy was made.
    void AdoptReadings(const CLap& reading) const;

    // A diagnostic walk over the rows; it has no output and no effect.
    void DebugDisplayLapData() const {}

private:
    void CalculateLapTime();
    void ClearCaches();
    // The field holding the time stamp: ChannelTimestamp's, or the last channel's when it names none.
    std::optional<int> StampField() const;
    // The times of every non-empty row from the start row on.
    const std::shared_ptr<const std::vector<double>>& RowTimes() const;
    bool IsDataRow(std::string_view row) const;

    TextLines rows_;
    std::int32_t lapStartRow_ = 0;
    std::shared_ptr<ChannelMap> channelMapping_;
    std::int16_t lapNumber_ = 0;
    std::int16_t sessionNumber_ = 0;
    std::string lapTime_;
    SharedText channelTimestamp_;
    mutable std::unordered_map<std::string, std::shared_ptr<const std::vector<double>>> valueCache_;
    mutable std::unordered_map<std::string, std::shared_ptr<const std::vector<double>>> timeCache_;
    mutable std::shared_ptr<const std::vector<double>> rowTimes_;
    // Changes with every change of what the caches were read from; unique among all laps.
    std::uint64_t readingsOf_ = 0;
};

template <typename Visit> void CLap::VisitChannel(std::string_view name, Visit&& visit) const {
    if (lapStartRow_ < 0 || static_cast<std::size_t>(lapStartRow_) >= rows_.size() || !channelMapping_)
        return;
    const std::optional<int> field = ChannelField(*channelMapping_, name);
    if (!field)
        return;
    std::size_t index = static_cast<std::size_t>(lapStartRow_);
    for (auto row = rows_.IteratorAt(index); row != rows_.end(); ++row, ++index) {
        const std::string_view text = *row;
        if (text.empty())
            continue;
        const std::string_view value = RowFields::Field(text, *field);
        if (!value.empty())
            visit(index, value);
    }
}
