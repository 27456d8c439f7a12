// Wall clock and millisecond tick counter.
#pragma once

#include <QDateTime>

#include <memory>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // Local date and time now.
    virtual QDateTime Now() const = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual quint32 TickCountMs() const = 0;
};

std::unique_ptr<IClock> CreateSystemClock();

} // namespace platform
