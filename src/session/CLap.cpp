/*
 * Turns a lap's rows of space-separated samples into numeric channel values, per-row times in
 * seconds and a lap time. Values and times are cached per case-folded channel name and shared by
 * pointer; LoadLapData and ClearCaches empty the caches and give the lap a new readings number.
 * ReadChannels reads many channels in one pass over the rows. GetChannelTimes lines a channel's
 * values up with RowTimes, which is built once per lap. AdoptReadings copies the caches of another
 * lap only while both carry the same readings number.
 */
#include "session/CLap.h"

#include "common/AsciiText.h"
#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "session/CUtils.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

// The counter is shared by every CLap, so each clear gets a number no lap has held before.
void CLap::ClearCaches() {
    static std::atomic<std::uint64_t> changes{0};
    valueCache_.clear();
    timeCache_.clear();
    rowTimes_.reset();
    // A copy made after this clear shares the number; a later clear on either side changes it, so
    // AdoptReadings refuses the copy's caches from then on.
    readingsOf_ = ++changes;
}

// Counts one lap's rows for the row times when they are not built, plus one lap's rows for each
// mapped name lacking a value or time cache entry. Unmapped names add nothing, and a repeated name
// counts each time.
std::size_t CLap::RowsToRead(const std::vector<std::string>& names) const {
    if (lapStartRow_ < 0 || static_cast<std::size_t>(lapStartRow_) >= rows_.size() || !channelMapping_)
        return 0;
    const std::size_t rows = rows_.size() - static_cast<std::size_t>(lapStartRow_);
    std::size_t unread = rowTimes_ ? 0 : rows;
    for (const std::string& name : names) {
        const std::string key = AsciiText::Folded(name);
        if (ChannelField(*channelMapping_, name) && (!valueCache_.contains(key) || !timeCache_.contains(key)))
            unread += rows;
    }
    return unread;
}

void CLap::ReadAll(const std::vector<std::string>& names) const {
    // Values first, in one pass, so that each GetChannelTimes below finds them in the cache.
    ReadChannels(names);
    for (const std::string& name : names)
        GetChannelTimes(name);
}

void CLap::AdoptReadings(const CLap& reading) const {
    if (reading.readingsOf_ != readingsOf_)
        return;
    valueCache_.insert(reading.valueCache_.begin(), reading.valueCache_.end());
    timeCache_.insert(reading.timeCache_.begin(), reading.timeCache_.end());
    if (!rowTimes_)
        rowTimes_ = reading.rowTimes_;
}

void CLap::LoadLapData(TextLines rows, std::int32_t startRow) {
    rows_ = std::move(rows);
    lapStartRow_ = startRow;
    ClearCaches();
    // A lap time already set is kept across new rows.
    if (lapTime_.empty())
        CalculateLapTime();
}

std::vector<std::string_view> CLap::GetChannel(std::string_view name) const {
    std::vector<std::string_view> values;
    if (lapStartRow_ < 0 || static_cast<std::size_t>(lapStartRow_) >= rows_.size())
        return values; // no slot at all
    values.reserve(rows_.size() - static_cast<std::size_t>(lapStartRow_));
    VisitChannel(name, [&values](std::size_t, std::string_view value) { values.push_back(value); });
    // A lap whose rows give no value still has one slot, so callers can always take element 0.
    if (values.empty())
        values.emplace_back(); // one slot holding ""
    return values;
}

