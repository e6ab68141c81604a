#include "diagnostics/UserMessages.h"

#include "diagnostics/MDebug.h"

namespace UserMessages {
namespace {
IMessagePresenter* presenter = nullptr;
}

void Show(MessageIcon icon, std::string_view text, std::string_view title) {
    if (presenter) {
        presenter->ShowMessage(icon, text, title);
        return;
    }
    MDebug::ErrorMessage(std::string(title) + ": " + std::string(text));
}

void SetPresenter(IMessagePresenter* newPresenter) { presenter = newPresenter; }
IMessagePresenter* Presenter() { return presenter; }

Recorder::Recorder() : previous_(presenter) { presenter = this; }
Recorder::~Recorder() { presenter = previous_; }

void Recorder::ShowMessage(MessageIcon icon, std::string_view text, std::string_view title) {
    boxes_.push_back(Box{icon, std::string(text), std::string(title)});
}

} // namespace UserMessages
