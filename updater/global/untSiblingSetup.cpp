/*
 * Decides which running processes belong to a program and has them ended. KillProcessByName walks
 * the list that control.fnProcesses gives, matches each entry through IsProcessOf and passes each
 * match's pid to control.fnEndProcess. CloseSiblingSetup does this for kSiblingSetup.
 */
#include "untSiblingSetup.h"

#include "untGlobal.h"

namespace vu {

namespace {

// Keeps everything after the last character that IsPathBoundary accepts; a name with no such
// character comes back whole.
QString FileNamePart(const QString& strPath)
{
    qsizetype cut = strPath.size();
    while (cut > 0 && !platform::IsPathBoundary(strPath[cut - 1]))
        --cut;
    return strPath.mid(cut);
}

} // namespace

bool IsProcessOf(const platform::SystemProcess& process, const QString& strName)
{
    if (process.strName.isEmpty())
        return false;
    const QString strExeName = txt::AsciiUpper(process.strName);
    const QString strWanted = txt::AsciiUpper(strName);
    return FileNamePart(strExeName) == FileNamePart(strWanted) || strExeName == strWanted;
}

void KillProcessByName(TGlobal& g, const QString& strName, const TProcessControl& control)
{
    g.Guarded([&] { return QStringLiteral("durante la chiusura del processo ") + txt::Quoted(strName); }, [] {},
              [&] {
                  for (const platform::SystemProcess& process : control.fnProcesses()) {
                      // One that cannot be ended (another user's, without the rights) is passed over.
                      if (IsProcessOf(process, strName))
                          control.fnEndProcess(process.pid);
                  }
              });
}

void CloseSiblingSetup(TGlobal& g, const TProcessControl& control)
{
    KillProcessByName(g, kSiblingSetup, control);
}

} // namespace vu
