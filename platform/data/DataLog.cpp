#include "platform/data/DataLog.h"

namespace vm {

Q_LOGGING_CATEGORY(lcData, "vm.data")

} // namespace vm
