// Reading the command file: deciphering, the checks, the keys and the modules.
#include "Fixtures.h"
#include "QtPrinters.h"

#include "untCommandFile.h"
#include "untCommandFileWriter.h"
#include "untMD5Crypt.h"
#include "untTextLines.h"
#include "untVantaCrypt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vu;
using vu_test::TRecordingProbe;

namespace {

// The title given to TCommandFile; refusal messages end with it, as CannotUse builds them.
const QString kTitle = QStringLiteral("VantaUpdater");

class CommandFile : public ::testing::Test {
protected:
    // The command file sits directly in the temporary folder under the name CommandFilePath gives;
    // the Updater subfolder is made up front so module files can be put there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        strFolder = dir.path();
        strFile = CommandFilePath(strFolder);
        ASSERT_TRUE(QDir().mkpath(strFolder + QStringLiteral("/Updater")));
    }

    QString Path(const QString& strRelative) const { return strFolder + u'/' + strRelative; }
    void Put(const QString& strRelative, const QByteArray& bytes) const
    {
        vu_test::WriteBytes(Path(strRelative), bytes);
    }
    void PutModule(const QString& strRelative, const QString& strVersion) const
    {
        Put(strRelative, vu_test::PeWithFileVersion(strVersion));
    }
    void PutCommandFile(const QByteArray& bytes) const { vu_test::WriteBytes(strFile, bytes); }
    // Each Load hands over the probe, which records every existence check and version-block read,
    // so a test can tell what was looked at beyond the command file.
    TCommandFileResult Load() { return TCommandFile(kTitle, probe.Probe()).Load(strFile); }

    QTemporaryDir dir;
    QString strFolder;
    QString strFile;
    TRecordingProbe probe;
};

// Expected refusal text: the reason, CR LF, then a sentence ending in the caller's title and a
// full stop.
QString CannotUse(const QString& strMsg, const QString& strTitle = kTitle)
{
    return strMsg + QStringLiteral("\r\nNon sarà possibile utilizzare ") + strTitle + u'.';
}

// The enciphered text of a file the writer made, without its mark.
QString CryptedText(const QByteArray& bytes) { return QString::fromUtf8(bytes.mid(3)); }

} // namespace

TEST_F(CommandFile, AcceptedFileGivesFieldsAndRows)
{
    // The second module's version has a trailing space; its row shows it trimmed.
    PutModule(QStringLiteral("Hourvane"), QStringLiteral("1.4.0.12"));
    PutModule(QStringLiteral("Updater/VantaUpdater_ENG"), QStringLiteral("2.0.0.3 "));
    const QStringList slPlain = vu_test::SampleLines(strFolder);
    PutCommandFile(vu_test::MakeFile(slPlain));

    const TCommandFileResult result = Load();
    ASSERT_EQ(result.outcome, TCommandFileOutcome::Accepted) << result.strMessage << result.strErrDescr;
    EXPECT_EQ(result.strMessage, QString());
    EXPECT_EQ(result.slLines, vu_test::SignedLines(slPlain));
    EXPECT_EQ(result.strSoftwareName, QStringLiteral("Hourvane"));
    EXPECT_EQ(result.strServer, QStringLiteral("Vanta server"));
    EXPECT_EQ(result.strDefFileUrl, QStringLiteral("http://updates.example.org/hv/versions.def"));
    EXPECT_EQ(result.strUrlSuiteFull, QStringLiteral("http://updates.example.org/hv/HourvaneFull.exe"));
    // An https address and its query string stay as they are.
    EXPECT_EQ(result.strUrlSuiteUpgrade,
              QStringLiteral("https://updates.example.org/hv/HourvaneUpgrade.exe?channel=stable"));

    // Rows follow the MODULE lines in order; the seven sub-items are path, local version, three
    // empty columns, download address and the suite flag as 'sì' or 'no'.
    ASSERT_EQ(result.rows.size(), 2);
    EXPECT_EQ(result.rows[0].Caption(), QStringLiteral("Hourvane"));
    EXPECT_EQ(
        result.rows[0].SubItems(),
        (QStringList{Path(QStringLiteral("Hourvane")), QStringLiteral("1.4.0.12"), QString(), QString(), QString(),
                     QStringLiteral("http://updates.example.org/hv/Hourvane.exe"), QStringLiteral("sì")}));
    EXPECT_EQ(result.rows[1].Caption(), QStringLiteral("VantaUpdater"));
    EXPECT_EQ(result.rows[1].SubItems(),
              (QStringList{Path(QStringLiteral("Updater/VantaUpdater_ENG")), QStringLiteral("2.0.0.3"), QString(),
                           QString(), QString(), QStringLiteral("http://updates.example.org/hv/VantaUpdater.exe"),
                           QStringLiteral("no")}));
    EXPECT_TRUE(result.rows[0].fFound && result.rows[1].fFound);
    EXPECT_EQ(result.strMissingModules, QString());
    EXPECT_EQ(result.strMissingText, QString());
    EXPECT_EQ(result.strMissingTitle, QString());
}

