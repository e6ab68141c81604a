#pragma once

#include "environment/LapStatisticsTable.h"

#include <QMdiSubWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CLap;
class QLabel;
class QTableWidget;

// View ▸ Lap Statistics: one row per lap of every loaded session (lap time, gap to the session's
// best lap, rank, and per displayed channel its minimum, maximum and mean), then an ideal lap per
// session. Best laps are in bold; a click on a column caption sorts; a double-click draws the lap
// in the active graph; Ctrl+C copies the selected rows as tab-separated text; File ▸ Export
// Data… writes the table as CSV. Refresh fills it again (the environment calls it when sessions,
// laps or displayed channels change).
class frmLapStatistics : public QMdiSubWindow {
public:
    // `gather` makes the table's contents; `draw` draws one lap in the active graph.
    frmLapStatistics(std::function<LapStatisticsTable()> gather,
                     std::function<void(std::shared_ptr<CLap>)> draw);

    // Fills the table again on the next turn of the event loop (several changes, one refill).
    void Refresh();
    void RefreshNow();
    // The selected rows (in the order shown) as tab-separated text with the captions first.
    std::string SelectedText() const;
    // Writes every row (in the order shown) as CSV with the captions first; the reason on failure.
    std::optional<std::string> ExportCsv(const std::filesystem::path& path) const;

    QTableWidget* tblLaps;
    QLabel* lblSectors;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string Text(const std::vector<int>& rows, char separator, bool quote) const;

    std::function<LapStatisticsTable()> gather_;
    std::function<void(std::shared_ptr<CLap>)> draw_;
    LapStatisticsTable table_;
    bool refreshPending_ = false;
};
