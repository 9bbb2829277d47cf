#pragma once

#include <QLoggingCategory>

namespace vm {

// Failures of the data layer that reach no user: a view's cell that could not be computed, a failed rollback.
Q_DECLARE_LOGGING_CATEGORY(lcData)

} // namespace vm
