/*
 * Reads and writes the settings file, which holds sections opened by a ">Name" line and closed by
 * a "<" line, with "key = value" entries between them. The constructor fills the tables of section
 * and key names. InitVarsAfterConstruction must then run before Load or Save, because it computes
 * strConfigFile. ReadConfigFile reads only the General, Paths and Confirmations sections into the
 * public fields, and ConfigText rebuilds the whole file from those fields for WriteConfigFile.
 * UseCustomTheme switches between the plain style and strDefThemeName, which SetDefThemeName
 * records.
 */
#include "untConfig.h"

#include "StyleManager.h"
#include "untGlobal.h"
#include "untSpecialPaths.h"

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// These values are compared with the indices that GetSectionIndex and GetParameterIndex find in
// vetConfigSections and vetConfigParameters. They must follow the order of the names in those
// lists.
enum Section { General = 0, Exclusions = 1, Paths = 2, GraphicUserInterface = 3, Confirmations = 4 };
enum Key {
    ShowVersion = 0,
    CheckUpdatesOnStartup = 1,
    MakeBackupCopy = 2,
    ConfirmExit = 3,
    AlwaysOnTop = 4,
    UseSkinnedGUI = 5,
    PathNotepad = 6,
    CheckDBIntegrity = 7
};

// "True" and "False" in any case, or a number: zero is False.
bool ToBool(const QString& strValue)
{
    // For example, "TRUE" gives true, "0" gives false, "2.5" gives true, and "abc" throws.
    if (strValue.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (strValue.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // "nan" and "inf" read as numbers, but they are no count of anything.
    if (const auto number = objGlobal->Formats().ParseNumber(strValue); number && std::isfinite(*number))
        return *number != 0;
    // The throw reaches ReadConfigFile's catch, which stops the read; fields set from earlier
    // lines keep their new values.
    throw platform::Error(QStringLiteral("'%1' is not a valid boolean value").arg(strValue));
}

// For example, "ab\0cd" gives "ab"; a string without NUL is returned whole.
QString UpToNul(const QString& str)
{
    const qsizetype nul = str.indexOf(QChar(u'\0'));
    return nul < 0 ? str : str.left(nul);
}

// Writes the spelling that ToBool reads back.
QString BoolText(bool f)
{
    return f ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

TConfig::TConfig()
{
    // Built inside the global object's constructor: objGlobal is not set yet.
    GlobalBase().Guarded(
        [] { return QStringLiteral("durante l'inizializzazione del file di configurazione applicazione"); }, [] {},
        [&] {
            // ReadConfigFile dereferences this object to parse the lines.
            objVantaFile = std::make_unique<TVantaFiles>();
            vetConfigSections = {QStringLiteral(">General"), QStringLiteral(">Exclusions"), QStringLiteral(">Paths"),
                                 QStringLiteral(">GraphicUserInterface"), QStringLiteral(">Confirmations")};
            vetConfigParameters = {QStringLiteral("ShowVersion"),    QStringLiteral("CheckUpdatesOnStartup"),
                                   QStringLiteral("MakeBackupCopy"), QStringLiteral("ConfirmExit"),
                                   QStringLiteral("AlwaysOnTop"),    QStringLiteral("UseSkinnedGUI"),
                                   QStringLiteral("PathNotepad"),    QStringLiteral("CheckDBIntegrity")};
            // Stays the plain style until SetDefThemeName records the active one.
            strDefThemeName = TStyleManager::kPlainStyle;
        });
}

TConfig::~TConfig() = default;

void TConfig::InitVarsAfterConstruction()
{
    objGlobal->Guarded(
        [] {
            return QStringLiteral(
                "durante l'inizializzazioni delle variabili di configurazione dopo la creazione dell'oggetto");
        },
        [] {},
        [&] {
            const QChar sep = platform::kPathSep;
            // With application-data folder D and title T, the folder is D, the separator, then T.
            strConfigFolder = objGlobal->objSysPaths->PathApplicationData() + sep + objGlobal->AppTitle();
            // A missing folder is created together with any missing parents before the file paths
            // below are built in it.
            if (!QFileInfo(strConfigFolder).isDir())
                objGlobal->MakeTreeFolder(strConfigFolder, true);
            strConfigFile = strConfigFolder + sep + QStringLiteral("config.dat");
            strLogFile = strConfigFolder + sep + QStringLiteral("HVN_AppMessage.log");
            // This is only the default; a PathNotepad entry read by Load replaces it.
            strPathNotepad = objGlobal->objSysPaths->PathWindows() + sep + platform::kDefaultTextEditorName;
        });
}

bool TConfig::Load()
{
    return ReadConfigFile(strConfigFile);
}

// Only the source changes: Save still writes strConfigFile.
bool TConfig::LoadFrom(QString strFile)
{
    return ReadConfigFile(strFile);
}

bool TConfig::Save()
{
    return WriteConfigFile(strConfigFile);
}

bool TConfig::ReadConfigFile(const QString& strFile)
{
    // A missing file returns false without a report, so the fields keep their defaults.
    if (!QFileInfo(strFile).isFile())
        return false;
    TWaitCursor cursor;
    try {
        QFile file(strFile);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::Error(file.errorString());
        // The whole file is decoded and split up front, so it is closed before any parsing.
        const QStringList lines = platform::SplitTextLines(platform::DecodeText(file.readAll()));
        file.close();
        const qsizetype intCount = lines.size();

        TVantaFiles& vf = *objVantaFile;
        qsizetype i = 0;
        while (i < intCount) {
            // Runs once per line, so a long file does not freeze the window.
            objGlobal->ProcessMessages();
            const QString& strLine = lines[i++];
            if (!vf.IsValidLine(strLine))
                continue;
            const qint32 intSection = vf.GetSectionIndex(vetConfigSections, strLine);
            // Exclusions, GraphicUserInterface and unknown headers are skipped here, and the outer
            // loop then steps over their entries one line at a time.
            if (intSection != General && intSection != Paths && intSection != Confirmations)
                continue;
            // The section runs up to its closing line, or to the end of the file.
            while (i < intCount) {
                // A line ends at its first NUL, as the line reader reads it.
                const QString strEntry = UpToNul(lines[i++]);
                // The "<" line closes the section; it has already been consumed, so the outer loop
                // resumes after it.
                if (vf.GetFirstChar(strEntry) == QLatin1String("<"))
                    break;
                if (!vf.IsValidLine(strEntry))
                    continue;
                // The key is the text before the first "=".
                const qint32 intKey = vf.GetParameterIndex(vetConfigParameters, vf.SplitLine(strEntry, 1, u'='));
                if (intSection == General) {
                    // Keys not in this list resolve to nullptr and are ignored. For example,
                    // "AlwaysOnTop = false" clears fAlwaysOnTop.
                    bool* pFlag = intKey == ShowVersion             ? &fShowVersion
                                  : intKey == CheckUpdatesOnStartup ? &fAutoCheckUpdates
                                  : intKey == MakeBackupCopy        ? &fMakeBackupCopy
                                  : intKey == AlwaysOnTop           ? &fAlwaysOnTop
                                  : intKey == UseSkinnedGUI         ? &fUseThemes
                                  : intKey == CheckDBIntegrity      ? &fCheckDBIntegrity
                                                                    : nullptr;
                    if (pFlag)
                        *pFlag = ToBool(vf.SplitLine(strEntry, 2, u'='));
                } else if (intSection == Paths && intKey == PathNotepad) {
                    // A path may hold "=": the value is all that follows the first one;
                    // a key without "=" has no value.
                    const qsizetype intEq = strEntry.indexOf(u'=');
                    // For example, "PathNotepad = C:\a=b.exe" yields "C:\a=b.exe".
                    const QString strValue = intEq < 0 ? QString() : txt::Trim(strEntry.mid(intEq + 1));
                    // The file's marker for an empty value becomes an empty string.
                    strPathNotepad = strValue == TVantaFiles::kEmptyValue ? QString() : strValue;
                } else if (intSection == Confirmations && intKey == ConfirmExit) {
                    fConfirmExit = ToBool(vf.SplitLine(strEntry, 2, u'='));
                }
            }
        }
        // Returns true even when the file held no known section.
        return true;
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("durante il caricamento del file di configurazione ") + strFile,
                               ExceptionText(e));
        return false;
    }
}

QString TConfig::ConfigText()
{
    // The rule is ";" followed by 94 "=" signs, 95 characters in all.
    const QString strRule = u';' + QString(94, u'=');
    // The key order here differs from vetConfigParameters, but reading matches keys by name.
    // Exclusions and GraphicUserInterface are written empty.
    const QStringList lines = {
        strRule,
        QStringLiteral("; File di configurazione ") + objGlobal->AppTitle() + u' ' + objGlobal->GetAppVersion(false),
        strRule,
        QString(),
        QString(),
        QStringLiteral(">General"),
        QStringLiteral("ShowVersion = ") + BoolText(fShowVersion),
        QStringLiteral("AlwaysOnTop = ") + BoolText(fAlwaysOnTop),
        QStringLiteral("CheckUpdatesOnStartup = ") + BoolText(fAutoCheckUpdates),
        QStringLiteral("MakeBackupCopy = ") + BoolText(fMakeBackupCopy),
        QStringLiteral("CheckDBIntegrity = ") + BoolText(fCheckDBIntegrity),
        QStringLiteral("UseSkinnedGUI = ") + BoolText(fUseThemes),
        QStringLiteral("<"),
        QString(),
        QStringLiteral(">Exclusions"),
        QStringLiteral("<"),
        QString(),
        QStringLiteral(">Paths"),
        // The file's text is saved up to its first NUL: one in the path must not cut the lines after it.
        QStringLiteral("PathNotepad = ") + UpToNul(strPathNotepad),
        QStringLiteral("<"),
        QString(),
        QStringLiteral(">GraphicUserInterface"),
        QStringLiteral("<"),
        QString(),
        QStringLiteral(">Confirmations"),
        QStringLiteral("ConfirmExit = ") + BoolText(fConfirmExit),
        QStringLiteral("<"),
        QString(),
    };
    QString strText;
    for (const QString& strLine : lines)
        strText += strLine + QStringLiteral("\r\n");
    return strText;
}

bool TConfig::WriteConfigFile(const QString& strFile)
{
    TWaitCursor cursor;
    try {
        // Success needs the save to report success and the file to exist afterwards.
        return objGlobal->SaveTxtFile(strFile, ConfigText(), false, true) && QFileInfo(strFile).isFile();
    } catch (const std::exception& e) {
        objGlobal->ReportError(QStringLiteral("durante il salvataggio delle opzioni sul file di configurazione"),
                               ExceptionText(e));
        return false;
    }
}

void TConfig::SetDefThemeName()
{
    objGlobal->Guarded(
        [] {
            return QStringLiteral("durante la memorizzazione del nome del tema di default per lo skinning della GUI");
        },
        [] {}, [&] { strDefThemeName = TStyleManager::ActiveStyleName(); });
}

void TConfig::UseCustomTheme(bool fValue)
{
    objGlobal->Guarded(
        [] { return QStringLiteral("durante l'attivazione/disattivazione del tema per lo skinning della GUI"); },
        [] {},
        [&] {
            // A blank stored name falls back to the plain style.
            if (txt::Trim(strDefThemeName).isEmpty())
                strDefThemeName = TStyleManager::kPlainStyle;
            const QString strActive = TStyleManager::ActiveStyleName();
            if (fValue) {
                // Turning styling on changes the style only from plain, so a non-plain style
                // already active is kept.
                if (strActive == TStyleManager::kPlainStyle) {
                    TStyleManager::TrySetStyle(strDefThemeName);
                    objGlobal->LogToFile(QStringLiteral("Cambio tema skinning GUI: ") + strDefThemeName);
                }
            } else if (!strActive.isEmpty() && strActive != TStyleManager::kPlainStyle) {
                TStyleManager::TrySetStyle(TStyleManager::kPlainStyle);
                objGlobal->LogToFile(QStringLiteral("Cambio tema skinning GUI: Windows"));
            }
        });
}

QString TConfig::AbsConfigFile() const
{
    const QString strDot = QStringLiteral(".") + platform::kPathSep;
    // Only a path beginning with "." plus the separator is relative here; any other path is
    // returned as is.
    if (!strConfigFile.startsWith(strDot))
        return strConfigFile;
    // For example, ".\config.dat" with current folder C:\x gives C:\x\config.dat. Trailing
    // separators are stripped first, so none is doubled.
    return objGlobal->ReplaceString(strConfigFile, strDot,
                                    objGlobal->RemoveFinalBackSlashes(QDir::currentPath()) + platform::kPathSep);
}
