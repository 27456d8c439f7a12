// Private XDG data folders for one test: desktop entries, a small hicolor
// icon theme and loose pictures, and programs on a private PATH.
#pragma once

#include "TestEnv.h"

#include "platform/ProgramIcons.h"

#include <QColor>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace testing_support {

class DesktopFixture {
public:
    // XDG_DATA_HOME is Root()/home, XDG_DATA_DIRS Root()/a then Root()/b, and
    // Root()/bin comes first on PATH; all put back when the fixture ends.
    DesktopFixture();
    DesktopFixture(const DesktopFixture&) = delete;
    DesktopFixture& operator=(const DesktopFixture&) = delete;

    QString Root() const { return m_strRoot; }
    // An executable file below Root(); its path.
    QString Program(const QString& strRelPath);
    // A file below Root() with this text; "@ROOT@" in it stands for Root().
    void File(const QString& strRelPath, QByteArray text);
    // A desktop entry of the application kind; extra holds further lines.
    void Entry(const QString& strRelPath, const QByteArray& exec, const QByteArray& icon,
               const QByteArray& extra = QByteArray());
    // A 16-pixel icon of one colour in the hicolor theme of that data folder
    // below Root() ("home" is XDG_DATA_HOME).
    void ThemeIcon(const QString& strName, const QColor& color, const QString& strData = QStringLiteral("a"));
    // The same as a drawing (SVG), as many themes give their programs' icons.
    void ThemeVectorIcon(const QString& strName, const QColor& color);
    // A 16-pixel picture of one colour below Root(); its path.
    QString Picture(const QString& strRelPath, const QColor& color);

private:
    void WriteThemeIndex(const QString& strData);

    QTemporaryDir m_dir;
    QString m_strRoot;
    EnvGuard m_env;
};

// The program icons as Hourvane reads them, through this build's icon reader;
// deadline: how long one picture may take (by default long enough for a
// busy machine and the sanitizer build: tests of the deadline set their own).
std::unique_ptr<platform::IProgramIcons> ProgramIcons(const QList<int>& sizes,
                                                      std::chrono::milliseconds deadline = std::chrono::minutes(1));

// This build's icon reader.
QString IconReaderPath();

// Lets events in, asking for icons with fnAsk each time, until the program
// icons read nothing more; false when that did not happen in time.
bool WaitForProgramIcons(const platform::IProgramIcons& icons, const std::function<void()>& fnAsk);

} // namespace testing_support
