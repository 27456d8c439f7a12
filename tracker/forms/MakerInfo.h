// The maker of Hourvane: its line, its support address and its web pages,
// in one place for every window that names them.
#pragma once

#include <QString>

namespace maker {
inline const QString kLine = QStringLiteral("Developed by Tolmaro");
inline const QString kSupportEMail = QStringLiteral("support@tolmaro.com");
inline const QString kWebSite = QStringLiteral("https://www.tolmaro.com");
inline const QString kGroupPage = QStringLiteral("https://www.facebook.com/groups/hourvane");
} // namespace maker
