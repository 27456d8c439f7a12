#include "untCopyWalk.h"

#include "platform/Paths.h"

#include <QFileInfo>

namespace {

QString WithFinalSep(const QString& strFolder)
{
    return strFolder.endsWith(platform::kPathSep) ? strFolder : strFolder + platform::kPathSep;
}

// A folder that cannot be listed, or whose entries cannot be reached, gives the
// walk nothing or only what cannot be copied.
bool Readable(const QFileInfo& fiFolder)
{
    return fiFolder.isReadable() && fiFolder.isExecutable();
}

} // namespace

TCopyWalk::TCopyWalk(const QString& strSourceFolder)
    : m_strSource(strSourceFolder)
{
    const QFileInfo fiSource(strSourceFolder);
    const QString strCanonical = fiSource.canonicalFilePath();
    if (!strCanonical.isEmpty())
        m_strCanonical = WithFinalSep(strCanonical);
    m_fReadEvery = !fiSource.isDir() || Readable(fiSource);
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
        if (!strPath.startsWith(m_strSource) ||
            strReal != WithFinalSep(m_strCanonical + strPath.mid(m_strSource.size())))
            return false;
    } else {
        if (m_setEntered.contains(strReal))
            return false;
        m_setEntered.insert(strReal);
    }
    m_fReadEvery = m_fReadEvery && Readable(fi);
    return true;
}
