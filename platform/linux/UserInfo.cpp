/*
 * Names the user from the password entry for the real user id, else from $USER, and answers a
 * fixed major version.
 */
#include "platform/UserInfo.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::optional<QString> CurrentUserName()
{
    long lngSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // A 16384-byte buffer is used when sysconf gives no size hint.
    std::vector<char> buf(lngSize > 0 ? size_t(lngSize) : 16384);
    passwd pwd{};
    passwd* pResult = nullptr;
    if (getpwuid_r(getuid(), &pwd, buf.data(), buf.size(), &pResult) == 0 && pResult && pResult->pw_name)
        return QString::fromLocal8Bit(pResult->pw_name);
    const QByteArray user = qgetenv("USER");
    if (!user.isEmpty())
        return QString::fromLocal8Bit(user);
    return std::nullopt;
}

int OsMajorVersion()
{
    return 6;
}

} // namespace platform
