// One local version against the server's. Every part is read as a whole
// number of any length, so 1.10 is newer than 1.9 and 2.1.0.1000 newer than
// 2.1.0.976, and 1.2 equals 1.2.0.0.
#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace vu {

inline const QString kVersionMissing = QStringLiteral("???"); // no module file
inline const QString kVersionUnknown = QStringLiteral("[sconosciuta]"); // nothing on the server
inline const QString kComparePhrase = QStringLiteral("durante il confronto tra la versione locale e quella del server");

inline const QString kSignEqual = QStringLiteral("=");
inline const QString kSignServerNewer = QStringLiteral("<");
inline const QString kSignLocalNewer = QStringLiteral(">");

// A part that is no number; ends the whole comparison.
class TVersionError : public std::runtime_error {
public:
    explicit TVersionError(const QString& strDescr);
    QString Descr() const { return m_strDescr; }

private:
    QString m_strDescr;
};

struct TVersionVerdict {
    bool fNewer = false; // the server's version is newer
    QString strSign = kSignEqual;
    bool fUnknown = false; // a side has no version to compare
    // Only for a newer version on a suite row; False otherwise.
    bool fMajorChanged = false;
    bool fOnlyLowParts = false; // the release or build part decided
    // A part that is no number: the row is neither up to date nor updated.
    bool fError = false;
    QString strErrDescr;
};

// Trim without a copy: blanks and control characters (U+0020 and below) off both ends.
QStringView TrimView(QStringView str);

// The text cut at "." into four trimmed parts; missing ones are empty, a
// fifth or later part is dropped.
QStringList SplitVersionParts(const QString& strVersion);

// One part after the major: True when the server's is the greater number
// (sign "<"); sign ">" when the local one is, "=" when they are equal. An
// empty part is 0, leading zeros do not count. Throws TVersionError for a
// part with anything but the digits 0 to 9.
bool CompareVersionDigits(const QString& strServerPart, const QString& strLocalPart, QString& strSign);

TVersionVerdict CompareVersions(const QString& strLocal, const QString& strServer, bool fIsSuite);

} // namespace vu
