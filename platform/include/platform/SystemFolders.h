// Folders of the system and of the user, answered anew at every call.
#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// Shell folder numbers the program asks for (the Windows CSIDL values).
namespace csidl {
inline constexpr int Programs = 2;
inline constexpr int Personal = 5;
inline constexpr int Favorites = 6;
inline constexpr int Startup = 7;
inline constexpr int SendTo = 9;
inline constexpr int StartMenu = 11;
inline constexpr int DesktopDirectory = 16;
inline constexpr int Fonts = 20;
inline constexpr int Templates = 21;
inline constexpr int CommonStartMenu = 22;
inline constexpr int CommonPrograms = 23;
inline constexpr int CommonStartup = 24;
inline constexpr int CommonDesktopDirectory = 25;
inline constexpr int AppData = 26;
inline constexpr int PrintHood = 27;
inline constexpr int CommonFavorites = 31;
inline constexpr int InternetCache = 32;
inline constexpr int Cookies = 33;
} // namespace csidl

class ISystemFolders {
public:
    virtual ~ISystemFolders() = default;
    // Full path of the running program file.
    virtual QString ProgramFile() const = 0;
    // A shell folder by its number; nothing when the number names no folder here.
    virtual std::optional<QString> ShellFolder(int intCsidl) const = 0;
    // The operating system's own folders; raise platform::Error when unknown.
    virtual QString WindowsFolder() const = 0;
    virtual QString SystemFolder() const = 0;
    // The temporary folder, as the system gives it.
    virtual QString TempFolder() const = 0;
    // The user's home folder.
    virtual QString HomeFolder() const = 0;
};

std::unique_ptr<ISystemFolders> CreateSystemFolders();

} // namespace platform
