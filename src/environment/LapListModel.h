#pragma once

#include "environment/LapRef.h"

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Every lap of every loaded session, in session order and each session's lap order (lap 0 first):
// the pool the laps selector offers laps from, and where the panel's laps list finds the lap
// behind an entry the selector hands back. A row shows the lap entry ("Session: 1 Lap: 3 -
// 14.63s") and holds its LapRef under LapRole.
//
// Entry texts are unique (they name session and lap), so the selector, which only moves texts,
// leads back to rows through an index instead of a walk: thousands of laps stay linear.
class LapListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int LapRole = Qt::UserRole + 1;

    struct Entry {
        std::string text; // bytes, as the lap time came from the file
        LapRef lap;
    };

    explicit LapListModel(QObject* parent = nullptr);

    // Replaces every row (one model reset).
    void Reset(std::vector<Entry> entries);
    int Count() const { return static_cast<int>(entries_.size()); }
    // Throws std::out_of_range for a row outside 0..Count()-1.
    const Entry& At(int row) const;
    // The row showing exactly this text; none when no row does.
    std::optional<int> RowOf(std::string_view text) const;
    std::vector<std::string> Texts() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string_view, int> rows_; // views into entries_' texts
};
