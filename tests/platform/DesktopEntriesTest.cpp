// The desktop entries that give programs their icons: the Exec= words, the
// matching rules, the order of the data folders, files that are not what
// their names say, and the pictures.
#include "DesktopFixture.h"
#include "Pictures.h"
#include "QtPrinters.h"

#include "Waits.h"

#include "platform/DesktopEntries.h"
#include "platform/ProgramIcons.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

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
          "class-only", "dots", "sub-name", "colon-prog", "env", "env-prog", "python3", "python3.11", "sh", "wine",
          "perl5.36"})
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
    // ":name/..." is no absolute path, though Qt takes it for one into its resources.
    f.Entry(QStringLiteral("a/applications/colon.desktop"), "colon-prog", ":pics/x.png");
    f.Entry(QStringLiteral("b/applications/colon2.desktop"), "colon-prog", "colon-icon");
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
        {strRoot + QStringLiteral("/bin/colon-prog"), QStringLiteral("colon-icon")},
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

// A value longer than a path can be is dropped: the index keeps its values
// as long as the program runs.
TEST(DesktopEntryIndex, NoValueLongerThanAPathCanBe)
{
    DesktopFixture f;
    const QByteArray e = "\xC3\xA9"; // é: two bytes
    struct Case {
        const char* pszName;
        QByteArray icon;
        bool fKept;
    };
    const Case cases[] = {
        {"4096 bytes", '/' + QByteArray(4095, 'x'), true},
        {"4097 bytes", '/' + QByteArray(4096, 'x'), false},
        {"2048 two-byte letters", e.repeated(2048), true},
        {"2049 two-byte letters", e.repeated(2049), false},
        {"a million letters", QByteArray(1000000, 'x'), false},
    };
    for (const Case& c : cases) {
        const QString strName = QString::fromLatin1(c.pszName).replace(u' ', u'-');
        f.Program(QStringLiteral("bin/") + strName);
        f.Entry(QStringLiteral("a/applications/") + strName + QStringLiteral(".desktop"), strName.toUtf8(), c.icon);
    }
    // So is a program's: the entry starts nothing then.
    f.Program(QStringLiteral("bin/long-exec"));
    f.Entry(QStringLiteral("a/applications/long-exec.desktop"), "long-exec " + QByteArray(4100, 'a'), "long-exec-icon");
    const platform::DesktopEntryIndex index;
    for (const Case& c : cases) {
        const QString strName = QString::fromLatin1(c.pszName).replace(u' ', u'-');
        EXPECT_EQ(index.IconName(f.Root() + QStringLiteral("/bin/") + strName),
                  c.fKept ? QString::fromUtf8(c.icon) : QString())
            << c.pszName;
    }
    EXPECT_EQ(index.IconName(f.Root() + QStringLiteral("/bin/long-exec")), QString());
}

// Pictures are read at the lists' sizes, once per file, and a canvas past
// 4096 pixels is refused from its header.
TEST(ProgramIcons, PicturesAtTheListSizesOnePerFile)
{
    DesktopFixture f;
    const QString strPics = f.Root() + QStringLiteral("/pics/");
    ASSERT_TRUE(QDir().mkpath(strPics));
    QImage wide(4097, 16, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(strPics + QStringLiteral("wide.png")));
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
        {"wide", "@ROOT@/pics/wide.png", false}, {"tall", "@ROOT@/pics/tall.png", false},
        {"fifo", "@ROOT@/pics/fifo.png", false}, {"edge", "@ROOT@/pics/edge.png", true},
        {"edge2", "@ROOT@/pics/../pics/edge.png", true},
    };
    for (const Case& c : cases) {
        f.Program(QStringLiteral("bin/") + QLatin1String(c.pszProgram));
        f.Entry(QStringLiteral("a/applications/") + QLatin1String(c.pszProgram) + QStringLiteral(".desktop"),
                c.pszProgram, c.icon);
    }
    const auto pIcons = testing_support::ProgramIcons({16, 32});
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

namespace {

QByteArray Svg(const QByteArray& inner)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"16\" "
           "height=\"16\">" +
           inner + "</svg>\n";
}

QByteArray SvgImage(const QByteArray& href)
{
    return Svg("<image width=\"16\" height=\"16\" xlink:href=\"" + href + "\"/>");
}

QByteArray DataAddress(const QByteArray& picture)
{
    return "data:image/png;base64," + picture.toBase64();
}

// An icon file whose directory gives one picture of that side, which holds
// the PNG (the directory says nothing of its real size).
QByteArray IcoHolding(const QByteArray& png, int intSide)
{
    QByteArray ico("\0\0\1\0\1\0", 6);
    ico += char(intSide) + QByteArray(1, char(intSide)) + QByteArray("\0\0\1\0\x20\0", 6);
    for (const quint32 v : {quint32(png.size()), quint32(22)})
        for (int i = 0; i < 4; ++i)
            ico += char((v >> (8 * i)) & 0xff);
    return ico + png;
}

