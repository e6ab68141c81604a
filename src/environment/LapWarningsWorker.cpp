#include "environment/LapWarningsWorker.h"

#include "diagnostics/MDebug.h"

#include <exception>
#include <memory>

LapWarningsWorker::LapWarningsWorker(std::function<void(LapWarnings::Known)> arrived)
    : arrived_(std::move(arrived)) {
    pool_.setMaxThreadCount(1);
}

LapWarningsWorker::~LapWarningsWorker() {
    pool_.clear();
    pool_.waitForDone();
}

void LapWarningsWorker::Run(LapWarnings::Inputs inputs) {
    auto shared = std::make_shared<LapWarnings::Inputs>(std::move(inputs));
    pool_.start([this, shared] {
        LapWarnings::Known known;
        try {
            known = LapWarnings::Compute(*shared);
        } catch (const std::exception& error) {
            // No note is better than none at all: the lap times' own notes stay.
            MDebug::ErrorMessage(std::string("LapWarningsWorker::Run - ") + error.what());
            known = shared->quick;
            known.complete = true;
        }
        QMetaObject::invokeMethod(
            this, [this, known = std::move(known)]() mutable { arrived_(std::move(known)); },
            Qt::QueuedConnection);
    });
}
