/*
 * Gives the system clock: the local wall time from Qt, and a millisecond tick from the steady
 * clock.
 */
#include "platform/Clock.h"

#include <chrono>

namespace platform {
namespace {

class SystemClock final : public IClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    quint32 TickCountMs() const override
    {
        using namespace std::chrono;
        // Cut to 32 bits, the tick wraps about every 49.7 days.
        return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

} // namespace

std::unique_ptr<IClock> CreateSystemClock()
{
    return std::make_unique<SystemClock>();
}

} // namespace platform
