#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QMainWindow;

// Runs a piece of work on a worker thread while the window keeps painting: a busy cursor, the
// work's progress in the status bar, Escape asks the work to stop, and the user's other input is
// held back until the work has ended (so no command runs halfway through it). Boxes that the work
// shows through UserMessages are shown afterwards, on this thread.
class BackgroundTask : public QObject {
public:
    // What the work and the window share.
    struct Progress {
        std::atomic<bool> cancel{false};
        std::atomic<std::uint64_t> done{0};
        std::atomic<std::uint64_t> total{0};
    };

    BackgroundTask(QMainWindow& window, QString label);

    // Returns when `work` has ended; an exception it threw is thrown again here.
    void Run(const std::function<void(Progress&)>& work);
    // Escape was pressed (or the window asked to close) while the work ran.
    bool Cancelled() const { return progress_.cancel.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow& window_;
    QString label_;
    Progress progress_;
    bool closeAsked_ = false;
};
