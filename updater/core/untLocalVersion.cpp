#include "untLocalVersion.h"

#include "untTextLines.h"

#include "platform/VersionBlock.h"

#include <QFileInfo>

namespace vu {
namespace {

// FileVersion of the block's first translation; empty without one.
QString FileVersionText(const std::optional<QByteArray>& raw)
{
    if (!raw)
        return QString();
    const auto block = platform::VersionBlock::Parse(*raw);
    if (!block || block->Translations().isEmpty())
        return QString();
    const quint32 dwFirst = block->Translations().first();
    const QString strTable = QStringLiteral("%1%2")
                                 .arg(dwFirst & 0xFFFF, 4, 16, QLatin1Char('0'))
                                 .arg(dwFirst >> 16, 4, 16, QLatin1Char('0'));
    return block->StringValue(strTable, QStringLiteral("FileVersion")).value_or(QString());
}

// Field n (from 1) split at ".", trimmed; empty when the text has fewer.
QString VersionField(const QString& strVersion, int n)
{
    const QStringList fields = strVersion.split(u'.');
    return n <= fields.size() ? Trim(fields[n - 1]) : QString();
}

} // namespace

TModuleProbe TModuleProbe::System() { return {IsRegularFile, platform::ReadVersionBlock}; }

bool IsRegularFile(const QString& strPath)
{
    // isFile() follows links and is false for folders, FIFOs and devices.
    return !strPath.isEmpty() && QFileInfo(strPath).isFile();
}

QString GetLocalFileVersion(const QString& strPath, const TModuleProbe& probe)
{
    if (!probe.fnIsFile(strPath))
        return QStringLiteral("???");
    const QString strVersion = FileVersionText(probe.fnReadVersionBlock(strPath));
    const QString strBuild = strVersion.mid(strVersion.lastIndexOf(u'.') + 1);
    return VersionField(strVersion, 1) + u'.' + VersionField(strVersion, 2) + u'.' + VersionField(strVersion, 3) +
           u'.' + strBuild;
}

} // namespace vu
