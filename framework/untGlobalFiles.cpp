// File and folder helpers of the global object.
#include "untGlobalBase.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

QString TGlobalBase::ExtractFileNameOnly(QString strFileName, bool fFrstCaseUp)
{
    return Guarded([&] { return m_texts.strExtractingName + strFileName; }, [&] { return strFileName; },
                   [&] {
                       qsizetype cut = strFileName.size();
                       while (cut > 0 && !platform::IsPathBoundary(strFileName[cut - 1]))
                           --cut;
                       QString strName = strFileName.mid(cut);
                       const qsizetype dot = strName.lastIndexOf(u'.');
                       if (dot >= 0)
                           strName.truncate(dot);
                       return fFrstCaseUp ? FrstCaseUp(strName) : strName;
                   });
}

bool TGlobalBase::MakeTreeFolder(QString strFullPath)
{
    return Guarded([&] { return m_texts.strCreatingFolder + txt::Quoted(strFullPath); }, [] { return false; },
                   [&] {
                       TDynArrStr dynTokens;
                       SplitPathTokens(strFullPath, dynTokens);
                       QDir dir;
                       for (const QString& strPrefix : dynTokens) {
                           // A prefix that cannot be created is passed over; the result tells.
                           if (!strPrefix.isEmpty() && !QFileInfo(strPrefix).isDir())
                               dir.mkdir(strPrefix);
                       }
                       return QFileInfo(strFullPath).isDir();
                   });
}
