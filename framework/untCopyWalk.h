// Which folders the copy of a folder walks into. Links to folders are followed,
// so what they hold is copied too, but no folder is entered twice: a link into
// the copied tree is not entered, since that folder is copied under its own
// name, nor a folder already entered through another link. So a link loop ends.
// It also notes a folder it enters that cannot be read, whose content the copy misses.
#pragma once

#include <QSet>
#include <QString>

class TCopyWalk {
public:
    // strSourceFolder as the walk writes it, with its final separator.
    explicit TCopyWalk(const QString& strSourceFolder);

    // Whether the walk enters the folder (or link to one) it found at strPath,
    // a path that begins with the source folder as given.
    bool Enters(const QString& strPath);

    // Whether the source and every folder entered so far could be read.
    bool ReadEveryFolder() const { return m_fReadEvery; }

private:
    QString m_strSource;
    QString m_strCanonical; // the source's real folder, with its final separator
    QSet<QString> m_setEntered; // real folders outside the source entered so far
    bool m_fReadEvery = true;
};