TEST_F(CommandFile, RefusalsCarryTheirExactTexts)
{
    const QStringList slPlain = vu_test::SampleLines(strFolder);
    const QStringList slSigned = vu_test::SignedLines(slPlain);

    // Each variant breaks one check: a changed letter, an upper-cased checksum line or a dropped
    // checksum line spoils the digest, while the two token variants keep a correct digest so only
    // the token check refuses them.
    QStringList slChanged = slSigned;
    slChanged[1].replace(QStringLiteral("Hourvane"), QStringLiteral("Hourvanf"));
    QStringList slUpper = slSigned;
    slUpper[0] = slUpper[0].toUpper();
    QStringList slNoChecksum = slSigned;
    slNoChecksum.removeFirst();
    QStringList slNoToken = slPlain;
    slNoToken.prepend(kKeyMD5Signature + u'=' + CommandDigest(slPlain));
    // Signed correctly, but its token's last letter differs in case from the token the hand-made
    // file below is accepted with.
    QStringList slOtherToken = slPlain + QStringList{QStringLiteral("ID_SIGNATURE=ID40612-QARNELWOPZZ-K71m")};
    slOtherToken.prepend(kKeyMD5Signature + u'=' + CommandDigest(slOtherToken));
    const QByteArray good = EncipherCommandLines(slSigned);

    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // nothing: no file
        TCommandFileOutcome outcome;
        QString strMsg;
    };
    const QString strDigest = CannotUse(QStringLiteral("Il file di comando è corrotto (hash MD5 errato)."));
    const QString strToken =
        CannotUse(QStringLiteral("Il file di comando è corrotto oppure la sua firma è stata manomessa."));
    // Empty input, a lone UTF-8 mark, plain text, truncated, NUL-cut or binary bytes all end as
    // BadDigest, never as BadToken or NotFound.
    const Case cases[] = {
        {"missing", std::nullopt, TCommandFileOutcome::NotFound,
         CannotUse(QStringLiteral("Il file di comando non è stato trovato."))},
        {"empty", QByteArray(), TCommandFileOutcome::BadDigest, strDigest},
        {"only a mark", QByteArray("\xEF\xBB\xBF"), TCommandFileOutcome::BadDigest, strDigest},
        {"a changed letter", EncipherCommandLines(slChanged), TCommandFileOutcome::BadDigest, strDigest},
        {"capital hexadecimal", EncipherCommandLines(slUpper), TCommandFileOutcome::BadDigest, strDigest},
        {"no checksum", EncipherCommandLines(slNoChecksum), TCommandFileOutcome::BadDigest, strDigest},
        {"not enciphered", QByteArray("\xEF\xBB\xBF") + ListText(slSigned).toUtf8(), TCommandFileOutcome::BadDigest,
         strDigest},
        {"truncated", good.left(good.size() / 2), TCommandFileOutcome::BadDigest, strDigest},
        {"cut by a NUL", good.left(60) + '\0' + good.mid(61), TCommandFileOutcome::BadDigest, strDigest},
        {"binary", QByteArray::fromHex("9c13fe8899aabb00ccddeeff01020304"), TCommandFileOutcome::BadDigest, strDigest},
        {"no token", EncipherCommandLines(slNoToken), TCommandFileOutcome::BadToken, strToken},
        {"another token", EncipherCommandLines(slOtherToken), TCommandFileOutcome::BadToken, strToken},
    };
    // The file is removed before every case, so the 'missing' case, which writes nothing, finds no
    // file.
    for (const Case& c : cases) {
        QFile::remove(strFile);
        if (c.bytes)
            PutCommandFile(*c.bytes);
        const TCommandFileResult result = Load();
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        EXPECT_EQ(result.strMessage, c.strMsg) << c.name;
        // Every refusal carries the same style value, no rows and an empty error phrase, whatever
        // the reason.
        EXPECT_EQ(result.intStyle, 16) << c.name;
        EXPECT_TRUE(result.rows.isEmpty()) << c.name;
        EXPECT_EQ(result.strErrPhrase, QString()) << c.name;
    }
    // Nothing beyond the command file was looked at.
    EXPECT_EQ(probe.slIsFile, QStringList());
    EXPECT_EQ(probe.slBlocks, QStringList());

    // The title is the caller's.
    QFile::remove(strFile);
    // A TCommandFile made without a probe still reports with the title it was given.
    EXPECT_EQ(TCommandFile(QStringLiteral("Prova")).Load(strFile).strMessage,
              CannotUse(QStringLiteral("Il file di comando non è stato trovato."), QStringLiteral("Prova")));
}

