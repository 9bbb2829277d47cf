/*
 * Defines the lcServer logging category under the name "vmaddress.server".
 */
#include "server/ServerLog.h"

namespace server {

Q_LOGGING_CATEGORY(lcServer, "vmaddress.server")

} // namespace server
