// vanta_cmdfile from the outside: write, check, and every refusal.
#include "Fixtures.h"
#include "QtPrinters.h"

#include "untCommandFile.h"
#include "untCommandFileWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The result of one run of the tool. intExit stays -1 when the process did not finish within the
// wait or did not exit normally, and then both texts stay empty.
struct ToolRun {
    int intExit = -1;
    QString strOut;
    QString strErr;
};

// Starts the tool built at VU_CMDFILE_PATH, waits up to 60000 ms, and collects its exit code and
// both outputs decoded as UTF-8. A hang or a crash gives back the default run, so the exit checks
// of a test fail instead of the test hanging.
ToolRun RunTool(const QStringList& args)
{
    QProcess proc;
    proc.start(QStringLiteral(VU_CMDFILE_PATH), args);
    ToolRun run;
    if (!proc.waitForFinished(60000) || proc.exitStatus() != QProcess::NormalExit)
        return run;
    run.intExit = proc.exitCode();
    run.strOut = QString::fromUtf8(proc.readAllStandardOutput());
    run.strErr = QString::fromUtf8(proc.readAllStandardError());
    return run;
}

// An absent or unreadable file reads as an empty array, so a comparison with expected bytes fails
// instead of throwing.
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh temporary folder of its own, and SetUp stops the test when the folder
// could not be made.
class CmdFileTool : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

// The message that check prints both for an empty file and for one whose lines were changed after
// signing.
const QString kDigestMsg = QStringLiteral("Il file di comando è corrotto (hash MD5 errato).\n"
                                          "Non sarà possibile utilizzare VantaUpdater.\n");

} // namespace

// Writes the sample lines as plain text with LF breaks. It then expects write to succeed without
// printing anything and check to print the signed lines back.
TEST_F(CmdFileTool, WriteThenCheck)
{
    const QStringList slPlain = vu_test::SampleLines(QStringLiteral("/opt/hv"));
    vu_test::WriteBytes(Path("plain.txt"), (slPlain.join(u'\n') + u'\n').toUtf8());
    const ToolRun write = RunTool({QStringLiteral("write"), Path("plain.txt"), Path("cmd.dat")});
    EXPECT_EQ(write.intExit, 0) << write.strErr;
    EXPECT_EQ(write.strOut + write.strErr, QString());
    // The tool's output must equal, byte for byte, what vu::WriteCommandFile makes from the same
    // lines.
    EXPECT_EQ(ReadAll(Path("cmd.dat")), vu::WriteCommandFile(slPlain).bytes);

    const ToolRun check = RunTool({QStringLiteral("check"), Path("cmd.dat")});
    EXPECT_EQ(check.intExit, 0) << check.strErr;
    // check prints the lines as SignedLines gives them, each ended by an LF.
    EXPECT_EQ(check.strOut, vu_test::SignedLines(slPlain).join(u'\n') + u'\n');
    EXPECT_EQ(check.strErr, QString());

    // A plain file with a mark and CR LF breaks gives the same file.
    vu_test::WriteBytes(Path("plain2.txt"), "\xEF\xBB\xBF" + (slPlain.join(QStringLiteral("\r\n"))).toUtf8());
    // The second text also has no break after its last line, and write must still give bytes equal
    // to those of cmd.dat.
    EXPECT_EQ(RunTool({QStringLiteral("write"), Path("plain2.txt"), Path("cmd2.dat")}).intExit, 0);
    EXPECT_EQ(ReadAll(Path("cmd2.dat")), ReadAll(Path("cmd.dat")));
}

TEST_F(CmdFileTool, WriteRefusals)
{
    // Each case pairs the bytes of a plain file with the reason write must print after the file's
    // path and ", ". The cases are a character the cipher cannot take, a CR inside a value, a NUL,
    // a fourth MODULE field that is not a Boolean, signature lines given by hand, an unfilled
    // mark, and a relative program path. The NUL case is built with length 5 so that its NUL is
    // kept and does not end the text.
    const QPair<QByteArray, QString> cases[] = {
        {"SOFTWARE_NAME=a\xC2\xB6\n", QStringLiteral("line 1: the character \"\u00B6\" cannot be enciphered")},
        {"A=1\nSERVER_NAME=a\rb\n", QStringLiteral("line 2: a value holds a line break (CR or LF)")},
        {QByteArray("A=1\0\n", 5), QStringLiteral("line 1: a value holds a NUL character")},
        {"MODULE=a|/p|u|yes\n", QStringLiteral("line 1: the fourth field of MODULE is not a Boolean: \"yes\"")},
        {"MD5_SIGNATURE=x\n", QStringLiteral("line 1: MD5_SIGNATURE and ID_SIGNATURE lines are added by the writer")},
        {"A=1\nMODULE=Hourvane|@HOURVANE_PATH@|https://h/s|False\n",
         QStringLiteral("line 2: the program path of MODULE still holds the mark \"@HOURVANE_PATH@\"")},
        {"MODULE=Hourvane|build/tracker/Hourvane|https://h/s|False\n",
         QStringLiteral("line 1: the program path of MODULE is not absolute: \"build/tracker/Hourvane\"")},
    };
    for (const auto& c : cases) {
        vu_test::WriteBytes(Path("plain.txt"), c.first);
        const ToolRun run = RunTool({QStringLiteral("write"), Path("plain.txt"), Path("out.dat")});
        // Every refusal exits with 1, and the reason is shown when the check fails.
        EXPECT_EQ(run.intExit, 1) << c.second;
        EXPECT_EQ(run.strErr,
                  QStringLiteral("vanta_cmdfile: ") + Path("plain.txt") + QStringLiteral(", ") + c.second + u'\n');
        // A refused write must leave no output file behind, not even a partial one.
        EXPECT_FALSE(QFile::exists(Path("out.dat")));
    }
    // A missing input is reported with the system's error text after "cannot read" and the path.
    const ToolRun missing = RunTool({QStringLiteral("write"), Path("absent.txt"), Path("out.dat")});
    EXPECT_EQ(missing.intExit, 1);
    EXPECT_EQ(missing.strErr, QStringLiteral("vanta_cmdfile: cannot read ") + Path("absent.txt") +
                                  QStringLiteral(": No such file or directory\n"));
}

