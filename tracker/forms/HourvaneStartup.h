// Hourvane's start-up: global object, single instance, toolkit, windows,
// message loop, and the release of what it made.
#pragma once

#include "untGlobalBase.h"

#include <QString>

class QApplication;

// The text and title of the box shown when a copy of the program already runs.
struct AlreadyRunningBox {
    QString strText;
    QString strTitle;
};
AlreadyRunningBox AlreadyRunningMessage(const QString& strProgramFile);

// Runs the program with the given services; returns the process exit code.
int RunHourvane(QApplication& app, TServices services);