TEST_F(CommandFile, ChecksumLineIsFoundWhereverItStands)
{
    // The digest covers the lines without any checksum line, so one value fits whether the line is
    // appended or inserted at index 3.
    const QStringList slBody = vu_test::SampleLines(strFolder) + QStringList{kKeyIdSignature + u'=' + kIdToken};
    const QString strLine = kKeyMD5Signature + u'=' + CommandDigest(slBody);
    const QStringList slLast = slBody + QStringList{strLine};
    QStringList slMiddle = slBody;
    slMiddle.insert(3, strLine);
    // Two checksum lines: the later value counts, and both leave the digested text.
    QStringList slTwo = slLast;
    // This wrong value placed first is ignored, since the later line's value is the one compared.
    slTwo.prepend(kKeyMD5Signature + QStringLiteral("=00000000000000000000000000000000"));
    for (const QStringList& sl : {slLast, slMiddle, slTwo}) {
        PutCommandFile(EncipherCommandLines(sl));
        const TCommandFileResult result = TCommandFile(kTitle).Verify(strFile);
        EXPECT_EQ(result.outcome, TCommandFileOutcome::Accepted) << sl.join(u'|');
        // slLines keeps each checksum line where it stood.
        EXPECT_EQ(result.slLines, sl);
    }
}

TEST_F(CommandFile, SameLinesFromEveryBreakAndEncoding)
{
    QStringList slPlain = vu_test::SampleLines(strFolder);
    slPlain[1] = QStringLiteral("SERVER_NAME=Perché più là è così");
    // Every variant starts from the same enciphered text, so only breaks, mark and encoding differ
    // between cases.
    const QString strCrypted = CryptedText(vu_test::MakeFile(slPlain));
    ASSERT_TRUE(strCrypted.endsWith(QStringLiteral("\r\n")));
    QString strLf = strCrypted;
    strLf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString strCr = strCrypted;
    strCr.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    const QPair<const char*, QByteArray> cases[] = {
        {"UTF-8 with mark, CR LF", QByteArray("\xEF\xBB\xBF") + strCrypted.toUtf8()},
        {"UTF-8 with mark, LF", QByteArray("\xEF\xBB\xBF") + strLf.toUtf8()},
        {"UTF-8 with mark, CR", QByteArray("\xEF\xBB\xBF") + strCr.toUtf8()},
        {"UTF-8 without mark", strCrypted.toUtf8()},
        {"no final break", strCrypted.chopped(2).toUtf8()},
        {"UTF-16 LE", vu_test::Utf16(strCrypted, false)},
        {"UTF-16 BE, LF", vu_test::Utf16(strLf, true)},
        {"Windows-1252", vu_test::Latin1As1252(strCrypted)},
        {"Windows-1252, CR", vu_test::Latin1As1252(strCr)},
    };
    for (const auto& c : cases) {
        PutCommandFile(c.second);
        const TCommandFileResult result = TCommandFile(kTitle).Verify(strFile);
        EXPECT_EQ(result.outcome, TCommandFileOutcome::Accepted) << c.first;
        EXPECT_EQ(result.slLines, vu_test::SignedLines(slPlain)) << c.first;
        // The accented letters of the server name come back in each encoding, the single-byte
        // Windows-1252 form included.
        EXPECT_EQ(result.strServer, QStringLiteral("Perché più là è così")) << c.first;
    }
}

