#pragma once

#include "platform/data/DbError.h"
#include "platform/text/Convert.h"
#include "platform/ui/Dialogs.h"

#include <exception>

namespace client {

// The text the general error box shows for a failure.
inline QString CommandErrorText(const std::exception& e) {
    if (auto* db = dynamic_cast<const vm::DbError*>(&e))
        return db->message();
    if (auto* convert = dynamic_cast<const vm::ConvertError*>(&e))
        return convert->message();
    return QString::fromLocal8Bit(e.what());
}

// Runs a command of a window; a database or conversion failure ends it in the error box, and what the command did
// before the failure stays done.
template <typename Command> void RunReportingErrors(QWidget* parent, Command command) {
    try {
        command();
    } catch (const std::exception& e) {
        vm::Dialogs::error(parent, CommandErrorText(e));
    }
}

} // namespace client
