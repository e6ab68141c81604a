/*
 * Hands each LapWarnings::Inputs to a job on the worker thread, running Compute there, and passes
 * the Known it returns to the callback given at construction.
 */
#include "environment/LapWarningsWorker.h"

#include "diagnostics/MDebug.h"

#include <exception>
#include <memory>

LapWarningsWorker::LapWarningsWorker(std::function<void(LapWarnings::Known)> arrived)
    : arrived_(std::move(arrived)) {}

void LapWarningsWorker::Run(LapWarnings::Inputs inputs) {
    // The inputs move into a shared_ptr, so the lambda captures only a pointer to them, however
    // often the lambda is copied.
    auto shared = std::make_shared<LapWarnings::Inputs>(std::move(inputs));
    thread_.Run<LapWarnings::Known>(
        [shared] {
            try {
                return LapWarnings::Compute(*shared);
            } catch (const std::exception& error) {
                // No note is better than none at all: the lap times' own notes stay.
                MDebug::ErrorMessage(std::string("LapWarningsWorker::Run - ") + error.what());
                // A failing Compute still answers, with the quick part marked complete, so Arrived
                // replaces the session's incomplete entry.
                LapWarnings::Known known = shared->quick;
                known.complete = true;
                return known;
            }
        },
        arrived_);
}
