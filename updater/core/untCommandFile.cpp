/*
 * Reads and checks the updater's command file, an encrypted text of key=value lines naming the
 * software, server, download addresses and the modules to update. Load calls Verify, which reads
 * the file's bytes, and VerifyBytes, which decrypts them, collects the known keys and refuses the
 * file when its MD5 line or its id token does not match. Only an accepted result goes on to
 * ResolveModules, which looks for each module through the probe given to the constructor and
 * builds the table rows and the missing-modules message. Refusals carry a user message ending in
 * the application title; failures carry an error phrase and description.
 */
#include "untCommandFile.h"

#include "untListOps.h"
#include "untMD5Crypt.h"
#include "untTextLines.h"

#include "platform/TextEncoding.h"
#include "untVantaCrypt.h"

#include "platform/Paths.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vu {
namespace {

// Error texts of the reading, after its phrase.
const QString kErrNotBoolean = QStringLiteral("'%1' non è un valore booleano valido");
const QString kErrTooLarge = QStringLiteral("file di comando troppo grande");

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A number as a Boolean: digits with an optional sign, fraction and exponent.
bool TryReadNumber(const QString& str, bool& fNonZero)
{
    // Accepts an optional sign, digits with at most one point, then an optional exponent, and
    // nothing more: 1, -0.5, .5, 3. and 2e+3 pass, while ., 1e, 0x1 and 1 with a trailing space
    // fail. Any non-zero digit before the exponent sets fNonZero, so 0.0 and 0e5 read as false.
    qsizetype i = 0;
    if (i < str.size() && (str[i] == u'+' || str[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    fNonZero = false;
    for (bool fFraction = false; i < str.size(); ++i) {
        if (IsAsciiDigit(str[i])) {
            ++digits;
            fNonZero = fNonZero || str[i] != u'0';
        } else if (str[i] == u'.' && !fFraction) {
            fFraction = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < str.size() && (str[i] == u'e' || str[i] == u'E')) {
        ++i;
        if (i < str.size() && (str[i] == u'+' || str[i] == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < str.size() && IsAsciiDigit(str[i]))
            ++i;
        if (i == expStart)
            return false;
    }
    return i == str.size();
}

// n counts from 1; a missing field gives an empty string, present ones are trimmed.
QString SplitField(const QStringList& fields, int n) { return n <= fields.size() ? Trim(fields[n - 1]) : QString(); }

} // namespace

// Seven columns: local path, local version, three empty ones, download address, and the suite flag
// as yes or no.
QStringList TModuleRow::SubItems() const
{
    return {strLocalPath,         strLocalVersion, QString(), QString(), QString(), recModule.strDownloadUrl,
            BoolToYesNo(fIsSuite)};
}

TCommandFile::TCommandFile(QString strAppTitle, TModuleProbe probe)
    : m_strAppTitle(std::move(strAppTitle)), m_probe(std::move(probe))
{
}

TCommandFileResult TCommandFile::Refusal(TCommandFileOutcome outcome, const QString& strMsg) const
{
    TCommandFileResult result;
    result.outcome = outcome;
    result.strMessage = strMsg + kCrLf + kMsgCannotUse + m_strAppTitle + u'.';
    result.intStyle = kStyleError;
    return result;
}

TCommandFileResult TCommandFile::Failure(const QString& strErrDescr)
{
    TCommandFileResult result;
    result.outcome = TCommandFileOutcome::Error;
    result.strErrPhrase = kLoadPhrase;
    result.strErrDescr = strErrDescr;
    return result;
}

TCommandFileResult TCommandFile::Load(const QString& strCommandFile) const
{
    TCommandFileResult result = Verify(strCommandFile);
    // Modules are looked up on disk only for an accepted file.
    if (result.Accepted())
        ResolveModules(result);
    return result;
}

TCommandFileResult TCommandFile::Verify(const QString& strCommandFile) const
{
    // A folder, FIFO or device of that name is no command file, and is never opened.
    if (!IsRegularFile(strCommandFile))
        return Refusal(TCommandFileOutcome::NotFound, kMsgNotFound);
    try {
        QFile file(strCommandFile);
        if (!file.open(QIODevice::ReadOnly))
            return Failure(file.errorString());
        const QByteArray bytes = file.readAll();
        // readAll reports no error itself, so the device's error state is checked after it.
        if (file.error() != QFileDevice::NoError)
            return Failure(file.errorString());
        return VerifyBytes(bytes);
    } catch (const std::exception& e) {
        return Failure(QString::fromLocal8Bit(e.what()));
    }
}

TCommandFileResult TCommandFile::VerifyBytes(const QByteArray& bytes) const
{
    try {
        // The file text is split into lines and joined again before decryption; its length goes to
        // DecryptText as a qint32, hence the size limit.
        const QString strCrypted = ListText(platform::SplitTextLines(DecodeListText(bytes)));
        if (strCrypted.size() > std::numeric_limits<qint32>::max())
            return Failure(kErrTooLarge);
        const TVantaCrypt objCrypt(false, false);
        TCommandFileResult parsed;
        parsed.slLines = platform::SplitTextLines(objCrypt.DecryptText(strCrypted, qint32(strCrypted.size())));

        QString strMD5Value;
        QString strIdValue;
        // Keys are matched by prefix and tested independently, so one line can set several values,
        // and a later line with the same key overwrites an earlier one.
        for (const QString& strLine : std::as_const(parsed.slLines)) {
            if (LineHasKey(strLine, kKeyMD5Signature))
                strMD5Value = KeyValue(strLine);
            if (LineHasKey(strLine, kKeyIdSignature))
                strIdValue = KeyValue(strLine);
            if (LineHasKey(strLine, kKeySoftwareName))
                parsed.strSoftwareName = KeyValue(strLine);
            if (LineHasKey(strLine, kKeyServerName))
                parsed.strServer = KeyValue(strLine);
            if (LineHasKey(strLine, kKeyDefFileUrl))
                parsed.strDefFileUrl = ApplyAddressRule(KeyValue(strLine));
            if (LineHasKey(strLine, kKeySuiteFull))
                parsed.strUrlSuiteFull = ApplyAddressRule(KeyValue(strLine));
            if (LineHasKey(strLine, kKeySuiteUpgrade))
                parsed.strUrlSuiteUpgrade = ApplyAddressRule(KeyValue(strLine));
            if (LineHasKey(strLine, kKeyModule)) {
                TModuleLine module;
                module.recModule = SplitModuleValue(KeyValue(strLine));
                // One module with an unreadable suite flag fails the whole file, before the digest
                // is checked.
                if (!TryReadBoolean(module.recModule.strIsSuite, module.fIsSuite))
                    return Failure(kErrNotBoolean.arg(module.recModule.strIsSuite));
                parsed.modules.append(module);
            }
        }

        // Every checksum line leaves the digested text, wherever it stands.
        QStringList slDigested = parsed.slLines;
        RemoveAllStringsFromList(slDigested, kKeyMD5Signature);
        // The digest is checked before the id token, so a file failing both is refused for its
        // digest.
        if (MD5String(ListText(slDigested)) != strMD5Value)
            return Refusal(TCommandFileOutcome::BadDigest, kMsgBadDigest);
        if (strIdValue != kIdToken)
            return Refusal(TCommandFileOutcome::BadToken, kMsgBadToken);
        parsed.outcome = TCommandFileOutcome::Accepted;
        return parsed;
    } catch (const std::exception& e) {
        return Failure(QString::fromLocal8Bit(e.what()));
    }
}

// Each module keeps its listed path when the probe finds a file there; otherwise the first
// fallback the probe finds replaces it. The version is read from the final path even when nothing
// was found. Each missing module adds a line with its name and path, and a non-empty list fills
// the missing title and text.
void TCommandFile::ResolveModules(TCommandFileResult& result) const
{
    try {
        result.rows.clear();
        result.strMissingModules.clear();
        for (const TModuleLine& module : std::as_const(result.modules)) {
            TModuleRow row;
            row.recModule = module.recModule;
            row.fIsSuite = module.fIsSuite;
            row.strLocalPath = module.recModule.strLocalPath;
            row.fFound = m_probe.fnIsFile(row.strLocalPath);
            if (!row.fFound) {
                for (const QString& strPath : ModuleFallbackPaths(row.strLocalPath, module.recModule.strName)) {
                    if (m_probe.fnIsFile(strPath)) {
                        row.strLocalPath = strPath;
                        row.fFound = true;
                        break;
                    }
                }
            }
            row.strLocalVersion = Trim(GetLocalFileVersion(row.strLocalPath, m_probe));
            if (!row.fFound)
                result.strMissingModules +=
                    module.recModule.strName + QStringLiteral(" [") + row.strLocalPath + QStringLiteral("]") + kCrLf;
            result.rows.append(row);
        }
        if (!Trim(result.strMissingModules).isEmpty()) {
            result.strMissingTitle = m_strAppTitle + QStringLiteral(" - ") + kMissingTitle;
            result.strMissingText = kMissingHead + kCrLf + kCrLf + result.strMissingModules + kCrLf +
                                    kMissingNewInstall + u'"' + result.strSoftwareName + u'"' + kMissingMaySolve;
        }
    } catch (const std::exception& e) {
        // On an exception everything but the decrypted lines is replaced by the failure.
        const QStringList slLines = result.slLines;
        result = Failure(QString::fromLocal8Bit(e.what()));
        result.slLines = slLines;
    }
}

QString CommandFilePath(const QString& strProgramFolder)
{
    return strProgramFolder + platform::kPathSep + kCommandFileName;
}

// A case-sensitive prefix test, so a key that begins a longer key also matches that key's lines.
bool LineHasKey(const QString& strLine, const QString& strKey) { return strLine.startsWith(strKey); }

QString KeyValue(const QString& strLine)
{
    // The value is everything after the first '=', trimmed: a=b=c gives b=c, and no '=' gives an
    // empty string.
    const qsizetype eq = strLine.indexOf(u'=');
    return eq < 0 ? QString() : Trim(strLine.mid(eq + 1));
}

QString ApplyAddressRule(const QString& strAddress)
{
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then "://".
    // "host:8080/x" has none.
    qsizetype i = 0;
    if (!strAddress.isEmpty() && IsAsciiLetter(strAddress[0])) {
        i = 1;
        while (i < strAddress.size() && (IsAsciiLetter(strAddress[i]) || IsAsciiDigit(strAddress[i]) ||
                                         strAddress[i] == u'+' || strAddress[i] == u'-' || strAddress[i] == u'.'))
            ++i;
        const QStringView rest = QStringView(strAddress).mid(i);
        if (rest.startsWith(u"://"))
            return strAddress;
        // "scheme:" without "//" (file:/x, data:x), unless what follows is a port.
        if (rest.startsWith(u':')) {
            QStringView port = rest.mid(1);
            const qsizetype slash = port.indexOf(u'/');
            if (slash >= 0)
                port = port.left(slash);
            if (port.isEmpty() || !std::all_of(port.cbegin(), port.cend(), IsAsciiDigit))
                return strAddress;
        }
    }
    return QStringLiteral("http://") + strAddress;
}

// True and False match in any case; anything else must be a number, read as true when non-zero, so
// yes fails and 2 reads true.
bool TryReadBoolean(const QString& strValue, bool& fValue)
{
    if (strValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        fValue = true;
        return true;
    }
    if (strValue.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        fValue = false;
        return true;
    }
    return TryReadNumber(strValue, fValue);
}

TModuleRecord SplitModuleValue(const QString& strValue)
{
    // Fields are split at '|'; the first four are used, extra ones ignored and absent ones empty.
    const QStringList fields = strValue.split(u'|');
    return {SplitField(fields, 1), SplitField(fields, 2), SplitField(fields, 3), SplitField(fields, 4)};
}

// The folder is everything up to the last path boundary, separator included, and the stem is the
// file name's first strName.size() characters. For folder F, file ToolX_v2 and name ToolX, the
// candidates are F ToolX, F ToolX_ITA and F ToolX_ENG, each with the executable suffix.
QStringList ModuleFallbackPaths(const QString& strLocalPath, const QString& strName)
{
    qsizetype cut = strLocalPath.size();
    while (cut > 0 && !platform::IsPathBoundary(strLocalPath[cut - 1]))
        --cut;
    const QString strFolder = strLocalPath.left(cut);
    const QString strStem = strLocalPath.mid(cut).left(strName.size());
    return {strFolder + strName + platform::kExeSuffix,
            strFolder + strStem + QStringLiteral("_ITA") + platform::kExeSuffix,
            strFolder + strStem + QStringLiteral("_ENG") + platform::kExeSuffix};
}

QString ExtractUrlFileName(const QString& strUrl)
{
    // An address without '/', or ending in one, gives an empty name.
    const qsizetype slash = strUrl.lastIndexOf(u'/');
    return slash < 0 ? QString() : strUrl.mid(slash + 1);
}

bool IsHttpAddress(const QString& strAddress)
{
    return strAddress.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           strAddress.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool IsDownloadFileName(const QString& strName)
{
    if (strName.isEmpty() || strName == u"." || strName == u"..")
        return false;
    return std::none_of(strName.cbegin(), strName.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString BoolToYesNo(bool f) { return f ? kYes : kNo; }

} // namespace vu
