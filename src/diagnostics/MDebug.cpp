/*
 * Sends debug and error texts to the innermost living Capture or, when none lives, to standard
 * error after the channel's tag. Captures chain through previous_: each constructor makes itself
 * active and each destructor restores the one it replaced, so they must end in reverse order of
 * creation.
 */
#include "diagnostics/MDebug.h"

#include <cstdio>
#include <mutex>

namespace MDebug {
namespace {
Capture* activeCapture = nullptr;
std::mutex sink; // a session file is read on a thread of its own while the window goes on
} // namespace

void Record(Channel channel, std::string_view text) {
    // One lock around both paths keeps texts from several threads from interleaving, whether in a
    // capture's vector or on standard error.
    const std::lock_guard<std::mutex> lock(sink);
    if (activeCapture) {
        activeCapture->messages_.push_back(Message{channel, std::string(text)});
        return;
    }
    // Example: an error "x" prints as "***ERROR*** x".
    const std::string_view tag = channel == Channel::Debug ? DebugTag : ErrorTag;
    std::fprintf(stderr, "%.*s %.*s\n", static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(text.size()), text.data());
}

void DebugMessage(std::string_view text) {
    Record(Channel::Debug, text);
}
void ErrorMessage(std::string_view text) {
    Record(Channel::Error, text);
}

Capture::Capture() : previous_(activeCapture) {
    activeCapture = this;
}
Capture::~Capture() {
    activeCapture = previous_;
}

bool Capture::Has(Channel channel, std::string_view prefix) const {
    for (const auto& message : messages_)
        if (message.channel == channel && std::string_view(message.text).starts_with(prefix))
            return true;
    return false;
}

} // namespace MDebug
