/*
 * Ready adds up the rows still unread across the laps, then either reads them inline or hands
 * copies of the laps to the worker thread. Arrived receives the worker's result, passes the
 * readings to those laps that still exist, and calls arrived_. busy_ and the override cursor are
 * set together in Ready, and cleared together in Arrived or in the destructor.
 */
#include "graphs/LapReadAhead.h"

#include "diagnostics/MDebug.h"
#include "graphs/ChartData.h"
#include "session/CLap.h"

#include <QApplication>

#include <exception>

namespace {

struct Readings {
    std::vector<std::weak_ptr<const CLap>> laps; // the laps the copies were made of
    std::vector<std::shared_ptr<CLap>> copies;
    // What a chart draws the values through, built with them; kept until they are drawn.
    std::vector<std::shared_ptr<const ChartValues>> drawn;
};

} // namespace

LapReadAhead::LapReadAhead(std::function<void()> arrived) : arrived_(std::move(arrived)) {}

LapReadAhead::~LapReadAhead() {
    // A read still under way has the busy cursor pushed; popping it here keeps the application's
    // cursor stack balanced.
    if (busy_)
        QApplication::restoreOverrideCursor();
}

bool LapReadAhead::Ready(const std::vector<std::shared_ptr<CLap>>& laps,
                         const std::vector<std::string>& names) {
    if (busy_)
        return false;
    std::size_t rows = 0;
    std::vector<std::shared_ptr<CLap>> unread;
    for (const auto& lap : laps) {
        if (!lap)
            continue;
        // Laps with nothing to read are left out of both the row count and the work list.
        if (const std::size_t lapRows = lap->RowsToRead(names); lapRows > 0) {
            rows += lapRows;
            unread.push_back(lap);
        }
    }
    if (unread.empty())
        return true;
    // Three laps of 150,000 unread rows each total 450,000, under the default of 600,000, so they
    // are read right here.
    if (rows < backgroundRows_) {
        for (const auto& lap : unread)
            lap->ReadAll(names);
        return true;
    }
    // Copies read on the worker: a lap's caches are never touched by two threads.
    auto readings = std::make_shared<Readings>();
    for (const auto& lap : unread) {
        readings->laps.push_back(lap);
        // The originals are kept only as weak pointers, so a lap dropped in the meantime is not
        // kept alive by the read.
        readings->copies.push_back(std::make_shared<CLap>(*lap));
    }
    busy_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    thread_.Run<std::shared_ptr<Readings>>(
        [readings, names, stopping = thread_.Stopping()] {
            try {
                for (const auto& copy : readings->copies) {
                    if (*stopping)
                        break; // the window is going

                    copy->ReadAll(names);
                    for (const auto& name : names) {
                        // Each named channel's values are wrapped and prepared on the worker too,
                        // so that work stays off the window's thread.
                        readings->drawn.push_back(ChartValues::Of(copy->GetChannelValues(name)));
                        readings->drawn.back()->Prepare();
                    }
                }
            } catch (const std::exception& error) {
                // The window reads what is missing itself and reports it there.
                MDebug::ErrorMessage(std::string("LapReadAhead - ") + error.what());
            }
            // The readings are returned either way, whether all copies were read or the work
            // stopped or failed partway.
            return readings;
        },
        [this](const std::shared_ptr<Readings>& done) { Arrived(done->laps, done->copies); });
    return false;
}

void LapReadAhead::Arrived(const std::vector<std::weak_ptr<const CLap>>& laps,
                           const std::vector<std::shared_ptr<CLap>>& read) {
    // Laps and copies are paired by position; a lap whose last owner has let it go is skipped.
    for (std::size_t k = 0; k < laps.size() && k < read.size(); ++k)
        if (const auto lap = laps[k].lock())
            lap->AdoptReadings(*read[k]);
    busy_ = false;
    QApplication::restoreOverrideCursor();
    arrived_();
}
