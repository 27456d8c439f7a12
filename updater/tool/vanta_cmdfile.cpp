// vanta_cmdfile: makes and checks the updater's command files.
//   vanta_cmdfile write PLAIN.txt OUT.dat   checksum and token added, enciphered
//   vanta_cmdfile check FILE.dat            the lines, or why the updater refuses it
//                                           (or would never find a module)
#include "untCommandFile.h"
#include "untCommandFileWriter.h"

#include "platform/TextEncoding.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

const QString kAppTitle = QStringLiteral("VantaUpdater");

// Line ends become LF, and the text is written as raw UTF-8 bytes with no newline added.
void Print(FILE* out, const QString& str)
{
    QString strOut = str;
    strOut.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray bytes = strOut.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

// Failures exit with 1, while main uses 2 for wrong arguments.
int Fail(const QString& strWhy)
{
    Print(stderr, QStringLiteral("vanta_cmdfile: ") + strWhy + u'\n');
    return 1;
}

int Write(const QString& strPlain, const QString& strOut)
{
    QFile file(strPlain);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(strPlain, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll can stop short on a read error, so the error state is checked after it as well.
    if (file.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("cannot read %1: %2").arg(strPlain, file.errorString()));
    const vu::TCommandFileBytes made = vu::WriteCommandFile(vu::SplitPlainLines(platform::DecodeText(bytes)));
    if (!made.Ok())
        return Fail(strPlain + QStringLiteral(", ") + made.strError);
    // QSaveFile writes to a temporary file and replaces strOut only on commit, so a short write or
    // a failed commit leaves any existing file untouched.
    QSaveFile out(strOut);
    if (!out.open(QIODevice::WriteOnly) || out.write(made.bytes) != made.bytes.size() || !out.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(strOut, out.errorString()));
    return 0;
}

int Check(const QString& strFile)
{
    const vu::TCommandFileResult result = vu::TCommandFile(kAppTitle).Verify(strFile);
    switch (result.outcome) {
    case vu::TCommandFileOutcome::Accepted: {
        // The updater reads such a file but never finds the module: what
        // write refuses, check refuses too.
        const QString strPathWhy = vu::ProgramPathsError(result.slLines);
        if (!strPathWhy.isEmpty())
            return Fail(strFile + QStringLiteral(", ") + strPathWhy);
        for (const QString& strLine : result.slLines)
            Print(stdout, strLine + u'\n');
        return 0;
    }
    case vu::TCommandFileOutcome::Error:
        Print(stderr, result.strErrPhrase + u':' + u'\n' + result.strErrDescr + u'\n');
        return 1;
    // Every other outcome carries a single message.
    default:
        Print(stderr, result.strMessage + u'\n');
        return 1;
    }
}

} // namespace

// Exit codes are 0 for done, 1 for failed and 2 for wrong arguments. The argument count must match
// the command exactly.
int main(int argc, char** argv)
{
    const QString strCommand = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc == 4 && strCommand == QLatin1String("write"))
        return Write(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && strCommand == QLatin1String("check"))
        return Check(QString::fromLocal8Bit(argv[2]));
    Print(stderr, QStringLiteral("usage: vanta_cmdfile write PLAIN.txt OUT.dat\n"
                                 "       vanta_cmdfile check FILE.dat\n"));
    return 2;
}
