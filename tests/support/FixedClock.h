#pragma once

#include "platform/os/Clock.h"

namespace vm::test {

// Fixes vm::Clock for one test's scope and gives the system clock back when it ends, also when a check fails.
//
//   vm::test::FixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(8, 30)));
//   clock.set(...)                              // moves the fixed time
class FixedClock {
public:
    explicit FixedClock(const QDateTime& now) { vm::Clock::setNow(now); }
    ~FixedClock() { vm::Clock::reset(); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(const QDateTime& now) { vm::Clock::setNow(now); }
};

} // namespace vm::test
