// The version-definition file: module lines, user messages, and its reading.
#include "Fixtures.h"
#include "QtPrinters.h"

#include "untVersionDef.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using namespace vu;

namespace {

// Returned for any module or field that cannot be found.
const QString kUnknown = QStringLiteral("[sconosciuta]");

// These lines show the reading rules. A module line must start at the first column with "MODULE"
// in capitals. Blanks around "=" and "|" are trimmed. The name runs from the first "=" to the
// first "|", so "A=B" is one name. A blank or empty field reads as unknown.
const QStringList kModuleLines = {
    QStringLiteral("MODULE=Hourvane|1.0.0.0|01/01/2024"),
    QStringLiteral("MODULE = Other | 2.0 | d1"),
    QStringLiteral("MODULES=Plural|3.0|d3"), // only the first six letters are tested
    QStringLiteral("module=Lower|1.0|d"),
    QStringLiteral(" MODULE=Blank|1.0|d"),
    QStringLiteral("Module=Mixed|1.0|d"),
    QStringLiteral("MODULE=Hourvane|1.1.0.0|02/01/2024"),
    QStringLiteral("MODULE=Emptied|1.0|d"),
    QStringLiteral("MODULE=Emptied||"),
    QStringLiteral("MODULE=Eq|1.0|2024=01=02"),
    QStringLiteral("MODULE=A=B|4.5|d"),
    QStringLiteral("MODULE=Short|4.0"),
    QStringLiteral("MODULE=hourvane|9.9|x"),
    QStringLiteral("MODULE=\tSpaced  |  5.0  |  d5  |extra"),
    QStringLiteral("MODULE=Later|1.0|d"),
    QStringLiteral("MODULE=Later| |"),
    QStringLiteral("a line of no kind"),
    QString(),
};

} // namespace

// Fields are numbered from 1, the name, then 2 for the version and 3 for the date. The last line
// naming a module wins even when its fields are empty. Names match whole and by case, so a
// lowercase and a capitalised spelling are two different modules.
TEST(VersionDef, ModuleFieldsByNameLastLineWins)
{
    const TVersionDefinitions defs(kModuleLines);
    struct Case {
        const char* name;
        QString strVersion;
        QString strDate;
    };
    const Case cases[] = {
        {"Hourvane", QStringLiteral("1.1.0.0"), QStringLiteral("02/01/2024")},
        {"Other", QStringLiteral("2.0"), QStringLiteral("d1")},
        {"Plural", QStringLiteral("3.0"), QStringLiteral("d3")},
        {"Lower", kUnknown, kUnknown},
        {"Blank", kUnknown, kUnknown},
        {"Mixed", kUnknown, kUnknown},
        {"Emptied", kUnknown, kUnknown}, // the later line wins although it is empty
        {"Later", kUnknown, kUnknown},
        {"Eq", QStringLiteral("1.0"), QStringLiteral("2024=01=02")}, // an "=" in a field is kept
        {"A=B", QStringLiteral("4.5"), QStringLiteral("d")},
        {"A", kUnknown, kUnknown},
        {"Short", QStringLiteral("4.0"), kUnknown},
        {"hourvane", QStringLiteral("9.9"), QStringLiteral("x")},
        {"HOURVANE", kUnknown, kUnknown},
        {"Hourvan", kUnknown, kUnknown}, // the name is compared whole
        {"Hourvane ", kUnknown, kUnknown},
        {"Spaced", QStringLiteral("5.0"), QStringLiteral("d5")},
        {"Missing", kUnknown, kUnknown},
        {"", kUnknown, kUnknown},
    };
    for (const Case& c : cases) {
        const QString strName = QString::fromUtf8(c.name);
        EXPECT_EQ(defs.GetDefModuleField(strName, 2), c.strVersion) << c.name;
        EXPECT_EQ(defs.GetDefModuleField(strName, 3), c.strDate) << c.name;
        const TDefModule both = defs.GetDefModule(strName);
        EXPECT_EQ(both.strVersion, c.strVersion) << c.name;
        EXPECT_EQ(both.strDate, c.strDate) << c.name;
    }
    // Field 1 is the trimmed name and field 4 is the extra text after the third field. Field 0,
    // and any field past the last, gives kUnknown.
    EXPECT_EQ(defs.GetDefModuleField(QStringLiteral("Spaced"), 1), QStringLiteral("Spaced"));
    EXPECT_EQ(defs.GetDefModuleField(QStringLiteral("Spaced"), 4), QStringLiteral("extra"));
    EXPECT_EQ(defs.GetDefModuleField(QStringLiteral("Spaced"), 5), kUnknown);
    EXPECT_EQ(defs.GetDefModuleField(QStringLiteral("Spaced"), 0), kUnknown);
    // Module lines are no messages.
    EXPECT_EQ(defs.UserMessages(), TUserMessages());
}

