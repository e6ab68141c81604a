#include "session/CLap.h"

#include "common/AsciiText.h"
#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "session/CUtils.h"
#include "session/ChannelField.h"
#include "session/RowFields.h"

#include <limits>
#include <stdexcept>

void CLap::LoadLapData(TextLines rows, std::int32_t startRow) {
    rows_ = std::move(rows);
    lapStartRow_ = startRow;
    valueCache_.clear();
    if (lapTime_.empty())
        CalculateLapTime();
}

std::vector<std::string_view> CLap::GetChannel(std::string_view name) const {
    std::vector<std::string_view> values;
    if (lapStartRow_ < 0 || static_cast<std::size_t>(lapStartRow_) >= rows_.size())
        return values; // no slot at all
    const std::optional<int> field = channelMapping_ ? ChannelField(*channelMapping_, name) : std::nullopt;
    if (field) {
        values.reserve(rows_.size() - static_cast<std::size_t>(lapStartRow_));
        for (auto row = rows_.IteratorAt(static_cast<std::size_t>(lapStartRow_)); row != rows_.end(); ++row) {
            if ((*row).empty())
                continue;
            const std::string_view value = RowFields::Field(*row, *field);
            if (!value.empty())
                values.push_back(value);
        }
    }
    if (values.empty())
        values.emplace_back(); // one slot holding ""
    return values;
}

std::shared_ptr<const std::vector<double>> CLap::GetChannelValues(std::string_view name) const {
    // Channel names match regardless of letter case, as in the channel map.
    const std::string key = AsciiText::Folded(name);
    if (auto found = valueCache_.find(key); found != valueCache_.end())
        return found->second;
    const auto texts = GetChannel(name);
    auto values = std::make_shared<std::vector<double>>();
    values->reserve(texts.size());
    for (auto text : texts)
        values->push_back(
            NumberConversion::ToDouble(text).value_or(std::numeric_limits<double>::quiet_NaN()));
    valueCache_.emplace(std::move(key), values);
    return values;
}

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
    try {
        if (!channelMapping_ || channelMapping_->Empty())
            throw std::runtime_error("Invalid procedure call or argument: no channels");
        auto field = NumberConversion::ToInt16(channelMapping_->Item(channelMapping_->Count()));
        if (!field)
            throw std::runtime_error("Type mismatch");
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
        lapTime_ = NumberConversion::FormatNumber((end - start) / 1000);
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CLap::Error-CalculateLapTime: ") + error.what());
    }
}
