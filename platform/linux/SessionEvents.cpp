#include "platform/Services.h"

namespace platform {

std::unique_ptr<ISessionEventSource> CreateSessionEventSource()
{
    return nullptr;
}

} // namespace platform
