// The desktop entries that give programs their icons: the Exec= words, the
// matching rules and the order of the data folders.
#include "DesktopFixture.h"
#include "QtPrinters.h"

#include "platform/DesktopEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using testing_support::DesktopFixture;

TEST(DesktopExecProgram, FirstWordWithEscapesQuotingAndFieldCodesUndone)
{
    struct Case {
        const char* pszName;
        QString strExec; // as written in the file
        QString strProgram;
    };
    const Case cases[] = {
        {"name and field code", QStringLiteral("firefox %u"), QStringLiteral("firefox")},
        {"path and arguments", QStringLiteral("/usr/bin/gimp-2.10 --new-instance %U"),
         QStringLiteral("/usr/bin/gimp-2.10")},
        {"quoted path with a blank", QStringLiteral("\"/opt/My App/run\" --x %f"), QStringLiteral("/opt/My App/run")},
        {"quote inside quotes", QStringLiteral("\"/opt/a\\\\\"b/run\""), QStringLiteral("/opt/a\"b/run")},
        {"backslash inside quotes", QStringLiteral("\"/opt/a\\\\\\\\b/run\""), QStringLiteral("/opt/a\\b/run")},
        {"dollar inside quotes", QStringLiteral("\"/opt/\\\\$x/run\""), QStringLiteral("/opt/$x/run")},
        {"string escape of a blank splits", QStringLiteral("/opt/my\\sapp"), QStringLiteral("/opt/my")},
        {"tab escape splits", QStringLiteral("prog\\targ"), QStringLiteral("prog")},
        {"literal percent", QStringLiteral("app%%1 %F"), QStringLiteral("app%1")},
        {"field code inside the word", QStringLiteral("app%i --x"), QStringLiteral("app")},
        {"field codes before the program", QStringLiteral("%k %c   tool"), QStringLiteral("tool")},
        {"leading blanks", QStringLiteral("   tool  -a"), QStringLiteral("tool")},
        {"quoted part of a word", QStringLiteral("/opt/\"x y\"/run -a"), QStringLiteral("/opt/x y/run")},
        {"empty", QString(), QString()},
        {"field codes only", QStringLiteral("%f %U"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DesktopExecProgram(c.strExec), c.strProgram) << c.pszName;
}

TEST(DesktopEntryIndex, WhichEntryGivesAProgramItsIcon)
{
    DesktopFixture f;
    const QString strRoot = f.Root();
    // Programs: on the private PATH, and one behind a link whose name has a blank.
    for (const char* pszName : {"hvdemo", "other-tool", "nd-prog", "link-prog", "act-other", "loc-prog", "twice",
                                "rel-prog", "sub-prog", "class-only"})
        f.Program(QStringLiteral("bin/") + QLatin1String(pszName));
    const QString strTool = f.Program(QStringLiteral("opt/tool"));
    ASSERT_TRUE(QFile::link(strTool, strRoot + QStringLiteral("/bin/tool link")));

    // By name on PATH; an earlier entry naming it only by window class loses to it.
    f.Entry(QStringLiteral("b/applications/demo.desktop"), "hvdemo --new-window %U", "hv-demo");
    f.Entry(QStringLiteral("home/applications/demo-class.desktop"), "elsewhere", "by-class",
            "StartupWMClass=HVDEMO\n");
    // By a quoted path through a link.
    f.Entry(QStringLiteral("a/applications/tool.desktop"), "\"@ROOT@/bin/tool link\" --x %f", "@ROOT@/pics/tool.png");
    // By TryExec, in a sub-folder.
    f.Entry(QStringLiteral("a/applications/kde/other.desktop"), "/nowhere/launcher", "other",
            "TryExec=other-tool\n");
    // Entries kept out of the desktop's menus still have their icon.
    f.Entry(QStringLiteral("a/applications/nodisplay.desktop"), "nd-prog", "nd", "NoDisplay=true\n");
    // Not an application.
    f.File(QStringLiteral("a/applications/link.desktop"),
           "[Desktop Entry]\nType=Link\nURL=https://example.org/\nExec=link-prog\nIcon=link\n");
    // An action's own command is not the entry's.
    f.Entry(QStringLiteral("a/applications/action.desktop"), "act-main", "act-main-icon",
            "Actions=x;\n\n[Desktop Action x]\nName=X\nExec=act-other\nIcon=act-other-icon\n");
    // A translated icon is not the icon.
    f.File(QStringLiteral("a/applications/localized.desktop"),
           "[Desktop Entry]\nType=Application\nName=L\nExec=loc-prog\nIcon[de]=loc-de\nIcon=loc\n");
    // An entry without an icon leaves the program to the next one.
    f.File(QStringLiteral("a/applications/noicon.desktop"), "[Desktop Entry]\nType=Application\nExec=twice\n");
    f.Entry(QStringLiteral("b/applications/twice.desktop"), "twice", "twice-icon");
    // A relative path names nothing.
    f.Entry(QStringLiteral("a/applications/relative.desktop"), "./rel-prog", "rel");
    // The user deleted an entry of the system: it and its id are gone.
    f.Entry(QStringLiteral("a/applications/kde/sub.desktop"), "sub-prog", "sub");
    f.File(QStringLiteral("home/applications/kde-sub.desktop"), "[Desktop Entry]\nType=Application\nHidden=true\n");
    // The same id further on is shadowed by the first.
    f.Entry(QStringLiteral("b/applications/demo-class.desktop"), "class-only", "shadowed");

    const platform::DesktopEntryIndex index;
    struct Case {
        QString strProgram;
        QString strIcon;
    };
    const Case cases[] = {
        {strRoot + QStringLiteral("/bin/hvdemo"), QStringLiteral("hv-demo")},
        {strRoot + QStringLiteral("/bin/../bin/hvdemo"), QStringLiteral("hv-demo")},
        {QStringLiteral("/opt/gone/HvDemo"), QStringLiteral("by-class")},
        {strTool, strRoot + QStringLiteral("/pics/tool.png")},
        {strRoot + QStringLiteral("/bin/other-tool"), QStringLiteral("other")},
        {strRoot + QStringLiteral("/bin/nd-prog"), QStringLiteral("nd")},
        {strRoot + QStringLiteral("/bin/link-prog"), QString()},
        {strRoot + QStringLiteral("/bin/act-other"), QString()},
        {strRoot + QStringLiteral("/bin/loc-prog"), QStringLiteral("loc")},
        {strRoot + QStringLiteral("/bin/twice"), QStringLiteral("twice-icon")},
        {strRoot + QStringLiteral("/bin/rel-prog"), QString()},
        {strRoot + QStringLiteral("/bin/sub-prog"), QString()},
        {strRoot + QStringLiteral("/bin/class-only"), QString()},
        {QStringLiteral("/usr/bin/unknown-program"), QString()},
        {QStringLiteral("/"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.IconName(c.strProgram), c.strIcon) << c.strProgram.toStdString();
}

TEST(DesktopEntryIndex, DataFoldersOfTheBaseDirectoryRules)
{
    DesktopFixture f;
    const QString strRoot = f.Root();
    f.Program(QStringLiteral("bin/prog"));
    f.Entry(QStringLiteral("b/applications/prog.desktop"), "prog", "from-b");
    f.Entry(QStringLiteral("a/applications/prog.desktop"), "prog", "from-a");
    EXPECT_EQ(platform::DesktopEntryIndex().IconName(strRoot + QStringLiteral("/bin/prog")), QStringLiteral("from-a"));

    // Without XDG_DATA_HOME the user's entries are in ~/.local/share; relative folders are ignored.
    testing_support::EnvGuard env;
    env.Unset("XDG_DATA_HOME");
    env.Set("XDG_DATA_DIRS", "relative/dir:" + (strRoot + QStringLiteral("/b")).toLocal8Bit());
    f.Entry(QStringLiteral("relative/dir/applications/prog.desktop"), "prog", "relative");
    QDir::setCurrent(strRoot);
    EXPECT_EQ(platform::DesktopEntryIndex().IconName(strRoot + QStringLiteral("/bin/prog")), QStringLiteral("from-b"));
    const QString strHome = QDir::homePath() + QStringLiteral("/.local/share/applications/prog.desktop");
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.local/share/applications"));
    QFile file(strHome);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=prog\nIcon=from-home\n");
    file.close();
    EXPECT_EQ(platform::DesktopEntryIndex().IconName(strRoot + QStringLiteral("/bin/prog")),
              QStringLiteral("from-home"));

    EXPECT_EQ(platform::DesktopEntryIndex::IconThemeFolders(),
              (QStringList{QDir::homePath() + QStringLiteral("/.icons"),
                           QDir::homePath() + QStringLiteral("/.local/share/icons"),
                           strRoot + QStringLiteral("/b/icons")}));
    EXPECT_EQ(platform::DesktopEntryIndex::PixmapFolders(),
              (QStringList{QDir::homePath() + QStringLiteral("/.local/share/pixmaps"),
                           strRoot + QStringLiteral("/b/pixmaps")}));
}
