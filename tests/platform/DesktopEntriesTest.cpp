// The desktop entries that give programs their icons: the Exec= words, the
// matching rules, the order of the data folders, files that are not what
// their names say, and the pictures.
#include "DesktopFixture.h"
#include "Pictures.h"
#include "QtPrinters.h"

#include "platform/DesktopEntries.h"
#include "platform/ProgramIcons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        {"env with variables", QStringLiteral("env A=1 B=x=y prog %U"), QStringLiteral("prog")},
        {"env by path with options", QStringLiteral("/usr/bin/env -i - -0 -u HOME -C /tmp prog"), QStringLiteral("prog")},
        {"env with long options", QStringLiteral("env --unset=HOME --chdir /tmp -- prog"), QStringLiteral("prog")},
        {"env with a split string", QStringLiteral("env -S \"prog --x\""), QStringLiteral("prog")},
        {"env alone", QStringLiteral("env A=1"), QString()},
        {"a name that is not env", QStringLiteral("envoy A=1 prog"), QStringLiteral("envoy")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::DesktopExecProgram(c.strExec), c.strProgram) << c.pszName;
}

TEST(DesktopEntryIndex, WhichEntryGivesAProgramItsIcon)
{
    DesktopFixture f;
    const QString strRoot = f.Root();
    // Programs: on the private PATH, and one behind a link whose name has a blank.
    for (const char* pszName :
         {"hvdemo", "other-tool", "nd-prog", "link-prog", "act-other", "loc-prog", "twice", "rel-prog", "sub-prog",
          "class-only", "dots", "sub-name", "env", "env-prog", "python3", "python3.11", "sh", "wine", "perl5.36"})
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
    // An icon name is a name: one with "/" leaves the program to the next entry.
    f.Entry(QStringLiteral("a/applications/dots.desktop"), "dots", "../../../../tmp/x");
    f.Entry(QStringLiteral("a/applications/sub-name.desktop"), "sub-name", "apps/x");
    f.Entry(QStringLiteral("b/applications/sub-name2.desktop"), "sub-name", "sub-name-icon");
    // env passes over its options and variables to the program.
    f.Entry(QStringLiteral("a/applications/env.desktop"), "env LANG=C GDK_BACKEND=x11 env-prog %U", "env-icon");
    // Interpreters and launchers lend no icon by Exec= or TryExec=, only by window class.
    f.Entry(QStringLiteral("a/applications/py.desktop"), "python3 /opt/x.py", "py-icon");
    f.Entry(QStringLiteral("a/applications/pyv.desktop"), "@ROOT@/bin/python3.11 /opt/y.py", "pyv-icon");
    f.Entry(QStringLiteral("a/applications/shell.desktop"), "sh -c \"exec x\"", "sh-icon");
    f.Entry(QStringLiteral("a/applications/envpy.desktop"), "env A=1 python3 /opt/z.py", "envpy-icon");
    f.Entry(QStringLiteral("a/applications/wine.desktop"), "/opt/wine-app", "wine-icon", "TryExec=wine\n");
    f.Entry(QStringLiteral("a/applications/perl.desktop"), "perl5.36 /opt/p.pl", "perl-by-class",
            "StartupWMClass=Perl5.36\n");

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
        {strRoot + QStringLiteral("/bin/dots"), QString()},
        {strRoot + QStringLiteral("/bin/sub-name"), QStringLiteral("sub-name-icon")},
        {strRoot + QStringLiteral("/bin/env-prog"), QStringLiteral("env-icon")},
        {strRoot + QStringLiteral("/bin/env"), QString()},
        {strRoot + QStringLiteral("/bin/python3"), QString()},
        {strRoot + QStringLiteral("/bin/python3.11"), QString()},
        {strRoot + QStringLiteral("/bin/sh"), QString()},
        {strRoot + QStringLiteral("/bin/wine"), QString()},
        {strRoot + QStringLiteral("/bin/perl5.36"), QStringLiteral("perl-by-class")},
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

namespace {

// Builds the index on a thread of its own, so that a file that blocks fails
// the test in seconds; fnRelease then unblocks it, so the thread can end.
// Nothing when it was not built in time or failed.
std::optional<platform::DesktopEntryIndex> IndexWithin(std::chrono::seconds timeout,
                                                       const std::function<void()>& fnRelease)
{
    auto built = std::async(std::launch::async, [] { return platform::DesktopEntryIndex(); });
    if (built.wait_for(timeout) != std::future_status::ready) {
        ADD_FAILURE() << "the index was not built within seconds";
        fnRelease();
    }
    try {
        return built.get();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the index was not built: " << e.what();
    }
    return std::nullopt;
}

} // namespace

// Files in the applications folders that never end or block: only regular
// files are read, without blocking, and no further than the cap.
TEST(DesktopEntryIndex, OddFilesNeitherStallNorFillMemory)
{
    const QByteArray blankLines(platform::kMaxDesktopFileBytes, '\n');
    struct Case {
        const char* pszName;
        std::function<void(DesktopFixture&)> fnMake;
    };
    const Case cases[] = {
        {"link to a FIFO",
         [](DesktopFixture& f) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(f.Root() + QStringLiteral("/fifo")).constData(), 0600), 0);
             ASSERT_TRUE(QFile::link(f.Root() + QStringLiteral("/fifo"),
                                     f.Root() + QStringLiteral("/a/applications/odd.desktop")));
         }},
        {"link to /dev/zero",
         [](DesktopFixture& f) {
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), f.Root() + QStringLiteral("/a/applications/odd.desktop")));
         }},
        {"keys past the cap",
         [&](DesktopFixture& f) {
             f.File(QStringLiteral("a/applications/odd.desktop"),
                    "[Desktop Entry]\nType=Application\nExec=odd\n" + blankLines + "Icon=odd-icon\n");
         }},
        {"a line that the cap cuts",
         [&](DesktopFixture& f) {
             f.File(QStringLiteral("a/applications/odd.desktop"), "[Desktop Entry]\nType=Application\nExec=odd\nIcon=" +
                                                                      QByteArray(platform::kMaxDesktopFileBytes, 'x') +
                                                                      '\n');
         }},
        {"the same keys after the group",
         [](DesktopFixture& f) {
             f.File(QStringLiteral("a/applications/odd.desktop"),
                    "[Desktop Entry]\nType=Application\nExec=odd\n[Desktop Action x]\nName=X\n[Desktop Entry]\n"
                    "Icon=odd-icon\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        DesktopFixture f;
        f.Program(QStringLiteral("bin/odd"));
        f.Program(QStringLiteral("bin/good"));
        f.Entry(QStringLiteral("b/applications/good.desktop"), "good", "good-icon");
        QDir().mkpath(f.Root() + QStringLiteral("/a/applications"));
        c.fnMake(f);
        const auto index = IndexWithin(std::chrono::seconds(10), [&] {
            // A writer lets the blocked reader of the FIFO go on, and its close ends the data.
            const int fd = ::open(QFile::encodeName(f.Root() + QStringLiteral("/fifo")).constData(),
                                  O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        });
        if (!index)
            continue;
        EXPECT_EQ(index->IconName(f.Root() + QStringLiteral("/bin/good")), QStringLiteral("good-icon"));
        const QString strOdd = index->IconName(f.Root() + QStringLiteral("/bin/odd"));
        EXPECT_TRUE(strOdd.isEmpty()) << strOdd.left(40).toStdString();
    }
}

// Pictures are read at the lists' sizes, once per file, and a canvas past
// 4096 pixels is refused from its header.
TEST(ProgramIcons, PicturesAtTheListSizesOnePerFile)
{
    DesktopFixture f;
    const QString strPics = f.Root() + QStringLiteral("/pics/");
    f.File(QStringLiteral("pics/huge.gif"), testing_support::GifOfCanvas(5700, 5700));
    f.File(QStringLiteral("pics/wide.gif"), testing_support::GifOfCanvas(4097, 16));
    QImage tall(16, 4097, QImage::Format_ARGB32);
    tall.fill(Qt::red);
    ASSERT_TRUE(tall.save(strPics + QStringLiteral("tall.png")));
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(strPics + QStringLiteral("edge.png")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(strPics + QStringLiteral("fifo.png")).constData(), 0600), 0);
    struct Case {
        const char* pszProgram;
        QByteArray icon;
        bool fShown;
    };
    const Case cases[] = {
        {"huge", "@ROOT@/pics/huge.gif", false}, {"wide", "@ROOT@/pics/wide.gif", false},
        {"tall", "@ROOT@/pics/tall.png", false}, {"fifo", "@ROOT@/pics/fifo.png", false},
        {"edge", "@ROOT@/pics/edge.png", true},  {"edge2", "@ROOT@/pics/../pics/edge.png", true},
    };
    for (const Case& c : cases) {
        f.Program(QStringLiteral("bin/") + QLatin1String(c.pszProgram));
        f.Entry(QStringLiteral("a/applications/") + QLatin1String(c.pszProgram) + QStringLiteral(".desktop"),
                c.pszProgram, c.icon);
    }
    const auto pIcons = platform::CreateProgramIcons({16, 32});
    std::map<std::string, QIcon> icons;
    ASSERT_TRUE(testing_support::WaitForProgramIcons(*pIcons, [&] {
        for (const Case& c : cases) {
            if (const auto icon = pIcons->IconOf(f.Root() + QStringLiteral("/bin/") + QLatin1String(c.pszProgram)))
                icons[c.pszProgram] = *icon;
        }
    }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszProgram);
        const QIcon& icon = icons[c.pszProgram];
        if (!c.fShown) {
            EXPECT_TRUE(icon.isNull());
            continue;
        }
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    }
    // One picture, however its path is spelt.
    EXPECT_EQ(icons["edge"].cacheKey(), icons["edge2"].cacheKey());
}