// A key matches exactly, case included, after the line's leading blanks are trimmed, and its value
// is the rest after the first "=", trimmed. The last matching line wins, and a key with no "="
// empties its message. A longer or shorter key, or a MODULE line, sets no message.
TEST(VersionDef, UserMessagesByKeyLastLineWins)
{
    const TVersionDefinitions defs({
        QStringLiteral("UsrMsg_on_NoUpdateAvailable=Nothing new"),
        QStringLiteral("  UsrMsg_on_UpdateAvailable\t =  New: https://example.org/n?a=1&b=2  "),
        QStringLiteral("usrmsg_before_downloading=wrong case"),
        QStringLiteral("UsrMsg_before_Downloading=Before"),
        QStringLiteral("USRMSG_BEFORE_DOWNLOADING=wrong case"),
        QStringLiteral("UsrMsg_after_Updating=After"),
        QStringLiteral("UsrMsg_after_Updating="),
        QStringLiteral("UsrMsg_on_closing_UpdateAvailable=Closing <b>now</b> &amp;"),
        QStringLiteral("UsrMsg_on_closing_NoUpdateAvailable=Bye"),
        QStringLiteral("UsrMsg_on_closing_NoUpdateAvailable"), // a key alone empties it
        QStringLiteral("UsrMsg_on_closing_NoUpdateAvailableX=not this key"),
        QStringLiteral("UsrMsg_on=not a key"),
        QStringLiteral("MODULE=UsrMsg_after_Updating|1.0|d"),
    });
    TUserMessages expected;
    expected.strUsrMsgOnNoUpdateAvailable = QStringLiteral("Nothing new");
    // Everything after the first "=", so an address keeps its query.
    expected.strUsrMsgOnUpdateAvailable = QStringLiteral("New: https://example.org/n?a=1&b=2");
    expected.strUsrMsgBeforeDownloading = QStringLiteral("Before");
    expected.strUsrMsgAfterUpdating = QString();
    expected.strUsrMsgOnClosingUpdateAvailable = QStringLiteral("Closing <b>now</b> &amp;");
    expected.strUsrMsgOnClosingNoUpdateAvailable = QString();
    const TUserMessages& m = defs.UserMessages();
    EXPECT_EQ(m.strUsrMsgOnNoUpdateAvailable, expected.strUsrMsgOnNoUpdateAvailable);
    EXPECT_EQ(m.strUsrMsgOnUpdateAvailable, expected.strUsrMsgOnUpdateAvailable);
    EXPECT_EQ(m.strUsrMsgBeforeDownloading, expected.strUsrMsgBeforeDownloading);
    EXPECT_EQ(m.strUsrMsgAfterUpdating, expected.strUsrMsgAfterUpdating);
    EXPECT_EQ(m.strUsrMsgOnClosingUpdateAvailable, expected.strUsrMsgOnClosingUpdateAvailable);
    EXPECT_EQ(m.strUsrMsgOnClosingNoUpdateAvailable, expected.strUsrMsgOnClosingNoUpdateAvailable);
    EXPECT_EQ(m, expected);

    // ByKey takes the key as given: a leading space or a different case yields an empty string
    // rather than an error.
    EXPECT_EQ(m.ByKey(QStringLiteral("UsrMsg_on_NoUpdateAvailable")), QStringLiteral("Nothing new"));
    EXPECT_EQ(m.ByKey(QStringLiteral("UsrMsg_on_UpdateAvailable")), expected.strUsrMsgOnUpdateAvailable);
    EXPECT_EQ(m.ByKey(QStringLiteral("UsrMsg_before_Downloading")), QStringLiteral("Before"));
    EXPECT_EQ(m.ByKey(QStringLiteral("UsrMsg_on_closing_UpdateAvailable")), QStringLiteral("Closing <b>now</b> &amp;"));
    EXPECT_EQ(m.ByKey(QStringLiteral(" UsrMsg_on_NoUpdateAvailable")), QString());
    EXPECT_EQ(m.ByKey(QStringLiteral("usrmsg_on_noupdateavailable")), QString());
    // The same MODULE line still works as a module line, with the message key as the module's
    // name.
    EXPECT_EQ(defs.GetDefModuleField(QStringLiteral("UsrMsg_after_Updating"), 2), QStringLiteral("1.0"));
}

