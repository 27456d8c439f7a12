// The export table of a PE library, read from the file without running it:
// what the updater's registration check asks of a library.
#include "PeWriter.h"
#include "QtPrinters.h"
#include "verblock/VersionBlockWriter.h"

#include "platform/Libraries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <random>

#include <sys/stat.h>

using platform::LibraryExports;
using platform::ReadPeExportNames;
using testing_support::PeExportFile;
using testing_support::WritePeWithExports;

namespace {

// Both write a little-endian value into the array in place; the offset plus the value's size must
// lie inside the array, since nothing grows it.
void Put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void Put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// The names the PE writer exports, in the order the reader must return them; kNameTexts holds the
// same names as text for comparison.
const QList<QByteArray> kNames = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                  "DllUnregisterServer"};
const QStringList kNameTexts = {QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject"),
                                QStringLiteral("DllRegisterServer"), QStringLiteral("DllUnregisterServer")};

class LibraryExportsFiles : public ::testing::Test {
protected:
    // Each call with the default name truncates the file an earlier call left. EXPECT is used here
    // rather than ASSERT, because gtest's ASSERT macros work only in functions returning void.
    QString Write(const QByteArray& bytes, const QString& strName = QStringLiteral("lib.dll"))
    {
        const QString strPath = m_dir.filePath(strName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return strPath;
    }
    // Goes through a file on disk, because ReadPeExportNames takes a path.
    std::optional<QStringList> Read(const QByteArray& bytes) { return ReadPeExportNames(Write(bytes)); }

    // The folder and everything in it are removed when the fixture is destroyed after each test.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LibraryExportsFiles, NamesReadBack)
{
    // Both the 32-bit and the 64-bit layout are covered; a library exporting nothing yields an
    // empty list, not an empty optional.
    for (bool f64 : {false, true}) {
        EXPECT_EQ(Read(WritePeWithExports(kNames, f64).bytes), kNameTexts) << f64;
        EXPECT_EQ(Read(WritePeWithExports({}, f64).bytes), QStringList()) << f64;
    }
}

TEST_F(LibraryExportsFiles, LibraryExportsComparesWithCase)
{
    const QString strLib = Write(WritePeWithExports(kNames).bytes);
    // Matching is exact and case-sensitive on the whole name: a lower-cased name, a prefix and an
    // empty name all give false.
    EXPECT_EQ(LibraryExports(strLib, QStringLiteral("DllRegisterServer")), true);
    EXPECT_EQ(LibraryExports(strLib, QStringLiteral("dllregisterserver")), false);
    EXPECT_EQ(LibraryExports(strLib, QStringLiteral("DllRegister")), false);
    EXPECT_EQ(LibraryExports(strLib, QString()), false);
}

TEST_F(LibraryExportsFiles, AnImageWithoutExportsLoadsAndExportsNothing)
{
    verblock::VersionBlockSpec spec;
    spec.slStrings = {{QStringLiteral("FileVersion"), QStringLiteral("1.0.0.1")}};
    // A PE carrying only a version block has no export directory; that reads as an empty list, so
    // a lack of exports is not an error.
    const QString strLib = Write(testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes);
    EXPECT_EQ(ReadPeExportNames(strLib), QStringList());
    EXPECT_EQ(LibraryExports(strLib, QStringLiteral("DllRegisterServer")), false);
}

TEST_F(LibraryExportsFiles, FilesThatDoNotLoad)
{
    // Each case here gives an empty optional: no file, a folder, an empty path, an empty file,
    // only the two MZ bytes, and plain text.
    EXPECT_FALSE(ReadPeExportNames(m_dir.filePath(QStringLiteral("missing.dll"))));
    EXPECT_FALSE(ReadPeExportNames(m_dir.path()));
    EXPECT_FALSE(ReadPeExportNames(QString()));
    EXPECT_FALSE(Read(QByteArray()));
    EXPECT_FALSE(Read(QByteArray("MZ")));
    EXPECT_FALSE(Read(QByteArray("This is a text file.\r\n")));
    EXPECT_FALSE(LibraryExports(m_dir.filePath(QStringLiteral("missing.dll")), QStringLiteral("DllRegisterServer")));
    // A FIFO is never opened: that would wait for a writer.
    const QString strFifo = m_dir.filePath(QStringLiteral("pipe.dll"));
    // mkfifo creates a named pipe; opening it for reading would block until some writer appears,
    // so the reader must turn it away by its type first.
    ASSERT_EQ(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    EXPECT_FALSE(ReadPeExportNames(strFifo));
}

TEST_F(LibraryExportsFiles, TruncatedFilesNeverReadBeyondTheirEnd)
{
    for (bool f64 : {false, true}) {
        const PeExportFile pe = WritePeWithExports(kNames, f64);
        // A file shorter than the headers must not load. For the 32-bit layout that is 64 + 24 +
        // 224 + 40 = 352 bytes, and for the 64-bit one 368; the optional header is 224 bytes in
        // PE32 and 240 in PE32+.
        const qsizetype headersEnd = 0x40 + 24 + (f64 ? 240 : 224) + 40;
        // The ordinal array holds one 16-bit entry per name, so with four names it ends 8 bytes
        // past intOrdinalsAt; before that point no name can be tied to a function.
        const qsizetype arraysEnd = pe.intOrdinalsAt + 2 * kNames.size();
        const QString strPath = Write(pe.bytes);
        QFile file(strPath);
        // Cuts the file one byte at a time, from full length down to zero, and reads it after each
        // cut.
        for (qsizetype n = pe.bytes.size(); n >= 0; --n) {
            ASSERT_TRUE(file.resize(n));
            const auto names = ReadPeExportNames(strPath);
            if (n < headersEnd) {
                ASSERT_FALSE(names) << n;
                continue;
            }
            // A library whose tables are cut exports nothing; a name counts
            // only when it ends inside the file.
            qsizetype complete = 0;
            if (n >= arraysEnd) {
                for (const QByteArray& name : kNames) {
                    // A name counts when its terminating zero still lies before the cut; the
                    // expectation takes the first complete names in kNames order, treating the
                    // names as laid out in that order.
                    if (pe.bytes.indexOf(name + '\0') + name.size() + 1 <= n)
                        ++complete;
                }
            }
            ASSERT_TRUE(names) << n;
            ASSERT_EQ(*names, kNameTexts.mid(0, complete)) << n;
        }
    }
}

// One hostile edit to a freshly written export table, with the names still expected after it;
// PrintTo makes gtest show the case name for each instance.
struct ExportDamage {
    const char* pszName;
    std::function<void(PeExportFile&)> damage;
    QStringList expected;
    friend void PrintTo(const ExportDamage& d, std::ostream* os) { *os << d.pszName; }
};

class LibraryExportsHostile : public LibraryExportsFiles, public ::testing::WithParamInterface<ExportDamage> {};

TEST_P(LibraryExportsHostile, ReadsOnlyWhatIsWellFormed)
{
    PeExportFile pe = WritePeWithExports(kNames);
    // The damage edits the in-memory bytes before they are written, so each case starts from an
    // undamaged table.
    GetParam().damage(pe);
    EXPECT_EQ(Read(pe.bytes), GetParam().expected);
}

// The export table offsets follow the PE export directory, as the case names confirm: +20 is the
// function count, +24 the name count, +32 the name array address and +36 the ordinal array
// address. The expected results read names as tied to functions 0 to 3 in order, so breaking one
// function or ordinal drops just that name. A second name for function 0 drops nothing. A name
// count of 0x40000000 pointers is 2^32 bytes, which is 0 in 32-bit arithmetic, yet it must still
// yield no names.
INSTANTIATE_TEST_SUITE_P(
    Damage, LibraryExportsHostile,
    ::testing::Values(
        ExportDamage{"export directory outside every section",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intExportDirectoryAt, 0x9000); }, {}},
        ExportDamage{"export directory address 0",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intExportDirectoryAt, 0); }, {}},
        ExportDamage{"export directory at the section's last bytes",
                     [](PeExportFile& pe) {
                         // 0x1000 plus the export table's distance to the file's end is, per the
                         // case name, the end of the section; 8 bytes before it is too little room
                         // for a directory.
                         Put32(pe.bytes, pe.intExportDirectoryAt,
                               0x1000u + quint32(pe.bytes.size() - pe.intExportTableAt) - 8);
                     },
                     {}},
        ExportDamage{"no data directories",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intExportDirectoryAt - 4, 0); }, {}},
        ExportDamage{"a huge name count",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intExportTableAt + 24, 0xFFFFFFFFu); }, {}},
        ExportDamage{"a name count one past the arrays",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intExportTableAt + 24, 0x40000000u); }, {}},
        ExportDamage{"a huge function count",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intExportTableAt + 20, 0xFFFFFFFFu); }, {}},
        ExportDamage{"fewer functions than names",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intExportTableAt + 20, 2); },
                     {QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject")}},
        ExportDamage{"a function address 0",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intFunctionsAt + 2 * 4, 0); },
                     {QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject"),
                      QStringLiteral("DllUnregisterServer")}},
        ExportDamage{"an ordinal past the functions",
                     [](PeExportFile& pe) { Put16(pe.bytes, pe.intOrdinalsAt + 2 * 2, 4); },
                     {QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject"),
                      QStringLiteral("DllUnregisterServer")}},
        ExportDamage{"two names for one function",
                     [](PeExportFile& pe) { Put16(pe.bytes, pe.intOrdinalsAt + 3 * 2, 0); }, kNameTexts},
        ExportDamage{"a name outside every section",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intNamePointersAt, 0x7FFFFFF0u); },
                     {QStringLiteral("DllGetClassObject"), QStringLiteral("DllRegisterServer"),
                      QStringLiteral("DllUnregisterServer")}},
        ExportDamage{"a name without its end",
                     [](PeExportFile& pe) {
                         // The last name runs to the section's end.
                         pe.bytes[pe.bytes.size() - 1] = 'x';
                     },
                     {QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject"),
                      QStringLiteral("DllRegisterServer")}},
        ExportDamage{"a name address on the empty text",
                     [](PeExportFile& pe) {
                         // Less 1 points the second name at the section's final byte, the last
                         // name's terminating zero, so that name would be empty and is dropped.
                         Put32(pe.bytes, pe.intNamePointersAt + 4,
                               0x1000u + quint32(pe.bytes.size() - pe.intExportTableAt) - 1);
                     },
                     {QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllRegisterServer"),
                      QStringLiteral("DllUnregisterServer")}},
        ExportDamage{"name array outside every section",
                     [](PeExportFile& pe) { Put32(pe.bytes, pe.intExportTableAt + 32, 0x5000); }, {}},
        ExportDamage{"ordinal array past the section",
                     [](PeExportFile& pe) {
                         // Less 2 leaves room for a single 16-bit ordinal where four are needed,
                         // so no name can be tied to a function.
                         Put32(pe.bytes, pe.intExportTableAt + 36,
                               0x1000u + quint32(pe.bytes.size() - pe.intExportTableAt) - 2);
                     },
                     {}}));

