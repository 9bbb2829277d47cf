#pragma once

#include "client/core/ClientEntry.h"

namespace client {

// The client's start-up with its main window TFm_Main.
int RunMainClient(const ClientStartOptions& options = {});

} // namespace client
