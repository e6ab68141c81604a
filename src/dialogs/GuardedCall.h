#pragma once

#include <functional>

// Runs an event handler or a command so that no failure reaches Qt's event loop: a failure is
// reported to the diagnostics sink as "<owner>::<operation> - <reason>", and the work done before
// it stays done.
void GuardedCall(const char* owner, const char* operation, const std::function<void()>& action);
