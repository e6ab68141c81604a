/*
 * Runs a piece of work on a worker thread while the calling thread spins a local event loop, so
 * windows keep painting and a progress bar in the status bar keeps updating. An application-wide
 * event filter swallows user input meanwhile, and turns Escape or closing the window into a cancel
 * request. Message boxes raised by the work are held and shown afterwards. An exception from the
 * work is rethrown on the caller's thread.
 */
#include "platform/BackgroundTask.h"

#include "diagnostics/UserMessages.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <exception>
#include <thread>
#include <vector>

namespace {

// Input that would start a command; it waits (is dropped) while the work runs.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

BackgroundTask::BackgroundTask(QMainWindow& window, QString label)
    : window_(window), label_(std::move(label)) {}

void BackgroundTask::Run(const std::function<void(Progress&)>& work) {
    // The QPointer becomes null if the window is destroyed while the loop runs, and the deferred
    // close is skipped then.
    QPointer<QMainWindow> window(&window_);
    auto* text = new QLabel(label_, window_.statusBar());
    auto* bar = new QProgressBar(window_.statusBar());
    bar->setRange(0, 1000);
    bar->setMaximumWidth(200);
    bar->setAccessibleName(label_);
    window_.statusBar()->addWidget(text);
    window_.statusBar()->addWidget(bar);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);

    QEventLoop loop;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, bar, [this, bar] {
        const std::uint64_t total = progress_.total.load();
        // A zero total leaves the bar as it is rather than dividing by zero. Otherwise done × 1000
        // / total sets the bar: 37 of 148 done gives 250.
        if (total > 0)
            bar->setValue(static_cast<int>(progress_.done.load() * 1000 / total));
    });
    ticker.start(50);

    std::exception_ptr failure;
    std::vector<UserMessages::Recorder::Box> boxes;
    // The worker writes `failure` and `boxes` by reference; join comes before either is read.
    std::thread worker([&] {
        UserMessages::Deferred deferred; // no box may open off the user interface thread
        try {
            work(progress_);
        } catch (...) {
            failure = std::current_exception();
        }
        boxes = deferred.Take();
        // The quit is queued to the loop's thread, so it still takes effect if the work ends
        // before loop.exec has started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    // Cleanup undoes the setup before any box is replayed, so the boxes appear with input flowing
    // again.
    ticker.stop();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    delete bar;
    delete text;
    UserMessages::Deferred::Replay(boxes);
    if (closeAsked_ && window)
        QTimer::singleShot(0, window, &QWidget::close); // the close the user asked for meanwhile
    if (failure)
        std::rethrow_exception(failure);
}

bool BackgroundTask::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Escape anywhere asks the work to stop and is consumed.
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        progress_.cancel = true;
        return true;
    }
    if (type == QEvent::Close && watched == &window_) {
        // Closing waits for the work, which is asked to stop; the window closes right after.
        progress_.cancel = true;
        closeAsked_ = true;
        // Ignoring the close event keeps the window open, and returning true stops the event going
        // further.
        event->ignore();
        return true;
    }
    // Other user input is swallowed; every other event, painting and timers included, passes
    // through.
    return IsUserInput(type) || QObject::eventFilter(watched, event);
}
