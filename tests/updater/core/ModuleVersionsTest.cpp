// The check over the module list: rows, the package decision and the summary lines.
#include "Fixtures.h"
#include "QtPrinters.h"

#include "untModuleVersions.h"
#include "untVersionCompare.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QTemporaryDir>

using namespace vu;

namespace {

// This text stands in for a server version or date that the definitions do not give.
const QString kUnknown = QStringLiteral("[sconosciuta]");
const QString kFull = QStringLiteral("http://updates.example.org/hv/HourvaneFull.exe");
// The upgrade address carries a query string, which must pass through unchanged.
const QString kUpgrade = QStringLiteral("https://updates.example.org/hv/HourvaneUpgrade.exe?c=1");

// The three fields are the caption, the installed version and the suite flag. The flag defaults to
// "no", so the row is not a suite row.
TCompareRowIn Row(const char* caption, const char* local, const char* flag = "no")
{
    return {QString::fromUtf8(caption), QString::fromUtf8(local), QString::fromUtf8(flag)};
}

// Checks each output field of a row and that it holds no error.
void ExpectRow(const TCompareRowOut& row, const QString& strVersion, const QString& strDate, const QString& strSign,
               int intImage)
{
    EXPECT_EQ(row.strServerVersion, strVersion);
    EXPECT_EQ(row.strServerDate, strDate);
    EXPECT_EQ(row.strSign, strSign);
    EXPECT_EQ(row.intImage, intImage);
    EXPECT_FALSE(row.fError) << row.strErrDescr;
    EXPECT_EQ(row.strErrDescr, QString());
}

} // namespace

