#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Answering modal windows as the user would, without any hook in the program: the window is
// recognised by its type when it is shown, and the answer runs inside its modal loop.
namespace TestSupport {

// While the object lives, every window of type Dialog that is shown gets the answer run on it
// once it is visible and the active modal window, that is inside its modal loop. The answer
// types, clicks and closes it as a test needs; a window it leaves open stays open.
template <typename Dialog> class ModalAnswer : public QObject {
public:
    using Answer = std::function<void(Dialog&)>;

    // An empty answer leaves the windows alone until Set gives one.
    explicit ModalAnswer(Answer answer, QObject* parent = nullptr)
        : QObject(parent), answer_(std::move(answer)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ModalAnswer() override { Stop(); }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // Answers the windows shown from now on differently.
    void Set(Answer answer) { answer_ = std::move(answer); }
    // Windows shown from now on are left alone.
    void Stop() {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type first: the filter sees every event of the application, also those of objects
        // being destroyed, and only a window that is shown is worth a look.
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            if (auto* dialog = qobject_cast<Dialog*>(watched); dialog && dialog->isWindow())
                AnswerInModalLoop(dialog, 0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A window is shown before its modal loop starts, and a window above it (a message box) may
    // keep it from being the active modal one for a while: look again a little later.
    void AnswerInModalLoop(QPointer<Dialog> dialog, int delay) {
        constexpr int RetryMilliseconds = 10;
        QTimer::singleShot(delay, this, [this, dialog] {
            if (!dialog || !dialog->isVisible())
                return; // closed before it was answered
            if (QApplication::activeModalWidget() != dialog.data()) {
                AnswerInModalLoop(dialog, RetryMilliseconds);
                return;
            }
            if (answer_) {
                const Answer answer = answer_; // the answer may Set another one
                answer(*dialog);
            }
        });
    }

    Answer answer_;
};

// Answers the next window of type Dialog that is shown, and no other.
template <typename Dialog> void AnswerNext(std::function<void(Dialog&)> answer) {
    // Owned by the application, so that an answer never used goes with it.
    auto* next = new ModalAnswer<Dialog>({}, QCoreApplication::instance());
    next->Set([next, answer = std::move(answer)](Dialog& dialog) {
        next->Stop();
        answer(dialog);
        next->deleteLater();
    });
}

} // namespace TestSupport
