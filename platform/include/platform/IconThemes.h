// Where this process's own windows take their icon theme from.
#pragma once

#include <QString>

namespace platform {

// Qt draws the standard icons of boxes, dialogs and file types from the icon
// theme, in this process, with no bound on time or memory: a FIFO as a
// theme's index blocks it for good, one picture can take gigabytes. Keeps, of
// the theme's and the loose pictures' folders that the toolkit found, those
// that only root can write (and Qt's resources); the theme's name stays, so
// the desktop's own theme still gives the look where the system installed it.
// Program icons are read elsewhere, by the icon reader.
void ReadIconThemesFromSystemFoldersOnly();

// Whether no program of the user can write in that folder or put another in
// its place: it and every folder above it belong to root and are closed to
// writing by group and others, and none of them is the user's home or data
// folder (the user may be root).
bool OnlyRootWrites(const QString& strFolder);

} // namespace platform
