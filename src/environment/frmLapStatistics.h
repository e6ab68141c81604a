#pragma once

#include "environment/LapStatisticsTable.h"
#include "platform/WorkerThread.h"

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
    // `inputs` gives what the table is made of; `draw` draws one lap in the active graph. A table
    // of many rows (long sessions) is made on a thread of its own and shown when it is ready; the
    // table shown meanwhile stays.
    frmLapStatistics(std::function<LapStatisticsTable::Inputs()> inputs,
                     std::function<void(std::shared_ptr<CLap>)> draw);
    ~frmLapStatistics() override;

    // From how many rows of laps on the table is made on another thread (about a tenth of a second
    // of reading).
    static constexpr std::size_t DefaultBackgroundRows = 300'000;
    void BackgroundRows(std::size_t rows) { backgroundRows_ = rows; }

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
    void Show(LapStatisticsTable table);
    void FillRows(std::size_t from, int fill);
    // The busy cursor while a table is being made.
    void Busy(bool busy);

    std::function<LapStatisticsTable::Inputs()> inputs_;
    std::function<void(std::shared_ptr<CLap>)> draw_;
    LapStatisticsTable table_;
    bool refreshPending_ = false;
    std::size_t backgroundRows_ = DefaultBackgroundRows;
    int filling_ = 0; // the fill under way; earlier ones stop
    int making_ = 0;  // the table being made on the worker; earlier ones are dropped
    bool busy_ = false;
    // Last: it goes first, waiting for the table being made and dropping it.
    WorkerThread worker_;
};
