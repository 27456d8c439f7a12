// The desktop entries of the XDG data folders, as far as they tell which
// icon a program has (Linux). Reads files only: no window is needed.
#pragma once

#include <QString>
#include <QStringList>

#include <stop_token>
#include <vector>

namespace platform {

// What is read of one desktop file at most; real ones hold a few kilobytes.
inline constexpr qint64 kMaxDesktopFileBytes = qint64(1) << 20;
// What one value may hold at most, in bytes: as long as a path can be.
inline constexpr qsizetype kMaxDesktopValueBytes = 4096;

// The program an Exec= value starts, as written in the entry: its first word
// once the value's escapes and the quoting are undone and the field codes
// (%f, %U ...) are removed, past `env` with its options and NAME=value
// words; empty when there is none.
QString DesktopExecProgram(const QString& strExec);

// Whether a program runs or starts others (shells, interpreters, env,
// sandboxes, openers): its windows belong to those, so it lends no icon.
// By file name, version suffixes such as python3.11 included.
bool IsLauncherProgram(const QString& strProgram);

// The application entries of $XDG_DATA_HOME/applications, then of each
// folder of $XDG_DATA_DIRS (the defaults of the XDG base directories when
// unset), read when the index is made. An entry shadows the entries of the
// same desktop-file id in later folders; a Hidden one is deleted, and
// shadows them all the same. Entries without an icon are left out, and so is
// an Icon= that is neither an absolute path (one that starts with "/") nor a
// name without "/". Only regular files are read, without blocking, up to the
// end of their [Desktop Entry] group and kMaxDesktopFileBytes; a value longer
// than kMaxDesktopValueBytes counts as empty.
class DesktopEntryIndex {
public:
    // Once stop is requested no further file is read: the index is left
    // part-made, for an owner that no longer wants it.
    explicit DesktopEntryIndex(std::stop_token stop = {});

    // The Icon= of the first entry whose Exec= or TryExec= starts the program
    // (a path, compared as canonical path, or a bare name found on PATH; a
    // launcher program matches none); failing that, of the first whose
    // StartupWMClass equals the program's file name, letter case aside.
    // Empty when no entry names it.
    QString IconName(const QString& strProgram) const;

    // The folders of icon themes ($HOME/.icons, then icons/ of each data
    // folder) and of loose pictures (pixmaps/ of each data folder).
    static QStringList IconThemeFolders();
    static QStringList PixmapFolders();

private:
    struct Entry {
        QString strExec;    // canonical path of the program Exec= starts; empty when none
        QString strTryExec; // the same for TryExec=
        QString strWmClass;
        QString strIcon;
    };
    std::vector<Entry> m_entries;
};

} // namespace platform
