// Program icons are decoded by the icon reader, a process of its own: a
// picture that takes too long, that crashes the reader or that needs more
// memory than the reader's limit shows no icon and leaves this process as it
// was; an answer other than what was asked counts as none; the next picture
// still gets its own.
#include "ChildProcesses.h"
#include "DesktopFixture.h"
#include "Pictures.h"
#include "QtPrinters.h"
#include "Waits.h"

#include "platform/ProgramIcons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <chrono>
#include <csignal>
#include <map>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using testing_support::DesktopFixture;
using testing_support::WaitUntil;

namespace {

// The readers this process started that still run.
QList<qint64> RunningReaders()
{
    QList<qint64> readers;
    for (const testing_support::ChildProcess& child : testing_support::RunningChildren(::getpid(), "hv_icon_reader"))
        readers << child.pid;
    return readers;
}

qint64 StatusKB(const char* pszField)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(pszField))
            return line.mid(qstrlen(pszField)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts this process's peak resident memory afresh from what it holds now.
bool ResetPeakMemory()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

QString ProgramPath(const DesktopFixture& f, const QString& strName)
{
    return f.Root() + QStringLiteral("/bin/") + strName;
}

// A program whose desktop entry names that icon.
void AddProgram(DesktopFixture& f, const QString& strName, const QByteArray& icon)
{
    f.Program(QStringLiteral("bin/") + strName);
    f.Entry(QStringLiteral("a/applications/") + strName + QStringLiteral(".desktop"), strName.toUtf8(), icon);
}

// Asks for each program's icon until nothing is read any more.
std::map<QString, QIcon> IconsOf(platform::IProgramIcons& icons, const QStringList& programs)
{
    std::map<QString, QIcon> known;
    EXPECT_TRUE(testing_support::WaitForProgramIcons(icons, [&] {
        for (const QString& strProgram : programs) {
            if (const auto icon = icons.IconOf(strProgram))
                known[strProgram] = *icon;
        }
    }));
    return known;
}

bool WaitForIndex(platform::IProgramIcons& icons)
{
    return WaitUntil([&] { return icons.IconOf(QStringLiteral("/nowhere/none")).has_value(); });
}

QColor CentreOf(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

} // namespace

// The reader is ended at the picture's deadline, or dies under it; the
// picture queued behind gets its icon from a fresh reader, and the one that
// failed is not asked for again.
TEST(IconReader, APictureThatTakesTooLongOrWhoseReaderDiesShowsNoIconAndTheNextHasItsOwn)
{
    struct Case {
        const char* pszName;
        int intSignal; // sent to the reader while it draws; 0: none
        std::chrono::milliseconds deadline;
    };
    const Case cases[] = {
        {"past the deadline", 0, 3s},
        {"killed", SIGKILL, 10min},
        // A crash; SIGSEGV would first go to the sanitizer build's own handler.
        {"aborted", SIGABRT, 10min},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        DesktopFixture f;
        // Takes about half a minute here, longer than any wait below.
        f.File(QStringLiteral("pics/slow.svg"), testing_support::SlowSvg(12000));
        f.Picture(QStringLiteral("pics/next.png"), Qt::blue);
        f.Picture(QStringLiteral("pics/warm.png"), Qt::green);
        AddProgram(f, QStringLiteral("slow"), "@ROOT@/pics/slow.svg");
        AddProgram(f, QStringLiteral("next"), "@ROOT@/pics/next.png");
        AddProgram(f, QStringLiteral("warm"), "@ROOT@/pics/warm.png");
        const QString strSlow = ProgramPath(f, QStringLiteral("slow"));
        const QString strNext = ProgramPath(f, QStringLiteral("next"));
        auto pIcons = testing_support::ProgramIcons({16, 32}, c.deadline);
        ASSERT_TRUE(WaitForIndex(*pIcons));
        // A reader that is up: one killed before it said so is no picture's verdict.
        const QString strWarm = ProgramPath(f, QStringLiteral("warm"));
        ASSERT_EQ(CentreOf(IconsOf(*pIcons, {strWarm})[strWarm]), QColor(Qt::green));
        EXPECT_FALSE(pIcons->IconOf(strSlow).has_value());
        EXPECT_FALSE(pIcons->IconOf(strNext).has_value());
        QList<qint64> readers;
        ASSERT_TRUE(WaitUntil([&] { return !(readers = RunningReaders()).isEmpty(); }));
        ASSERT_EQ(readers.size(), 1);
        if (c.intSignal != 0) {
            ASSERT_EQ(::kill(pid_t(readers.first()), c.intSignal), 0);
        }

        std::map<QString, QIcon> icons = IconsOf(*pIcons, {strSlow, strNext});
        EXPECT_TRUE(icons[strSlow].isNull());
        EXPECT_EQ(CentreOf(icons[strNext]), QColor(Qt::blue));
        // Killed: it ends as soon as the kernel has taken it down.
        EXPECT_TRUE(WaitUntil([&] { return !RunningReaders().contains(readers.first()); }));
        const std::optional<QIcon> again = pIcons->IconOf(strSlow);
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(again->isNull());
        EXPECT_FALSE(pIcons->Reading());
    }
}

// What Qt would need for these is far past the reader's address-space limit:
// the reader fails on it, and this process never holds it.
TEST(IconReader, PicturesPastTheReadersMemoryLimitShowNoIconAndLeaveThisProcessAsItWas)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer build's reader runs without its address-space limit";
#endif
    QByteArray textChunks;
    for (int i = 0; i < 40; ++i)
        textChunks += testing_support::CompressedText("k" + QByteArray::number(i), 7900000);
    const QByteArray manyTexts = testing_support::GreyPng(16, 16, textChunks);
    struct Case {
        const char* pszName;
        QByteArray bytes;
        bool fThemeIcon; // else named by its path
    };
    const Case cases[] = {
        {"a drawing embedding 48 pictures of 4096 pixels a side",
         testing_support::SvgEmbedding(testing_support::GreyPng(4096, 4096), 48), false},
        {"a PNG of 16 pixels with 40 text chunks of 7.9 MB", manyTexts, false},
        {"the same as a theme icon", manyTexts, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        DesktopFixture f;
        if (c.fThemeIcon) {
            f.ThemeIcon(QStringLiteral("hv-huge"), Qt::red);
            f.File(QStringLiteral("a/icons/hicolor/16x16/apps/hv-huge.png"), c.bytes);
            AddProgram(f, QStringLiteral("huge"), "hv-huge");
        } else {
            f.File(QStringLiteral("pics/huge"), c.bytes);
            AddProgram(f, QStringLiteral("huge"), "@ROOT@/pics/huge");
        }
        f.Picture(QStringLiteral("pics/next.png"), Qt::blue);
        AddProgram(f, QStringLiteral("next"), "@ROOT@/pics/next.png");
        const QString strHuge = ProgramPath(f, QStringLiteral("huge"));
        const QString strNext = ProgramPath(f, QStringLiteral("next"));
        auto pIcons = testing_support::ProgramIcons({16, 32}, 2min);
        ASSERT_TRUE(WaitForIndex(*pIcons));
        ASSERT_TRUE(ResetPeakMemory());
        const qint64 i64StartKB = StatusKB("VmRSS:");

        std::map<QString, QIcon> icons = IconsOf(*pIcons, {strHuge, strNext});
        for (const QIcon& icon : {icons[strHuge], icons[strNext]})
            icon.pixmap(16, 16);
        EXPECT_TRUE(icons[strHuge].isNull());
        EXPECT_EQ(CentreOf(icons[strNext]), QColor(Qt::blue));
        // Any of them decoded here would take hundreds of megabytes.
        EXPECT_LT(StatusKB("VmHWM:") - i64StartKB, 64 * 1024);
    }
}

// The reader looks a name up as this process's own theme would, in the
// user's own data folder too.
TEST(IconReader, AThemeIconOfAPrivateHicolorThemeShowsThroughTheReader)
{
    DesktopFixture f;
    f.ThemeIcon(QStringLiteral("hv-home"), Qt::green, QStringLiteral("home"));
    AddProgram(f, QStringLiteral("homeprog"), "hv-home");
    const QString strProgram = ProgramPath(f, QStringLiteral("homeprog"));
    auto pIcons = testing_support::ProgramIcons({16, 32});
    ASSERT_TRUE(WaitForIndex(*pIcons));
    // Asked of the reader: nothing is known until it answers.
    EXPECT_FALSE(pIcons->IconOf(strProgram).has_value());
    std::map<QString, QIcon> icons = IconsOf(*pIcons, {strProgram});
    EXPECT_EQ(CentreOf(icons[strProgram]), QColor(Qt::green));
}

// A reader that says something other than what was asked is not believed:
// no size it gives is taken beyond the one asked for.
TEST(IconReader, AnAnswerOtherThanTheOneAskedForShowsNoIcon)
{
    const auto image = [](int intSide, const QColor& color) {
        QImage picture(intSide, intSide, QImage::Format_ARGB32);
        picture.fill(color);
        const char le16[] = {char(intSide & 0xff), char(intSide >> 8)};
        const QByteArray side(le16, 2);
        return side + side +
               QByteArray(reinterpret_cast<const char*>(picture.constBits()), qsizetype(picture.sizeInBytes()));
    };
    const QByteArray none("\0\0\0\0", 4);
    struct Case {
        const char* pszName;
        QByteArray answer;
        const char* pszThen; // what the stand-in reader does after answering
        bool fShown;
    };
    const Case cases[] = {
        {"both images as asked", image(16, Qt::blue) + image(32, Qt::blue), "exec sleep 600", true},
        {"an image larger than asked", image(64, Qt::blue) + image(32, Qt::blue), "exec sleep 600", false},
        {"one image and none", image(16, Qt::blue) + none, "exec sleep 600", false},
        {"cut short, then the reader ends", image(16, Qt::blue).left(100), "exit 0", false},
        {"cut short, then nothing more", image(16, Qt::blue).left(100), "exec sleep 600", false},
        {"bytes without end", QByteArray(), "exec yes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        DesktopFixture f;
        // The reader says it is up, then answers.
        f.File(QStringLiteral("answer"), "R" + c.answer);
        const QString strReader = f.Program(QStringLiteral("reader"));
        f.File(QStringLiteral("reader"), "#!/bin/sh\ncat \"$(dirname \"$0\")/answer\"\n" + QByteArray(c.pszThen) + '\n');
        f.Picture(QStringLiteral("pics/any.png"), Qt::red);
        AddProgram(f, QStringLiteral("any"), "@ROOT@/pics/any.png");
        const QString strProgram = ProgramPath(f, QStringLiteral("any"));
        platform::IconReaderOptions options;
        options.strProgram = strReader;
        options.deadline = 5s;
        auto pIcons = platform::CreateProgramIcons({16, 32}, options);
        std::map<QString, QIcon> icons = IconsOf(*pIcons, {strProgram});
        if (c.fShown) {
            EXPECT_EQ(CentreOf(icons[strProgram]), QColor(Qt::blue));
        } else {
            EXPECT_TRUE(icons[strProgram].isNull());
        }
    }
}

// A reader that cannot start is told once, and is no picture's verdict: the
// picture stays unknown, and once a reader can start, a later look-up after
// the pause gets its icon.
TEST(IconReader, AReaderThatCannotStartIsToldOnceAndALaterOneGivesTheIcon)
{
    struct Case {
        const char* pszName;
        QByteArray reader; // the file at the reader's path; empty: none
        QString strTold;
    };
    const Case cases[] = {
        {"no reader", QByteArray(),
         QStringLiteral("Program icons: the icon reader could not be started (No such file or directory)")},
        {"a reader that is not executable", "#!/bin/sh\nexit 0\n",
         QStringLiteral("Program icons: the icon reader could not be started (Permission denied)")},
        {"a reader that ends at once", "#!/bin/sh\nexit 1\n",
         QStringLiteral("Program icons: the icon reader could not be started (it ended at once)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        DesktopFixture f;
        f.Picture(QStringLiteral("pics/one.png"), Qt::red);
        f.Picture(QStringLiteral("pics/two.png"), Qt::blue);
        AddProgram(f, QStringLiteral("one"), "@ROOT@/pics/one.png");
        AddProgram(f, QStringLiteral("two"), "@ROOT@/pics/two.png");
        const QString strOne = ProgramPath(f, QStringLiteral("one"));
        const QString strTwo = ProgramPath(f, QStringLiteral("two"));
        const QString strReader = f.Root() + QStringLiteral("/reader");
        if (!c.reader.isEmpty()) {
            f.File(QStringLiteral("reader"), c.reader);
            if (c.reader.contains("exit 1"))
                ASSERT_TRUE(QFile::setPermissions(strReader, QFile::ReadOwner | QFile::ExeOwner));
        }
        platform::IconReaderOptions options;
        options.strProgram = strReader;
        options.startPause = 300ms;
        auto pIcons = platform::CreateProgramIcons({16, 32}, options);
        QStringList told;
        pIcons->OnCannotRead([&](const QString& strLine) { told << strLine; });
        ASSERT_TRUE(WaitForIndex(*pIcons));
        for (int round = 0; round < 3; ++round) {
            const std::map<QString, QIcon> icons = IconsOf(*pIcons, {strOne, strTwo});
            EXPECT_TRUE(icons.empty()) << "a start's failure became a picture's verdict";
        }
        EXPECT_EQ(told, QStringList{c.strTold});

        ASSERT_TRUE(QFile::remove(strReader) || c.reader.isEmpty());
        ASSERT_TRUE(QFile::link(testing_support::IconReaderPath(), strReader));
        std::map<QString, QIcon> icons;
        EXPECT_TRUE(WaitUntil([&] {
            icons = IconsOf(*pIcons, {strOne});
            return !icons.empty();
        })) << "the picture was never asked for again";
        EXPECT_EQ(CentreOf(icons[strOne]), QColor(Qt::red));
        EXPECT_EQ(told.size(), 1);
    }
}

// Once the theme blocked the reader past its deadline, no name is asked of
// it again; a picture named by its path is never held back behind it.
TEST(IconReader, AThemeThatBlocksCostsOnceAndHoldsBackNoPicture)
{
    DesktopFixture f;
    ASSERT_TRUE(QDir().mkpath(f.Root() + QStringLiteral("/home/icons/hicolor")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.Root() + QStringLiteral("/home/icons/hicolor/index.theme")).constData(), 0600),
              0);
    QStringList themed;
    for (int i = 0; i < 8; ++i) {
        const QString strName = QStringLiteral("named%1").arg(i);
        AddProgram(f, strName, "hv-name" + QByteArray::number(i));
        themed << ProgramPath(f, strName);
    }
    f.Picture(QStringLiteral("pics/path.png"), Qt::blue);
    AddProgram(f, QStringLiteral("path"), "@ROOT@/pics/path.png");
    const QString strPath = ProgramPath(f, QStringLiteral("path"));
    auto pIcons = testing_support::ProgramIcons({16, 32}, 8s);
    ASSERT_TRUE(WaitForIndex(*pIcons));
    for (const QString& strProgram : themed)
        EXPECT_FALSE(pIcons->IconOf(strProgram).has_value());

    std::optional<QIcon> path;
    ASSERT_TRUE(WaitUntil([&] { return (path = pIcons->IconOf(strPath)).has_value(); }));
    EXPECT_EQ(CentreOf(*path), QColor(Qt::blue));
    for (const QString& strProgram : themed)
        EXPECT_FALSE(pIcons->IconOf(strProgram).has_value()) << "the theme answered before its deadline";

    // One deadline for all eight (each its own deadline would be 64 s).
    EXPECT_TRUE(WaitUntil([&] {
        return std::all_of(themed.cbegin(), themed.cend(),
                           [&](const QString& strProgram) { return pIcons->IconOf(strProgram).has_value(); });
    }, 20s));
    for (const QString& strProgram : themed)
        EXPECT_TRUE(pIcons->IconOf(strProgram).value_or(QIcon()).isNull());
}

// Where pidfd_open fails, every reader that was killed or ended idle is
// reaped all the same: none is left a zombie.
TEST(IconReader, WithoutPidfdsEveryEndedReaderIsReaped)
{
    DesktopFixture f;
    // Says it is up, notes its pid, and never answers: killed at the deadline.
    const QString strReader = f.Program(QStringLiteral("reader"));
    f.File(QStringLiteral("reader"), "#!/bin/sh\necho $$ >> \"$(dirname \"$0\")/pids\"\nprintf R\nexec sleep 600\n");
    QStringList programs;
    for (int i = 0; i < 4; ++i) {
        const QString strName = QStringLiteral("p%1").arg(i);
        f.Picture(QStringLiteral("pics/%1.png").arg(strName), Qt::red);
        AddProgram(f, strName, "@ROOT@/pics/" + strName.toUtf8() + ".png");
        programs << ProgramPath(f, strName);
    }
    platform::IconReaderOptions options;
    options.fPidFds = false;
    options.strProgram = strReader;
    options.deadline = 300ms;
    auto pKilled = platform::CreateProgramIcons({16, 32}, options);
    const std::map<QString, QIcon> killed = IconsOf(*pKilled, programs);
    EXPECT_EQ(killed.size(), 4u);

    // The real reader, ended after it idled.
    options.strProgram = testing_support::IconReaderPath();
    options.deadline = 1min;
    options.idle = 100ms;
    QList<qint64> idle;
    auto pIdle = platform::CreateProgramIcons({16, 32}, options);
    for (const QString& strProgram : programs) {
        ASSERT_TRUE(WaitForIndex(*pIdle));
        IconsOf(*pIdle, {strProgram});
        const QList<qint64> readers = RunningReaders();
        idle += readers;
        ASSERT_TRUE(WaitUntil([&] { return RunningReaders().isEmpty(); }));
    }

    QFile pids(f.Root() + QStringLiteral("/pids"));
    ASSERT_TRUE(pids.open(QIODevice::ReadOnly));
    for (const QByteArray& line : pids.readAll().split('\n')) {
        if (!line.isEmpty())
            idle << line.toLongLong();
    }
    EXPECT_EQ(idle.size(), 8);
    // A zombie stays in /proc until it is reaped.
    EXPECT_TRUE(WaitUntil([&] {
        return std::none_of(idle.cbegin(), idle.cend(),
                            [](qint64 pid) { return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); });
    })) << "a reader was left unreaped";
}

// Going away while the reader draws a picture that takes long, with another
// queued behind it, waits for neither, and leaves no reader running.
TEST(IconReader, GoingAwayWaitsForNoPictureAndEndsTheReader)
{
    DesktopFixture f;
    f.File(QStringLiteral("pics/slow.svg"), testing_support::SlowSvg(12000));
    f.Picture(QStringLiteral("pics/next.png"), Qt::red);
    AddProgram(f, QStringLiteral("slow"), "@ROOT@/pics/slow.svg");
    AddProgram(f, QStringLiteral("next"), "@ROOT@/pics/next.png");
    auto pIcons = testing_support::ProgramIcons({16, 32});
    ASSERT_TRUE(WaitForIndex(*pIcons));
    EXPECT_FALSE(pIcons->IconOf(ProgramPath(f, QStringLiteral("slow"))).has_value());
    EXPECT_FALSE(pIcons->IconOf(ProgramPath(f, QStringLiteral("next"))).has_value());
    ASSERT_TRUE(WaitUntil([&] { return !RunningReaders().isEmpty(); }));

    QElapsedTimer timer;
    timer.start();
    pIcons.reset();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(WaitUntil([&] { return RunningReaders().isEmpty(); }));
}
