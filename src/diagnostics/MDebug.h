#pragma once

#include <string>
#include <string_view>
#include <vector>

// The diagnostics sink: a debug channel and an error channel, written to standard error with
// their tags. Nothing the user sees depends on these texts; tests read them through Capture.
namespace MDebug {

inline constexpr std::string_view DebugTag = "***DEBUG***";
inline constexpr std::string_view ErrorTag = "***ERROR***";

void DebugMessage(std::string_view text);
void ErrorMessage(std::string_view text);

enum class Channel { Debug, Error };

struct Message {
    Channel channel;
    std::string text;
};

// While a Capture lives, every message is recorded in it (and not written to standard error).
// Captures nest; the innermost one records.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Message>& Messages() const { return messages_; }
    // True when a message on the channel starts with the prefix.
    bool Has(Channel channel, std::string_view prefix) const;
    void Clear() { messages_.clear(); }

private:
    friend void Record(Channel, std::string_view);
    std::vector<Message> messages_;
    Capture* previous_;
};

} // namespace MDebug