// A command file made by hand, not by our writer or our cipher, so a fault made
// the same way in both (the key, a place in the alphabet, the digest's bytes)
// cannot pass unseen. The six lines below, the checksum line third, each ended
// by CR LF: 361 characters, enciphered with the key 361 and stored as the
// authoring tool on Windows stores it, Windows-1252 without a mark. The
// checksum's text is 313 characters long, so its last block reaches the
// "0123" tail of the pad bytes.
TEST(CommandFileMadeByHand, IsReadLineForLine)
{
    // The literal is split after each hex escape so the characters that follow, such as the '1'
    // after \xf2, are not read as more digits of the same escape.
    static const char kFile[] =
        ",)!04\xf2" "1%@0$1*#/W^\\aM[S\r\n"
        "B5CH8FTD8E>7Q]kr` Bijmtxuivoy\xe8" "v:/\xf2" "v %y#6#&\xec" "$~!)\xe0" "'!A\"(Dr+/%35Kz8</\r\n"
        "}ug.#~}!y)+)\xe9" "zqx?@?CBGzI\xe0" "zK|J \"L#%Q#\"(#XU(W)[/\r\n"
        "P@NPGFN`FHJdLPTNi`^YKw !\xec" "MCDw~\xe0" "\xec" "%)&~' *1'Q%9#041+Y7;1^4<CAF2@8gK;IKBIIEoBDF\r\n"
        ".1'91+$=]SWUamsTZvfhVcgYu)jlq-govtyesk6[}kx|n&w !\xec" "MCDw~\xe0" "\xec"
        "%)&~' *1'Q%9#041+Y7;1^4<CAF2@8gHJ8EI;mAUC[&BNVI\r\n"
        ".*F;219-ACA5.;7(%,(*&K<NKCKWPR]^2Q>9V\r\n";
    // sizeof counts the literal's terminating NUL, hence the minus one.
    const QByteArray bytes(kFile, sizeof(kFile) - 1);
    ASSERT_EQ(bytes.size(), 361);

    // The bytes go straight to VerifyBytes; no file is written.
    const TCommandFileResult result = TCommandFile(kTitle).VerifyBytes(bytes);
    ASSERT_EQ(result.outcome, TCommandFileOutcome::Accepted) << result.strMessage << result.strErrDescr;
    // The checksum line stays among the lines, in its third place.
    EXPECT_EQ(result.slLines,
              (QStringList{
                  QStringLiteral("SOFTWARE_NAME=Hourvane"),
                  QStringLiteral("SERVER_NAME=Vanta Aggiornamenti, server principale di Milano Nord"),
                  QStringLiteral("MD5_SIGNATURE=39ccadbf4f71e1b78a78c4271ea3a2c6"),
                  QStringLiteral("VERSIGN_DEF_FILE_URL=http://aggiornamenti.example.org/hourvane/versioni.def"),
                  QStringLiteral("MODULE=Utilità di stampa|/opt/hourvane/Stampa|"
                                 "http://aggiornamenti.example.org/hourvane/stampa.exe|False"),
                  QStringLiteral("ID_SIGNATURE=ID40612-QARNELWOPZZ-K71M"),
              }));
    EXPECT_EQ(result.strSoftwareName, QStringLiteral("Hourvane"));
    EXPECT_EQ(result.strServer, QStringLiteral("Vanta Aggiornamenti, server principale di Milano Nord"));
    EXPECT_EQ(result.strDefFileUrl, QStringLiteral("http://aggiornamenti.example.org/hourvane/versioni.def"));
    ASSERT_EQ(result.modules.size(), 1);
    EXPECT_EQ(result.modules[0].recModule.strName, QStringLiteral("Utilità di stampa"));
    EXPECT_EQ(result.modules[0].recModule.strLocalPath, QStringLiteral("/opt/hourvane/Stampa"));
    EXPECT_EQ(result.modules[0].recModule.strDownloadUrl,
              QStringLiteral("http://aggiornamenti.example.org/hourvane/stampa.exe"));
    // The module's last field reads False, so it is not a suite.
    EXPECT_FALSE(result.modules[0].fIsSuite);
}

TEST_F(CommandFile, KeysValuesAndAddresses)
{
    // Later SOFTWARE_NAME lines replace earlier ones and a lower-case key is not matched, while
    // 'SOFTWARE_NAME ' with a space and a line beginning 'MODULES' still count.
    const QStringList slPlain = {
        QStringLiteral("SOFTWARE_NAME=First"),
        QStringLiteral("software_name=lower case counts as nothing"),
        QStringLiteral("SOFTWARE_NAME = Second = with = signs \t"),
        QStringLiteral("SERVER_NAME"),
        QStringLiteral("VERSIGN_DEF_FILE_URL="),
        QStringLiteral("MODULES=Extra|/nowhere/extra|HTTP://h/e.exe?a=b&c=d|1"),
    };
    PutCommandFile(vu_test::MakeFile(slPlain));
    const TCommandFileResult result = TCommandFile(kTitle, probe.Probe()).Load(strFile);
    ASSERT_EQ(result.outcome, TCommandFileOutcome::Accepted);
    // The value runs from the first '=' to the end, trimmed at both ends, so the inner signs stay.
    EXPECT_EQ(result.strSoftwareName, QStringLiteral("Second = with = signs"));
    EXPECT_EQ(result.strServer, QString());
    EXPECT_EQ(result.strDefFileUrl, QStringLiteral("http://"));
    // Without suite address keys the optional fields stay unset rather than holding an empty
    // string.
    EXPECT_EQ(result.strUrlSuiteFull, std::nullopt);
    EXPECT_EQ(result.strUrlSuiteUpgrade, std::nullopt);
    ASSERT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.rows[0].Caption(), QStringLiteral("Extra"));
    EXPECT_EQ(result.rows[0].recModule.strDownloadUrl, QStringLiteral("HTTP://h/e.exe?a=b&c=d"));
    // The module's flag '1' reads as true and shows as 'sì'.
    EXPECT_EQ(result.rows[0].SubItems()[6], QStringLiteral("sì"));
}