namespace {

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

double CLap::ValueOf(std::string_view text) {
    // Most logged values are short decimals ("-37", "300.5"): read without a library call. Both
    // parts are exact in a double, and one division rounds as the library would.
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view unsigned_ = negative ? text.substr(1) : text;
    const std::size_t point = unsigned_.find('.');
    std::uint32_t whole = 0;
    std::uint32_t part = 0;
    // Example "-300.5": whole 300, part 5, one digit after the point, so scale is 10 and (3000 +
    // 5) / 10 gives 300.5, negated to -300.5.
    if (point == std::string_view::npos) {
        if (RowFields::ReadDigits(unsigned_, whole))
            return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    } else if (unsigned_.size() <= 16 && RowFields::ReadDigits(unsigned_.substr(0, point), whole) &&
               RowFields::ReadDigits(unsigned_.substr(point + 1), part)) {
        static constexpr double Powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        const double scale = Powers[unsigned_.size() - point - 1];
        const double value = (static_cast<double>(whole) * scale + static_cast<double>(part)) / scale;
        return negative ? -value : value;
    }
    // Anything the fast path cannot read (exponents, long or odd texts) goes to the library; a
    // text that is not a number becomes NaN.
    return NumberConversion::ToDouble(text).value_or(NotANumber);
}

std::shared_ptr<const std::vector<double>> CLap::GetChannelValues(std::string_view name) const {
    // Channel names match regardless of letter case, as in the channel map.
    std::string key = AsciiText::Folded(name);
    if (auto found = valueCache_.find(key); found != valueCache_.end())
        return found->second;
    auto values = std::make_shared<std::vector<double>>();
    // With the start row out of range the cached vector stays empty, without the NaN slot.
    if (lapStartRow_ >= 0 && static_cast<std::size_t>(lapStartRow_) < rows_.size()) {
        // At most one value a row: reserved at once, millions of values are never copied.
        values->reserve(rows_.size() - static_cast<std::size_t>(lapStartRow_));
        // Read straight from the rows: a whole session's texts would cost twice its values.
        VisitChannel(name,
                     [&values](std::size_t, std::string_view text) { values->push_back(ValueOf(text)); });
        if (values->empty())
            values->push_back(NotANumber); // GetChannel's one empty slot
    }
    // Frees the spare room only when it exceeds an eighth of the values: 800 values in room for
    // 1000 leaves 200 spare, more than 100, so it is shrunk.
    if (values->capacity() - values->size() > values->size() / 8)
        values->shrink_to_fit();
    valueCache_.emplace(std::move(key), values);
    return values;
}

void CLap::ReadChannels(const std::vector<std::string>& names) const {
    if (lapStartRow_ < 0 || static_cast<std::size_t>(lapStartRow_) >= rows_.size() || !channelMapping_)
        return;
    struct Reading {
        std::string key;
        int field;
        std::shared_ptr<std::vector<double>> values;
    };
    std::vector<Reading> readings;
    for (const std::string& name : names) {
        std::string key = AsciiText::Folded(name);
        const std::optional<int> field = ChannelField(*channelMapping_, name);
        // A name repeated in the list, or in another letter case, is read once.
        const bool known = valueCache_.contains(key) ||
                           std::any_of(readings.begin(), readings.end(),
                                       [&key](const Reading& reading) { return reading.key == key; });
        if (field && !known)
            readings.push_back({std::move(key), *field, std::make_shared<std::vector<double>>()});
    }
    // Below two channels nothing is cached here; GetChannelValues reads the channel when asked.
    if (readings.size() < 2)
        return; // one channel reads as fast on its own
    const std::size_t rows = rows_.size() - static_cast<std::size_t>(lapStartRow_);
    for (Reading& reading : readings)
        reading.values->reserve(rows);
    // The readings by field, so that a short row's fields are cut once, in order.
    std::sort(readings.begin(), readings.end(),
              [](const Reading& a, const Reading& b) { return a.field < b.field; });
    // Empty fields give no value, so a channel's vector can be shorter than the lap's rows;
    // GetChannelTimes picks the matching times.
    const auto take = [](Reading& reading, std::string_view value) {
        if (!value.empty())
            reading.values->push_back(ValueOf(value));
    };
    for (auto row = rows_.IteratorAt(static_cast<std::size_t>(lapStartRow_)); row != rows_.end(); ++row) {
        const std::string_view text = *row;
        if (text.empty())
            continue;
        // A mask has 64 bits, so longer rows are cut field by field instead.
        if (text.size() > 64) {
            for (Reading& reading : readings)
                take(reading, RowFields::Field(text, reading.field));
            continue;
        }
        // One mask of the row's spaces gives every field.
        std::uint64_t spaces = RowFields::SpaceMask(text.data(), text.size());
        std::size_t start = 0;
        int field = 0;
        for (Reading& reading : readings) {
            // Each step takes the lowest space left: for "12 34 56" (spaces at 2 and 5), field 1
            // starts at 3 and ends at the next space, 5, giving "34".
            while (field < reading.field && spaces != 0) {
                start = static_cast<std::size_t>(std::countr_zero(spaces)) + 1;
                spaces &= spaces - 1;
                ++field;
            }
            if (field < reading.field) {
                take(reading, {}); // the row is too short
                continue;
            }
            // With no space left the field runs to the row's end.
            const std::size_t end = spaces ? static_cast<std::size_t>(std::countr_zero(spaces)) : text.size();
            take(reading, text.substr(start, end - start));
        }
    }
    for (Reading& reading : readings) {
        std::vector<double>& values = *reading.values;
        if (values.empty())
            values.push_back(NotANumber); // GetChannel's one empty slot
        if (values.capacity() - values.size() > values.size() / 8)
            values.shrink_to_fit();
        valueCache_.emplace(std::move(reading.key), std::move(reading.values));
    }
}

// Field of the named time-stamp channel when the map has it, else the last channel's field;
// nullopt when there are no channels.
std::optional<int> CLap::StampField() const {
    if (!channelMapping_ || channelMapping_->Empty())
        return std::nullopt;
    if (!channelTimestamp_.empty())
        if (auto field = ChannelField(*channelMapping_, channelTimestamp_))
            return field;
    // The logger writes the time stamp last.
    return LastChannelField(*channelMapping_);
}

namespace {

// The usual step between time stamps (ms): the lower median of the first steps forward between
// neighbouring rows that both have one, or 100 ms (10 samples a second) when there are none.
double SampleInterval(const std::vector<double>& stamps) {
    std::vector<double> steps;
    for (std::size_t k = 1; k < stamps.size() && steps.size() < 31; ++k) {
        if (stamps[k] > stamps[k - 1]) // false where either is NaN
            steps.push_back(stamps[k] - stamps[k - 1]);
    }
    if (steps.empty())
        return 100;
    // The lower median: steps 100, 100, 120, 100 sort to 100, 100, 100, 120, and index (4 - 1) / 2
    // = 1 gives 100.
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>((steps.size() - 1) / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return *middle;
}

} // namespace

const std::shared_ptr<const std::vector<double>>& CLap::RowTimes() const {
    if (rowTimes_)
        return rowTimes_;
    auto times = std::make_shared<std::vector<double>>();
    const std::optional<int> field = StampField();
    if (lapStartRow_ >= 0 && static_cast<std::size_t>(lapStartRow_) < rows_.size()) {
        times->reserve(rows_.size() - static_cast<std::size_t>(lapStartRow_));
        for (auto row = rows_.IteratorAt(static_cast<std::size_t>(lapStartRow_)); row != rows_.end(); ++row) {
            const std::string_view text = *row;
            if (text.empty())
                continue;
            // One entry per non-empty row, matching the rows the channel readers visit.
            times->push_back(field ? ValueOf(RowFields::LastOrField(text, *field)) : NotANumber);
        }
    }
    // Stamps (ms) to seconds since the lap began, in place.
    const double interval = SampleInterval(*times);
    const bool anyStamp = std::any_of(times->begin(), times->end(), [](double t) { return !std::isnan(t); });
    // Starting at one interval, the first row reads one interval's time (0.1 s at 100 ms), not 0.
    double elapsed = interval;     // of the row before, ms
    double lastStamp = NotANumber; // the last stamp read
    for (std::size_t k = 0; k < times->size(); ++k) {
        double& time = (*times)[k];
        // Without any stamp, rows are spaced evenly: 0.1, 0.2, 0.3 s at 100 ms.
        if (!anyStamp) {
            elapsed = static_cast<double>(k + 1) * interval;
        } else if (!std::isnan(time)) {
            const double step = time - lastStamp; // NaN for the first stamp
            if (!std::isnan(lastStamp))
                elapsed += step >= 0 && std::isfinite(step) ? step : interval;
            lastStamp = time;
        }
        time = elapsed / 1000;
    }
    rowTimes_ = std::move(times);
    return rowTimes_;
}

std::shared_ptr<const std::vector<double>> CLap::GetChannelTimes(std::string_view name) const {
    std::string key = AsciiText::Folded(name);
    if (auto found = timeCache_.find(key); found != timeCache_.end())
        return found->second;
    const auto values = GetChannelValues(name);
    std::shared_ptr<const std::vector<double>> times = RowTimes();
    // Equal sizes mean every non-empty row has a value, so the lap's row times serve unchanged and
    // are shared.
    if (values->size() != times->size() && lapStartRow_ >= 0 &&
        static_cast<std::size_t>(lapStartRow_) < rows_.size()) {
        // Some rows have no value of this channel: take the times of the rows that have one.
        const std::vector<double>& all = *times;
        auto own = std::make_shared<std::vector<double>>();
        own->reserve(values->size());
        const std::optional<int> field =
            channelMapping_ ? ChannelField(*channelMapping_, name) : std::nullopt;
        std::size_t nonEmpty = 0; // the row's place among the lap's non-empty rows
        for (auto row = rows_.IteratorAt(static_cast<std::size_t>(lapStartRow_)); row != rows_.end(); ++row) {
            const std::string_view text = *row;
            if (text.empty())
                continue;
            // Uses the same non-empty rule as ReadChannels, so the nth time belongs to the nth
            // value.
            if (field && !RowFields::Field(text, *field).empty() && nonEmpty < all.size())
                own->push_back(all[nonEmpty]);
            ++nonEmpty;
        }
        // GetChannel's one empty slot stands at the lap's start.
        while (own->size() < values->size())
            own->push_back(all.empty() ? 0.1 : all.front());
        times = std::move(own);
    }
    timeCache_.emplace(std::move(key), times);
    return times;
}

// A data row has at least as many spaces as the map has channels less one, and its first field is
// a non-zero number.
bool CLap::IsDataRow(std::string_view row) const {
    if (row.empty() || !channelMapping_)
        return false;
    const int lastField = static_cast<int>(channelMapping_->Count()) - 1;
    if (lastField < 0 || RowFields::CountSpaces(row) < static_cast<std::size_t>(lastField))
        return false;
    auto first = NumberConversion::ToDouble(RowFields::Field(row, 0));
    return first && *first != 0;
}

void CLap::CalculateLapTime() {
    // Every failure here, including an out-of-range start row from rows_.at, is only logged,
    // leaving the lap time as it was.
    try {
        if (!channelMapping_ || channelMapping_->Empty())
            throw std::runtime_error("Invalid procedure call or argument: no channels");
        auto field = LastChannelField(*channelMapping_);
        if (!field)
            throw std::runtime_error("Type mismatch");
        // A negative start row turns into a huge index, which rows_.at also refuses by throwing.
        const std::string_view startRow = rows_.at(static_cast<std::size_t>(lapStartRow_));
        const auto startField = CUtils::GetFieldVal(startRow, *field);
        double start = 0; // an unset value (an empty row) reads 0
        if (startField) {
            auto value = NumberConversion::ToDouble(*startField);
            if (!value)
                throw std::runtime_error("Type mismatch");
            start = *value;
        }
        double end = 0;
        const auto first = rows_.IteratorAt(static_cast<std::size_t>(lapStartRow_));
        // Walks back from the last row, down to and including the start row, to the last data row
        // whose stamp is a number.
        for (auto row = rows_.end(); row != first;) {
            --row;
            if (!IsDataRow(*row))
                continue;
            auto value = NumberConversion::ToDouble(RowFields::Field(*row, *field));
            if (!value)
                continue; // a time stamp that is not a number: the row does not count
            end = *value;
            break;
        }
        // Stamps are in ms: a start of 12000 and an end of 95500 give 83.5 seconds.
        lapTime_ = NumberConversion::FormatNumber((end - start) / 1000);
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CLap::Error-CalculateLapTime: ") + error.what());
    }
}
