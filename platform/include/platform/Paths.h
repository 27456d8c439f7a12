// Path conventions of the platform the program runs on.
#pragma once

#include <QChar>
#include <QFileDevice>
#include <QString>

namespace platform {

// The folder separator: where the program splits or joins paths, it uses this.
inline constexpr QChar kPathSep = u'/';
// What ends the file name of a program ("" on Linux).
inline const QString kExeSuffix = QString();

// When two program files are one program, for the statistics. Here as the
// file system tells files apart: the whole name, with its case ("xcalc" and
// "XCALC", "python3.11" and "python3.12" are four programs). Windows ignores
// case and names programs with a suffix: there the name without its last
// suffix, in upper case ("notepad.exe" and "NOTEPAD.EXE" are one).
enum class ProgramNameRule { WholeNameWithCase, StemWithoutCase };
inline constexpr ProgramNameRule kProgramNameRule = ProgramNameRule::WholeNameWithCase;

// Whether a path starts from the root. QDir::isAbsolutePath also takes
// ":name/..." for a path into Qt's resources, which a plain file read then
// opens relative to the current folder.
inline bool IsAbsolutePath(const QString& strPath) { return strPath.startsWith(kPathSep); }

// True for a character that ends the folder part of a path.
inline bool IsPathBoundary(QChar c) { return c == kPathSep; }

// What the program makes to hold a person's records (the application log,
// its backups, the program's own folders) is readable by its owner alone.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Full path of the running program file.
QString ProgramFilePath();

} // namespace platform

namespace platform {
// The text editor that stands where Windows has notepad.exe in its own folder.
inline const QString kDefaultTextEditorName = QStringLiteral("xdg-open");
} // namespace platform
