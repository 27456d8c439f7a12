/*
 * Edits a string list by case-sensitive prefix: removing the first or all matching entries, or
 * inserting a new entry before a placeholder entry.
 */
#include "untListOps.h"

namespace vu {

void RemoveStringFromtList(QStringList& slStrings, const QString& strStartString, bool fRemoveAll)
{
    qsizetype i = 0;
    // The bound is re-read after each removal; after removeAt the same index already holds the
    // next entry, so i is not advanced. An empty list gives a bound of -1 and the loop does not
    // run.
    while (i < slStrings.size() - 1) {
        if (!slStrings[i].startsWith(strStartString)) {
            ++i;
            continue;
        }
        slStrings.removeAt(i);
        if (!fRemoveAll)
            return;
    }
}

void RemoveAllStringsFromList(QStringList& slStrings, const QString& strStartString)
{
    slStrings.removeIf([&](const QString& str) { return str.startsWith(strStartString); });
}

void AddStringInList(QStringList& slStrings, const QString& strStringToAdd, const QString& strStartStringPlaceholder)
{
    for (qsizetype i = 0; i < slStrings.size(); ++i) {
        if (slStrings[i].startsWith(strStartStringPlaceholder)) {
            // The new entry takes the placeholder's index, moving the placeholder one place down.
            slStrings.insert(i, strStringToAdd);
            return;
        }
    }
}

} // namespace vu
