// Starting other programs: what both programs share.
#include "untGlobalBase.h"

#include "platform/CommandLine.h"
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
    ExecuteProcessWith(FileName, Params, Show, {});
}

void TGlobalBase::ExecuteProcessWith(const QString& FileName, const QString& Params, qint32 Show,
                                     const platform::EnvironmentAdditions& env)
{
    Guarded([&] { return m_texts.strExecuting + FileName; }, [] {},
            [&] {
                QString strArgs = txt::Trim(Params);
                // Escaped as the started program's split expects, should the path hold a quote.
                if (FileExists(strArgs, true))
                    strArgs = platform::QuoteWindowsArgument(strArgs);
                const QString strCommandLine =
                    strArgs.isEmpty() ? FileName : txt::Trim(txt::Quoted(FileName) + u' ' + strArgs);
                const platform::LaunchResult result = Launcher().Start(strCommandLine, Show, env);
                if (!result.fStarted)
                    RaiseStartError(result.intErrorCode);
            });
}
