// The icon a program shows itself with on the desktop.
#pragma once

#include <QIcon>
#include <QString>

#include <memory>

namespace platform {

// On Windows the icon inside the program file; on Linux the icon of the
// program's desktop entry, from the user's icon theme.
class IProgramIcons {
public:
    virtual ~IProgramIcons() = default;
    // A null icon when the program has none of its own.
    virtual QIcon IconOf(const QString& strProgram) = 0;
};

// Reads the desktop entries once, at the first look-up.
std::unique_ptr<IProgramIcons> CreateProgramIcons();

} // namespace platform