QByteArray Gzipped(const QByteArray& bytes)
{
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    gzip.write(bytes);
    gzip.closeWriteChannel();
    EXPECT_TRUE(gzip.waitForFinished());
    return gzip.readAllStandardOutput();
}

// Reads the picture on a thread of its own, so that one that blocks fails
// the test in seconds; a writer then lets the blocked reader of the FIFO go.
QList<QImage> ReadWithin(const QString& strFile, const QString& strFifo)
{
    auto read = std::async(std::launch::async, [strFile] { return platform::ReadIconPicture(strFile, {16, 32}); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the picture was not read within seconds";
        const int fd = ::open(QFile::encodeName(strFifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    return read.get();
}

} // namespace

// Only what desktop icons are made of is decoded: PNG, XPM and SVG that names
// no other file and embeds only such pictures, within the canvas limit.
TEST(ProgramIcons, OnlyTheFormatsOfDesktopIcons)
{
    DesktopFixture f;
    const QString strFifo = f.Root() + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    const QString strRed = f.Picture(QStringLiteral("red.png"), Qt::red);
    const QByteArray png16 = testing_support::EncodedPicture(16, 16, "png");
    const QByteArray png5000 = testing_support::EncodedPicture(5000, 5000, "png");
    // Within the canvas, yet eight bytes a pixel: more than a canvas at four.
    QImage deep(3000, 3000, QImage::Format_RGBA64);
    deep.fill(Qt::red);
    QByteArray png16Bits;
    QBuffer buffer(&png16Bits);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && deep.save(&buffer, "png"));
    deep = QImage();
    const QByteArray redSvg = Svg("<rect width=\"16\" height=\"16\" fill=\"#ff0000\"/>");
    struct Case {
        const char* pszName;
        QByteArray bytes;
        bool fShown;
    };
    const Case cases[] = {
        {"png", png16, true},
        {"xpm", testing_support::EncodedPicture(16, 16, "xpm"), true},
        {"svg", "<?xml version=\"1.0\"?>\n" + redSvg, true},
        {"svg embedding a png", SvgImage(DataAddress(png16)), true},
        {"jpeg", testing_support::EncodedPicture(16, 16, "jpg"), false},
        {"gif", testing_support::GifOfCanvas(16, 16), false},
        {"bmp", testing_support::EncodedPicture(16, 16, "bmp"), false},
        {"ico whose directory says 16 holding a png of 5000", IcoHolding(png5000, 16), false},
        {"png of 16 bits a channel", png16Bits, false},
        {"compressed svg", Gzipped(redSvg), false},
        {"svg embedding a jpeg", SvgImage(DataAddress(testing_support::EncodedPicture(16, 16, "jpg"))), false},
        {"svg embedding a png of 5000", SvgImage(DataAddress(png5000)), false},
        {"svg embedding a file that is xpm and xbm of 4096",
         SvgImage(DataAddress(testing_support::XpmThatIsXbm(4096))), false},
        {"svg naming a picture file", SvgImage(strRed.toUtf8()), false},
        {"svg naming a FIFO", SvgImage(strFifo.toUtf8()), false},
        {"svg naming a FIFO through an entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY f \"" + strFifo.toUtf8() + "\"> ]>\n" +
             SvgImage("&f;"),
         false},
        {"svg with a style sheet from a FIFO",
         "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/css\" href=\"" + strFifo.toUtf8() + "\"?>\n" + redSvg,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString strFile = f.Root() + QStringLiteral("/picture");
        QFile::remove(strFile);
        f.File(QStringLiteral("picture"), c.bytes);
        const QList<QImage> images = ReadWithin(strFile, strFifo);
        if (!c.fShown) {
            EXPECT_TRUE(images.isEmpty());
            continue;
        }
        ASSERT_EQ(images.size(), 2);
        EXPECT_EQ(images[0].size(), QSize(16, 16));
        EXPECT_EQ(images[1].size(), QSize(32, 32));
        EXPECT_EQ(images[1].pixelColor(16, 16), QColor(Qt::red));
    }
}

// The size is looked at when the file is opened; what is read afterwards is
// held to the cap all the same.
TEST(ProgramIcons, AFileThatGrowsWhileReadIsReadNoFurtherThanTheCap)
{
    DesktopFixture f;
    // A drawing whose comment the file goes on with: its reader reads on
    // until the drawing ends.
    f.File(QStringLiteral("growing.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                                          "<rect width=\"16\" height=\"16\" fill=\"red\"/><!--");
    QFile file(f.Root() + QStringLiteral("/growing.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QFile grower(file.fileName());
    ASSERT_TRUE(grower.open(QIODevice::Append));
    const QByteArray filler(1 << 20, 'x');
    for (qint64 i = 0; i <= platform::kMaxIconFileBytes >> 20; ++i)
        ASSERT_EQ(grower.write(filler), filler.size());
    ASSERT_EQ(grower.write("--></svg>\n"), 10);
    grower.close();

    EXPECT_TRUE(platform::ReadIconPicture(file, {16, 32}).isEmpty());
    EXPECT_EQ(file.pos(), platform::kMaxIconFileBytes + 1);
}
