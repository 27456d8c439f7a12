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

bool IsAscii(const QString& str)
{
    return std::all_of(str.begin(), str.end(), [](QChar c) { return c.unicode() < 0x80; });
}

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

[[noreturn]] void RaiseFileError(const QFileDevice& file)
{
    throw platform::Error(file.errorString());
}

QByteArray ReadAt(QFile& file, qint64 pos, qint64 size)
{
    if (!file.seek(pos))
        RaiseFileError(file);
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size)
        RaiseFileError(file);
    return bytes;
}

// Appends one line in the file's own encoding, opening the file once: a
// file without a byte-order mark stays narrow while it holds only ASCII;
// the first other line turns it into UTF-8 with a mark, written beside it
// and renamed into place. A last line left without its break gets one
// first, and in UTF-16 a torn last character its missing half, so the line
// starts on a character boundary. A new file is the user's alone.
void AppendLogLine(const QString& strFile, const QString& strLine)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        RaiseFileError(file);
    const qint64 intSize = file.size();
    const platform::TextMark mark = platform::TextMarkOf(ReadAt(file, 0, std::min<qint64>(intSize, 3)));
    const qint64 intData = intSize - platform::TextMarkSize(mark);
    const qint64 intTail = std::min<qint64>(intData, 2);
    const QByteArray tail = intTail > 0 ? ReadAt(file, intSize - intTail, intTail) : QByteArray();
    const QByteArray lead = platform::AppendLeadIn(tail, intData, mark);

    if (mark == platform::TextMark::None && !IsAscii(strLine)) {
        const QByteArray old = ReadAt(file, 0, intSize);
        file.close();
        // The saved file takes the mode of the one it replaces.
        QSaveFile converted(strFile);
        if (!converted.open(QIODevice::WriteOnly))
            RaiseFileError(converted);
        converted.write(platform::kUtf8Bom);
        converted.write(platform::DecodeNarrow(old).toUtf8());
        converted.write(lead);
        converted.write(strLine.toUtf8());
        if (!converted.commit())
            RaiseFileError(converted);
        return;
    }
    // ASCII is the same in every narrow encoding.
    const QByteArray bytes = lead + platform::EncodeForMark(strLine, mark);
    if (file.write(bytes) != bytes.size())
        RaiseFileError(file);
}

} // namespace

void TGlobal::LogToFile(QString strTextToLog, QString fnFile)
{
    WritingLogScope writing(*this);
    try {
        QString strTarget = fnFile;
        if (txt::Trim(strTarget).isEmpty())
            strTarget = objAppConfig ? objAppConfig->LogFile() : QString();
        if (txt::Trim(strTarget).isEmpty())
            return;
        const QString strFolder = strTarget.left(strTarget.lastIndexOf(platform::kPathSep) + 1);
        if (!QFileInfo(strFolder).isDir()) {
            EnMsgBox(QStringLiteral("Impossible to create log file, path not existant ") + txt::Quoted(strFolder) +
                         u'.',
                     AppTitle(), mb::Warning);
            return;
        }
        const QString strPrefix = Formats().FormatDateTime(Clock().Now()) + QStringLiteral(" > ") + AppTitle() +
                                  u' ' + GetAppVersion(true) + QStringLiteral("        >        ");
        if (strTextToLog == QLatin1String("$writeln$"))
            strTextToLog = QString(106, u'-');
        QString strLine = strPrefix + strTextToLog + QStringLiteral("\r\n");
        if (HasLoneSurrogate(strLine))
            strLine = strPrefix +
                      QStringLiteral("[!!!] EncodingError exception raised [!!!] --> text to log is not standard UTF-8") +
                      QStringLiteral("\r\n");
        AppendLogLine(strTarget, strLine);
    } catch (const std::exception& e) {
        ReportError(QStringLiteral("writing debug log file"), ExceptionText(e));
    }
}

QString TGlobal::GetAppVersion(bool fShort)
{
    // The program file does not change while it runs: every log entry need
    // not read its version block again.
    if (!m_fVersionRead) {
        TVersionInfo ver(Folders().ProgramFile());
        const QString strMajor = ver.MajorNumber();
        const QString strMinor = ver.MinorNumber();
        const QString strRelease = ver.ReleaseNumber();
        const QString strBuild = ver.BuildNumber();
        m_strShortVersion = strMajor + u'.' + strMinor + strRelease + QStringLiteral("_B") + u'.' + strBuild;
        m_strLongVersion = u'v' + strMajor + u'.' + strMinor + strRelease + QStringLiteral("_B") +
                           QStringLiteral(" (build ") + strBuild + u')';
        m_fVersionRead = true;
    }
    return fShort ? m_strShortVersion : m_strLongVersion;
}
