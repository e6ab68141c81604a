#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

// One piece of work at a time on a thread of its own, its result handed to `arrived` on the
// thread that made the worker (the window's). Work is queued behind the one under way. Results
// still on their way when the worker goes are dropped; its destruction raises Stopping() and
// waits for the work being done (long work looks at the flag now and then and ends early), so the
// work may use what the worker's owner holds only through copies it captured. `work` must not
// throw.
class WorkerThread : public QObject {
public:
    WorkerThread() { pool_.setMaxThreadCount(1); }
    ~WorkerThread() override {
        stopping_->store(true);
        pool_.clear();
        pool_.waitForDone();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    template <typename Result> void Run(std::function<Result()> work, std::function<void(Result)> arrived) {
        pool_.start([this, work = std::move(work), arrived = std::move(arrived)] {
            auto result = std::make_shared<Result>(work());
            QMetaObject::invokeMethod(
                this, [arrived, result] { arrived(std::move(*result)); }, Qt::QueuedConnection);
        });
    }

    // Raised when the worker goes: what the work is for is gone, its result will be dropped.
    std::shared_ptr<const std::atomic<bool>> Stopping() const { return stopping_; }

private:
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    QThreadPool pool_;
};