// The copy keeps its own data. Destroying the original and then changing and clearing the source
// list leave its fields and messages as they were.
TEST(VersionDef, ACopyOutlivesItsSourceAndItsLines)
{
    QStringList slLines = {QStringLiteral("MODULE=Hourvane|1.0|d"), QStringLiteral("UsrMsg_after_Updating=Fatto")};
    auto pOriginal = std::make_unique<TVersionDefinitions>(slLines);
    const TVersionDefinitions copy = *pOriginal;
    pOriginal.reset();
    slLines[0] = QStringLiteral("MODULE=Hourvane|9.9|x");
    slLines.clear();
    EXPECT_EQ(copy.GetDefModuleField(QStringLiteral("Hourvane"), 2), QStringLiteral("1.0"));
    EXPECT_EQ(copy.GetDefModuleField(QStringLiteral("Hourvane"), 3), QStringLiteral("d"));
    EXPECT_EQ(copy.UserMessages().strUsrMsgAfterUpdating, QStringLiteral("Fatto"));
}

// A default object and one built from a single empty line both answer kUnknown for every field,
// also for an empty name, and hold default messages.
TEST(VersionDef, AnEmptyFileKnowsNothing)
{
    for (const TVersionDefinitions& defs : {TVersionDefinitions(), TVersionDefinitions(QStringList{QString()})}) {
        EXPECT_EQ(defs.GetDefModuleField(QStringLiteral("Hourvane"), 2), kUnknown);
        EXPECT_EQ(defs.GetDefModuleField(QStringLiteral("Hourvane"), 3), kUnknown);
        EXPECT_EQ(defs.GetDefModuleField(QString(), 2), kUnknown);
        EXPECT_EQ(defs.UserMessages(), TUserMessages());
    }
}

namespace {

// Gives each test a fresh temporary folder. SetUp stops the test if the folder could not be made,
// and Path joins a name to it with "/".
class VersionDefFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& strName) const { return dir.path() + u'/' + strName; }

    QTemporaryDir dir;
};

} // namespace

