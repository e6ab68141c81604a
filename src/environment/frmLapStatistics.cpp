/*
 * Shows lap statistics in a sortable table inside an MDI sub-window, built from whatever the
 * `inputs_` callback returns. RefreshNow makes the table on the UI thread when it is small, or on
 * `worker_` from copies of the laps when it is large. The `making_` counter drops worker results
 * that a later refresh has overtaken. Show stores the table and hands it to FillRows, which adds
 * rows in chunks across event-loop turns, guarded by `filling_`. Each shown row keeps its index
 * into `table_.rows`, so double-click, copy and export still reach the right lap after the user
 * sorts.
 */
#include "environment/frmLapStatistics.h"

#include "common/CsvText.h"

#include "platform/SavedFile.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "session/CLap.h"

#include <cmath>
#include <exception>
#include <set>

namespace {

// Sorts on the number kept under Qt::UserRole (NaN and empty cells last), not on the text.
class NumberItem : public QTableWidgetItem {
public:
    NumberItem(const QString& text, double value) : QTableWidgetItem(text) { setData(Qt::UserRole, value); }
    // Non-NaN keys sort before NaN keys, and two NaNs compare equal. For example, a=3 and b=NaN
    // gives true, a=NaN and b=3 gives false, and NaN against NaN gives false both ways.
    bool operator<(const QTableWidgetItem& other) const override {
        const double a = data(Qt::UserRole).toDouble();
        const double b = other.data(Qt::UserRole).toDouble();
        if (std::isnan(a) || std::isnan(b))
            return !std::isnan(a) && std::isnan(b);
        return a < b;
    }
};

// Sorting moves items between rows, so a shown row number cannot index `table_.rows`; this role on
// the row's first item maps it back.
constexpr int RowIndexRole = Qt::UserRole + 1; // the row of the gathered table, on column 0

} // namespace

frmLapStatistics::frmLapStatistics(std::function<LapStatisticsTable::Inputs()> inputs,
                                   std::function<void(std::shared_ptr<CLap>)> draw)
    : inputs_(std::move(inputs)), draw_(std::move(draw)) {
    setObjectName(QStringLiteral("frmLapStatistics"));
    setWindowTitle(QStringLiteral("Lap Statistics"));
    // Closing the window deletes it, so the destructor has to release the busy cursor and
    // `worker_` has to stop any table still being made.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    tblLaps = new QTableWidget(body);
    tblLaps->setObjectName(QStringLiteral("tblLaps"));
    tblLaps->setAccessibleName(QStringLiteral("Lap statistics"));
    tblLaps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblLaps->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblLaps->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblLaps->verticalHeader()->hide();
    // Column widths from the first rows and those in sight: every row's texts measured would hold
    // the window for thousands of laps, and a column's numbers have one format.
    tblLaps->horizontalHeader()->setResizeContentsPrecision(200);
    // Show turns sorting off while rows are filled and FillRows turns it back on after the last
    // chunk, which re-sorts by the user's chosen column.
    tblLaps->setSortingEnabled(true);
    lblSectors = new QLabel(body);
    lblSectors->setObjectName(QStringLiteral("lblSectors"));
    layout->addWidget(tblLaps);
    layout->addWidget(lblSectors);
    setWidget(body);
    resize(900, 420);

    // The double-clicked shown row is mapped through RowIndexRole to the gathered row; nothing is
    // drawn for an out-of-range index or a row without a lap object.
    connect(tblLaps, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QTableWidgetItem* first = tblLaps->item(row, 0);
        if (!first)
            return; // a row not filled yet
        const int index = first->data(RowIndexRole).toInt();
        if (index >= 0 && static_cast<std::size_t>(index) < table_.rows.size() &&
            table_.rows[index].lapObject)
            draw_(table_.rows[static_cast<std::size_t>(index)].lapObject);
    });
    tblLaps->installEventFilter(this); // Ctrl+C: the view would copy only its current cell
    // Fills the table at once: synchronously below the background threshold, otherwise by starting
    // the worker.
    RefreshNow();
}

