// Waiting in tests: for a condition, never for a fixed time.
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace testing_support {

// Lets events in until the condition holds, looking again every few
// milliseconds; false once the time is up.
template <typename Fn>
bool WaitUntil(Fn fnDone, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const QDeadlineTimer deadline(timeout);
    while (!fnDone()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace testing_support
