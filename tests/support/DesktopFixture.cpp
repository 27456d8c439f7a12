/*
 * Builds a private XDG data tree in a temporary folder for one test, and points the environment at
 * it through an EnvGuard that restores it. File is the one writer that Program, Entry and the
 * theme helpers go through, while Picture draws its PNG itself. The free functions create program
 * icons through this build's icon reader and wait until they have finished reading.
 */
#include "DesktopFixture.h"

#include "Waits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace testing_support {

DesktopFixture::DesktopFixture()
{
    EXPECT_TRUE(m_dir.isValid());
    // The canonical path has its symbolic links resolved, so a path built from Root() matches one
    // that has been resolved the same way.
    m_strRoot = QFileInfo(m_dir.path()).canonicalFilePath();
    QDir().mkpath(m_strRoot + QStringLiteral("/bin"));
    m_env.Set("XDG_DATA_HOME", (m_strRoot + QStringLiteral("/home")).toLocal8Bit());
    m_env.Set("XDG_DATA_DIRS", (m_strRoot + QStringLiteral("/a:") + m_strRoot + QStringLiteral("/b")).toLocal8Bit());
    m_env.Set("PATH", (m_strRoot + QStringLiteral("/bin:")).toLocal8Bit() + qgetenv("PATH"));
}

QString DesktopFixture::Program(const QString& strRelPath)
{
    const QString strFile = m_strRoot + u'/' + strRelPath;
    // The file must exist before setPermissions can change it. ExeOwner and ExeUser are both added
    // so the current user may run it.
    File(strRelPath, "#!/bin/sh\n");
    QFile::setPermissions(strFile, QFile::permissions(strFile) | QFile::ExeOwner | QFile::ExeUser);
    return strFile;
}

void DesktopFixture::File(const QString& strRelPath, QByteArray text)
{
    const QString strFile = m_strRoot + u'/' + strRelPath;
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    // Every "@ROOT@" is replaced: "Exec=@ROOT@/bin/x" becomes Root() + "/bin/x".
    text.replace("@ROOT@", m_strRoot.toUtf8());
    QFile file(strFile);
    // An ASSERT in this helper returns only from File, not from the test, so the caller carries on
    // after a failed write.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strFile.toStdString();
    ASSERT_EQ(file.write(text), text.size());
}

void DesktopFixture::Entry(const QString& strRelPath, const QByteArray& exec, const QByteArray& icon,
                           const QByteArray& extra)
{
    // The Name comes from the text before the first dot of the file name: "apps/foo.bar.desktop"
    // gives Name=foo. extra follows the Icon line as given, so it must end its own lines.
    File(strRelPath, "[Desktop Entry]\nType=Application\nName=" + QFileInfo(strRelPath).baseName().toUtf8() +
                         "\nExec=" + exec + "\nIcon=" + icon + '\n' + extra);
}

void DesktopFixture::ThemeIcon(const QString& strName, const QColor& color, const QString& strData)
{
    // The index is rewritten on each call, so several icons in one data folder share the same
    // index.
    WriteThemeIndex(strData);
    Picture(strData + QStringLiteral("/icons/hicolor/16x16/apps/") + strName + QStringLiteral(".png"), color);
}

void DesktopFixture::ThemeVectorIcon(const QString& strName, const QColor& color)
{
    // Vector icons always go into data folder "a".
    WriteThemeIndex(QStringLiteral("a"));
    File(QStringLiteral("a/icons/hicolor/scalable/apps/") + strName + QStringLiteral(".svg"),
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
         "<rect width=\"16\" height=\"16\" fill=\"" + color.name().toLatin1() + "\"/></svg>\n");
}

void DesktopFixture::WriteThemeIndex(const QString& strData)
{
    // The index declares 16x16/apps as a fixed size of 16 and scalable/apps as any size from 8 to
    // 512. These match the two folders that the helpers write into.
    File(strData + QStringLiteral("/icons/hicolor/index.theme"),
         "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,scalable/apps\n\n"
         "[16x16/apps]\nSize=16\nContext=Applications\nType=Threshold\n\n"
         "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nContext=Applications\nType=Scalable\n");
}

QString DesktopFixture::Picture(const QString& strRelPath, const QColor& color)
{
    const QString strFile = m_strRoot + u'/' + strRelPath;
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    // ARGB32 keeps a colour's alpha in the saved PNG.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    // A failed save is reported, but the path is still returned.
    EXPECT_TRUE(image.save(strFile, "PNG")) << strFile.toStdString();
    return strFile;
}

QString IconReaderPath()
{
    return QStringLiteral(HV_ICON_READER_PATH);
}

std::unique_ptr<platform::IProgramIcons> ProgramIcons(const QList<int>& sizes, std::chrono::milliseconds deadline)
{
    platform::IconReaderOptions options;
    options.strProgram = QStringLiteral(HV_ICON_READER_PATH);
    options.deadline = deadline;
    return platform::CreateProgramIcons(sizes, options);
}

bool WaitForProgramIcons(const platform::IProgramIcons& icons, const std::function<void()>& fnAsk)
{
    // fnAsk runs before every check, so requests keep coming until Reading() turns false. The
    // result is WaitUntil's.
    return WaitUntil([&] {
        fnAsk();
        return !icons.Reading();
    });
}

} // namespace testing_support