bool frmLapStatistics::eventFilter(QObject* watched, QEvent* event) {
    // Only Ctrl+C on the table is taken over; the filter returns true so the view does not also
    // copy its current cell, and every other event goes on to the base class.
    if (watched == tblLaps && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(TextCodec::FromFileText(SelectedText()));
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void frmLapStatistics::Refresh() {
    if (refreshPending_)
        return;
    // Further Refresh calls in the same turn return early until RefreshNow clears the flag, so
    // they all share one rebuild.
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] { RefreshNow(); });
}

void frmLapStatistics::RefreshNow() {
    refreshPending_ = false;
    // Every call, synchronous or not, bumps `making_`, so a worker table requested earlier is
    // dropped when it arrives even if a small table was shown since.
    const int request = ++making_;
    LapStatisticsTable::Inputs inputs = inputs_();
    if (inputs.Rows() < backgroundRows_) {
        // A synchronous show also ends the busy cursor of an overtaken background request.
        Busy(false);
        Show(LapStatisticsTable::Make(inputs));
        return;
    }
    // The worker reads copies of the laps: a lap's cached values are never touched by two threads.
    const std::vector<std::shared_ptr<CLap>> laps = inputs.laps;
    for (auto& lap : inputs.laps)
        lap = std::make_shared<CLap>(*lap);
    Busy(true);
    worker_.Run<LapStatisticsTable>(
        [inputs = std::move(inputs), stopping = worker_.Stopping()] {
            try {
                // Lap by lap first, so that closing the window does not wait for all of them.
                std::vector<std::string> channels = inputs.channels;
                // The speed channel is read along with the displayed channels so it is loaded
                // before Make runs.
                channels.push_back(inputs.speedChannel);
                for (const auto& lap : inputs.laps) {
                    // Checked between laps: when the worker is asked to stop, an empty table comes
                    // back at once and the completion callback's stale check discards it.
                    if (*stopping)
                        return LapStatisticsTable{};
                    lap->ReadAll(channels);
                }
                return LapStatisticsTable::Make(inputs);
            } catch (const std::exception&) {
                return LapStatisticsTable{}; // shown empty, as a failed table was
            }
        },
        [this, request, laps](LapStatisticsTable table) {
            // Runs on the UI thread; results of any earlier request are ignored, and the cursor
            // stays busy for the newer one.
            if (request != making_)
                return; // a later refresh is under way
            table.RowsOf(laps);
            Show(std::move(table)); // the busy cursor goes when the last row is in
        });
}

frmLapStatistics::~frmLapStatistics() {
    // The application's override cursor is global, so a window closed while busy must restore it;
    // Busy does nothing if it is already off.
    Busy(false);
}

void frmLapStatistics::Busy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmLapStatistics::Show(LapStatisticsTable table) {
    table_ = std::move(table);
    // A pending FillRows continuation carries the old number and stops when it sees the new one.
    const int fill = ++filling_; // a fill under way stops
    // With sorting on, setItem could move a row as soon as it is filled, and row `r` would no
    // longer be row `r` for the following items.
    tblLaps->setSortingEnabled(false);
    // Removes all items and header labels but keeps the row and column counts, which are then set
    // from the new table.
    tblLaps->clear();
    const std::vector<std::string> captions = table_.Captions();
    tblLaps->setColumnCount(static_cast<int>(captions.size()));
    tblLaps->setRowCount(static_cast<int>(table_.rows.size()));
    QStringList headers;
    for (const auto& caption : captions)
        headers << TextCodec::FromFileText(caption);
    tblLaps->setHorizontalHeaderLabels(headers);
    FillRows(0, fill);
}

