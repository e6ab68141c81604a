#pragma once

#include "diagnostics/UserMessages.h"

// Shows the core's message boxes as real boxes through the platform's message box.
// Install it with UserMessages::SetPresenter once the application object exists.
class QtMessagePresenter : public IMessagePresenter {
public:
    void ShowMessage(MessageIcon icon, std::string_view text, std::string_view title) override;
};
