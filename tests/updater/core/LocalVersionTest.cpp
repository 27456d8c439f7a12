// The installed version of a module file.
#include "Fixtures.h"
#include "PeWriter.h"
#include "QtPrinters.h"
#include "verblock/VersionBlockWriter.h"

#include "untLocalVersion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using vu::GetLocalFileVersion;

// The result is the first three dot-separated fields, trimmed, followed by the last field as it
// stands. For example, "1.2" has no third field and its last field is "2", which gives "1.2..2".
TEST(LocalVersion, FourNumbersOfTheFileVersionText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("1.2.3.4"), QStringLiteral("1.2.3.4")},
        {QStringLiteral("2.1.10.976"), QStringLiteral("2.1.10.976")},
        {QStringLiteral(" 3 . 0 .1. 7"), QStringLiteral("3.0.1. 7")}, // fields trimmed, the build kept as it is
        {QStringLiteral("7"), QStringLiteral("7...7")},
        {QStringLiteral("1.2"), QStringLiteral("1.2..2")},
        {QStringLiteral("1.2.3.4.5"), QStringLiteral("1.2.3.5")},
        {QString(), QStringLiteral("...")},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Each case writes its own file, so no version block is read from an earlier case.
        const QString strPath = dir.filePath(QStringLiteral("m%1.exe").arg(i++));
        vu_test::WriteBytes(strPath, vu_test::PeWithFileVersion(c.first));
        EXPECT_EQ(GetLocalFileVersion(strPath), c.second) << c.first;
    }
}

TEST(LocalVersion, UnknownAndEmptyVersions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strText = dir.filePath(QStringLiteral("readme.txt"));
    vu_test::WriteBytes(strText, "no version block here");
    EXPECT_EQ(GetLocalFileVersion(strText), QStringLiteral("..."));

    // A block without FileVersion, and one without a translation table.
    verblock::VersionBlockSpec spec;
    spec.slStrings = {{QStringLiteral("ProductName"), QStringLiteral("x")}};
    const QString strNoKey = dir.filePath(QStringLiteral("nokey.exe"));
    vu_test::WriteBytes(strNoKey, testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes);
    EXPECT_EQ(GetLocalFileVersion(strNoKey), QStringLiteral("..."));

    EXPECT_EQ(GetLocalFileVersion(dir.filePath(QStringLiteral("absent.exe"))), QStringLiteral("???"));
    EXPECT_EQ(GetLocalFileVersion(dir.path()), QStringLiteral("???"));
    EXPECT_EQ(GetLocalFileVersion(QString()), QStringLiteral("???"));
}

// A FIFO is turned away by IsRegularFile before any open. /dev/null is not a regular file either.
TEST(LocalVersion, AFifoIsNeverOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strFifo = dir.filePath(QStringLiteral("module"));
    ASSERT_TRUE(vu_test::MakeFifo(strFifo));
    // Opening it for reading would block until a writer comes.
    EXPECT_FALSE(vu::IsRegularFile(strFifo));
    EXPECT_EQ(GetLocalFileVersion(strFifo), QStringLiteral("???"));
    EXPECT_FALSE(vu::IsRegularFile(QStringLiteral("/dev/null")));
}

// The built program at VU_CMDFILE_PATH must report the project version macro as its file version.
TEST(LocalVersion, OurOwnProgramsCarryTheProjectVersion)
{
    EXPECT_EQ(GetLocalFileVersion(QStringLiteral(VU_CMDFILE_PATH)), QStringLiteral(HV_PROJECT_VERSION));
}

// The version is read through a symbolic link from the file it points to.
TEST(LocalVersion, ALinkToAFileCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strTarget = dir.filePath(QStringLiteral("real.exe"));
    vu_test::WriteBytes(strTarget, vu_test::PeWithFileVersion(QStringLiteral("4.3.2.1")));
    const QString strLink = dir.filePath(QStringLiteral("link.exe"));
    ASSERT_TRUE(QFile::link(strTarget, strLink));
    EXPECT_EQ(GetLocalFileVersion(strLink), QStringLiteral("4.3.2.1"));
}