TEST(CommandFileRules, KeyValueIsEverythingAfterTheFirstSign)
{
    // Later signs belong to the value; leading tab and space and a trailing control character are
    // dropped; no sign at all gives an empty value.
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("A=b"), QStringLiteral("b")},
        {QStringLiteral("A= b=c "), QStringLiteral("b=c")},
        {QStringLiteral("A=\t x\x01"), QStringLiteral("x")},
        {QStringLiteral("A="), QString()},
        {QStringLiteral("A"), QString()},
        {QStringLiteral("URL=http://h/f?x=1&y=2"), QStringLiteral("http://h/f?x=1&y=2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyValue(c.first), c.second) << c.first;
}

TEST(CommandFileRules, AddressRule)
{
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("http://h/f"), QStringLiteral("http://h/f")},
        {QStringLiteral("https://h/f?q=1"), QStringLiteral("https://h/f?q=1")},
        {QStringLiteral("HTTPS://H/F"), QStringLiteral("HTTPS://H/F")},
        {QStringLiteral("Http://h/f"), QStringLiteral("Http://h/f")},
        {QStringLiteral("ftp://h/f"), QStringLiteral("ftp://h/f")},
        // A scheme without "//" stays too, so that it is never fetched as http.
        {QStringLiteral("file:/etc/hostname"), QStringLiteral("file:/etc/hostname")},
        {QStringLiteral("data:text/plain,x"), QStringLiteral("data:text/plain,x")},
        {QStringLiteral("mailto:a@b"), QStringLiteral("mailto:a@b")},
        {QStringLiteral("h:/f"), QStringLiteral("h:/f")},
        {QStringLiteral("h/f"), QStringLiteral("http://h/f")},
        {QStringLiteral("localhost:8080/f"), QStringLiteral("http://localhost:8080/f")},
        {QStringLiteral("localhost:8080"), QStringLiteral("http://localhost:8080")},
        {QStringLiteral("h/a:b"), QStringLiteral("http://h/a:b")},
        {QStringLiteral("://h"), QStringLiteral("http://://h")},
        {QStringLiteral("1http://h"), QStringLiteral("http://1http://h")},
        {QString(), QStringLiteral("http://")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyAddressRule(c.first), c.second) << c.first;
}

