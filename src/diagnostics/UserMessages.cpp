/*
 * Routes a message box to this thread's innermost Deferred first, else to the installed presenter,
 * else to the error channel as "title: text". Recorder and Deferred install themselves on
 * construction and restore the one they replaced on destruction, so nesting holds only when they
 * end in reverse order.
 */
#include "diagnostics/UserMessages.h"

#include "diagnostics/MDebug.h"

#include <utility>

namespace UserMessages {
namespace {
IMessagePresenter* presenter = nullptr;
// Thread-local, so a Deferred keeps only the boxes shown on its own thread.
thread_local Deferred* deferred = nullptr;
} // namespace

void Show(MessageIcon icon, std::string_view text, std::string_view title) {
    if (deferred) {
        deferred->boxes_.push_back(Recorder::Box{icon, std::string(text), std::string(title)});
        return;
    }
    if (presenter) {
        presenter->ShowMessage(icon, text, title);
        return;
    }
    MDebug::ErrorMessage(std::string(title) + ": " + std::string(text));
}

void SetPresenter(IMessagePresenter* newPresenter) {
    presenter = newPresenter;
}
IMessagePresenter* Presenter() {
    return presenter;
}

Recorder::Recorder() : previous_(presenter) {
    presenter = this;
}
Recorder::~Recorder() {
    presenter = previous_;
}

void Recorder::ShowMessage(MessageIcon icon, std::string_view text, std::string_view title) {
    boxes_.push_back(Box{icon, std::string(text), std::string(title)});
}

Deferred::Deferred() : previous_(deferred) {
    deferred = this;
}
Deferred::~Deferred() {
    deferred = previous_;
}

std::vector<Recorder::Box> Deferred::Take() {
    return std::exchange(boxes_, {});
}

void Deferred::Replay(const std::vector<Recorder::Box>& boxes) {
    // Replay goes through Show, so a Deferred still alive on this thread would keep the boxes
    // again rather than show them.
    for (const auto& box : boxes)
        Show(box.icon, box.text, box.title);
}

} // namespace UserMessages
