/*
 * Holds the laps list's rows and an index from entry text to row. Reset rebuilds both together
 * inside one model reset, so views never see them out of step.
 */
#include "environment/LapListModel.h"

#include "platform/TextCodec.h"

#include <stdexcept>

LapListModel::LapListModel(QObject* parent) : QAbstractListModel(parent) {}

void LapListModel::Reset(std::vector<Entry> entries) {
    beginResetModel();
    // rows_ holds views into the current entries' texts, so it is emptied before entries_ is
    // replaced and refilled only from the new texts.
    rows_.clear();
    entries_ = std::move(entries);
    rows_.reserve(entries_.size());
    for (std::size_t row = 0; row < entries_.size(); ++row)
        rows_.emplace(entries_[row].text, static_cast<int>(row)); // a repeated text keeps its first row
    endResetModel();
}

const LapListModel::Entry& LapListModel::At(int row) const {
    if (row < 0 || row >= Count())
        throw std::out_of_range("lap row " + std::to_string(row) + " is outside 0 to " +
                                std::to_string(Count() - 1));
    return entries_[static_cast<std::size_t>(row)];
}

std::optional<int> LapListModel::RowOf(std::string_view text) const {
    const auto found = rows_.find(text);
    if (found == rows_.end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> LapListModel::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(entries_.size());
    for (const Entry& entry : entries_)
        texts.push_back(entry.text);
    return texts;
}

int LapListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children: any valid parent gets no rows.
    return parent.isValid() ? 0 : Count();
}

QVariant LapListModel::data(const QModelIndex& index, int role) const {
    // Rows past the end give an empty QVariant, as do roles other than display and LapRole.
    if (!index.isValid() || index.row() >= Count())
        return {};
    const Entry& entry = entries_[static_cast<std::size_t>(index.row())];
    // The entry's bytes are converted for display; LapRole hands back the LapRef behind the row.
    if (role == Qt::DisplayRole)
        return TextCodec::FromFileText(entry.text);
    if (role == LapRole)
        return QVariant::fromValue(entry.lap);
    return {};
}
