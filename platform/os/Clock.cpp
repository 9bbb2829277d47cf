#include "platform/os/Clock.h"

#include <atomic>
#include <limits>

namespace vm {
namespace {

// The fixed time in milliseconds since the epoch; this value means "the system clock". Atomic: the server's
// threads read it.
constexpr qint64 kSystem = std::numeric_limits<qint64>::min();
std::atomic<qint64> fixedMSecs{kSystem};

} // namespace

QDateTime Clock::now() {
    const qint64 fixed = fixedMSecs.load();
    return fixed == kSystem ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(fixed);
}

QDate Clock::today() {
    return now().date();
}

void Clock::setNow(const QDateTime& fixed) {
    fixedMSecs.store(fixed.isValid() ? fixed.toMSecsSinceEpoch() : kSystem);
}

void Clock::reset() {
    fixedMSecs.store(kSystem);
}

bool Clock::isFixed() {
    return fixedMSecs.load() != kSystem;
}

} // namespace vm