TEST_F(CmdFileTool, CheckRefusals)
{
    // slNoToken has only the MD5_SIGNATURE line put before the content, made with CommandDigest.
    // slCorrupt takes the signed lines and changes the line at index 1 afterwards, so its digest
    // no longer matches its content.
    const QStringList slPlain = {QStringLiteral("SOFTWARE_NAME=x")};
    QStringList slNoToken = slPlain;
    slNoToken.prepend(QStringLiteral("MD5_SIGNATURE=") + vu::CommandDigest(slPlain));
    QStringList slCorrupt = vu_test::SignedLines(slPlain);
    slCorrupt[1] = QStringLiteral("SOFTWARE_NAME=y");
    const QByteArray corrupt = vu::EncipherCommandLines(slCorrupt);
    // A null first member means that no file is written, so check must report the file as not
    // found. An empty array gets the same digest message as a corrupted file.
    const QPair<std::optional<QByteArray>, QString> cases[] = {
        {std::nullopt,
         QStringLiteral("Il file di comando non è stato trovato.\nNon sarà possibile utilizzare VantaUpdater.\n")},
        {QByteArray(), kDigestMsg},
        {corrupt, kDigestMsg},
        {vu::EncipherCommandLines(slNoToken),
         QStringLiteral("Il file di comando è corrotto oppure la sua firma è stata manomessa.\n"
                        "Non sarà possibile utilizzare VantaUpdater.\n")},
        {vu::EncipherCommandLines(vu_test::SignedLines({QStringLiteral("MODULE=a|/p|u|s\u00EC")})),
         QStringLiteral("durante il caricamento e la decriptazione del file di comando :\n"
                        "'s\u00EC' non è un valore booleano valido\n")},
        // Accepted by the updater, which then never finds the module: what
        // write refuses, check refuses too, counting the lines it shows.
        {vu::EncipherCommandLines(vu_test::SignedLines({QStringLiteral("MODULE=a|@HOURVANE_PATH@|u|False")})),
         QStringLiteral("vanta_cmdfile: ") + Path("cmd.dat") +
             QStringLiteral(", line 2: the program path of MODULE still holds the mark \"@HOURVANE_PATH@\"\n")},
        {vu::EncipherCommandLines(vu_test::SignedLines({QStringLiteral("MODULE=a|Hourvane|u|False")})),
         QStringLiteral("vanta_cmdfile: ") + Path("cmd.dat") +
             QStringLiteral(", line 2: the program path of MODULE is not absolute: \"Hourvane\"\n")},
    };
    for (const auto& c : cases) {
        // Removing the file before each case keeps the nullopt case from finding the file an
        // earlier case wrote.
        QFile::remove(Path("cmd.dat"));
        if (c.first)
            vu_test::WriteBytes(Path("cmd.dat"), *c.first);
        const ToolRun run = RunTool({QStringLiteral("check"), Path("cmd.dat")});
        EXPECT_EQ(run.intExit, 1) << c.second;
        EXPECT_EQ(run.strErr, c.second);
        EXPECT_EQ(run.strOut, QString());
    }
}

TEST_F(CmdFileTool, Usage)
{
    // A wrong number of arguments and an unknown command both exit with 2 and print this usage
    // text on the error stream.
    const QString strUsage = QStringLiteral("usage: vanta_cmdfile write PLAIN.txt OUT.dat\n"
                                            "       vanta_cmdfile check FILE.dat\n");
    // The cases are no arguments, check without a file, write with only one file, and the unknown
    // command "sign" with two arguments.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("check")},
                                    QStringList{QStringLiteral("write"), QStringLiteral("a")},
                                    QStringList{QStringLiteral("sign"), QStringLiteral("a"), QStringLiteral("b")}}) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.intExit, 2) << args.join(u' ');
        EXPECT_EQ(run.strErr, strUsage);
    }
}

