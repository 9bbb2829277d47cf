#pragma once

#include "platform/ui/Application.h"

#include <exception>

namespace client {

// Runs a handler that Qt calls from inside its own code (selection changes, drops, menu popups): a failure is
// shown by the general error display here instead of unwinding through Qt, and what was done before it stays.
template <typename Command> void RunReportingErrors(Command command) {
    try {
        command();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

} // namespace client
