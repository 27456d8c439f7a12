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
    return QDir().mkpath(QFileInfo(strFile).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace

UnreadableFolders::UnreadableFolders(const QString& strRoot)
{
    const QString strInside = strRoot + QStringLiteral("/src-real");
    const QString strBeside = strRoot + QStringLiteral("/src-link");
    const QString strOutside = strRoot + QStringLiteral("/outside/locked");
    const QString strLinkToIt = strRoot + QStringLiteral("/via-link");
    m_fOk = Write(strInside + QStringLiteral("/kept.txt"), "kept") &&
            Write(strInside + QStringLiteral("/locked/lost.txt"), "lost") &&
            Write(strBeside + QStringLiteral("/kept.txt"), "kept too") &&
            Write(strOutside + QStringLiteral("/lost.txt"), "lost") &&
            QFile::link(strOutside, strBeside + QStringLiteral("/to-locked")) && QFile::link(strOutside, strLinkToIt);
    m_cases = {
        {"a folder of the source", strInside, {QStringLiteral("kept.txt")}},
        {"a link in the source", strBeside, {QStringLiteral("kept.txt")}},
        {"the source", strOutside, {}},
        {"the source as a link", strLinkToIt, {}},
    };
    for (const QString& strFolder : {strInside + QStringLiteral("/locked"), strOutside}) {
        m_locked.append(strFolder);
        m_fOk = QFile::setPermissions(strFolder, {}) && m_fOk;
        m_fOk = m_fOk && QDir(strFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }
}

UnreadableFolders::~UnreadableFolders()
{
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