// One text is written in five encodings, with its three lines ending in CR, LF and CR LF in turn.
// Each read must succeed, report the file's own byte count in i64Size, and keep the accented
// characters. The last module line has an empty date, so field 3 is kUnknown.
TEST_F(VersionDefFile, ReadInAnyEncodingAndLineBreak)
{
    const QString strText = QStringLiteral("MODULE=Hourvane|1.2.0.7|7 luglio, è così\r"
                                           "UsrMsg_after_Updating=Perché no\n"
                                           "MODULE=VantaUpdater|2.0.0.1|\r\n");
    const QPair<const char*, QByteArray> files[] = {
        {"utf8", strText.toUtf8()},
        {"utf8 with mark", QByteArray("\xEF\xBB\xBF") + strText.toUtf8()},
        {"utf16le", vu_test::Utf16(strText, false)},
        {"utf16be", vu_test::Utf16(strText, true)},
        {"windows-1252", vu_test::Latin1As1252(strText)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        // The same path is overwritten for each encoding, so each read sees only that encoding's
        // bytes.
        const QString strPath = Path(QStringLiteral("versions.def"));
        vu_test::WriteBytes(strPath, f.second);
        const TVersionDefRead read = ReadVersionDefinitions(strPath);
        EXPECT_TRUE(read.fFound);
        EXPECT_FALSE(read.fError) << read.strErrDescr;
        EXPECT_EQ(read.i64Size, f.second.size());
        EXPECT_EQ(read.defs.GetDefModuleField(QStringLiteral("Hourvane"), 2), QStringLiteral("1.2.0.7"));
        EXPECT_EQ(read.defs.GetDefModuleField(QStringLiteral("Hourvane"), 3), QStringLiteral("7 luglio, è così"));
        EXPECT_EQ(read.defs.GetDefModuleField(QStringLiteral("VantaUpdater"), 2), QStringLiteral("2.0.0.1"));
        EXPECT_EQ(read.defs.GetDefModuleField(QStringLiteral("VantaUpdater"), 3), kUnknown);
        EXPECT_EQ(read.defs.UserMessages().strUsrMsgAfterUpdating, QStringLiteral("Perché no"));
    }
}

// An empty file counts as found, not as an error, with size 0 and nothing defined.
TEST_F(VersionDefFile, AnEmptyFileIsFoundAndEmpty)
{
    vu_test::WriteBytes(Path(QStringLiteral("versions.def")), QByteArray());
    const TVersionDefRead read = ReadVersionDefinitions(Path(QStringLiteral("versions.def")));
    EXPECT_TRUE(read.fFound);
    EXPECT_FALSE(read.fError);
    EXPECT_EQ(read.i64Size, 0);
    EXPECT_EQ(read.defs.GetDefModuleField(QStringLiteral("Hourvane"), 2), kUnknown);
    EXPECT_EQ(read.defs.UserMessages(), TUserMessages());
}

// A missing path, a folder, an empty path and, where one can be made, a FIFO all count as not
// found, with no error and size 0.
TEST_F(VersionDefFile, NoFileOfThatNameIsNotFound)
{
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.def"))));
    QStringList slPaths = {Path(QStringLiteral("absent.def")), Path(QStringLiteral("folder.def")), QString()};
    // A FIFO is never opened, so the reading cannot block on it.
    if (vu_test::MakeFifo(Path(QStringLiteral("fifo.def"))))
        slPaths.append(Path(QStringLiteral("fifo.def")));
    for (const QString& strPath : slPaths) {
        const TVersionDefRead read = ReadVersionDefinitions(strPath);
        EXPECT_FALSE(read.fFound) << strPath;
        EXPECT_FALSE(read.fError) << strPath;
        EXPECT_EQ(read.i64Size, 0) << strPath;
    }
}

TEST_F(VersionDefFile, AReadErrorIsReturnedWithNothingRead)
{
    // A regular file whose reading fails, for every user.
    const TVersionDefRead read = ReadVersionDefinitions(QStringLiteral("/proc/self/mem"));
    EXPECT_TRUE(read.fFound);
    EXPECT_TRUE(read.fError);
    EXPECT_EQ(read.strErrDescr, QStringLiteral("Input/output error"));
    EXPECT_EQ(read.defs.UserMessages(), TUserMessages());
    EXPECT_EQ(QString(kDefSearchPhrase),
              QStringLiteral("durante la ricerca nel file di definizioni versioni scaricato"));
}

// A file past the limit is never read whole, whatever lies in the folder.
TEST_F(VersionDefFile, AFileLargerThanTheLimitIsAReadError)
{
    const QByteArray line = "MODULE=Hourvane|1.2.0.7|d\r\n";
    // atLimit is exactly kMaxVersionDefBytes long: one module line padded with LF bytes. At the
    // limit the file reads normally; one byte more gives an error, reports the size as the limit
    // plus one, and defines nothing.
    const QByteArray atLimit = line + QByteArray(kMaxVersionDefBytes - line.size(), '\n');

    vu_test::WriteBytes(Path(QStringLiteral("at.def")), atLimit);
    const TVersionDefRead at = ReadVersionDefinitions(Path(QStringLiteral("at.def")));
    EXPECT_FALSE(at.fError) << at.strErrDescr;
    EXPECT_EQ(at.defs.GetDefModuleField(QStringLiteral("Hourvane"), 2), QStringLiteral("1.2.0.7"));

    vu_test::WriteBytes(Path(QStringLiteral("over.def")), atLimit + '\n');
    const TVersionDefRead over = ReadVersionDefinitions(Path(QStringLiteral("over.def")));
    EXPECT_TRUE(over.fFound);
    EXPECT_TRUE(over.fError);
    EXPECT_EQ(over.strErrDescr, QStringLiteral("File più grande di 4194304 byte"));
    EXPECT_EQ(over.i64Size, kMaxVersionDefBytes + 1);
    EXPECT_EQ(over.defs.GetDefModuleField(QStringLiteral("Hourvane"), 2), kUnknown);
}

TEST(VersionDef, TheDownloadLandsUnderTheAddressFileName)
{
    // DefinitionFilePath joins the folder and the text after the address's final "/", query
    // included, whatever case the scheme is in. An address that ends in "/" yields the folder with
    // a trailing "/".
    EXPECT_EQ(DefinitionFilePath(QStringLiteral("/home/u/.config/VantaUpdater"),
                                 QStringLiteral("http://updates.example.org/hv/versions.def")),
              QStringLiteral("/home/u/.config/VantaUpdater/versions.def"));
    EXPECT_EQ(DefinitionFilePath(QStringLiteral("/d"), QStringLiteral("HTTPS://h/a/v.def?x=1")),
              QStringLiteral("/d/v.def?x=1"));
    EXPECT_EQ(DefinitionFilePath(QStringLiteral("/d"), QStringLiteral("http://h/a/")), QStringLiteral("/d/"));
}

// The sample that resources/ gives a server to start from.
TEST(VersionDef, TheSampleFileNamesBothProgramsAndEveryMessage)
{
    // ASSERT stops the test when the sample is missing or unreadable, since every later check
    // depends on it.
    const TVersionDefRead read = ReadVersionDefinitions(QStringLiteral(VU_SAMPLE_DEFINITIONS));
    ASSERT_TRUE(read.fFound);
    ASSERT_FALSE(read.fError) << read.strErrDescr.toStdString();
    // Both module names must carry the same version and the same date in the sample.
    for (const QString& strModule : {QStringLiteral("Hourvane"), QStringLiteral("VantaUpdater")}) {
        SCOPED_TRACE(strModule.toStdString());
        EXPECT_EQ(read.defs.GetDefModuleField(strModule, 2), QStringLiteral("1.0.0.1"));
        EXPECT_EQ(read.defs.GetDefModuleField(strModule, 3), QStringLiteral("2026-01-15"));
    }
    // All six messages are listed, so adding, emptying or rewording any message in the sample
    // fails the final comparison.
    TUserMessages expected;
    // Empty: a start-up check that finds nothing to update shows nothing.
    expected.strUsrMsgOnNoUpdateAvailable = QString();
    expected.strUsrMsgOnUpdateAvailable = QStringLiteral("A new version of Hourvane is ready to install.");
    expected.strUsrMsgBeforeDownloading =
        QStringLiteral("The installers run as root: you will be asked for an administrator's password.");
    expected.strUsrMsgAfterUpdating = QStringLiteral(
        "The update has ended; the message headed \"Aggiornamento completato con successo\" or \"Aggiornamento non riuscito!\" says whether it worked. If it did, restart Hourvane.");
    expected.strUsrMsgOnClosingUpdateAvailable =
        QStringLiteral("An update is still waiting: install it from Tools, Check for updates.");
    expected.strUsrMsgOnClosingNoUpdateAvailable = QStringLiteral("Thank you for keeping Hourvane up to date.");
    EXPECT_EQ(read.defs.UserMessages(), expected);
}
