// The icons of programs from their desktop entries.
#include "platform/DesktopEntries.h"
#include "platform/Paths.h"

#include "RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace platform {
namespace {

// $XDG_DATA_HOME, then each folder of $XDG_DATA_DIRS; relative paths are
// ignored, as the base-directory rules ask.
QStringList DataFolders()
{
    QStringList folders;
    const QString strHome = qEnvironmentVariable("XDG_DATA_HOME");
    folders << (IsAbsolutePath(strHome) ? QDir::cleanPath(strHome)
                                        : QDir::homePath() + QStringLiteral("/.local/share"));
    QString strDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (strDirs.isEmpty())
        strDirs = QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString& strDir : strDirs.split(u':', Qt::SkipEmptyParts)) {
        if (IsAbsolutePath(strDir))
            folders << QDir::cleanPath(strDir);
    }
    folders.removeDuplicates();
    return folders;
}

// The escapes of a string value: \s \n \t \r and \\.
QString Unescape(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 >= value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            // Not a string escape: left to the quoting rules of Exec=.
            out += u'\\';
            out += value[i];
            break;
        }
    }
    return out;
}

// The [Desktop Entry] group of a file, its keys without a locale. Line by
// line, so memory follows what is kept, up to the group's end and the cap.
QHash<QString, QString> ReadDesktopGroup(const QString& strFile)
{
    QHash<QString, QString> keys;
    QFile file;
    if (!OpenRegularFile(file, strFile))
        return keys;
    bool fInGroup = false;
    // False once the group has ended.
    const auto takeLine = [&](const QByteArray& raw) {
        const QString strLine = QString::fromUtf8(raw).trimmed();
        if (strLine.isEmpty() || strLine.startsWith(u'#'))
            return true;
        if (strLine.startsWith(u'[')) {
            if (fInGroup)
                return false;
            fInGroup = strLine == QLatin1String("[Desktop Entry]");
            return true;
        }
        const qsizetype eq = strLine.indexOf(u'=');
        if (!fInGroup || eq <= 0)
            return true;
        const QString strKey = strLine.left(eq).trimmed();
        if (strKey.contains(u'[') || keys.contains(strKey))
            return true;
        // Longer than any path can be: the entry gives nothing by that key,
        // and the index keeps no such value for the program's lifetime.
        const QString strValue = strLine.mid(eq + 1).trimmed();
        keys.insert(strKey, strValue.size() > kMaxDesktopValueBytes ||
                                    strValue.toUtf8().size() > kMaxDesktopValueBytes
                                ? QString()
                                : strValue);
        return true;
    };
    // A line longer than the chunk is gathered piece by piece; one that the
    // cap cuts is not the line the file holds, and is dropped.
    char chunk[4096];
    QByteArray line;
    for (qint64 read = 0; read < kMaxDesktopFileBytes;) {
        const qint64 got = file.readLine(chunk, std::min<qint64>(sizeof chunk, kMaxDesktopFileBytes - read + 1));
        if (got <= 0)
            break;
        read += got;
        line.append(chunk, got);
        if (!line.endsWith('\n') && !file.atEnd())
            continue;
        if (!takeLine(line))
            break;
        line.clear();
    }
    return keys;
}

// The words of an Exec= value with its escapes and quoting undone; a word of
// field codes alone is no word.
QStringList ExecWords(const QString& strExec)
{
    const QString strValue = Unescape(strExec);
    QStringList words;
    QString strWord;
    bool fInWord = false;
    bool fQuoted = false;
    const auto endWord = [&] {
        if (fInWord && !strWord.isEmpty())
            words << strWord;
        strWord.clear();
        fInWord = false;
    };
    for (qsizetype i = 0; i < strValue.size(); ++i) {
        const QChar c = strValue[i];
        if (fQuoted) {
            if (c == u'"')
                fQuoted = false;
            else if (c == u'\\' && i + 1 < strValue.size() && QStringView(u"\"`$\\").contains(strValue[i + 1]))
                strWord += strValue[++i];
            else
                strWord += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            endWord();
        } else if (c == u'"') {
            fQuoted = fInWord = true;
        } else if (c == u'%' && i + 1 < strValue.size()) {
            if (strValue[++i] == u'%')
                strWord += u'%';
            fInWord = true;
        } else {
            strWord += c;
            fInWord = true;
        }
    }
    endWord();
    return words;
}

// The program that `env` runs in its words (those after "env"): past its
// options, the arguments of those that take one, and NAME=value words.
QString ProgramAfterEnv(const QStringList& words)
{
    bool fOptions = true;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& strWord = words[i];
        if (fOptions && strWord == QLatin1String("--")) {
            fOptions = false;
        } else if (fOptions && strWord.startsWith(u'-')) {
            // -S "prog args": the program is the first word of the string.
            const bool fSplit = strWord.startsWith(QLatin1String("-S")) ||
                                strWord.startsWith(QLatin1String("--split-string"));
            QString strArg;
            if (strWord == QLatin1String("-S") || strWord == QLatin1String("--split-string"))
                strArg = words.value(++i);
            else if (fSplit)
                strArg = strWord.startsWith(QLatin1String("-S")) ? strWord.mid(2) : strWord.section(u'=', 1);
            else if (strWord == QLatin1String("-u") || strWord == QLatin1String("-C") ||
                     strWord == QLatin1String("--unset") || strWord == QLatin1String("--chdir"))
                ++i;
            if (fSplit)
                return strArg.section(u' ', 0, 0, QString::SectionSkipEmpty);
        } else if (!strWord.contains(u'=')) {
            return strWord;
        }
    }
    return {};
}

