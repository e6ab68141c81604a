#pragma once

#include <string>
#include <string_view>
#include <vector>

// The few fixed message boxes that the core shows (a session file that cannot be opened, a
// settings write that failed). The core has no windows: the user interface installs a presenter
// that shows real boxes; without one the text goes to the error channel. Tests install a
// recording presenter.
enum class MessageIcon { Critical, Exclamation, Information };

class IMessagePresenter {
public:
    virtual ~IMessagePresenter() = default;
    virtual void ShowMessage(MessageIcon icon, std::string_view text, std::string_view title) = 0;
};

namespace UserMessages {

void Show(MessageIcon icon, std::string_view text, std::string_view title);
// Installs the presenter (not owned); nullptr goes back to the diagnostics fallback.
void SetPresenter(IMessagePresenter* presenter);
IMessagePresenter* Presenter();

// Title of the boxes that report a session file that cannot be read.
inline constexpr std::string_view ProductName = "Korvane";

// Records every box while it lives; restores the previous presenter afterwards.
class Recorder : public IMessagePresenter {
public:
    struct Box {
        MessageIcon icon;
        std::string text;
        std::string title;
    };
    Recorder();
    ~Recorder() override;
    void ShowMessage(MessageIcon icon, std::string_view text, std::string_view title) override;
    const std::vector<Box>& Boxes() const { return boxes_; }
    void Clear() { boxes_.clear(); }

private:
    std::vector<Box> boxes_;
    IMessagePresenter* previous_;
};

// Work off the user interface thread must not show boxes. While one of these lives, the boxes that
// its own thread shows are kept; Replay shows them (call it on the user interface thread).
class Deferred {
public:
    Deferred();
    ~Deferred();
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;
    // Moves the kept boxes out, for the thread that will show them.
    std::vector<Recorder::Box> Take();
    static void Replay(const std::vector<Recorder::Box>& boxes);

private:
    friend void Show(MessageIcon icon, std::string_view text, std::string_view title);
    std::vector<Recorder::Box> boxes_;
    Deferred* previous_;
};

} // namespace UserMessages
