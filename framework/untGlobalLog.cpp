// The message log and the program's version texts.
#include "untGlobal.h"

#include "untAppVersion.h"
#include "untConfig.h"

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Returns true for an empty string. It tests each UTF-16 code unit against 0x80, so a line that
// passes can be written with toLatin1 byte for byte.
bool IsAscii(const QString& str)
{
    return std::all_of(str.begin(), str.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Walks the UTF-16 code units. A high surrogate must be followed by a low one, and the pair is
// then skipped as a whole. A high surrogate at the end of the string, or a low surrogate with no
// high one before it, makes the result true; for example, a string ending in a single high
// surrogate returns true.
bool HasLoneSurrogate(const QString& str)
{
    for (qsizetype i = 0; i < str.size(); ++i) {
        if (str[i].isHighSurrogate()) {
            if (i + 1 >= str.size() || !str[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (str[i].isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// Every file failure in this file goes through here, so callers never continue after it. The
// thrown platform::Error carries the device's own error text.
[[noreturn]] void RaiseFileError(const QFileDevice& file)
{
    throw platform::Error(file.errorString());
}

// Opens in append mode, which also creates a missing file. A short write or a failed flush throws
// rather than leaving a partial line unreported.
void AppendBytes(const QString& strFile, const QByteArray& bytes)
{
    QFile file(strFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        RaiseFileError(file);
    if (file.write(bytes) != bytes.size() || !file.flush())
        RaiseFileError(file);
}

// Appends one line by the log's encoding rule: a file without a byte-order
// mark stays narrow while it holds only ASCII; the first other line turns it
// into UTF-8 with a mark, written beside it and renamed into place.
void AppendLogLine(const QString& strFile, const QString& strLine)
{
    // Only the first three bytes are read, enough to compare with the mark. A missing file leaves
    // head empty, so it takes the narrow path below.
    QFile existing(strFile);
    QByteArray head;
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            RaiseFileError(existing);
        head = existing.read(3);
        existing.close();
    }
    if (head.startsWith(platform::kUtf8Bom)) {
        AppendBytes(strFile, strLine.toUtf8());
        return;
    }
    if (IsAscii(strLine)) {
        AppendBytes(strFile, strLine.toLatin1());
        return;
    }
    // The whole old content is read only here, once a non-ASCII line forces the conversion.
    QByteArray old;
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            RaiseFileError(existing);
        old = existing.readAll();
        existing.close();
    }
    // QSaveFile writes to a separate file and replaces the log only on commit, so a failed
    // conversion leaves the old log as it was.
    QSaveFile converted(strFile);
    if (!converted.open(QIODevice::WriteOnly))
        RaiseFileError(converted);
    converted.write(platform::kUtf8Bom);
    // The old narrow bytes are decoded and then re-encoded as UTF-8 after the mark, so the earlier
    // lines keep their text.
    converted.write(platform::DecodeNarrow(old).toUtf8());
    converted.write(strLine.toUtf8());
    if (!converted.commit())
        RaiseFileError(converted);
}

} // namespace

// Any std::exception is caught and passed to ReportError instead of reaching the caller. The
// WritingLogScope object lives for the whole call.
void TGlobal::LogToFile(QString strTextToLog, QString fnFile)
{
    WritingLogScope writing(*this);
    try {
        QString strTarget = fnFile;
        // A blank target falls back to the configured log file. With no config, or a blank
        // configured name, nothing is logged.
        if (txt::Trim(strTarget).isEmpty())
            strTarget = objAppConfig ? objAppConfig->LogFile() : QString();
        if (txt::Trim(strTarget).isEmpty())
            return;
        // The folder is the text up to and including the last separator.
        const QString strFolder = strTarget.left(strTarget.lastIndexOf(platform::kPathSep) + 1);
        if (!QFileInfo(strFolder).isDir()) {
            EnMsgBox(QStringLiteral("Impossible to create log file, path not existant ") + txt::Quoted(strFolder) +
                         u'.',
                     AppTitle(), mb::Warning);
            return;
        }
        const QString strPrefix = Formats().FormatDateTime(Clock().Now()) + QStringLiteral(" > ") + AppTitle() +
                                  u' ' + GetAppVersion(true) + QStringLiteral("        >        ");
        // The marker "$writeln$" is replaced by a rule of 106 dashes.
        if (strTextToLog == QLatin1String("$writeln$"))
            strTextToLog = QString(106, u'-');
        // Every line ends with CRLF, whatever the platform.
        QString strLine = strPrefix + strTextToLog + QStringLiteral("\r\n");
        // An unpaired surrogate has no valid UTF-8 form, so the text is swapped for a fixed notice
        // while the prefix is kept.
        if (HasLoneSurrogate(strLine))
            strLine = strPrefix +
                      QStringLiteral("[!!!] EncodingError exception raised [!!!] --> text to log is not standard UTF-8") +
                      QStringLiteral("\r\n");
        AppendLogLine(strTarget, strLine);
    } catch (const std::exception& e) {
        ReportError(QStringLiteral("writing debug log file"), ExceptionText(e));
    }
}

// Minor and release are joined without a dot. For example, major 2, minor 1, release 3 and build
// 45 give "2.13_B.45" in short form and "v2.13_B (build 45)" in long form.
QString TGlobal::GetAppVersion(bool fShort)
{
    TVersionInfo ver(Folders().ProgramFile());
    const QString strMajor = ver.MajorNumber();
    const QString strMinor = ver.MinorNumber();
    const QString strRelease = ver.ReleaseNumber();
    const QString strBuild = ver.BuildNumber();
    if (fShort)
        return strMajor + u'.' + strMinor + strRelease + QStringLiteral("_B") + u'.' + strBuild;
    return u'v' + strMajor + u'.' + strMinor + strRelease + QStringLiteral("_B") + QStringLiteral(" (build ") +
           strBuild + u')';
}
