#include "platform/Services.h"

namespace platform {

std::unique_ptr<IProcessLauncher> CreateProcessLauncher()
{
    return nullptr;
}

} // namespace platform