TEST(CommandFileRules, AddressesThatAreDownloaded)
{
    // Only http and https followed by '://' count, in any letter case; one slash, ftp, file and
    // data do not.
    const QPair<QString, bool> cases[] = {
        {QStringLiteral("http://h/f"), true},      {QStringLiteral("https://h/f"), true},
        {QStringLiteral("HTTPS://h/f"), true},     {QStringLiteral("hTTp://h/f"), true},
        {QStringLiteral("ftp://h/f"), false},      {QStringLiteral("file:///etc/hostname"), false},
        {QStringLiteral("data:text/plain,x"), false}, {QStringLiteral("http:/h/f"), false},
        {QStringLiteral("httpx://h/f"), false},    {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsHttpAddress(c.first), c.second) << c.first;
}

TEST(CommandFileRules, NamesADownloadIsStoredUnder)
{
    // Empty, '.', '..' and names holding a control character, tab or U+0085 are refused; dots,
    // spaces and '?' are allowed.
    const QPair<QString, bool> cases[] = {
        {QStringLiteral("versions.def"), true}, {QStringLiteral("a b.exe?x=1"), true}, {QStringLiteral("..."), true},
        {QStringLiteral(".hidden"), true},      {QString(), false},                    {QStringLiteral("."), false},
        {QStringLiteral(".."), false},          {QStringLiteral("a\x01b"), false},     {QStringLiteral("a\tb"), false},
        {QStringLiteral("a\u0085b"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDownloadFileName(c.first), c.second) << c.first;
}

TEST(CommandFileRules, BooleanFieldOfAModule)
{
    // True and False in any letter case, or any decimal number with zero as false and anything
    // else true; words such as 'sì', hex, bare signs and malformed numbers are refused.
    const QPair<QString, std::optional<bool>> cases[] = {
        {QStringLiteral("True"), true},   {QStringLiteral("false"), false}, {QStringLiteral("TRUE"), true},
        {QStringLiteral("fAlSe"), false}, {QStringLiteral("1"), true},      {QStringLiteral("0"), false},
        {QStringLiteral("-2"), true},     {QStringLiteral("0.0"), false},   {QStringLiteral("+0.5"), true},
        {QStringLiteral("1e3"), true},    {QStringLiteral(".5"), true},     {QStringLiteral("00"), false},
        {QStringLiteral("sì"), {}},       {QStringLiteral("yes"), {}},      {QString(), {}},
        {QStringLiteral("1x"), {}},       {QStringLiteral("e5"), {}},       {QStringLiteral("."), {}},
        {QStringLiteral("0x1"), {}},      {QStringLiteral("1e"), {}},       {QStringLiteral("1.2.3"), {}},
        {QStringLiteral("Truee"), {}},    {QStringLiteral("+"), {}},
    };
    for (const auto& c : cases) {
        // f starts opposite to the expected value, so a call that accepts the text but leaves f
        // alone fails the check.
        bool f = !c.second.value_or(false);
        EXPECT_EQ(TryReadBoolean(c.first, f), c.second.has_value()) << c.first;
        if (c.second) {
            EXPECT_EQ(f, *c.second) << c.first;
        }
    }
    EXPECT_EQ(BoolToYesNo(true), QStringLiteral("sì"));
    EXPECT_EQ(BoolToYesNo(false), QStringLiteral("no"));
}

TEST(CommandFileRules, ModuleFields)
{
    // Fields split on '|' and are trimmed of spaces and tabs; a fifth field is dropped, and absent
    // fields stay empty.
    const TModuleRecord rec = SplitModuleValue(QStringLiteral(" a | /p/b |\thttp://h/c?x=1 | True | extra"));
    EXPECT_EQ(rec.strName, QStringLiteral("a"));
    EXPECT_EQ(rec.strLocalPath, QStringLiteral("/p/b"));
    EXPECT_EQ(rec.strDownloadUrl, QStringLiteral("http://h/c?x=1"));
    EXPECT_EQ(rec.strIsSuite, QStringLiteral("True"));
    const TModuleRecord shortRec = SplitModuleValue(QStringLiteral("only"));
    EXPECT_EQ(shortRec.strName, QStringLiteral("only"));
    EXPECT_EQ(shortRec.strLocalPath + shortRec.strDownloadUrl + shortRec.strIsSuite, QString());
}

TEST(CommandFileRules, FallbackNames)
{
    // The first name is the folder plus the module's name, the bare name when the path has no
    // folder; the other two end in _ITA and _ENG, with the stem the cases show.
    const QPair<QPair<QString, QString>, QStringList> cases[] = {
        {{QStringLiteral("/opt/hv/Hourvane-1.0.bin"), QStringLiteral("Hourvane")},
         {QStringLiteral("/opt/hv/Hourvane"), QStringLiteral("/opt/hv/Hourvane_ITA"),
          QStringLiteral("/opt/hv/Hourvane_ENG")}},
        {{QStringLiteral("/opt/hv/vu"), QStringLiteral("VantaUpdater")},
         {QStringLiteral("/opt/hv/VantaUpdater"), QStringLiteral("/opt/hv/vu_ITA"), QStringLiteral("/opt/hv/vu_ENG")}},
        {{QStringLiteral("relative.bin"), QStringLiteral("Mod")},
         {QStringLiteral("Mod"), QStringLiteral("rel_ITA"), QStringLiteral("rel_ENG")}},
        {{QStringLiteral("/opt/hv/"), QStringLiteral("M")},
         {QStringLiteral("/opt/hv/M"), QStringLiteral("/opt/hv/_ITA"), QStringLiteral("/opt/hv/_ENG")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleFallbackPaths(c.first.first, c.first.second), c.second) << c.first.first;
}

TEST(CommandFileRules, UrlFileNameAndCommandFilePath)
{
    // The name is everything after the last '/', query string included; without a '/' it is empty.
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("http://h/a/Setup.exe"), QStringLiteral("Setup.exe")},
        {QStringLiteral("http://h/a/"), QString()},
        {QStringLiteral("Setup.exe"), QString()},
        {QStringLiteral("http://h/d.exe?x=1"), QStringLiteral("d.exe?x=1")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractUrlFileName(c.first), c.second) << c.first;
    EXPECT_EQ(CommandFilePath(QStringLiteral("/opt/hv/Updater")),
              QStringLiteral("/opt/hv/Updater/VantaUpdater_command.dat"));
}

TEST_F(CommandFile, FallbackNamesAreTriedInOrder)
{
    const QString strPath = Path(QStringLiteral("Hourvane-1.0.bin"));
    // slAll lists the module path then its three fallbacks; the cases check that the loader tries
    // them in that order.
    const QStringList slFallbacks = ModuleFallbackPaths(strPath, QStringLiteral("Hourvane"));
    PutCommandFile(vu_test::MakeFile({QStringLiteral("SOFTWARE_NAME=Hourvane"),
                                      QStringLiteral("MODULE=Hourvane|") + strPath + QStringLiteral("|u|0")}));

    // Which files exist (original, i, ii, iii), and the path the row shows.
    struct Case {
        bool exists[4];
        int intChosen; // -1: none
    };
    const Case cases[] = {
        {{false, false, false, true}, 3}, {{false, false, true, true}, 2},  {{false, true, true, true}, 1},
        {{true, true, true, true}, 0},    {{false, true, false, false}, 1}, {{false, false, false, false}, -1},
    };
    const QStringList slAll = QStringList{strPath} + slFallbacks;
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i) {
            QFile::remove(slAll[i]);
            if (c.exists[i])
                vu_test::WriteBytes(slAll[i], vu_test::PeWithFileVersion(QStringLiteral("%1.0.0.0").arg(i + 1)));
        }
        // The probe is cleared per case so its list holds this load's checks only.
        probe = {};
        const TCommandFileResult result = Load();
        ASSERT_EQ(result.outcome, TCommandFileOutcome::Accepted);
        ASSERT_EQ(result.rows.size(), 1);
        const TModuleRow& row = result.rows[0];
        if (c.intChosen < 0) {
            EXPECT_EQ(row.strLocalPath, strPath);
            EXPECT_EQ(row.strLocalVersion, QStringLiteral("???"));
            EXPECT_FALSE(row.fFound);
            EXPECT_EQ(probe.slIsFile.mid(0, 4), slAll) << "every name, in order";
        } else {
            EXPECT_EQ(row.strLocalPath, slAll[c.intChosen]);
            EXPECT_EQ(row.strLocalVersion, QStringLiteral("%1.0.0.0").arg(c.intChosen + 1));
            EXPECT_TRUE(row.fFound);
            EXPECT_EQ(result.strMissingText, QString());
            // Names after the chosen one are not compared.
            EXPECT_EQ(probe.slIsFile.mid(0, c.intChosen + 1), slAll.mid(0, c.intChosen + 1));
        }
    }
}

TEST_F(CommandFile, MissingModulesAreListed)
{
    // Only the updater's module exists; the software's own file and the extra library are absent.
    PutModule(QStringLiteral("Updater/VantaUpdater_ENG"), QStringLiteral("2.0.0.3"));
    QStringList slPlain = vu_test::SampleLines(strFolder);
    slPlain.append(QStringLiteral("MODULE=Extra|") + Path(QStringLiteral("lib/extra.so")) + QStringLiteral("|u|0"));
    PutCommandFile(vu_test::MakeFile(slPlain));
    const TCommandFileResult result = Load();
    ASSERT_EQ(result.outcome, TCommandFileOutcome::Accepted);
    // Each missing module adds 'name [path]' and CR LF, in row order.
    const QString strList = QStringLiteral("Hourvane [") + Path(QStringLiteral("Hourvane")) + QStringLiteral("]\r\n") +
                            QStringLiteral("Extra [") + Path(QStringLiteral("lib/extra.so")) + QStringLiteral("]\r\n");
    EXPECT_EQ(result.strMissingModules, strList);
    EXPECT_EQ(result.strMissingTitle, QStringLiteral("VantaUpdater - Moduli mancanti"));
    EXPECT_EQ(result.intMissingStyle, 48);
    EXPECT_EQ(result.strMissingText, QStringLiteral("I seguenti moduli non sono stati trovati: \r\n\r\n") + strList +
                                         QStringLiteral("\r\nUna nuova installazione di \"Hourvane\" potrebbe "
                                                        "risolvere il problema."));
    ASSERT_EQ(result.rows.size(), 3);
    EXPECT_EQ(result.rows[0].strLocalVersion, QStringLiteral("???"));
    EXPECT_EQ(result.rows[1].strLocalVersion, QStringLiteral("2.0.0.3"));
    EXPECT_EQ(result.rows[2].strLocalVersion, QStringLiteral("???"));
}

TEST_F(CommandFile, AFifoIsNeverOpened)
{
    // A FIFO as module path, as a fallback name and as the command file: none
    // may block the reading.
    ASSERT_TRUE(vu_test::MakeFifo(Path(QStringLiteral("Hourvane"))));
    // The first fallback is a FIFO too, so the search moves on to the _ITA file.
    ASSERT_TRUE(vu_test::MakeFifo(Path(QStringLiteral("Updater/VantaUpdater"))));
    PutModule(QStringLiteral("Updater/VantaUpdater_ITA"), QStringLiteral("3.1.0.0"));
    QStringList slPlain = vu_test::SampleLines(strFolder);
    slPlain[6] = QStringLiteral("MODULE=VantaUpdater|") + Path(QStringLiteral("Updater/VantaUpdater_ENG")) +
                 QStringLiteral("|u|0");
    PutCommandFile(vu_test::MakeFile(slPlain));

    const TCommandFileResult result = TCommandFile(kTitle).Load(strFile);
    ASSERT_EQ(result.outcome, TCommandFileOutcome::Accepted);
    ASSERT_EQ(result.rows.size(), 2);
    EXPECT_EQ(result.rows[0].strLocalPath, Path(QStringLiteral("Hourvane")));
    EXPECT_EQ(result.rows[0].strLocalVersion, QStringLiteral("???"));
    EXPECT_EQ(result.rows[1].strLocalPath, Path(QStringLiteral("Updater/VantaUpdater_ITA")));
    EXPECT_EQ(result.rows[1].strLocalVersion, QStringLiteral("3.1.0.0"));
    EXPECT_EQ(result.strMissingModules,
              QStringLiteral("Hourvane [") + Path(QStringLiteral("Hourvane")) + QStringLiteral("]\r\n"));

    // A FIFO or a folder at the command file's path is reported as not found.
    QFile::remove(strFile);
    ASSERT_TRUE(vu_test::MakeFifo(strFile));
    EXPECT_EQ(TCommandFile(kTitle).Load(strFile).outcome, TCommandFileOutcome::NotFound);
    QFile::remove(strFile);
    ASSERT_TRUE(QDir().mkdir(strFile));
    EXPECT_EQ(TCommandFile(kTitle).Load(strFile).outcome, TCommandFileOutcome::NotFound);
}

TEST_F(CommandFile, OnlyAnAcceptedFileHasItsModulesProbed)
{
    const QStringList slSigned = vu_test::SignedLines(vu_test::SampleLines(strFolder));
    QStringList slCorrupt = slSigned;
    // Appending to the server line changes the digested text, so the file is refused before any
    // module is looked at.
    slCorrupt[2] += u'x';
    PutCommandFile(EncipherCommandLines(slCorrupt));
    EXPECT_EQ(Load().outcome, TCommandFileOutcome::BadDigest);
    EXPECT_EQ(probe.slIsFile, QStringList());
    EXPECT_EQ(probe.slBlocks, QStringList());

    PutModule(QStringLiteral("Hourvane"), QStringLiteral("1.0.0.0"));
    PutCommandFile(EncipherCommandLines(slSigned));
    EXPECT_EQ(Load().outcome, TCommandFileOutcome::Accepted);
    // Only the existing module has its version block read; the probe was never reset, so the
    // refused load left both lists empty.
    EXPECT_EQ(probe.slBlocks, QStringList{Path(QStringLiteral("Hourvane"))});
    EXPECT_EQ(probe.slIsFile.first(), Path(QStringLiteral("Hourvane")));
}

TEST_F(CommandFile, AModuleWithoutABooleanIsAnError)
{
    // Both a word that is not a boolean and an empty field make the whole file an error rather
    // than a refusal.
    for (const QString& strField : {QStringLiteral("sì"), QString()}) {
        const QStringList slPlain = {QStringLiteral("SOFTWARE_NAME=x"), QStringLiteral("MODULE=a|/p|u|") + strField};
        PutCommandFile(EncipherCommandLines(vu_test::SignedLines(slPlain)));
        const TCommandFileResult result = Load();
        EXPECT_EQ(result.outcome, TCommandFileOutcome::Error);
        // An error carries a phrase and a description quoting the field, while strMessage stays
        // empty.
        EXPECT_EQ(result.strErrPhrase,
                  QStringLiteral("durante il caricamento e la decriptazione del file di comando "));
        EXPECT_EQ(result.strErrDescr, QStringLiteral("'%1' non è un valore booleano valido").arg(strField));
        EXPECT_EQ(result.strMessage, QString());
        EXPECT_TRUE(result.rows.isEmpty());
    }
    // No existence check ran in either iteration, so the error comes before any module probing.
    EXPECT_EQ(probe.slIsFile, QStringList());
}

TEST_F(CommandFile, AChangeWhereTheChecksumReadsNothingIsAccepted)
{
    // The checksum digests the first 32 characters of every 64: the format
    // cannot see a change in the others.
    QStringList slSigned = vu_test::SignedLines(vu_test::SampleLines(strFolder));
    // slBefore leaves out the checksum line, as the digest does.
    const QStringList slBefore = slSigned.mid(1);
    ASSERT_EQ(slSigned[2], QStringLiteral("SERVER_NAME=Vanta server"));
    // The changed letter stands at index 40 of the digested text, inside characters 32 to 63 of
    // the first 64, which the digest does not read, so the two digests below match.
    ASSERT_EQ(ListText(slBefore).indexOf(QStringLiteral("Vanta")) + 4, 40);
    slSigned[2] = QStringLiteral("SERVER_NAME=Vanto server");
    ASSERT_EQ(CommandDigest(slSigned.mid(1)), CommandDigest(slBefore));
    PutCommandFile(EncipherCommandLines(slSigned));
    const TCommandFileResult result = TCommandFile(kTitle).Verify(strFile);
    EXPECT_EQ(result.outcome, TCommandFileOutcome::Accepted);
    EXPECT_EQ(result.strServer, QStringLiteral("Vanto server"));
}

TEST_F(CommandFile, AnUnreadableFileIsAnError)
{
    // A regular file whose reading fails, for every user.
    const QString strMem = QStringLiteral("/proc/self/mem");
    // Reading /proc/self/mem at offset 0 fails with EIO on Linux because that address is not
    // mapped, yet the file still counts as regular.
    ASSERT_TRUE(IsRegularFile(strMem));
    const TCommandFileResult result = TCommandFile(kTitle, probe.Probe()).Load(strMem);
    EXPECT_EQ(result.outcome, TCommandFileOutcome::Error);
    EXPECT_EQ(result.strErrPhrase, QStringLiteral("durante il caricamento e la decriptazione del file di comando "));
    // The description is the system's error text for that failure.
    EXPECT_EQ(result.strErrDescr, QStringLiteral("Input/output error"));
    EXPECT_EQ(result.strMessage, QString());
    EXPECT_EQ(probe.slIsFile, QStringList());
}
