#include "platform/Services.h"

namespace platform {

std::unique_ptr<IUrlOpener> CreateUrlOpener()
{
    return nullptr;
}

} // namespace platform
