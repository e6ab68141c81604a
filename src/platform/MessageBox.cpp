/*
 * Shows modal message and yes/no boxes over the active window, or hands messages to a test's
 * handler kept in one function-local static.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace Platform {
namespace {

MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

// Information, and any value outside the three, leaves the switch and maps to the information
// icon.
QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

void ShowMessage(MessageIcon icon, const QString& text, const QString& title) {
    if (const MessageHandler& handler = Handler()) {
        handler(icon, text, title);
        return;
    }
    // The active window is null when none has focus, and the box then has no parent.
    QMessageBox box(ToQt(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool AskYesNo(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void SetMessageHandler(MessageHandler handler) {
    Handler() = std::move(handler);
}

} // namespace Platform