// Only "sì" and "Sì", matched exactly, are true. There is no trimming, "SÌ" fails, and so does the
// unaccented "si".
TEST(ModuleVersions, YesNoToBoolKnowsOnlySi)
{
    const QPair<QString, bool> cases[] = {
        {QStringLiteral("sì"), true},
        {QStringLiteral("Sì"), true},
        {QStringLiteral("SÌ"), false},
        {QStringLiteral("si"), false},
        {QStringLiteral("sì "), false},
        {QStringLiteral(" sì"), false},
        {QString(), false},
        {QStringLiteral("no"), false},
        {QStringLiteral("yes"), false},
        {QStringLiteral("True"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YesNoToBool(c.first), c.second) << c.first;
}

TEST(ModuleVersions, UsableAddresses)
{
    const QPair<QString, bool> cases[] = {
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("http://"), false}, // what an empty value in the command file becomes
        {QStringLiteral(" http:// "), false},
        {QStringLiteral("https://"), false},
        {QStringLiteral("HTTP://"), false},
        {QStringLiteral("http://https://"), true},
        {QStringLiteral("http://h/full.exe"), true},
        {QStringLiteral("HTTPS://h/full.exe"), true},
        {QStringLiteral("h/full.exe"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsableAddress(c.first), c.second) << c.first;
}

// A major change takes the full package if it is usable, else the upgrade package. A minor change
// takes only the upgrade package. A low change always falls back to the row's own installer.
TEST(ModuleVersions, PackageDecision)
{
    // The change kind is passed to ChooseSuitePackage as two flags, major and low, and minor is
    // neither.
    enum Change { Major, Minor, Low };
    struct Case {
        Change change;
        QString strFull;
        QString strUpgrade;
        TSuiteChoice choice;
    };
    const QString strHttp = QStringLiteral("http://");
    const Case cases[] = {
        {Major, kFull, kUpgrade, TSuiteChoice::FullPackage},
        {Major, kFull, QString(), TSuiteChoice::FullPackage},
        {Major, strHttp, kUpgrade, TSuiteChoice::UpgradePackage},
        {Major, QString(), kUpgrade, TSuiteChoice::UpgradePackage},
        {Major, QStringLiteral("  "), kUpgrade, TSuiteChoice::UpgradePackage},
        // No usable package: the row's own installer, never a blocked update.
        {Major, QString(), QString(), TSuiteChoice::OwnInstaller},
        {Major, strHttp, strHttp, TSuiteChoice::OwnInstaller},
        {Major, QStringLiteral("HTTPS://"), QStringLiteral("https://"), TSuiteChoice::OwnInstaller},
        {Minor, kFull, kUpgrade, TSuiteChoice::UpgradePackage},
        {Minor, QString(), kUpgrade, TSuiteChoice::UpgradePackage},
        {Minor, kFull, strHttp, TSuiteChoice::OwnInstaller}, // a minor change never takes the full package
        {Minor, kFull, QString(), TSuiteChoice::OwnInstaller},
        {Low, kFull, kUpgrade, TSuiteChoice::OwnInstaller},
        {Low, QString(), QString(), TSuiteChoice::OwnInstaller},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSuitePackage(c.change == Major, c.change == Low, c.strFull, c.strUpgrade), c.choice)
            << int(c.change) << " " << c.strFull << " " << c.strUpgrade;
}

// With no definitions, every row is unknown with sign "=". No suite module is chosen, no package
// is needed, and both labels report that nothing is to be done.
TEST(ModuleVersions, AnEmptyFileLeavesEveryRowUnknown)
{
    const QList<TCompareRowIn> rows = {Row("Hourvane", "1.4.0.12", "sì"), Row("VantaUpdater", "2.0.0.3"),
                                       Row("Charts", "???"), Row("Plain", "...")};
    const TModuleComparison result =
        CompareModuleVersions(TVersionDefinitions(), rows, {kFull, kUpgrade, QStringLiteral("Hourvane")});
    ASSERT_EQ(result.rows.size(), rows.size());
    for (const TCompareRowOut& row : result.rows)
        ExpectRow(row, kUnknown, kUnknown, QStringLiteral("="), kImgUnknown);
    EXPECT_FALSE(result.fAtLeastOneToUpdate);
    EXPECT_EQ(result.intSuiteModule, -1);
    EXPECT_FALSE(result.fNeedSuiteFull || result.fNeedSuiteUpgrade || result.fNeedMainModuleUpdate);
    EXPECT_EQ(result.strNames, QString());
    EXPECT_EQ(result.messages, TUserMessages());
    EXPECT_EQ(result.strLabFullSuiteDownload, QStringLiteral("Aggiornamento software completo non necessario."));
    EXPECT_EQ(result.strLabModsToUpg, QStringLiteral("Moduli da aggiornare: nessuno."));
}

TEST(ModuleVersions, EveryKindOfRow)
{
    // NoVersion is defined twice. Its row shows the date "z" and an unknown version, so the later,
    // empty definition is the one used.
    const TVersionDefinitions defs({
        QStringLiteral("MODULE=Hourvane|1.5.0.0|10/05/2024"),
        QStringLiteral("MODULE=VantaUpdater|2.0.0.3|01/05/2024"),
        QStringLiteral("MODULE=Charts|1.10.0.0|x"),
        QStringLiteral("MODULE=Old|1.9.0.0|y"),
        QStringLiteral("MODULE=NoVersion|1.0|d"),
        QStringLiteral("MODULE=NoVersion||z"),
        QStringLiteral("MODULE=Broken|1.x|w"),
        QStringLiteral("MODULE=NoFile|1.0|v"),
        QStringLiteral("MODULE=NoInfo|1.0|u"),
        QStringLiteral("MODULE=Build|3.0.0.1000|t"),
        QStringLiteral("UsrMsg_on_UpdateAvailable=Nuovi moduli"),
    });
    const QList<TCompareRowIn> rows = {
        Row("Hourvane", "1.4.0.12", "sì"),
        Row("VantaUpdater", "2.0.0.3"),
        Row("Charts", "1.9.0.0"),
        Row("Old", "1.10.0.0"),
        Row("NoVersion", "1.0"),
        Row("Broken", "1.0"),
        Row("NoFile", "???"),
        Row("NoInfo", "..."),
        Row("Build", "3.0.0.976"),
        Row("NotInFile", "1.0.0.0"),
    };
    const TModuleComparison result =
        CompareModuleVersions(defs, rows, {kFull, kUpgrade, QStringLiteral("Hourvane Suite")});
    ASSERT_EQ(result.rows.size(), rows.size());
    ExpectRow(result.rows[0], QStringLiteral("1.5.0.0"), QStringLiteral("10/05/2024"), QStringLiteral("<"),
              kImgToUpdate);
    ExpectRow(result.rows[1], QStringLiteral("2.0.0.3"), QStringLiteral("01/05/2024"), QStringLiteral("="),
              kImgUpToDate);
    ExpectRow(result.rows[2], QStringLiteral("1.10.0.0"), QStringLiteral("x"), QStringLiteral("<"), kImgToUpdate);
    // An installed version newer than the server's shows ">" yet counts as up to date.
    ExpectRow(result.rows[3], QStringLiteral("1.9.0.0"), QStringLiteral("y"), QStringLiteral(">"), kImgUpToDate);
    ExpectRow(result.rows[4], kUnknown, QStringLiteral("z"), QStringLiteral("="), kImgUnknown);
    // Not comparable: unknown, never up to date; the window reports the error.
    EXPECT_EQ(result.rows[5].strServerVersion, QStringLiteral("1.x"));
    EXPECT_EQ(result.rows[5].strServerDate, QStringLiteral("w"));
    EXPECT_EQ(result.rows[5].strSign, QStringLiteral("="));
    EXPECT_EQ(result.rows[5].intImage, kImgUnknown);
    EXPECT_TRUE(result.rows[5].fError);
    EXPECT_EQ(result.rows[5].strErrDescr, QStringLiteral("'x' non è una parte di versione valida"));
    ExpectRow(result.rows[6], QStringLiteral("1.0"), QStringLiteral("v"), QStringLiteral("="), kImgUnknown);
    ExpectRow(result.rows[7], QStringLiteral("1.0"), QStringLiteral("u"), QStringLiteral("="), kImgUnknown);
    ExpectRow(result.rows[8], QStringLiteral("3.0.0.1000"), QStringLiteral("t"), QStringLiteral("<"), kImgToUpdate);
    ExpectRow(result.rows[9], kUnknown, kUnknown, QStringLiteral("="), kImgUnknown);

    EXPECT_TRUE(result.fAtLeastOneToUpdate);
    // The names are those of the rows marked "<", in row order.
    EXPECT_EQ(result.strNames, QStringLiteral("Hourvane, Charts, Build"));
    // A minor change of the suite row: the upgrade package.
    EXPECT_EQ(result.intSuiteModule, 0);
    EXPECT_FALSE(result.fNeedSuiteFull);
    EXPECT_TRUE(result.fNeedSuiteUpgrade);
    EXPECT_FALSE(result.fNeedMainModuleUpdate);
    // Once a package is chosen, the module label names the product from the settings instead of
    // the rows.
    EXPECT_EQ(result.strLabFullSuiteDownload, QStringLiteral("Aggiornamento software completo richiesto!"));
    EXPECT_EQ(result.strLabModsToUpg, QStringLiteral("Moduli da aggiornare: Hourvane Suite."));
    EXPECT_EQ(result.messages.strUsrMsgOnUpdateAvailable, QStringLiteral("Nuovi moduli"));
}

// Every row is installed at 1.2.3.4. Major, Minor, Release and Build each differ from it in the
// first, second, third and fourth field. Same matches it, and Plain is newer but never a suite
// row.
TEST(ModuleVersions, DecisionOverTheSuiteRows)
{
    const TVersionDefinitions defs({
        QStringLiteral("MODULE=Major|2.0.0.0|d"),
        QStringLiteral("MODULE=Minor|1.3.0.0|d"),
        QStringLiteral("MODULE=Release|1.2.4.0|d"),
        QStringLiteral("MODULE=Build|1.2.3.5|d"),
        QStringLiteral("MODULE=Same|1.2.3.4|d"),
        QStringLiteral("MODULE=Plain|1.2.3.5|d"),
    });
    const QString strHttp = QStringLiteral("http://");
    // Rows by name, each at 1.2.3.4; a "*" after the name marks a suite row.
    const auto rowsOf = [](const QStringList& slRows) {
        QList<TCompareRowIn> rows;
        for (const QString& strRow : slRows) {
            const bool fSuite = strRow.endsWith(u'*');
            rows.append({fSuite ? strRow.chopped(1) : strRow, QStringLiteral("1.2.3.4"),
                         fSuite ? QStringLiteral("sì") : QStringLiteral("no")});
        }
        return rows;
    };
    // Own means fNeedMainModuleUpdate, where the rows use their own installer. None means no flag
    // is set.
    enum Need { None, Full, Upgrade, Own };
    struct Case {
        QStringList slRows;
        QString strFull;
        QString strUpgrade;
        qsizetype intSuiteModule;
        Need need;
        QString strLabSuite; // f: full, u: upgrade, n: not needed
        QString strLabMods;
    };
    // Release and Build are low changes, so even with both packages usable they fall back to their
    // own installer. In the three-row case, Build falls back, Plain is not a suite row, and Major
    // at index 2 takes the full package.
    const Case cases[] = {
        {{"Major*"}, kFull, kUpgrade, 0, Full, "f", "Prod"},
        {{"Major*"}, strHttp, kUpgrade, 0, Upgrade, "u", "Prod"},
        {{"Major*"}, strHttp, QString(), -1, Own, "n", "Major"},
        {{"Minor*"}, QString(), kUpgrade, 0, Upgrade, "u", "Prod"},
        {{"Minor*"}, kFull, strHttp, -1, Own, "n", "Minor"},
        {{"Release*"}, kFull, kUpgrade, -1, Own, "n", "Release"},
        {{"Build*"}, kFull, kUpgrade, -1, Own, "n", "Build"},
        // A row installed on its own leaves the package to a later suite row.
        {{"Build*", "Plain", "Major*"}, kFull, kUpgrade, 2, Full, "f", "Prod"},
        {{"Minor*", "Major*"}, strHttp, strHttp, -1, Own, "n", "Minor, Major"},
        // The first suite row that takes a package decides.
        {{"Major*", "Minor*"}, kFull, kUpgrade, 0, Full, "f", "Prod"},
        {{"Major*", "Minor*"}, strHttp, kUpgrade, 0, Upgrade, "u", "Prod"},
        {{"Same*", "Plain"}, kFull, kUpgrade, -1, None, "n", "Plain"},
        {{"Major", "Minor"}, kFull, kUpgrade, -1, None, "n", "Major, Minor"},
    };
    // These labels, keyed by strLabSuite, are the only three texts the suite label can take.
    const QHash<QString, QString> labs = {
        {QStringLiteral("f"), QStringLiteral("Nuova versione software completo disponibile!")},
        {QStringLiteral("u"), QStringLiteral("Aggiornamento software completo richiesto!")},
        {QStringLiteral("n"), QStringLiteral("Aggiornamento software completo non necessario.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slRows.join(u' ') + u' ' + c.strFull + u' ' + c.strUpgrade);
        const QList<TCompareRowIn> rows = rowsOf(c.slRows);
        const TModuleComparison result = CompareModuleVersions(defs, rows, {c.strFull, c.strUpgrade, "Prod"});
        // Every row except Same is newer on the server, so all the others are expected among the
        // names.
        QStringList slNames;
        for (const TCompareRowIn& row : rows)
            if (row.strCaption != QStringLiteral("Same"))
                slNames.append(row.strCaption);
        EXPECT_TRUE(result.fAtLeastOneToUpdate);
        EXPECT_EQ(result.intSuiteModule, c.intSuiteModule);
        EXPECT_EQ(result.fNeedSuiteFull, c.need == Full);
        EXPECT_EQ(result.fNeedSuiteUpgrade, c.need == Upgrade);
        EXPECT_EQ(result.fNeedMainModuleUpdate, c.need == Own);
        EXPECT_EQ(result.strNames, slNames.join(QStringLiteral(", ")));
        EXPECT_EQ(result.strLabFullSuiteDownload, labs.value(c.strLabSuite));
        EXPECT_EQ(result.strLabModsToUpg, QStringLiteral("Moduli da aggiornare: ") + c.strLabMods + u'.');
        // No row here lacks a definition, so each image follows its sign alone: "<" means to
        // update, anything else means up to date.
        for (const TCompareRowOut& row : result.rows)
            EXPECT_EQ(row.intImage, row.strSign == QStringLiteral("<") ? kImgToUpdate : kImgUpToDate);
    }
}

// A blank product name still chooses the full package and keeps the row names, but the module
// label then reports none.
TEST(ModuleVersions, APackageWithABlankProductNameListsNoModule)
{
    const TVersionDefinitions defs({QStringLiteral("MODULE=Major|2.0.0.0|d")});
    const TModuleComparison result =
        CompareModuleVersions(defs, {Row("Major", "1.2.3.4", "sì")}, {kFull, kUpgrade, QStringLiteral(" ")});
    EXPECT_TRUE(result.fNeedSuiteFull);
    EXPECT_EQ(result.strNames, QStringLiteral("Major"));
    EXPECT_EQ(result.strLabModsToUpg, QStringLiteral("Moduli da aggiornare: nessuno."));
}

// An empty caption before the first non-blank one leaves no leading separator. With default
// settings no package is chosen, so the label lists the names.
TEST(ModuleVersions, NamesJoinedAfterTheFirstNonBlankOne)
{
    const TVersionDefinitions defs(
        {QStringLiteral("MODULE=|2.0|d"), QStringLiteral("MODULE=A|2.0|d"), QStringLiteral("MODULE=B|2.0|d")});
    const TModuleComparison result =
        CompareModuleVersions(defs, {Row("", "1.0"), Row("A", "1.0"), Row("B", "1.0")}, {});
    EXPECT_TRUE(result.fAtLeastOneToUpdate);
    EXPECT_EQ(result.strNames, QStringLiteral("A, B"));
    EXPECT_EQ(result.strLabModsToUpg, QStringLiteral("Moduli da aggiornare: A, B."));
}

// After an update only an up-to-date row counts as updated; every row of a
// name must be, and a name without a row was not updated.
TEST(ModuleVersions, ModulesNotUpdated)
{
    // A name can have several rows, and a name counts as updated only when every one of its rows
    // is up to date.
    const QList<TRowImage> rows{{QStringLiteral("Ok"), kImgUpToDate},      {QStringLiteral("Gone"), kImgUnknown},
                                {QStringLiteral("Old"), kImgToUpdate},     {QStringLiteral("Twice"), kImgUpToDate},
                                {QStringLiteral("Twice"), kImgUnknown},    {QStringLiteral("Both"), kImgUpToDate},
                                {QStringLiteral("Both"), kImgUpToDate}};
    struct Case {
        QStringList slToUpdate;
        QStringList slNotUpdated;
    };
    // Duplicate names give one entry, in input order. "Missing" and "ok" have no row of that exact
    // name, so both stay not updated.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("Ok"), QStringLiteral("Both")}, {}},
        {{QStringLiteral("Old"), QStringLiteral("Ok"), QStringLiteral("Gone")},
         {QStringLiteral("Old"), QStringLiteral("Gone")}},
        {{QStringLiteral("Twice"), QStringLiteral("Twice")}, {QStringLiteral("Twice")}},
        {{QStringLiteral("Missing"), QStringLiteral("ok")}, {QStringLiteral("Missing"), QStringLiteral("ok")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slToUpdate.join(u',').toStdString());
        EXPECT_EQ(ModulesNotUpdated(c.slToUpdate, rows), c.slNotUpdated);
    }
}

namespace {

// The definitions file path is set in SetUp but not created, so each test decides whether the file
// exists. The first row is a suite row.
class ModuleVersionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        strFile = dir.path() + QStringLiteral("/versions.def");
    }

    QTemporaryDir dir;
    QString strFile;
    const QList<TCompareRowIn> rows = {Row("Hourvane", "1.4.0.12", "sì"), Row("VantaUpdater", "2.0.0.3")};
    const TCompareSettings settings = {kFull, kUpgrade, QStringLiteral("Hourvane")};
};

} // namespace

// The file is read from disk and its size is reported in bytes. Hourvane goes from 1.4 to 2.0, a
// major change with a usable full package, so the full package is needed.
TEST_F(ModuleVersionsFile, ReadOnceAndCompared)
{
    const QByteArray bytes("MODULE=Hourvane|2.0.0.0|d1\r\nMODULE=VantaUpdater|2.0.0.3|d2\r\n"
                           "UsrMsg_before_Downloading=Chiudere i programmi\r\n");
    vu_test::WriteBytes(strFile, bytes);
    const TModuleCheck check = CompareModuleVersions(strFile, rows, settings);
    EXPECT_TRUE(check.fDefFileFound);
    EXPECT_EQ(check.i64DefFileSize, bytes.size());
    EXPECT_FALSE(check.fReadError);
    const TModuleComparison& result = check.comparison;
    ASSERT_EQ(result.rows.size(), 2);
    ExpectRow(result.rows[0], QStringLiteral("2.0.0.0"), QStringLiteral("d1"), QStringLiteral("<"), kImgToUpdate);
    ExpectRow(result.rows[1], QStringLiteral("2.0.0.3"), QStringLiteral("d2"), QStringLiteral("="), kImgUpToDate);
    EXPECT_EQ(result.intSuiteModule, 0);
    EXPECT_TRUE(result.fNeedSuiteFull);
    EXPECT_EQ(result.messages.strUsrMsgBeforeDownloading, QStringLiteral("Chiudere i programmi"));
    EXPECT_EQ(result.strLabModsToUpg, QStringLiteral("Moduli da aggiornare: Hourvane."));
}

// With no file, the rows list is empty rather than filled with unknown rows, unlike a read error.
TEST_F(ModuleVersionsFile, NoFileComparesNothing)
{
    const TModuleCheck check = CompareModuleVersions(strFile, rows, settings);
    EXPECT_FALSE(check.fDefFileFound);
    EXPECT_FALSE(check.fReadError);
    EXPECT_EQ(check.i64DefFileSize, 0);
    EXPECT_TRUE(check.comparison.rows.isEmpty());
    EXPECT_FALSE(check.comparison.fAtLeastOneToUpdate);
    EXPECT_EQ(check.comparison.intSuiteModule, -1);
    EXPECT_FALSE(check.comparison.fNeedSuiteFull || check.comparison.fNeedSuiteUpgrade ||
                 check.comparison.fNeedMainModuleUpdate);
    EXPECT_EQ(check.comparison.messages, TUserMessages());
}

// The path exists, so the file counts as found, but reading it fails. The system error text is
// passed on, and every row turns unknown.
TEST_F(ModuleVersionsFile, AReadErrorLeavesEveryRowUnknown)
{
    const TModuleCheck check = CompareModuleVersions(QStringLiteral("/proc/self/mem"), rows, settings);
    EXPECT_TRUE(check.fDefFileFound);
    EXPECT_TRUE(check.fReadError);
    EXPECT_EQ(check.strReadErrDescr, QStringLiteral("Input/output error"));
    ASSERT_EQ(check.comparison.rows.size(), 2);
    for (const TCompareRowOut& row : check.comparison.rows)
        ExpectRow(row, kUnknown, kUnknown, QStringLiteral("="), kImgUnknown);
    EXPECT_FALSE(check.comparison.fAtLeastOneToUpdate);
    EXPECT_EQ(check.comparison.strLabModsToUpg, QStringLiteral("Moduli da aggiornare: nessuno."));
}
