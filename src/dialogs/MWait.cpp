#include "dialogs/MWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace MWait {

void Wait(std::int32_t seconds) {
    if (seconds <= 0) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        return;
    }
    const std::chrono::seconds delay(seconds);
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(delay);
        return;
    }
    // A timer's interval is an int of milliseconds: a long wait runs as several turns. Only the
    // timer or a quitting application ends a turn; once the application quits, every new loop
    // returns at once, so the wait ends there rather than spin.
    constexpr qint64 LongestTurn = qint64{3600} * 1000;
    const QDeadlineTimer deadline(delay, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        QEventLoop loop;
        QTimer timer;
        bool timedOut = false;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        timer.start(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, LongestTurn)));
        loop.exec();
        if (!timedOut)
            return;
    }
}

} // namespace MWait
