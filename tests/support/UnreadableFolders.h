// Folders that a copy cannot read, for the folder copies of both programs.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace testing_support {

// Below a root: folders of mode 0000, each holding a file, reached by a copy
// as a folder of its source, through a link in it, as the source itself and
// through a link as the source; and a folder of mode 0400, whose names can be
// listed but whose sub-folder cannot be reached. Their rights come back when
// the object goes, so the tree can be removed. Root reads them all the same:
// see RanCurrentTestWithoutRootRights.
class UnreadableFolders {
public:
    struct Case {
        const char* pszName;
        QString strSource;
        QStringList copied; // what a copy still gets, relative to the source
    };

    explicit UnreadableFolders(const QString& strRoot);
    ~UnreadableFolders();
    UnreadableFolders(const UnreadableFolders&) = delete;
    UnreadableFolders& operator=(const UnreadableFolders&) = delete;

    // Made, and this process cannot open the files they hold.
    bool Ok() const { return m_fOk; }
    const QList<Case>& Cases() const { return m_cases; }

private:
    QStringList m_locked;
    QList<Case> m_cases;
    bool m_fOk = true;
};

// The files below a folder, relative and sorted; folders are left out.
QStringList FilesBelow(const QString& strFolder);

} // namespace testing_support