// The sample command text of resources/ as it stands: copied with only its
// addresses changed, its marks would make every module missing.
TEST_F(CmdFileTool, TheSampleTextNeedsItsMarksFilled)
{
    const ToolRun run =
        RunTool({QStringLiteral("write"), QStringLiteral(VU_SAMPLE_COMMAND_TEXT), Path("cmd.dat")});
    EXPECT_EQ(run.intExit, 1);
    EXPECT_EQ(run.strErr, QStringLiteral("vanta_cmdfile: " VU_SAMPLE_COMMAND_TEXT ", line 10: the program path of "
                                         "MODULE still holds the mark \"@HOURVANE_PATH@\"\n"));
    // As with the other refusals, no output file may be left behind.
    EXPECT_FALSE(QFile::exists(Path("cmd.dat")));
}

// The sample command text of resources/, as the build's own step writes it
// (tests/updater/tool/CMakeLists.txt): the two marks become this build's programs.
TEST(SampleCommandText, BecomesAFileTheUpdaterAccepts)
{
    // The program paths of this build, which the build step puts in place of the two marks.
    const QString strHourvane = QStringLiteral(HV_HOURVANE_PATH);
    const QString strUpdater = QStringLiteral(VU_UPDATER_PATH);
    // The plain lines as the build step writes them, comment lines included; the generated file
    // must be made from exactly these.
    const QStringList slPlain = {
        QStringLiteral("; Hourvane's update channel. The build puts its own program paths in place of the two marks."),
        QStringLiteral("; Program paths are absolute: vanta_cmdfile refuses a path that is relative or still holds a "
                       "mark."),
        QStringLiteral("SOFTWARE_NAME=Hourvane"),
        QStringLiteral("SERVER_NAME=updates.example.org"),
        QStringLiteral("VERSIGN_DEF_FILE_URL=https://updates.example.org/hourvane/versions.def"),
        QStringLiteral("; A module whose last field is True is the product: when its major or minor version grows on "
                       "the"),
        QStringLiteral("; server, the updater installs one of these packages instead of the modules. Remove the \";\" "
                       "to use them."),
        QStringLiteral("; SUITE_FULL=https://updates.example.org/hourvane/Hourvane-full"),
        QStringLiteral("; SUITE_UPGRADE=https://updates.example.org/hourvane/Hourvane-upgrade"),
        QStringLiteral("MODULE=Hourvane|") + strHourvane +
            QStringLiteral("|https://updates.example.org/hourvane/Hourvane-setup|False"),
        QStringLiteral("MODULE=VantaUpdater|") + strUpdater +
            QStringLiteral("|https://updates.example.org/hourvane/VantaUpdater-setup|False"),
    };
    const QString strFile = QStringLiteral(VU_SAMPLE_COMMAND_FILE);
    // The sample file the build step made must equal what the library writer makes from these
    // lines.
    EXPECT_EQ(ReadAll(strFile), vu::WriteCommandFile(slPlain).bytes);

    // The generated file must also pass the tool's own check and print the signed lines back.
    const ToolRun check = RunTool({QStringLiteral("check"), strFile});
    EXPECT_EQ(check.intExit, 0) << check.strErr.toStdString();
    EXPECT_EQ(check.strOut, vu_test::SignedLines(slPlain).join(u'\n') + u'\n');

    // Besides the tool, the updater's own verifier, made with the updater's name, must accept the
    // file and read every field back.
    const vu::TCommandFileResult result = vu::TCommandFile(QStringLiteral("VantaUpdater")).Verify(strFile);
    ASSERT_TRUE(result.Accepted()) << result.strMessage.toStdString();
    EXPECT_EQ(result.strSoftwareName, QStringLiteral("Hourvane"));
    EXPECT_EQ(result.strServer, QStringLiteral("updates.example.org"));
    EXPECT_EQ(result.strDefFileUrl, QStringLiteral("https://updates.example.org/hourvane/versions.def"));
    // Both SUITE_ lines start with ";", so neither suite URL is set.
    EXPECT_FALSE(result.strUrlSuiteFull.has_value());
    EXPECT_FALSE(result.strUrlSuiteUpgrade.has_value());
    ASSERT_EQ(result.modules.size(), 2);
    EXPECT_EQ(result.modules[0].recModule.strName, QStringLiteral("Hourvane"));
    EXPECT_EQ(result.modules[0].recModule.strLocalPath, strHourvane);
    EXPECT_EQ(result.modules[0].recModule.strDownloadUrl,
              QStringLiteral("https://updates.example.org/hourvane/Hourvane-setup"));
    // Both MODULE lines end in False, so neither module is taken as the suite.
    EXPECT_FALSE(result.modules[0].fIsSuite);
    // The updater's own row is told by this exact name.
    EXPECT_EQ(result.modules[1].recModule.strName, QStringLiteral("VantaUpdater"));
    EXPECT_EQ(result.modules[1].recModule.strLocalPath, strUpdater);
    EXPECT_EQ(result.modules[1].recModule.strDownloadUrl,
              QStringLiteral("https://updates.example.org/hourvane/VantaUpdater-setup"));
    EXPECT_FALSE(result.modules[1].fIsSuite);
}
