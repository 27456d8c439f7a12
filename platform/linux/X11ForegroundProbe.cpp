#include "platform/Services.h"

namespace platform {

std::unique_ptr<IForegroundProbe> CreateForegroundProbe()
{
    return nullptr;
}

} // namespace platform
