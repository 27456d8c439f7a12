/*
 * Builds, below a root, readable files beside folders whose rights are taken away, plus links that
 * lead into those folders, and records each case with the files a copy should still get. Each
 * step's result is folded into m_fOk. The last check for each locked folder is that its file
 * cannot be opened, which fails when running as root. Folders are recorded before their rights
 * change, so the destructor gives owner rights back to each folder it touched.
 */
#include "UnreadableFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace testing_support {

namespace {

bool Write(const QString& strFile, const QByteArray& bytes)
{
    QFile file(strFile);
    // Makes the parent folders first. Returns false on any failed step or a short write.
    return QDir().mkpath(QFileInfo(strFile).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace

UnreadableFolders::UnreadableFolders(const QString& strRoot)
{
    const QString strInside = strRoot + QStringLiteral("/src-real");
    const QString strBeside = strRoot + QStringLiteral("/src-link");
    const QString strListed = strRoot + QStringLiteral("/src-listed");
    const QString strOutside = strRoot + QStringLiteral("/outside/locked");
    const QString strLinkToIt = strRoot + QStringLiteral("/via-link");
    // && stops at the first failure. The links may point at outside/locked before the loop below
    // creates it.
    m_fOk = Write(strInside + QStringLiteral("/kept.txt"), "kept") &&
            Write(strBeside + QStringLiteral("/kept.txt"), "kept too") &&
            Write(strListed + QStringLiteral("/kept.txt"), "kept three") &&
            QFile::link(strOutside, strBeside + QStringLiteral("/to-locked")) && QFile::link(strOutside, strLinkToIt);
    m_cases = {
        {"a folder of the source", strInside, {QStringLiteral("kept.txt")}},
        {"a link in the source", strBeside, {QStringLiteral("kept.txt")}},
        {"a folder that lists but cannot be entered", strListed, {QStringLiteral("kept.txt")}},
        {"the source", strOutside, {}},
        {"the source as a link", strLinkToIt, {}},
    };
    // Each folder holds a file that this process must then fail to open.
    const struct {
        QString strFolder;
        QString strLost;
        QFileDevice::Permissions perms;
    } locks[] = {
        {strInside + QStringLiteral("/locked"), QStringLiteral("lost.txt"), {}},
        {strOutside, QStringLiteral("lost.txt"), {}},
        // Its names can be read, its sub-folder cannot be reached.
        {strListed + QStringLiteral("/listed"), QStringLiteral("inner/lost.txt"), QFile::ReadOwner},
    };
    for (const auto& lock : locks) {
        const QString strLost = lock.strFolder + u'/' + lock.strLost;
        // Write comes first so every lock is still tried after a failure. It also runs before the
        // rights are removed, since no file can be made in the folder afterwards.
        m_fOk = Write(strLost, "lost") && m_fOk;
        m_locked.append(lock.strFolder);
        m_fOk = QFile::setPermissions(lock.strFolder, lock.perms) && m_fOk;
        // A folder of mode 0400 can be listed but not entered, so inner/lost.txt stays out of
        // reach.
        m_fOk = m_fOk && !QFile(strLost).open(QIODevice::ReadOnly);
    }
}

UnreadableFolders::~UnreadableFolders()
{
    // Restores owner rights only, which is enough to remove the tree.
    for (const QString& strFolder : m_locked)
        QFile::setPermissions(strFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList FilesBelow(const QString& strFolder)
{
    QStringList files;
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(strFolder.size() + 1));
    files.sort();
    return files;
}

} // namespace testing_support