TEST(LibraryExportsHostileHeaders, SectionTablePastTheEndDoesNotLoad)
{
    QTemporaryDir dir;
    PeExportFile pe = WritePeWithExports(kNames);
    // The 16-bit field at 0x40 + 6 becomes 0x7FFF, which describes a section table far longer than
    // the file.
    Put16(pe.bytes, 0x40 + 6, 0x7FFF);
    const QString strPath = dir.filePath(QStringLiteral("lib.dll"));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pe.bytes);
    file.close();
    EXPECT_FALSE(ReadPeExportNames(strPath));
}

TEST_F(LibraryExportsFiles, RandomDamageNeverCrashes)
{
    const PeExportFile pe = WritePeWithExports(kNames);
    // A fixed seed makes every run damage the same bytes, so a failure repeats.
    std::mt19937 rng(31337);
    std::uniform_int_distribution<qsizetype> pos(0, pe.bytes.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> flips(1, 4);
    const QString strPath = Write(pe.bytes);
    for (int i = 0; i < 3000; ++i) {
        QByteArray damaged = pe.bytes;
        // Each round overwrites one to four random bytes in a fresh copy of the undamaged file.
        for (int n = flips(rng); n > 0; --n)
            damaged[pos(rng)] = char(byte(rng));
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        // The only demand is that reading never crashes; a file that no longer loads is
        // acceptable.
        const auto names = ReadPeExportNames(strPath);
        if (!names)
            continue;
        // Every name read lies inside the file.
        for (const QString& strName : *names) {
            ASSERT_FALSE(strName.isEmpty());
            // Each returned name must occur in the damaged bytes followed by a zero, so it was
            // read from inside the file.
            ASSERT_TRUE(damaged.contains(strName.toLatin1() + '\0')) << strName.toStdString();
        }
    }
}
