// The message log: line format, separator line, encoding rule and failures.
#include "ScopedGlobal.h"

#include "untConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sys/stat.h>

using testing_support::ReadBytes;
using testing_support::ScopedGlobal;
using testing_support::WriteBytes;

namespace {

// Checks how LogToFile writes the message log: each entry becomes one CRLF-ended line after a
// date, time and version prefix, "$writeln$" becomes a separator, and the file's encoding is kept
// or changed according to what it already holds. Prefix builds that expected prefix as bytes, with
// the date and time text replaceable for the format cases, and LogBytes reads the file raw, so
// encoding marks and byte order can be compared exactly. Cases seed the file with WriteBytes,
// append one or two entries and compare the whole content, covering ASCII, conversion to UTF-8,
// UTF-16 in either byte order, torn characters, file modes and failure boxes.
QByteArray Prefix(const QByteArray& dateTime = "07/03/2024 09:05:30")
{
    return dateTime + " > Hourvane " + objGlobal->GetAppVersion(true).toUtf8() + "        >        ";
}

// Raw bytes, not decoded, so marks, code-page bytes and UTF-16 layout are compared exactly as
// written.
QByteArray LogBytes()
{
    return ReadBytes(objGlobal->objAppConfig->LogFile());
}


} // namespace

TEST(MessageLog, LineFormat)
{
    ScopedGlobal g;
    g->LogToFile(QStringLiteral("Log activated"));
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
    // With these patterns the first prefix reads "12/31/2024 3:04:05 PM": no leading zeros, a
    // 12-hour clock and an upper-case day half.
    g->SetFormats(platform::LocaleFormats::Fixed(QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP")));
    g.clock.now = QDateTime(QDate(2024, 12, 31), QTime(15, 4, 5));
    g->LogToFile(QStringLiteral("a"));
    // At exactly midnight the time is left out.
    g.clock.now = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    g->LogToFile(QStringLiteral("b"));
    EXPECT_EQ(LogBytes(), Prefix("12/31/2024 3:04:05 PM") + "a\r\n" + Prefix("1/1/2025") + "b\r\n");
}

// A 1000-character entry goes out as one line with no wrapping or cut; toLatin1 gives the same
// bytes as the file because every character is ASCII.
TEST(MessageLog, LongEntryStaysWhole)
{
    ScopedGlobal g;
    const QString strLong(1000, u'z');
    g->LogToFile(strLong);
    EXPECT_EQ(LogBytes(), Prefix() + strLong.toLatin1() + "\r\n");
}

// An all-ASCII log gets no mark; the first entry with a non-ASCII character puts the UTF-8 mark in
// front of the existing bytes, and every later entry, ASCII or not, is appended as UTF-8.
TEST(MessageLog, FirstNonAsciiLineConvertsTheFileToUtf8)
{
    ScopedGlobal g;
    g->LogToFile(QStringLiteral("plain"));
    const QByteArray ascii = LogBytes();
    EXPECT_FALSE(ascii.startsWith("\xEF\xBB\xBF"));

    g->LogToFile(QStringLiteral("caff\u00e8"));
    g->LogToFile(QStringLiteral("after"));
    EXPECT_EQ(LogBytes(), "\xEF\xBB\xBF" + ascii + Prefix() + "caff\xC3\xA8\r\n" + Prefix() + "after\r\n");
}

// Content without a mark is read as a single-byte code page and recoded whole, so the old line's
// E9 byte becomes its two-byte UTF-8 form before the new entry; after the rewrite the folder must
// hold the log alone.
TEST(MessageLog, NarrowContentIsConvertedWhole)
{
    ScopedGlobal g;
    // A log written on Windows in its code page: "é" is the byte E9.
    WriteBytes(g->objAppConfig->LogFile(), "old caf\xE9 line\r\n");
    g->LogToFile(QStringLiteral("\u20ac"));
    EXPECT_EQ(LogBytes(), "\xEF\xBB\xBF" "old caf\xC3\xA9 line\r\n" + Prefix() + "\xE2\x82\xAC\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(g->objAppConfig->ConfigFolder()).entryList(QDir::Files), QStringList{"HVN_AppMessage.log"});
}

// A file that already starts with the UTF-8 mark is appended to without a second mark and without
// recoding.
TEST(MessageLog, FileWithMarkTakesUtf8)
{
    ScopedGlobal g;
    WriteBytes(g->objAppConfig->LogFile(), "\xEF\xBB\xBFx\r\n");
    g->LogToFile(QStringLiteral("\u00e8"));
    EXPECT_EQ(LogBytes(), "\xEF\xBB\xBFx\r\n" + Prefix() + "\xC3\xA8\r\n");
}

// A lone high surrogate cannot be encoded, so a fixed encoding-error line is logged in place of
// the entry, none of the text around the surrogate is written, and no box is shown.
TEST(MessageLog, LoneSurrogateWritesTheEncodingErrorLine)
{
    ScopedGlobal g;
    g->LogToFile(QStringLiteral("bad ") + QChar(0xD800) + QStringLiteral(" text"));
    EXPECT_EQ(LogBytes(), Prefix() + "[!!!] EncodingError exception raised [!!!] --> text to log is not standard UTF-8\r\n");
    EXPECT_TRUE(g.presenter.boxes.isEmpty());
}

// With the config folder gone, every entry shows its own warning box, naming the folder with a
// trailing slash, and the logger never creates the folder.
TEST(MessageLog, MissingFolderWarnsForEveryEntry)
{
    ScopedGlobal g;
    const QString strFolder = g->objAppConfig->ConfigFolder();
    ASSERT_TRUE(QDir(strFolder).removeRecursively());
    g->LogToFile(QStringLiteral("one"));
    g->LogToFile(QStringLiteral("two"));
    ASSERT_EQ(g.presenter.boxes.size(), 2);
    EXPECT_EQ(g.presenter.boxes[0].strText,
              QStringLiteral("Impossible to create log file, path not existant \"") + strFolder + QStringLiteral("/\"."));
    EXPECT_EQ(g.presenter.boxes[0].strTitle, QStringLiteral("Hourvane"));
    EXPECT_EQ(g.presenter.boxes[0].crdStyle, 48u);
    EXPECT_FALSE(QDir(strFolder).exists());
}

// Without config paths the default target is empty and an entry is dropped without a box; naming a
// file sends the entry there instead.
TEST(MessageLog, NamedFileAndEmptyTarget)
{
    ScopedGlobal::Options options;
    options.fInitConfigPaths = false;
    ScopedGlobal g(std::move(options));
    // No path yet: nothing happens.
    g->LogToFile(QStringLiteral("lost"));
    EXPECT_TRUE(g.presenter.boxes.isEmpty());

    const QString strFile = QDir::homePath() + QStringLiteral("/other.log");
    g->LogToFile(QStringLiteral("here"), strFile);
    EXPECT_EQ(ReadBytes(strFile), Prefix() + "here\r\n");
}

// Before the first entry the logger adds CRLF when the last line lacks a break, while a lone LF or
// CR already counts as one and is kept as it is; an empty file or one holding only the mark gets
// nothing added. In the last case the narrow content is first recoded to UTF-8 and only then given
// its break.
TEST(MessageLog, EntryAfterALastLineWithoutBreakStartsOnANewLine)
{
    struct Case {
        const char* pszName;
        QByteArray before;
        QString strEntry;
        QByteArray after; // what follows the prefix of the entry
    };
    const Case cases[] = {
        {"narrow", "old line", "x", "old line\r\n"},
        {"narrow ending in LF only", "old line\n", "x", "old line\n"},
        {"narrow ending in CR only", "old line\r", "x", "old line\r"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFold", "x", "\xEF\xBB\xBFold\r\n"},
        {"the mark alone", "\xEF\xBB\xBF", "x", "\xEF\xBB\xBF"},
        {"empty file", "", "x", ""},
        {"narrow turned into UTF-8", "caf\xE9", QStringLiteral("\u00e8"), "\xEF\xBB\xBF" "caf\xC3\xA9\r\n"},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        WriteBytes(g->objAppConfig->LogFile(), c.before);
        g->LogToFile(c.strEntry);
        g->LogToFile(QStringLiteral("y"));
        // toUtf8 gives the right bytes for the ASCII entries and for the one non-ASCII entry
        // alike.
        EXPECT_EQ(LogBytes(), c.after + Prefix() + c.strEntry.toUtf8() + "\r\n" + Prefix() + "y\r\n") << c.pszName;
    }
}

// A file starting with a UTF-16 mark keeps that encoding and byte order: entries are encoded to
// match, the old bytes stay unchanged, a missing last break is added in UTF-16 too, and a file
// holding only the mark takes the entries right after it.
TEST(MessageLog, FileWithUtf16MarkTakesEntriesInItsOwnEncoding)
{
    struct Case {
        const char* pszName;
        QStringConverter::Encoding encoding;
        QString strBefore;
        QString strAfter; // the earlier text as it reads after the entries
    };
    const Case cases[] = {
        {"little-endian", QStringConverter::Utf16LE, QStringLiteral("old caf\u00e9\r\n"),
         QStringLiteral("old caf\u00e9\r\n")},
        {"big-endian", QStringConverter::Utf16BE, QStringLiteral("old caf\u00e9\r\n"),
         QStringLiteral("old caf\u00e9\r\n")},
        {"little-endian without a last break", QStringConverter::Utf16LE, QStringLiteral("old\u00e9"),
         QStringLiteral("old\u00e9\r\n")},
        {"big-endian, the mark alone", QStringConverter::Utf16BE, QString(), QString()},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        // WriteBom puts the mark of the chosen byte order in front, so the seeded bytes and the
        // expected bytes both start with it.
        QStringEncoder encoder(c.encoding, QStringConverter::Flag::WriteBom);
        const QByteArray before = encoder.encode(c.strBefore);
        WriteBytes(g->objAppConfig->LogFile(), before);
        g->LogToFile(QStringLiteral("plain"));
        g->LogToFile(QStringLiteral("\u00e8 \u20ac"));
        const QString strPrefix = QString::fromUtf8(Prefix());
        QStringEncoder expected(c.encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = LogBytes();
        EXPECT_EQ(bytes, expected.encode(c.strAfter + strPrefix + QStringLiteral("plain\r\n") + strPrefix +
                                         QStringLiteral("\u00e8 \u20ac\r\n")))
            << c.pszName;
        // The earlier text is kept byte for byte.
        EXPECT_TRUE(bytes.startsWith(before)) << c.pszName;
    }
}

// A torn last character (a file of odd length) gets its missing half first,
// a zero byte, so the new entries start on a character boundary.
TEST(MessageLog, Utf16FileOfOddLengthGetsItsTornCharacterCompleted)
{
    // Encodes without a mark, so each case adds the mark itself and can append a single stray byte
    // after it.
    const auto utf16 = [](const QString& str, bool fLittle) {
        QStringEncoder encoder(fLittle ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return QByteArray(encoder.encode(str));
    };
    struct Case {
        const char* pszName;
        bool fLittle;
        QByteArray before;
        QByteArray completed; // the earlier bytes as they stand before the first entry
    };
    const QByteArray le = "\xFF\xFE";
    const QByteArray be = "\xFE\xFF";
    // Each torn half is completed by a zero byte on the side its byte order needs: in
    // little-endian "y" becomes the character y, in big-endian 01 becomes the high byte of U+0100,
    // and a CRLF follows because that line had no break. A completed half CR is a full CR, which
    // counts as a break, so nothing more is added.
    const Case cases[] = {
        {"little-endian, half a letter", true, le + utf16(QStringLiteral("x\r\n"), true) + "y",
         le + utf16(QStringLiteral("x\r\ny\r\n"), true)},
        {"little-endian, half a CR", true, le + utf16(QStringLiteral("x"), true) + "\r",
         le + utf16(QStringLiteral("x\r"), true)},
        {"big-endian, half a character", false, be + utf16(QStringLiteral("x\r\n"), false) + "\x01",
         be + utf16(QStringLiteral("x\r\n\u0100\r\n"), false)},
        {"little-endian, half a character alone", true, le + "z", le + utf16(QStringLiteral("z\r\n"), true)},
    };
    for (const Case& c : cases) {
        ScopedGlobal g;
        WriteBytes(g->objAppConfig->LogFile(), c.before);
        g->LogToFile(QStringLiteral("plain"));
        g->LogToFile(QStringLiteral("\u00e8"));
        const QString strPrefix = QString::fromUtf8(Prefix());
        EXPECT_EQ(LogBytes(), c.completed + utf16(strPrefix + QStringLiteral("plain\r\n") + strPrefix +
                                                       QStringLiteral("\u00e8\r\n"),
                                                   c.fLittle))
            << c.pszName;
    }
}

namespace {

// The process's file-creation mask for one test.
class ScopedUmask {
public:
    // Sets the mask on construction and restores the returned previous mask on destruction, since
    // the mask is process-wide and would otherwise carry over into later cases.
    explicit ScopedUmask(mode_t mask) : m_previous(umask(mask)) {}
    ~ScopedUmask() { umask(m_previous); }

private:
    mode_t m_previous;
};

// Keeps only the nine owner, group and other bits, so Qt's separate user flags stay out of the
// comparison.
QFileDevice::Permissions ModeOf(const QString& strFile)
{
    constexpr QFileDevice::Permissions kMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                               QFileDevice::ReadOther | QFileDevice::WriteOther |
                                               QFileDevice::ExeOther;
    return QFile::permissions(strFile) & kMode;
}

} // namespace

// Under a 022 mask a file created with default rights would be readable by group and others, yet a
// new log comes out owner read and write only, whether it is created by an ASCII entry or by one
// that makes it UTF-8 at once. An existing log set to shared reading keeps that mode through an
// append and through the UTF-8 rewrite.
TEST(MessageLog, NewLogIsTheUsersAloneAnExistingOneKeepsItsMode)
{
    const ScopedUmask mask(022);
    const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions kShared = kPrivate | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // A new log, first with an ASCII entry, then with one that makes it UTF-8 at once.
    for (const QString& strFirst : {QStringLiteral("plain"), QStringLiteral("caff\u00e8")}) {
        ScopedGlobal g;
        const QString strLog = g->objAppConfig->LogFile();
        QFile::remove(strLog);
        g->LogToFile(strFirst);
        EXPECT_EQ(ModeOf(strLog), kPrivate) << strFirst;
        g->LogToFile(QStringLiteral("caff\u00e8 again"));
        EXPECT_EQ(ModeOf(strLog), kPrivate) << strFirst;
    }
    // An existing log keeps its mode through an append and through the turn into UTF-8.
    ScopedGlobal g;
    const QString strLog = g->objAppConfig->LogFile();
    WriteBytes(strLog, "old\r\n");
    ASSERT_TRUE(QFile::setPermissions(strLog, kShared));
    g->LogToFile(QStringLiteral("plain"));
    EXPECT_EQ(ModeOf(strLog), kShared);
    g->LogToFile(QStringLiteral("caff\u00e8"));
    EXPECT_EQ(ModeOf(strLog), kShared);
    EXPECT_EQ(LogBytes(), "\xEF\xBB\xBFold\r\n" + Prefix() + "plain\r\n" + Prefix() + "caff\xC3\xA8\r\n");
}

// Version texts are read from the program file once: after the file is deleted, both forms and the
// log prefix stay the ones read first.
TEST(MessageLog, VersionTextsAreReadOnce)
{
    // A program file whose version block goes away after the first entry: the
    // texts of the entries stay those read first.
    QTemporaryDir dir;
    const QString strProgram = dir.filePath(QStringLiteral("Hourvane"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(HV_HOURVANE_PATH), strProgram));
    ScopedGlobal g(testing_support::ProgramFileAt(strProgram, true));
    const QString strShort = g->GetAppVersion(true);
    const QString strLong = g->GetAppVersion(false);
    // "._B." is what the short form gives when every part is empty, so this makes sure a version
    // was actually read.
    ASSERT_NE(strShort, QStringLiteral("._B."));
    ASSERT_TRUE(QFile::remove(strProgram));
    QFile::remove(g->objAppConfig->LogFile());
    g->LogToFile(QStringLiteral("after"));
    EXPECT_EQ(g->GetAppVersion(true), strShort);
    EXPECT_EQ(g->GetAppVersion(false), strLong);
    EXPECT_EQ(LogBytes(), Prefix() + "after\r\n");
}
