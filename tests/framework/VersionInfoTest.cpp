// Version texts of the program and of PE modules.
#include "ScopedGlobal.h"

#include "PeWriter.h"
#include "untAppVersion.h"
#include "verblock/VersionBlockWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using testing_support::ProgramFileAt;
using testing_support::ScopedGlobal;

namespace {

// Builds a PE file in dir whose version block holds five strings, with strFileVersion as
// FileVersion, and returns its path. A failed open only fails the test; the path is still
// returned.
QString WritePe(const QTemporaryDir& dir, const QString& strName, const QString& strFileVersion)
{
    verblock::VersionBlockSpec spec;
    spec.wLanguage = 0x0410;
    spec.wCodePage = 0x04E4;
    spec.slStrings = {{QStringLiteral("CompanyName"), QStringLiteral("Pellatra")},
                      {QStringLiteral("FileDescription"), QStringLiteral("Module")},
                      {QStringLiteral("FileVersion"), strFileVersion},
                      {QStringLiteral("ProductName"), QStringLiteral("Suite")},
                      {QStringLiteral("Comments"), QStringLiteral("c")}};
    const QString strPath = dir.filePath(strName);
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes);
    return strPath;
}

} // namespace

TEST(VersionInfo, VersionTextsFromFileVersion)
{
    struct Case {
        const char* szFileVersion;
        const char* szShort;
        const char* szLong;
    };
    const Case cases[] = {
        {"2.1.0.976", "2.10_B.976", "v2.10_B (build 976)"},
        {"2.1.10.976", "2.110_B.976", "v2.110_B (build 976)"},
        {"7", "7._B.7", "v7._B (build 7)"},
        {" 3 . 4 .5.6", "3.45_B.6", "v3.45_B (build 6)"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString strPe = WritePe(dir, QStringLiteral("m.exe"), QString::fromLatin1(c.szFileVersion));
        // Each case rewrites m.exe, and a fresh ScopedGlobal pointed at it reads that version.
        ScopedGlobal g(ProgramFileAt(strPe));
        EXPECT_EQ(g->GetAppVersion(true), QString::fromLatin1(c.szShort)) << c.szFileVersion;
        EXPECT_EQ(g->GetAppVersion(false), QString::fromLatin1(c.szLong));
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
}

TEST(VersionInfo, KeysOfAModule)
{
    QTemporaryDir dir;
    ScopedGlobal g;
    TVersionInfo ver(WritePe(dir, QStringLiteral("m.exe"), QStringLiteral("2.1.0.976")));
    EXPECT_EQ(ver.CompanyName(), QStringLiteral("Pellatra"));
    EXPECT_EQ(ver.FileDescription(), QStringLiteral("Module"));
    EXPECT_EQ(ver.FileVersion(), QStringLiteral("2.1.0.976"));
    EXPECT_EQ(ver.ProductName(), QStringLiteral("Suite"));
    EXPECT_EQ(ver.Comments(), QStringLiteral("c"));
    EXPECT_EQ(ver.InternalName(), QString());
    // Key ignores case, so "comments" finds Comments. GetKey of an absent name here gives an empty
    // text.
    EXPECT_EQ(ver.Key(QStringLiteral("comments")), QStringLiteral("c"));
    EXPECT_EQ(ver.GetKey(QStringLiteral("Missing")), QString());
    // The four numbers are the dot-separated parts of FileVersion, as texts.
    EXPECT_EQ(ver.MajorNumber(), QStringLiteral("2"));
    EXPECT_EQ(ver.MinorNumber(), QStringLiteral("1"));
    EXPECT_EQ(ver.ReleaseNumber(), QStringLiteral("0"));
    EXPECT_EQ(ver.BuildNumber(), QStringLiteral("976"));
    // Writing changes the value in memory only.
    ver.SetProductName(QStringLiteral("Other"));
    EXPECT_EQ(ver.ProductName(), QStringLiteral("Other"));
    // Reading the file again still gives "Suite".
    EXPECT_EQ(TVersionInfo(dir.filePath(QStringLiteral("m.exe"))).ProductName(), QStringLiteral("Suite"));
}

TEST(VersionInfo, FileWithoutVersionInformation)
{
    QTemporaryDir dir;
    const QString strPlain = dir.filePath(QStringLiteral("plain.exe"));
    QFile file(strPlain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("MZ this is not a real module");
    file.close();
    // Two paths are covered: a file that starts with "MZ" but has no version block, and one that
    // does not exist.
    for (const QString& strPath : {strPlain, dir.filePath(QStringLiteral("missing.exe"))}) {
        ScopedGlobal g(ProgramFileAt(strPath));
        TVersionInfo ver(strPath);
        // Here GetKey reports "N/A", while the named accessors and number parts give empty texts.
        // The app version then keeps only its fixed "._B." and "v... (build )" frame.
        EXPECT_EQ(ver.GetKey(QStringLiteral("FileVersion")), QStringLiteral("N/A"));
        EXPECT_EQ(ver.FileVersion(), QString());
        EXPECT_EQ(ver.MajorNumber(), QString());
        EXPECT_EQ(ver.BuildNumber(), QString());
        EXPECT_EQ(g->GetAppVersion(true), QStringLiteral("._B."));
        EXPECT_EQ(g->GetAppVersion(false), QStringLiteral("v._B (build )"));
        EXPECT_TRUE(g.presenter.boxes.isEmpty());
    }
}

// Reads the built program at the path the build defines. Its FileVersion must match the project
// version given to the build.
TEST(VersionInfo, TheBuiltProgramCarriesTheProjectVersion)
{
    ScopedGlobal g;
    TVersionInfo ver(QStringLiteral(HV_HOURVANE_PATH));
    EXPECT_EQ(ver.FileVersion(), QStringLiteral(HV_PROJECT_VERSION));
    EXPECT_EQ(ver.ProductName(), QStringLiteral("Hourvane"));
    EXPECT_EQ(ver.OriginalFileName(), QStringLiteral("Hourvane"));
}
