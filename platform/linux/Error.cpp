/*
 * Gives an errno value's system message as text in the local encoding.
 */
#include "platform/Error.h"

#include <cstring>

namespace platform {

QString SystemErrorText(int intErrno)
{
    return QString::fromLocal8Bit(std::strerror(intErrno));
}

} // namespace platform
