#include "platform/Paths.h"

#include <QFile>

namespace platform {

QString ProgramFilePath()
{
    QString strPath = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // A program file replaced while running shows as "... (deleted)".
    const QString strDeleted = QStringLiteral(" (deleted)");
    if (strPath.endsWith(strDeleted))
        strPath.chop(strDeleted.size());
    return strPath;
}

} // namespace platform
