#pragma once

#include "environment/LapWarnings.h"
#include "platform/WorkerThread.h"

#include <functional>

// Works out the laps list's warnings (LapWarnings::Compute) on a thread of its own, one session
// at a time, and hands each result to `arrived` on the window's thread. Results still on their way
// when the worker goes are dropped; its destruction waits for the one being worked out.
class LapWarningsWorker {
public:
    explicit LapWarningsWorker(std::function<void(LapWarnings::Known)> arrived);

    void Run(LapWarnings::Inputs inputs);

private:
    std::function<void(LapWarnings::Known)> arrived_;
    WorkerThread thread_;
};
