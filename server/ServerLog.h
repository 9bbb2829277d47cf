#pragma once

#include <QLoggingCategory>

namespace server {

// Errors the server passes over without a box, logged so that a user's report can be traced.
Q_DECLARE_LOGGING_CATEGORY(lcServer)

} // namespace server
