#include "platform/IconThemes.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>

namespace platform {
namespace {

bool Within(const QString& strPath, const QString& strFolder)
{
    if (strFolder.isEmpty())
        return false;
    if (strFolder == QLatin1String("/"))
        return true;
    return strPath == strFolder || strPath.startsWith(strFolder.endsWith(u'/') ? strFolder : strFolder + u'/');
}

QStringList SystemFoldersOf(const QStringList& folders)
{
    QStringList kept;
    for (const QString& strFolder : folders) {
        // Qt's resources are inside the program.
        if (strFolder.startsWith(u':') || OnlyRootWrites(strFolder))
            kept << strFolder;
    }
    // An empty list would give Qt's own defaults back.
    if (kept.isEmpty())
        kept << QStringLiteral(":/icons");
    return kept;
}

// Whether root owns path and every folder above it, and none is open to
// writing by group or others. Spelt as written (lstat: a link of root's in
// such a folder cannot be turned elsewhere), or resolved.
bool RootsAllTheWayUp(QString strAt, bool fResolved)
{
    for (;;) {
        struct stat st {};
        const QByteArray path = QFile::encodeName(strAt);
        if ((fResolved ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0 || st.st_uid != 0)
            return false;
        if (!S_ISLNK(st.st_mode) && (!S_ISDIR(st.st_mode) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0))
            return false;
        if (strAt == QLatin1String("/"))
            return true;
        strAt = QFileInfo(strAt).path();
    }
}

} // namespace

bool OnlyRootWrites(const QString& strFolder)
{
    if (!strFolder.startsWith(u'/'))
        return false;
    const QString strWritten = QDir::cleanPath(strFolder);
    const QString strPath = QFileInfo(strWritten).canonicalFilePath();
    if (strPath.isEmpty())
        return false;
    for (const QString& strOwn : {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)}) {
        if (strOwn.isEmpty())
            continue;
        const QString strOwnPath = QFileInfo(strOwn).canonicalFilePath();
        for (const QString& strOwnSpelt : {QDir::cleanPath(strOwn), strOwnPath}) {
            if (Within(strWritten, strOwnSpelt) || Within(strPath, strOwnSpelt))
                return false;
        }
    }
    return RootsAllTheWayUp(strWritten, false) && RootsAllTheWayUp(strPath, true);
}

void ReadIconThemesFromSystemFoldersOnly()
{
    const QStringList themes = SystemFoldersOf(QIcon::themeSearchPaths());
    if (themes != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(themes);
    const QStringList fallback = SystemFoldersOf(QIcon::fallbackSearchPaths());
    if (fallback != QIcon::fallbackSearchPaths())
        QIcon::setFallbackSearchPaths(fallback);
}

} // namespace platform
