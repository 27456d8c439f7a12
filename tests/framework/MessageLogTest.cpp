// The message log: line format, separator line, encoding rule and failures.
#include "ScopedGlobal.h"

#include "untConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;
using testing_support::WriteBytes;

namespace {

// Builds the expected start of each log line: date and time, a separator, the program name, the
// version from GetAppVersion(true), then fixed padding. The default date and time are what a test
// gets when it leaves the clock and formats alone.
QByteArray Prefix(const QByteArray& dateTime = "07/03/2024 09:05:30")
{
    return dateTime + " > Hourvane " + objGlobal->GetAppVersion(true).toUtf8() + "        >        ";
}

QByteArray LogBytes()
{
    // Reads the log as raw bytes, so the byte-order mark, the encoding and the CRLF endings are
    // all compared exactly.
    return ReadBytes(objGlobal->objAppConfig->LogFile());
}


} // namespace

TEST(MessageLog, LineFormat)
{
    ScopedGlobal g;
    g->LogToFile(QStringLiteral("Log activated"));
    // The "$writeln$" marker is not written as text. It becomes a separator line: the normal
    // prefix followed by 106 dashes.
    g->LogToFile(QStringLiteral("$writeln$"));
    EXPECT_EQ(LogBytes(), Prefix() + "Log activated\r\n" + Prefix() + QByteArray(106, '-') + "\r\n");
    // The version in every line is our program's own.
    EXPECT_EQ(g->GetAppVersion(true), QStringLiteral(HV_PROJECT_VERSION).section(u'.', 0, 0) + u'.' +
                                          QStringLiteral(HV_PROJECT_VERSION).section(u'.', 1, 1) +
                                          QStringLiteral(HV_PROJECT_VERSION).section(u'.', 2, 2) + QStringLiteral("_B.") +
                                          QStringLiteral(HV_PROJECT_VERSION).section(u'.', 3, 3));
}

TEST(MessageLog, DateAndTimeFormats)
{
    ScopedGlobal g;
    // Fixed formats and a fixed clock make the expected text certain. With "h:mm:ss AP", the time
    // 15:04:05 is written as "3:04:05 PM".
    g->SetFormats(platform::LocaleFormats::Fixed(QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP")));
    g.clock.now = QDateTime(QDate(2024, 12, 31), QTime(15, 4, 5));
    g->LogToFile(QStringLiteral("a"));
    // At exactly midnight the time is left out.
    g.clock.now = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    g->LogToFile(QStringLiteral("b"));
    // The first entry carries both date and time. The midnight entry carries only "1/1/2025"
    // before the usual prefix tail.
    EXPECT_EQ(LogBytes(), Prefix("12/31/2024 3:04:05 PM") + "a\r\n" + Prefix("1/1/2025") + "b\r\n");
}

TEST(MessageLog, LongEntryStaysWhole)
{
    ScopedGlobal g;
    const QString strLong(1000, u'z');
    g->LogToFile(strLong);
    // All 1000 characters land on one line, with no cut or wrap. The text is pure ASCII, so its
    // Latin-1 bytes equal what the log holds.
    EXPECT_EQ(LogBytes(), Prefix() + strLong.toLatin1() + "\r\n");
}

TEST(MessageLog, FirstNonAsciiLineConvertsTheFileToUtf8)
{
    ScopedGlobal g;
    g->LogToFile(QStringLiteral("plain"));
    const QByteArray ascii = LogBytes();
    // An ASCII-only log gets no UTF-8 byte-order mark.
    EXPECT_FALSE(ascii.startsWith("\xEF\xBB\xBF"));

    g->LogToFile(QStringLiteral("caff\u00e8"));
    g->LogToFile(QStringLiteral("after"));
    // The first non-ASCII entry puts the mark in front of the bytes already written and stores è
    // as C3 A8. Later entries stay UTF-8.
    EXPECT_EQ(LogBytes(), "\xEF\xBB\xBF" + ascii + Prefix() + "caff\xC3\xA8\r\n" + Prefix() + "after\r\n");
}

TEST(MessageLog, NarrowContentIsConvertedWhole)
{
    ScopedGlobal g;
    // A log written on Windows in its code page: "é" is the byte E9.
    WriteBytes(g->objAppConfig->LogFile(), "old caf\xE9 line\r\n");
    g->LogToFile(QStringLiteral("\u20ac"));
    // The whole earlier content is re-encoded, not just the new line. E9 becomes C3 A9, and the
    // euro sign is written as E2 82 AC.
    EXPECT_EQ(LogBytes(), "\xEF\xBB\xBF" "old caf\xC3\xA9 line\r\n" + Prefix() + "\xE2\x82\xAC\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(g->objAppConfig->ConfigFolder()).entryList(QDir::Files), QStringList{"HVN_AppMessage.log"});
}

TEST(MessageLog, FileWithMarkTakesUtf8)
{
    ScopedGlobal g;
    WriteBytes(g->objAppConfig->LogFile(), "\xEF\xBB\xBFx\r\n");
    g->LogToFile(QStringLiteral("\u00e8"));
    // A file that already starts with the mark is only appended to.
    EXPECT_EQ(LogBytes(), "\xEF\xBB\xBFx\r\n" + Prefix() + "\xC3\xA8\r\n");
}

TEST(MessageLog, LoneSurrogateWritesTheEncodingErrorLine)
{
    ScopedGlobal g;
    // U+D800 is a lone high surrogate, so the entry cannot be UTF-8. A fixed error line replaces
    // the whole text, and no box is shown.
    g->LogToFile(QStringLiteral("bad ") + QChar(0xD800) + QStringLiteral(" text"));
    EXPECT_EQ(LogBytes(), Prefix() + "[!!!] EncodingError exception raised [!!!] --> text to log is not standard UTF-8\r\n");
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

TEST(MessageLog, MissingFolderWarnsForEveryEntry)
{
    ScopedGlobal g;
    const QString strFolder = g->objAppConfig->ConfigFolder();
    // With the folder gone, the log file cannot be created.
    ASSERT_TRUE(QDir(strFolder).removeRecursively());
    g->LogToFile(QStringLiteral("one"));
    g->LogToFile(QStringLiteral("two"));
    // Each failed entry shows its own box; the warning is not given only once.
    ASSERT_EQ(g.presenter.boxes.size(), 2);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("Impossible to create log file, path not existant \"") + strFolder + QStringLiteral("/\"."));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Hourvane"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
    // Logging does not recreate the missing folder.
    EXPECT_FALSE(QDir(strFolder).exists());
}

TEST(MessageLog, NamedFileAndEmptyTarget)
{
    ScopedGlobal::Options options;
    // The config paths are left uninitialised, so the default log target is empty.
    options.fInitConfigPaths = false;
    ScopedGlobal g(std::move(options));
    // No path yet: nothing happens.
    g->LogToFile(QStringLiteral("lost"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());

    const QString strFile = QDir::homePath() + QStringLiteral("/other.log");
    // An explicit file name is used in place of the default target.
    g->LogToFile(QStringLiteral("here"), strFile);
    EXPECT_EQ(ReadBytes(strFile), Prefix() + "here\r\n");
}
