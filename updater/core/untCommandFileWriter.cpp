/*
 * Checks plain command lines, appends the token line, puts a checksum over those lines in front,
 * and enciphers the whole text as UTF-8 behind a byte-order mark. CheckLine runs on every line
 * before anything is added, so the first bad line stops the write and its one-based number is
 * reported through LineError. WriteCommandFile and ProgramPathsError share the same MODULE path
 * test, ProgramPathError. SplitPlainLines turns an edited text into the list WriteCommandFile
 * takes.
 */
#include "untCommandFileWriter.h"

#include "untCommandFile.h"
#include "untMD5Crypt.h"
#include "untTextLines.h"
#include "untVantaCrypt.h"

#include "platform/TextEncoding.h"

#include <QDir>
#include <QRegularExpression>

namespace vu {
namespace {

QString LineError(qsizetype i, const QString& strWhy) { return QStringLiteral("line %1: %2").arg(i + 1).arg(strWhy); }

// Returns the first reason the line cannot be written, or an empty string when it passes; the
// checks run in this order, so a MODULE line holding both a CR and a relative path reports only
// the CR.
QString CheckLine(const QString& strLine, QChar chrLost)
{
    if (strLine.contains(u'\r') || strLine.contains(u'\n'))
        return QStringLiteral("a value holds a line break (CR or LF)");
    if (strLine.contains(QChar(u'\0')))
        return QStringLiteral("a value holds a NUL character");
    if (strLine.contains(chrLost))
        return QStringLiteral("the character \"%1\" cannot be enciphered").arg(chrLost);
    // The writer adds these two lines itself, so a caller's own copies are refused here.
    if (LineHasKey(strLine, kKeyMD5Signature) || LineHasKey(strLine, kKeyIdSignature))
        return QStringLiteral("%1 and %2 lines are added by the writer").arg(kKeyMD5Signature, kKeyIdSignature);
    if (LineHasKey(strLine, kKeyModule)) {
        // Only MODULE lines are parsed further: the path must pass ProgramPathError and the fourth
        // field must read as a Boolean such as "True", "false" or a number.
        const TModuleRecord rec = SplitModuleValue(KeyValue(strLine));
        const QString strPathWhy = ProgramPathError(rec.strLocalPath);
        if (!strPathWhy.isEmpty())
            return strPathWhy;
        bool fIsSuite = false;
        if (!TryReadBoolean(rec.strIsSuite, fIsSuite))
            return QStringLiteral("the fourth field of MODULE is not a Boolean: \"%1\"").arg(rec.strIsSuite);
    }
    return QString();
}

} // namespace

TCommandFileBytes WriteCommandFile(const QStringList& slPlainLines)
{
    // Fetched once for the whole loop; any line containing this character is refused by CheckLine.
    const QChar chrLost = TVantaCrypt(false, false).LastEntry();
    for (qsizetype i = 0; i < slPlainLines.size(); ++i) {
        const QString strWhy = CheckLine(slPlainLines[i], chrLost);
        if (!strWhy.isEmpty())
            return {QByteArray(), LineError(i, strWhy)};
    }
    // A copy, so the caller's list is left untouched; the checksum computed next covers the token
    // line but not its own line.
    QStringList slLines = slPlainLines;
    slLines.append(kKeyIdSignature + u'=' + kIdToken);
    // First, not last: older readers never remove the last line from the digest.
    slLines.prepend(kKeyMD5Signature + u'=' + CommandDigest(slLines));
    return {EncipherCommandLines(slLines), QString()};
}

QString ProgramPathError(const QString& strPath)
{
    // Any run such as "@NAME_1@" counts as a leftover mark and the first one found is named; a
    // marked path is refused before it is tested for being absolute.
    static const QRegularExpression reMark(QStringLiteral("@[A-Za-z0-9_]+@"));
    const QRegularExpressionMatch mark = reMark.match(strPath);
    if (mark.hasMatch())
        return QStringLiteral("the program path of MODULE still holds the mark \"%1\"").arg(mark.captured());
    // Absoluteness follows QDir's rules for the running platform.
    if (!QDir::isAbsolutePath(strPath))
        return QStringLiteral("the program path of MODULE is not absolute: \"%1\"").arg(strPath);
    return QString();
}

QString ProgramPathsError(const QStringList& slLines)
{
    for (qsizetype i = 0; i < slLines.size(); ++i) {
        if (!LineHasKey(slLines[i], kKeyModule))
            continue;
        const QString strWhy = ProgramPathError(SplitModuleValue(KeyValue(slLines[i])).strLocalPath);
        if (!strWhy.isEmpty())
            return LineError(i, strWhy);
    }
    return QString();
}

QByteArray EncipherCommandLines(const QStringList& slLines)
{
    // The same ListText joining is used by CommandDigest, so the checksum and the cipher see lines
    // joined the same way; the cipher gets the joined text's character count as its length.
    const QString strText = ListText(slLines);
    const QString strCrypted = TVantaCrypt(false, false).CryptText(strText, qint32(strText.size()));
    return platform::kUtf8Bom + strCrypted.toUtf8();
}

QString CommandDigest(const QStringList& slLines) { return MD5String(ListText(slLines)); }

QStringList SplitPlainLines(const QString& strText)
{
    // "a\r\nb\n" splits into "a\r", "b", ""; the trailing empty piece is dropped and the CR
    // chopped, giving "a", "b". "a\rb" stays one line for CheckLine to refuse, and an empty text
    // gives an empty list.
    QStringList slLines = strText.split(u'\n');
    if (slLines.last().isEmpty())
        slLines.removeLast();
    for (QString& strLine : slLines) {
        if (strLine.endsWith(u'\r'))
            strLine.chop(1);
    }
    return slLines;
}

} // namespace vu
