#pragma once

#include <QString>

namespace vm {

// The first IPv4 address of an interface that is up and not the loopback, as dotted text; empty when none.
// (The host name resolves to 127.0.1.1 on Debian, so it is no use here.)
QString firstLocalIPv4();

} // namespace vm
