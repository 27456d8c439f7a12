// Command lines of the Windows form, split as Windows splits them, so that a
// line the program builds starts the same program with the same arguments
// on every platform.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

struct SplitCommand {
    QString strProgram; // empty for a line of blanks only
    QStringList slArgs;
};

// The arguments as the C runtime of Windows splits them: blanks and tabs
// separate; "..." groups; 2n backslashes before a quote give n backslashes
// and the quote opens or closes a group, 2n + 1 give n backslashes and a
// literal quote; "" inside a group is a literal quote; other backslashes are
// literal.
QStringList SplitWindowsArguments(const QString& strArgs);

// The program and arguments of a full command line, the program found as
// CreateProcess finds it without an application name: a quoted program ends
// at its closing quote; an unquoted one is tried at every blank, shortest
// first, and the first text that fnIsProgram accepts is the program (the
// text up to the first blank when none is). A quote inside an unquoted
// program is part of its name. Where file names may hold quotes, a quoted
// program that fnIsProgram refuses is also tried up to each later quote
// that a blank or the end follows.
SplitCommand SplitWindowsCommandLine(const QString& strCommandLine,
                                     const std::function<bool(const QString&)>& fnIsProgram);

// An argument between quotes that SplitWindowsArguments gives back
// unchanged: quotes inside are escaped, and so are the backslashes before
// them and at the end.
QString QuoteWindowsArgument(const QString& strArg);

} // namespace platform
