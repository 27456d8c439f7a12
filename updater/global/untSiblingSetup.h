// Ends the running instances of a program before an update: the product
// family's own setup program would hold files the installers replace.
#pragma once

#include "platform/Paths.h"
#include "platform/Processes.h"

#include <QList>
#include <QString>

#include <functional>

namespace vu {

class TGlobal;

// The product family's setup program, which an update must not run beside.
inline const QString kSiblingSetup = QStringLiteral("ZEMPASetup") + platform::kExeSuffix;

// Where the processes come from and how one is ended; tests replace both.
struct TProcessControl {
    std::function<QList<platform::SystemProcess>()> fnProcesses = platform::EveryUsersProcesses;
    std::function<bool(qint64 pid)> fnEndProcess = platform::EndProcess;
};

// Whether the process runs the named program: the file-name parts of both
// names are equal, or the whole names are, ignoring ASCII case. A process
// whose program name cannot be read is no match.
bool IsProcessOf(const platform::SystemProcess& process, const QString& strName);

// Ends every running process of that program, of any user; one that cannot
// be ended is passed over. Errors are reported through g.
void KillProcessByName(TGlobal& g, const QString& strName, const TProcessControl& control = {});

// KillProcessByName for the sibling setup program.
void CloseSiblingSetup(TGlobal& g, const TProcessControl& control = {});

} // namespace vu
