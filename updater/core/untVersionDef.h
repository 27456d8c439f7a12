// The version-definition file that the update server publishes: the server's
// version and date of every module, and six messages for the user. It is read
// and split once per comparison; a module is then one hash lookup.
#pragma once

#include <QString>
#include <QStringList>

#include <string_view>
#include <unordered_map>

namespace vu {

// A real definition file is a line per module and six messages, a few KiB:
// the download and the reading refuse a file past this, so one that never
// ends costs neither memory nor disk.
inline constexpr qint64 kMaxVersionDefBytes = qint64(4) << 20;

inline const QString kDefSearchPhrase = QStringLiteral("durante la ricerca nel file di definizioni versioni scaricato");
// Only these six characters are tested: a longer key that begins with them counts too.
inline const QString kKeyDefModule = QStringLiteral("MODULE");

inline const QString kKeyUsrMsgOnNoUpdateAvailable = QStringLiteral("UsrMsg_on_NoUpdateAvailable");
inline const QString kKeyUsrMsgOnUpdateAvailable = QStringLiteral("UsrMsg_on_UpdateAvailable");
inline const QString kKeyUsrMsgBeforeDownloading = QStringLiteral("UsrMsg_before_Downloading");
inline const QString kKeyUsrMsgAfterUpdating = QStringLiteral("UsrMsg_after_Updating");
inline const QString kKeyUsrMsgOnClosingUpdateAvailable = QStringLiteral("UsrMsg_on_closing_UpdateAvailable");
inline const QString kKeyUsrMsgOnClosingNoUpdateAvailable = QStringLiteral("UsrMsg_on_closing_NoUpdateAvailable");

// The server's messages; plain text, never markup.
struct TUserMessages {
    QString strUsrMsgOnNoUpdateAvailable;
    QString strUsrMsgOnUpdateAvailable;
    QString strUsrMsgBeforeDownloading;
    QString strUsrMsgAfterUpdating;
    QString strUsrMsgOnClosingUpdateAvailable;
    QString strUsrMsgOnClosingNoUpdateAvailable;

    // The field of a key, compared whole and with case; nullptr for any other key.
    QString* Field(QStringView strKey);
    // The message of a key; empty for a key that is not one of the six.
    QString ByKey(QStringView strKey) const;
    bool operator==(const TUserMessages&) const = default;
};

struct TDefModule {
    QString strVersion; // field 2, "[sconosciuta]" when empty
    QString strDate; // field 3, likewise
};

class TVersionDefinitions {
public:
    TVersionDefinitions() = default; // an empty file
    explicit TVersionDefinitions(const QStringList& slLines);

    // Field 2 (version) or 3 (date) of the last MODULE line whose first field
    // is the name (whole, with case); "[sconosciuta]" when no line names the
    // module or that field is empty.
    QString GetDefModuleField(const QString& strModuleName, int intField) const;
    // Fields 2 and 3 at one lookup.
    TDefModule GetDefModule(const QString& strModuleName) const;
    const TUserMessages& UserMessages() const { return m_messages; }

private:
    QStringView ModuleLine(const QString& strModuleName) const;

    QStringList m_slLines; // never changed: the keys below point into it
    std::unordered_map<std::u16string_view, qsizetype> m_modules; // name -> its last line
    TUserMessages m_messages;
};

// What one reading of the downloaded file gave.
struct TVersionDefRead {
    bool fFound = false; // a regular file of that name exists
    qint64 i64Size = 0;
    // A read error, to be reported with kDefSearchPhrase; the definitions are then empty.
    bool fError = false;
    QString strErrDescr;
    TVersionDefinitions defs;
};

// Decodes like a string list (byte-order mark, else UTF-8, else Windows-1252) and splits into lines;
// a file larger than kMaxVersionDefBytes is a read error.
TVersionDefRead ReadVersionDefinitions(const QString& strPath);

// Where the download of the definition file lands: the download folder and
// the address's text after its last "/".
QString DefinitionFilePath(const QString& strDownloadFolder, const QString& strDefFileUrl);

} // namespace vu
