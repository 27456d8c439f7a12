// The command file VantaUpdater_command.dat, read without a window: the file
// is deciphered and verified first, and only an accepted file has its module
// files looked at. The window turns the result into rows and boxes.
#pragma once

#include "untLocalVersion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vu {

inline const QString kCommandFileName = QStringLiteral("VantaUpdater_command.dat");
inline const QString kIdToken = QStringLiteral("ID40612-QARNELWOPZZ-K71M");

inline const QString kKeyMD5Signature = QStringLiteral("MD5_SIGNATURE");
inline const QString kKeyIdSignature = QStringLiteral("ID_SIGNATURE");
inline const QString kKeySoftwareName = QStringLiteral("SOFTWARE_NAME");
inline const QString kKeyServerName = QStringLiteral("SERVER_NAME");
inline const QString kKeyDefFileUrl = QStringLiteral("VERSIGN_DEF_FILE_URL");
inline const QString kKeySuiteFull = QStringLiteral("SUITE_FULL");
inline const QString kKeySuiteUpgrade = QStringLiteral("SUITE_UPGRADE");
inline const QString kKeyModule = QStringLiteral("MODULE");

// The texts of the reading.
inline const QString kMsgNotFound = QStringLiteral("Il file di comando non è stato trovato.");
inline const QString kMsgBadDigest = QStringLiteral("Il file di comando è corrotto (hash MD5 errato).");
inline const QString kMsgBadToken =
    QStringLiteral("Il file di comando è corrotto oppure la sua firma è stata manomessa.");
inline const QString kMsgCannotUse = QStringLiteral("Non sarà possibile utilizzare ");
inline const QString kMissingTitle = QStringLiteral("Moduli mancanti");
inline const QString kMissingHead = QStringLiteral("I seguenti moduli non sono stati trovati: ");
inline const QString kMissingNewInstall = QStringLiteral("Una nuova installazione di ");
inline const QString kMissingMaySolve = QStringLiteral(" potrebbe risolvere il problema.");
inline const QString kLoadPhrase = QStringLiteral("durante il caricamento e la decriptazione del file di comando ");
inline const QString kYes = QStringLiteral("sì");
inline const QString kNo = QStringLiteral("no");

inline constexpr qint32 kStyleError = 16;
inline constexpr qint32 kStyleWarning = 48;

// One MODULE line: name|path|url|isSuite.
struct TModuleRecord {
    QString strName;
    QString strLocalPath;
    QString strDownloadUrl;
    QString strIsSuite;
};

struct TModuleLine {
    TModuleRecord recModule;
    bool fIsSuite = false;
};

// A row of the module list, in file order.
struct TModuleRow {
    TModuleRecord recModule;
    bool fIsSuite = false;
    QString strLocalPath; // the path after the fallback names
    QString strLocalVersion; // trimmed, "???" when no file was found
    bool fFound = false;

    QString Caption() const { return recModule.strName; }
    // Sub-items 0 to 6: path, version, three empty, installer address, "sì"/"no".
    QStringList SubItems() const;
};

enum class TCommandFileOutcome { Accepted, NotFound, BadDigest, BadToken, Error };

struct TCommandFileResult {
    TCommandFileOutcome outcome = TCommandFileOutcome::Error;
    bool Accepted() const { return outcome == TCommandFileOutcome::Accepted; }

    // A refusal's box; its title is the main window's caption.
    QString strMessage;
    qint32 intStyle = 0;
    // An error for the error handler (outcome Error): phrase and error text.
    QString strErrPhrase;
    QString strErrDescr;

    QStringList slLines; // deciphered
    QString strSoftwareName;
    QString strServer;
    QString strDefFileUrl;
    // Set only by a line; the window keeps its previous value otherwise.
    std::optional<QString> strUrlSuiteFull;
    std::optional<QString> strUrlSuiteUpgrade;
    QList<TModuleLine> modules;

    // Filled only for an accepted file.
    QList<TModuleRow> rows;
    QString strMissingModules;
    // The "Moduli mancanti" box; an empty text when nothing is missing.
    QString strMissingTitle;
    QString strMissingText;
    qint32 intMissingStyle = kStyleWarning;
};

class TCommandFile {
public:
    explicit TCommandFile(QString strAppTitle, TModuleProbe probe = TModuleProbe::System());

    // Reads, deciphers and verifies the file, then looks at its modules.
    TCommandFileResult Load(const QString& strCommandFile) const;
    // Reads, deciphers and verifies; no module file is looked at.
    TCommandFileResult Verify(const QString& strCommandFile) const;
    TCommandFileResult VerifyBytes(const QByteArray& bytes) const;
    // Rows, fallback names, versions and missing modules of an accepted file.
    void ResolveModules(TCommandFileResult& result) const;

private:
    TCommandFileResult Refusal(TCommandFileOutcome outcome, const QString& strMsg) const;
    static TCommandFileResult Failure(const QString& strErrDescr);

    QString m_strAppTitle;
    TModuleProbe m_probe;
};

// The command file beside the program.
QString CommandFilePath(const QString& strProgramFolder);

// True when the line belongs to the key (case-sensitive prefix).
bool LineHasKey(const QString& strLine, const QString& strKey);
// Everything after the first "=", trimmed; empty without "=".
QString KeyValue(const QString& strLine);
// "http://" in front of an address without a scheme; one with a scheme stays
// ("https://", "FTP://", also "file:/x" or "data:x"). A host with a port
// ("host:8080/x") has no scheme.
QString ApplyAddressRule(const QString& strAddress);
// "True"/"False" in any letter case, or a number (0 is no).
bool TryReadBoolean(const QString& strValue, bool& fValue);
// The four fields, trimmed; missing ones empty.
TModuleRecord SplitModuleValue(const QString& strValue);
// Where the module file may stand instead: name + suffix, then the file name's
// first characters + "_ITA" and + "_ENG" (+ suffix), all in the path's folder.
QStringList ModuleFallbackPaths(const QString& strLocalPath, const QString& strName);
// The text after the last "/"; empty when there is none or it ends the address.
QString ExtractUrlFileName(const QString& strUrl);
// Whether the address is one the updater downloads: "http://" or "https://"
// in any letter case.
bool IsHttpAddress(const QString& strAddress);
// A name a download can be stored under in its folder: not empty, "." or
// "..", and without control characters.
bool IsDownloadFileName(const QString& strName);
QString BoolToYesNo(bool f);

} // namespace vu
