#pragma once

#include <QDate>
#include <QDateTime>

namespace vm {

// Every "now" the programs show or store comes from here, so tests can fix it.
// Measuring durations is not its job: use QElapsedTimer for that.
class Clock {
public:
    // The local date and time: the system's, or the fixed time a test set.
    static QDateTime now();
    static QDate today();

    // For tests: now() returns `fixed` (it does not advance) until reset(). An invalid value resets.
    static void setNow(const QDateTime& fixed);
    static void reset();
    static bool isFixed();
};

} // namespace vm
