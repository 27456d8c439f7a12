#include "untCopyWalk.h"

#include "platform/Paths.h"

#include <QFileInfo>

namespace {

QString WithFinalSep(const QString& strFolder)
{
    return strFolder.endsWith(platform::kPathSep) ? strFolder : strFolder + platform::kPathSep;
}

} // namespace

TCopyWalk::TCopyWalk(const QString& strSourceFolder)
    : m_strSource(strSourceFolder)
{
    const QString strCanonical = QFileInfo(strSourceFolder).canonicalFilePath();
    if (!strCanonical.isEmpty())
        m_strCanonical = WithFinalSep(strCanonical);
}

bool TCopyWalk::Enters(const QString& strPath)
{
    const QFileInfo fi(strPath);
    if (!fi.isDir() || m_strCanonical.isEmpty())
        return false;
    const QString strCanonical = fi.canonicalFilePath();
    if (strCanonical.isEmpty())
        return false;
    const QString strReal = WithFinalSep(strCanonical);
    if (strReal.startsWith(m_strCanonical)) {
        // A folder of the copied tree, entered only where it stands itself.
        return strPath.startsWith(m_strSource) &&
               strReal == WithFinalSep(m_strCanonical + strPath.mid(m_strSource.size()));
    }
    if (m_setEntered.contains(strReal))
        return false;
    m_setEntered.insert(strReal);
    return true;
}
