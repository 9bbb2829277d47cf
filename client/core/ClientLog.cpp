#include "client/core/ClientLog.h"

namespace client {

Q_LOGGING_CATEGORY(lcClient, "vmaddress.client")

} // namespace client
