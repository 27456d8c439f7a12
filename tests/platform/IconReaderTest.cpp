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
#include <QImage>

#include <chrono>
#include <csignal>
#include <map>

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
        AddProgram(f, QStringLiteral("slow"), "@ROOT@/pics/slow.svg");
        AddProgram(f, QStringLiteral("next"), "@ROOT@/pics/next.png");
        const QString strSlow = ProgramPath(f, QStringLiteral("slow"));
        const QString strNext = ProgramPath(f, QStringLiteral("next"));
        auto pIcons = testing_support::ProgramIcons({16, 32}, c.deadline);
        ASSERT_TRUE(WaitForIndex(*pIcons));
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
        f.File(QStringLiteral("answer"), c.answer);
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

// A reader that cannot be started gives every picture the generic icon.
TEST(IconReader, WithoutAReaderNoPictureShowsAnIcon)
{
    DesktopFixture f;
    f.Picture(QStringLiteral("pics/any.png"), Qt::red);
    AddProgram(f, QStringLiteral("any"), "@ROOT@/pics/any.png");
    const QString strProgram = ProgramPath(f, QStringLiteral("any"));
    platform::IconReaderOptions options;
    options.strProgram = f.Root() + QStringLiteral("/no-such-reader");
    auto pIcons = platform::CreateProgramIcons({16, 32}, options);
    std::map<QString, QIcon> icons = IconsOf(*pIcons, {strProgram});
    EXPECT_TRUE(icons[strProgram].isNull());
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
