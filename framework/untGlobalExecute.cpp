// Starting other programs: what both programs share.
#include "untGlobalBase.h"

#include "platform/Error.h"

namespace {

// The error of a start that failed, in the words the program shows.
[[noreturn]] void RaiseStartError(int intCode)
{
    throw platform::Error(QStringLiteral("System Error.  Code: %1.\r\n").arg(intCode) +
                          platform::SystemErrorText(intCode));
}

} // namespace

void TGlobalBase::ExecuteProcess(QString FileName, QString Params, qint32 Show)
{
    Guarded([&] { return m_texts.strExecuting + FileName; }, [] {},
            [&] {
                QString strArgs = txt::Trim(Params);
                if (FileExists(strArgs, true))
                    strArgs = txt::Quoted(strArgs);
                const QString strCommandLine =
                    strArgs.isEmpty() ? FileName : txt::Trim(txt::Quoted(FileName) + u' ' + strArgs);
                const platform::LaunchResult result = Launcher().Start(strCommandLine, Show);
                if (!result.fStarted)
                    RaiseStartError(result.intErrorCode);
            });
}
