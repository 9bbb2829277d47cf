#pragma once

#include <QLoggingCategory>

namespace client {

// Errors the client passes over without a box, logged so that a user's report can be traced.
Q_DECLARE_LOGGING_CATEGORY(lcClient)

// Inside a catch block: logs what failed with the exception's text, where the error is passed over.
void LogIgnoredError(const QString& what);

} // namespace client
