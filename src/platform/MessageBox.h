#pragma once

#include "diagnostics/UserMessages.h"

#include <QString>

#include <functional>

namespace Platform {

// A modal message box with one OK button: the critical, exclamation (warning) or information icon.
void ShowMessage(MessageIcon icon, const QString& text, const QString& title);

// A modal question with Yes and No (No is the default); true for Yes.
bool AskYesNo(const QString& text, const QString& title);

// Tests answer the boxes: while a handler is set it is called instead of showing a box.
// An empty function goes back to real boxes.
using MessageHandler = std::function<void(MessageIcon, const QString&, const QString&)>;
void SetMessageHandler(MessageHandler handler);

} // namespace Platform
