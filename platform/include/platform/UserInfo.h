// The user the program runs for.
#pragma once

#include <QString>

#include <optional>

namespace platform {

// Login name of the user; nothing when it cannot be found.
std::optional<QString> CurrentUserName();

// The generation of the desktop in Windows major-version terms: the program
// treats 6 and above as offering task dialogs and the newer system fonts.
int OsMajorVersion();

} // namespace platform
