/*
 * Runs the action and turns any std::exception it throws into one MDebug error report; exceptions
 * of other types pass through.
 */
#include "dialogs/GuardedCall.h"

#include "diagnostics/MDebug.h"

#include <exception>
#include <string>

void GuardedCall(const char* owner, const char* operation, const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string(owner) + "::" + operation + " - " + error.what());
    }
}