// The canonical path of a program: of the file a path names (itself when it
// is gone), or of a bare name found on PATH; empty for anything else.
QString ProgramPath(const QString& strWord)
{
    QString strPath;
    if (IsAbsolutePath(strWord))
        strPath = strWord;
    else if (!strWord.isEmpty() && !strWord.contains(u'/'))
        strPath = QStandardPaths::findExecutable(strWord);
    if (strPath.isEmpty())
        return {};
    const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
    return strCanonical.isEmpty() ? QDir::cleanPath(strPath) : strCanonical;
}

// The program an entry is matched by; none for a launcher, whose windows
// belong to the programs it runs.
QString MatchedProgram(const QString& strWord)
{
    return IsLauncherProgram(strWord) ? QString() : ProgramPath(strWord);
}

} // namespace

QString DesktopExecProgram(const QString& strExec)
{
    const QStringList words = ExecWords(strExec);
    if (words.isEmpty())
        return {};
    return QFileInfo(words.first()).fileName() == QLatin1String("env") ? ProgramAfterEnv(words.mid(1))
                                                                      : words.first();
}

bool IsLauncherProgram(const QString& strProgram)
{
    // Plain arrays, no static object with a destructor: the index thread
    // reads them, and Qt's exit(1) at a lost display runs static teardown
    // under it. Stems that come with a version (python3.11, perl5.36, lua5.4 ...).
    static constexpr std::string_view kVersioned[] = {"python", "pypy", "perl", "ruby",  "php",      "lua", "luajit",
                                                      "tclsh",  "wish", "node", "java",  "electron", "mono", "pwsh"};
    static constexpr std::string_view kNames[] = {
        "sh",           "bash",        "dash",       "zsh",         "ksh",          "mksh",
        "csh",          "tcsh",        "fish",       "busybox",     "env",          "nodejs",
        "javaw",        "wine",        "wine64",     "wine-stable", "flatpak",      "snap",
        "dotnet",       "gjs",         "sudo",       "doas",        "pkexec",       "su",
        "xdg-open",     "exo-open",    "gtk-launch", "gio",         "kde-open",     "kde-open5",
        "kioclient",    "kioclient5",  "nice",       "ionice",      "nohup",        "setsid",
        "stdbuf",       "timeout",     "taskset",    "firejail",    "bwrap",        "systemd-run",
        "gamemoderun",  "prime-run",   "optirun",    "primusrun",   "torsocks",     "proxychains",
        "proxychains4", "dbus-launch", "dbus-run-session", "appimage-run", "steam-run"};
    const QByteArray name = QFileInfo(strProgram).fileName().toUtf8();
    const std::string_view view(name.constData(), size_t(name.size()));
    if (std::find(std::begin(kNames), std::end(kNames), view) != std::end(kNames))
        return true;
    const size_t stem = view.find_last_not_of("0123456789.") + 1;
    return std::find(std::begin(kVersioned), std::end(kVersioned), view.substr(0, stem)) != std::end(kVersioned);
}

DesktopEntryIndex::DesktopEntryIndex(std::stop_token stop)
{
    QSet<QString> seenIds;
    for (const QString& strData : DataFolders()) {
        const QString strApps = strData + QStringLiteral("/applications");
        QStringList files;
        QDirIterator it(strApps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& strFile : files) {
            if (stop.stop_requested())
                return;
            // The desktop-file id: the path below applications/ with "-" for "/".
            QString strId = strFile.mid(strApps.size() + 1);
            strId.replace(u'/', u'-');
            if (seenIds.contains(strId))
                continue;
            seenIds.insert(strId);
            const QHash<QString, QString> keys = ReadDesktopGroup(strFile);
            const QString strIcon = Unescape(keys.value(QStringLiteral("Icon")));
            // A relative icon is a theme name: a path would reach outside the theme.
            if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
                keys.value(QStringLiteral("Hidden")) == QLatin1String("true") || strIcon.isEmpty() ||
                (!IsAbsolutePath(strIcon) && strIcon.contains(u'/')))
                continue;
            m_entries.push_back({MatchedProgram(DesktopExecProgram(keys.value(QStringLiteral("Exec")))),
                                 MatchedProgram(Unescape(keys.value(QStringLiteral("TryExec")))),
                                 Unescape(keys.value(QStringLiteral("StartupWMClass"))), strIcon});
        }
    }
}

QString DesktopEntryIndex::IconName(const QString& strProgram) const
{
    const QString strPath = ProgramPath(strProgram);
    if (!strPath.isEmpty()) {
        const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry& e) {
            return e.strExec == strPath || e.strTryExec == strPath;
        });
        if (it != m_entries.cend())
            return it->strIcon;
    }
    // The window class is the program's name by custom, often with a capital.
    const QString strName = QFileInfo(strProgram).fileName();
    if (strName.isEmpty())
        return {};
    const auto it = std::find_if(m_entries.cbegin(), m_entries.cend(), [&](const Entry& e) {
        return e.strWmClass.compare(strName, Qt::CaseInsensitive) == 0;
    });
    return it != m_entries.cend() ? it->strIcon : QString();
}

QStringList DesktopEntryIndex::IconThemeFolders()
{
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString& strData : DataFolders())
        folders << strData + QStringLiteral("/icons");
    return folders;
}

QStringList DesktopEntryIndex::PixmapFolders()
{
    QStringList folders;
    for (const QString& strData : DataFolders())
        folders << strData + QStringLiteral("/pixmaps");
    return folders;
}

} // namespace platform
