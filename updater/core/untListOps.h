// List operations of the updater's global object, as plain functions; the
// caller reports their errors with the phrases below.
#pragma once

#include <QString>
#include <QStringList>

namespace vu {

inline const QString kRemoveStringPhrase = QStringLiteral("durante l'eliminazine della stringa dalla stringlist");
inline const QString kAddStringPhrase =
    QStringLiteral("durante l'aggiunta della stringa alla stringlist alla posizione indicata dal segnaposto");

// Deletes the entries that begin with strStartString (case-sensitive), the
// first only unless fRemoveAll. The entry that is last when its turn comes is
// never examined.
void RemoveStringFromtList(QStringList& slStrings, const QString& strStartString, bool fRemoveAll);

// Deletes every entry that begins with strStartString, the last one included.
void RemoveAllStringsFromList(QStringList& slStrings, const QString& strStartString);

// Inserts strStringToAdd before the first entry that begins with
// strStartStringPlaceholder; nothing when no entry does.
void AddStringInList(QStringList& slStrings, const QString& strStringToAdd, const QString& strStartStringPlaceholder);

} // namespace vu