// A few hundred rows a turn of the event loop: thousands of laps fill without holding the window.
// Sorting, column widths and the sectors line follow the last row.
void frmLapStatistics::FillRows(std::size_t from, int fill) {
    if (fill != filling_)
        return;
    constexpr std::size_t RowsPerTurn = 400;
    // For example, 1000 rows fill as 0–400, 400–800 and 800–1000 over three turns.
    const std::size_t to = std::min(table_.rows.size(), from + RowsPerTurn);
    for (std::size_t r = from; r < to; ++r) {
        const auto& row = table_.rows[r];
        const std::vector<std::string> cells = table_.Cells(row);
        // One sort key per column, in caption order: session, lap, lap time, gap, rank, then the
        // channel figures. The ideal row's lap key is 1e9 so it sorts after real laps, and a rank
        // of zero or less becomes NaN so unranked rows go last.
        std::vector<double> numbers{double(row.session), row.ideal ? 1e9 : double(row.lap), row.lapTime,
                                    row.gapToBest, row.rank > 0 ? double(row.rank) : std::nan("")};
        numbers.insert(numbers.end(), row.figures.begin(), row.figures.end());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new NumberItem(TextCodec::FromFileText(cells[c]), numbers[c]);
            // Columns from lap time onward hold numbers and are right-aligned.
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row.best || row.ideal) {
                QFont font = item->font();
                font.setBold(row.best);
                font.setItalic(row.ideal);
                item->setFont(font);
            }
            if (row.best)
                item->setToolTip(QStringLiteral("Best lap of session ") + QString::number(row.session));
            else if (row.ideal)
                item->setToolTip(QStringLiteral("Ideal lap: the best time of each sector added up"));
            if (c == 0)
                item->setData(RowIndexRole, static_cast<int>(r));
            tblLaps->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    }
    if (to < table_.rows.size()) {
        // The same `fill` number goes with the next chunk, so a Show in between cancels the rest
        // of this fill.
        QTimer::singleShot(0, this, [this, to, fill] { FillRows(to, fill); });
        return;
    }
    Busy(false);
    tblLaps->setSortingEnabled(true);
    // Measures only as many rows as the precision of 200 set in the constructor allows.
    tblLaps->resizeColumnsToContents();
    lblSectors->setText(QStringLiteral("Ideal lap: ") + QString::number(table_.sectors) +
                        (table_.distanceSectors ? QStringLiteral(" sectors of equal distance")
                                                : QStringLiteral(" sectors of equal time")));
}

std::string frmLapStatistics::Text(const std::vector<int>& rows, char separator, bool quote) const {
    // CSV mode quotes each field through CsvText and ends lines with CRLF; tab mode writes fields
    // unchanged and ends lines with LF.
    const auto field = [quote](const std::string& text) { return quote ? CsvText::Cell(text) : text; };
    std::string text;
    const std::vector<std::string> captions = table_.Captions();
    for (std::size_t c = 0; c < captions.size(); ++c)
        text += (c ? std::string(1, separator) : std::string()) + field(captions[c]);
    text += quote ? "\r\n" : "\n";
    for (const int shown : rows) {
        const QTableWidgetItem* first = tblLaps->item(shown, 0);
        if (!first)
            continue; // a row not filled yet
        const int index = first->data(RowIndexRole).toInt();
        // Cell text comes from the gathered row, found through RowIndexRole, rather than from the
        // items, so text stays in the table's own encoding until the caller converts it.
        const std::vector<std::string> cells = table_.Cells(table_.rows[static_cast<std::size_t>(index)]);
        for (std::size_t c = 0; c < cells.size(); ++c)
            text += (c ? std::string(1, separator) : std::string()) + field(cells[c]);
        text += quote ? "\r\n" : "\n";
    }
    return text;
}

std::string frmLapStatistics::SelectedText() const {
    // A set sorts the selected row numbers ascending and drops duplicates, so the text follows the
    // order on screen.
    std::set<int> rows;
    for (const QModelIndex& index : tblLaps->selectionModel()->selectedRows())
        rows.insert(index.row());
    return Text(std::vector<int>(rows.begin(), rows.end()), '\t', false);
}

std::optional<std::string> frmLapStatistics::ExportCsv(const std::filesystem::path& path) const {
    // Every shown row number 0 to rowCount−1, in display order; rows not yet filled are skipped by
    // Text.
    std::vector<int> rows(static_cast<std::size_t>(tblLaps->rowCount()));
    for (int i = 0; i < tblLaps->rowCount(); ++i)
        rows[static_cast<std::size_t>(i)] = i;
    const std::string text = Text(rows, ',', true);
    return SavedFile::Write(path, text);
}
