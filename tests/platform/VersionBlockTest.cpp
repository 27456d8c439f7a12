/*
 * Tests ReadVersionBlock, which pulls a raw version block out of an ELF section named .hv_version
 * or out of a PE version resource, and VersionBlock::Parse, which reads translations and string
 * values from that block. SampleBlock builds a block with verblock::WriteVersionBlock; ELF files
 * are built here and PE files by testing_support::WritePeWithVersion, both recording field offsets
 * so damage tables can overwrite one field with Put16, Put32 or Put64. After the round trips,
 * every truncation, each targeted damage and seeded random damage must yield nothing or a bounded
 * result, never a crash.
 */
#include <gtest/gtest.h>

#include "PeWriter.h"
#include "QtPrinters.h"
#include "verblock/VersionBlockWriter.h"

#include "platform/VersionBlock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <random>

using platform::ReadVersionBlock;
using platform::VersionBlock;

namespace {

// Writes v little-endian at byte offset at with no bounds check, so at plus the value's width must
// lie inside b.
void Put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void Put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void Put64(QByteArray& b, qsizetype at, quint64 v) { qToLittleEndian(v, b.data() + at); }

// Four strings, one empty, so parsing must tell an empty value apart from a missing key.
QByteArray SampleBlock()
{
    verblock::VersionBlockSpec spec;
    spec.vetFileVersion[0] = 1;
    spec.vetFileVersion[1] = 2;
    spec.vetFileVersion[2] = 3;
    spec.vetFileVersion[3] = 4;
    spec.wLanguage = 0x0407;
    spec.wCodePage = 0x04E4;
    spec.slStrings = {{QStringLiteral("CompanyName"), QStringLiteral("Vanta Soft")},
                      {QStringLiteral("FileDescription"), QString::fromUtf8("Zeitmesser \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC")},
                      {QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")},
                      {QStringLiteral("Comments"), QString()}};
    return verblock::WriteVersionBlock(spec);
}

// A small ELF file (64- or 32-bit) whose section .hv_version holds the block.
struct ElfFile {
    QByteArray bytes;
    bool f64 = true;
    // Byte offsets, in the ELF header, of e_shoff, e_shentsize, e_shnum and e_shstrndx;
    // WriteElfWithVersion fills them per class.
    int intShOffAt = 0;
    int intShEntSizeAt = 0;
    int intShNumAt = 0;
    int intShStrIndexAt = 0;
    // Where the section header table starts, and the size of one header: 64 bytes in ELF64, 40 in
    // ELF32.
    int intSectionHeadersAt = 0;
    int intEntSize = 0;
    // Offsets of the offset and size fields of section header i.
    int OffsetFieldAt(int i) const { return intSectionHeadersAt + i * intEntSize + (f64 ? 0x18 : 0x10); }
    // sh_size sits 0x20 into an ELF64 section header and 0x14 into an ELF32 one; sh_offset is 8 or
    // 4 bytes before it.
    int SizeFieldAt(int i) const { return intSectionHeadersAt + i * intEntSize + (f64 ? 0x20 : 0x14); }
    // sh_name is the first field of every section header, so it lies at the header's start.
    int NameFieldAt(int i) const { return intSectionHeadersAt + i * intEntSize; }
};

// Lays out header, name table, block and three section headers in that order, so the section
// headers end the file and any cut loses part of them.
ElfFile WriteElfWithVersion(const QByteArray& block, bool f64)
{
    ElfFile elf;
    elf.f64 = f64;
    elf.intEntSize = f64 ? 64 : 40;
    elf.intShOffAt = f64 ? 0x28 : 0x20;
    elf.intShEntSizeAt = f64 ? 0x3A : 0x2E;
    elf.intShNumAt = f64 ? 0x3C : 0x30;
    elf.intShStrIndexAt = f64 ? 0x3E : 0x32;

    // Explicit length 24 keeps the inner NULs and the final one: .shstrtab starts at 1, its
    // terminator is at 10, .hv_version starts at 11 and ends with the NUL at 22.
    const QByteArray names("\0.shstrtab\0.hv_version\0", 24);
    QByteArray& b = elf.bytes;
    // A 64-byte header for both classes; ELF32 needs fewer bytes and the rest stays zero.
    b = QByteArray(64, '\0');
    b.replace(0, 4, QByteArray("\x7f" "ELF", 4));
    // EI_CLASS 2 is ELF64 and 1 is ELF32; byte 6 is the ELF version, which must be 1.
    b[4] = f64 ? 2 : 1;
    b[5] = 1; // little-endian
    b[6] = 1;
    const int intNamesAt = b.size();
    b += names;
    // The names start at 64 and take 24 bytes, so the block lands at 88 without padding here.
    while (b.size() % 4)
        b += '\0';
    const int intBlockAt = b.size();
    b += block;
    // Aligns the section header table to 8 bytes after the block.
    while (b.size() % 8)
        b += '\0';
    elf.intSectionHeadersAt = b.size();
    // Index 0 stays all zero, the null section ELF reserves.
    b += QByteArray(3 * elf.intEntSize, '\0'); // null, .shstrtab, .hv_version

    auto section = [&](int i, quint32 dwName, quint64 offset, quint64 size) {
        Put32(b, elf.NameFieldAt(i), dwName);
        if (f64) {
            Put64(b, elf.OffsetFieldAt(i), offset);
            Put64(b, elf.SizeFieldAt(i), size);
        } else {
            Put32(b, elf.OffsetFieldAt(i), quint32(offset));
            Put32(b, elf.SizeFieldAt(i), quint32(size));
        }
    };
    // Name offsets 1 and 11 are where the two names start in the table above.
    section(1, 1, intNamesAt, names.size());
    section(2, 11, intBlockAt, block.size());
    // e_shoff is a 64-bit field in ELF64 and a 32-bit one in ELF32.
    if (f64)
        Put64(b, elf.intShOffAt, elf.intSectionHeadersAt);
    else
        Put32(b, elf.intShOffAt, elf.intSectionHeadersAt);
    Put16(b, elf.intShEntSizeAt, quint16(elf.intEntSize));
    Put16(b, elf.intShNumAt, 3);
    // e_shstrndx 1 marks section 1 as the table that section names are read from.
    Put16(b, elf.intShStrIndexAt, 1);
    return elf;
}

// Gives each test a temporary folder that is removed with the fixture, plus helpers to write bytes
// there and read them back.
class VersionBlockFiles : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes, const QString& strName = QStringLiteral("module.bin"))
    {
        const QString strPath = m_dir.filePath(strName);
        QFile file(strPath);
        // Truncate lets a later write to the same name replace earlier, longer content.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return strPath;
    }
    std::optional<QByteArray> Read(const QByteArray& bytes) { return ReadVersionBlock(Write(bytes)); }

    QTemporaryDir m_dir;
};

TEST(VersionBlockParse, RoundTripsStringsAndTranslation)
{
    // Translations packs the code page above the language: 0x04E4 << 16 | 0x0407 gives 0x04E40407,
    // and the string table key is language then code page as eight hex digits.
    const auto block = VersionBlock::Parse(SampleBlock());
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Translations(), QList<quint32>{0x04E40407u});
    const QString strTable = QStringLiteral("040704e4");
    EXPECT_EQ(block->StringValue(strTable, QStringLiteral("CompanyName")), QStringLiteral("Vanta Soft"));
    EXPECT_EQ(block->StringValue(strTable, QStringLiteral("FileDescription")),
              QString::fromUtf8("Zeitmesser \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC"));
    EXPECT_EQ(block->StringValue(strTable, QStringLiteral("FileVersion")), QStringLiteral("1.2.3.4"));
    // An empty value comes back as an engaged empty string, not nullopt.
    EXPECT_EQ(block->StringValue(strTable, QStringLiteral("Comments")), QString());
}

TEST(VersionBlockParse, LookupIgnoresCaseAndMissingKeysGiveNothing)
{
    const auto block = VersionBlock::Parse(SampleBlock());
    ASSERT_TRUE(block);
    // Table keys in upper-case hex and keys in other case still match.
    EXPECT_EQ(block->StringValue(QStringLiteral("040704E4"), QStringLiteral("fileversion")), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(block->StringValue(QStringLiteral("040704e4"), QStringLiteral("ProductVersion")), std::nullopt);
    EXPECT_EQ(block->StringValue(QStringLiteral("040904b0"), QStringLiteral("FileVersion")), std::nullopt);
    EXPECT_EQ(block->StringValue(QString(), QStringLiteral("FileVersion")), std::nullopt);
}

// Every proper prefix, the empty one included, must fail, since a length-prefixed node cut short
// can never be complete.
TEST(VersionBlockParse, TruncatedAtEveryLengthGivesNothing)
{
    const QByteArray raw = SampleBlock();
    for (qsizetype n = 0; n < raw.size(); ++n)
        ASSERT_FALSE(VersionBlock::Parse(raw.left(n))) << "length " << n;
}

// Offset of the node with this key in a block.
qsizetype NodeAt(const QByteArray& raw, const QString& strKey)
{
    // Copies each QChar's two bytes as they lie in memory to form the key's UTF-16 text.
    QByteArray utf16;
    for (QChar c : strKey)
        utf16 += QByteArray(reinterpret_cast<const char*>(&c), 2);
    const qsizetype at = raw.indexOf(utf16);
    // A node begins with three 16-bit fields (length, value length, type), so its start is 6 bytes
    // before its key; -1 when the key is absent.
    return at < 0 ? -1 : at - 6;
}

struct BlockDamage {
    const char* pszName;
    std::function<void(QByteArray&)> damage;
    friend void PrintTo(const BlockDamage& d, std::ostream* os) { *os << d.pszName; }
};

class VersionBlockMalformed : public ::testing::TestWithParam<BlockDamage> {};

TEST_P(VersionBlockMalformed, GivesNothing)
{
    QByteArray raw = SampleBlock();
    GetParam().damage(raw);
    EXPECT_FALSE(VersionBlock::Parse(raw));
}

// Root length 5 is below the 6-byte header; 6 + 10 ends the node after five UTF-16 units of key
// with no terminator; b[6] is the low byte of the root key's first unit; child length 4 is also
// below the header.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionBlockMalformed,
    ::testing::Values(
        BlockDamage{"root length past end", [](QByteArray& b) { Put16(b, 0, quint16(b.size() + 4)); }},
        BlockDamage{"root length 0", [](QByteArray& b) { Put16(b, 0, 0); }},
        BlockDamage{"root length 5", [](QByteArray& b) { Put16(b, 0, 5); }},
        BlockDamage{"root key without terminator", [](QByteArray& b) { Put16(b, 0, 6 + 10); }},
        BlockDamage{"other root key", [](QByteArray& b) { b[6] = 'W'; }},
        BlockDamage{"child length 0",
                    [](QByteArray& b) { Put16(b, NodeAt(b, QStringLiteral("StringFileInfo")), 0); }},
        BlockDamage{"child length 4",
                    [](QByteArray& b) { Put16(b, NodeAt(b, QStringLiteral("VarFileInfo")), 4); }},
        BlockDamage{"child past its parent",
                    [](QByteArray& b) {
                        const qsizetype at = NodeAt(b, QStringLiteral("StringFileInfo"));
                        // Makes the child end 8 bytes past the end of the block that holds it.
                        Put16(b, at, quint16(b.size() - at + 8));
                    }},
        BlockDamage{"string past its table",
                    [](QByteArray& b) {
                        const qsizetype at = NodeAt(b, QStringLiteral("FileVersion"));
                        Put16(b, at, 0xFFFF);
                    }},
        BlockDamage{"string length 2",
                    [](QByteArray& b) { Put16(b, NodeAt(b, QStringLiteral("CompanyName")), 2); }}));

TEST(VersionBlockParse, TinyInputsGiveNothing)
{
    EXPECT_FALSE(VersionBlock::Parse(QByteArray()));
    // Five bytes cannot hold a node header; six hold a header of length 6 with no key.
    EXPECT_FALSE(VersionBlock::Parse(QByteArray("\x06\x00\x00\x00\x00", 5)));
    EXPECT_FALSE(VersionBlock::Parse(QByteArray("\x06\x00\x00\x00\x00\x00", 6)));
    // A 10-byte node whose key stops after two units with no terminator.
    EXPECT_FALSE(VersionBlock::Parse(QByteArray("\x0a\x00\x00\x00\x00\x00V\x00S\x00", 10)));
}

TEST(VersionBlockParse, RandomDamageNeverCrashes)
{
    const QByteArray raw = SampleBlock();
    // A fixed seed makes every run damage the same bytes, so a failure can be reproduced.
    std::mt19937 rng(20240307);
    std::uniform_int_distribution<qsizetype> pos(0, raw.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> flips(1, 4);
    for (int i = 0; i < 5000; ++i) {
        QByteArray damaged = raw;
        // One to four bytes are overwritten; two draws may hit the same position.
        for (int n = flips(rng); n > 0; --n)
            damaged[pos(rng)] = char(byte(rng));
        const auto block = VersionBlock::Parse(damaged);
        if (!block)
            continue;
        // Whatever survives stays inside the bytes it came from.
        for (const QString& strName : {QStringLiteral("CompanyName"), QStringLiteral("FileVersion")}) {
            const auto value = block->StringValue(QStringLiteral("040704e4"), strName);
            if (value) {
                // Each character of a value is read from two bytes of input, so it cannot outgrow
                // them.
                ASSERT_LE(value->size() * 2, damaged.size());
            }
        }
        // Each translation takes four bytes of input.
        ASSERT_LE(block->Translations().size() * 4, damaged.size());
    }
}

TEST(VersionBlockElf, OwnProgramsCarryTheProjectVersion)
{
    struct Program {
        QString strPath;
        QString strInternalName;
        QString strDescription;
    };
    // Both programs come from this build; HV_HOURVANE_PATH and HV_PROJECT_VERSION are supplied as
    // macros when compiling.
    const Program programs[] = {
        {QCoreApplication::applicationFilePath(), QStringLiteral("hv_platform_tests"), QStringLiteral("Hourvane tests")},
        {QStringLiteral(HV_HOURVANE_PATH), QStringLiteral("Hourvane"), QStringLiteral("Hourvane time tracker")},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.strPath.toStdString());
        const auto raw = ReadVersionBlock(p.strPath);
        ASSERT_TRUE(raw);
        const auto block = VersionBlock::Parse(*raw);
        ASSERT_TRUE(block);
        // Code page 0x04B0 over language 0x0409, so the table key below is 040904b0.
        EXPECT_EQ(block->Translations(), QList<quint32>{0x04B00409u});
        const QString strTable = QStringLiteral("040904b0");
        EXPECT_EQ(block->StringValue(strTable, QStringLiteral("FileVersion")), QStringLiteral(HV_PROJECT_VERSION));
        EXPECT_EQ(block->StringValue(strTable, QStringLiteral("ProductVersion")), QStringLiteral(HV_PROJECT_VERSION));
        EXPECT_EQ(block->StringValue(strTable, QStringLiteral("InternalName")), p.strInternalName);
        EXPECT_EQ(block->StringValue(strTable, QStringLiteral("FileDescription")), p.strDescription);
    }
}

TEST_F(VersionBlockFiles, ElfFixturesReadBack)
{
    const QByteArray raw = SampleBlock();
    // ELF64 and then ELF32; the exact block bytes must come back.
    EXPECT_EQ(Read(WriteElfWithVersion(raw, true).bytes), raw);
    EXPECT_EQ(Read(WriteElfWithVersion(raw, false).bytes), raw);
}

TEST_F(VersionBlockFiles, PeFixturesReadBack)
{
    const QByteArray raw = SampleBlock();
    // PE32 and then PE32+, as the failure message below names them.
    EXPECT_EQ(Read(testing_support::WritePeWithVersion(raw, false).bytes), raw);
    EXPECT_EQ(Read(testing_support::WritePeWithVersion(raw, true).bytes), raw);
}

TEST_F(VersionBlockFiles, FilesWithoutBlockGiveNothing)
{
    // A missing file and a folder must both fail without a block.
    EXPECT_FALSE(ReadVersionBlock(m_dir.filePath(QStringLiteral("missing.exe"))));
    EXPECT_FALSE(ReadVersionBlock(m_dir.path()));
    EXPECT_FALSE(Read(QByteArray()));
    EXPECT_FALSE(Read(QByteArray("MZ")));
    EXPECT_FALSE(Read(QByteArray("This is a text file.\r\nIt has two lines.\r\n")));
    // An ELF program without our section.
    ElfFile elf = WriteElfWithVersion(SampleBlock(), true);
    const qsizetype nameAt = elf.bytes.indexOf(".hv_version");
    // nameAt + 1 is the h of .hv_version, so the section keeps its size and place but loses its
    // name.
    elf.bytes[nameAt + 1] = 'x';
    EXPECT_FALSE(Read(elf.bytes));
}

TEST_F(VersionBlockFiles, TruncatedPeAtEveryLengthGivesNothing)
{
    const QByteArray raw = SampleBlock();
    for (bool f64 : {false, true}) {
        const QByteArray pe = testing_support::WritePeWithVersion(raw, f64).bytes;
        const QString strPath = Write(pe);
        QFile file(strPath);
        // Shrinks the one file in place from full length down to zero; only the full length may
        // still give the block.
        for (qsizetype n = pe.size(); n >= 0; --n) {
            ASSERT_TRUE(file.resize(n));
            const auto got = ReadVersionBlock(strPath);
            if (n == pe.size())
                ASSERT_EQ(got, raw);
            else
                ASSERT_FALSE(got) << "PE32" << (f64 ? "+" : "") << " cut at " << n;
        }
    }
}

TEST_F(VersionBlockFiles, TruncatedElfAtEveryLengthGivesNothing)
{
    const QByteArray raw = SampleBlock();
    for (bool f64 : {false, true}) {
        const QByteArray elf = WriteElfWithVersion(raw, f64).bytes;
        const QString strPath = Write(elf);
        QFile file(strPath);
        // Starts one byte short, since the full file was already checked above.
        for (qsizetype n = elf.size() - 1; n >= 0; --n) {
            ASSERT_TRUE(file.resize(n));
            ASSERT_FALSE(ReadVersionBlock(strPath)) << "ELF" << (f64 ? "64" : "32") << " cut at " << n;
        }
    }
}

struct PeDamage {
    const char* pszName;
    std::function<void(testing_support::PeFile&)> damage;
    friend void PrintTo(const PeDamage& d, std::ostream* os) { *os << d.pszName; }
};

class VersionBlockHostilePe : public ::testing::TestWithParam<PeDamage> {};

TEST_P(VersionBlockHostilePe, GivesNothing)
{
    // Each damage is applied to a fresh PE32 and a fresh PE32+ file, each in its own temporary
    // folder.
    for (bool f64 : {false, true}) {
        testing_support::PeFile pe = testing_support::WritePeWithVersion(SampleBlock(), f64);
        GetParam().damage(pe);
        QTemporaryDir dir;
        const QString strPath = dir.filePath(QStringLiteral("hostile.exe"));
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pe.bytes);
        file.close();
        EXPECT_FALSE(ReadVersionBlock(strPath)) << (f64 ? "PE32+" : "PE32");
    }
}

using testing_support::PeFile;

// Reads e_lfanew, the offset of the PE signature.
int PeAt(const PeFile& pe) { return qFromLittleEndian<quint32>(pe.bytes.constData() + pe.intPeHeaderOffsetAt); }
// The section table follows the 4-byte signature, the 20-byte file header and the optional header,
// whose size is read at PeAt + 20.
int SectionTableAt(const PeFile& pe) { return PeAt(pe) + 24 + qFromLittleEndian<quint16>(pe.bytes.constData() + PeAt(pe) + 20); }

// e_lfanew at size - 2 leaves no room for the signature; PeAt + 24 is the optional header magic.
// NumberOfRvaAndSizes sits 4 bytes before directory 0, and the resource directory is 16 bytes in,
// so a count of 2 leaves it out. Root counts are at intRootEntryCountAt (id) and 2 bytes before
// (named); the first entry's id follows at + 2 and its offset at + 6, where 0x18 lacks the high
// bit that marks a subdirectory. A data entry holds its RVA, then its size; PointerToRawData is 20
// bytes into a section header.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionBlockHostilePe,
    ::testing::Values(
        PeDamage{"e_lfanew huge", [](PeFile& pe) { Put32(pe.bytes, pe.intPeHeaderOffsetAt, 0xFFFFFFF0u); }},
        PeDamage{"e_lfanew at the end",
                 [](PeFile& pe) { Put32(pe.bytes, pe.intPeHeaderOffsetAt, quint32(pe.bytes.size() - 2)); }},
        PeDamage{"no PE signature", [](PeFile& pe) { pe.bytes[PeAt(pe) + 1] = 'X'; }},
        PeDamage{"unknown optional header magic", [](PeFile& pe) { Put16(pe.bytes, PeAt(pe) + 24, 0x107); }},
        PeDamage{"optional header size 0", [](PeFile& pe) { Put16(pe.bytes, PeAt(pe) + 20, 0); }},
        PeDamage{"optional header size 0xFFFF", [](PeFile& pe) { Put16(pe.bytes, PeAt(pe) + 20, 0xFFFF); }},
        PeDamage{"two data directories",
                 [](PeFile& pe) { Put32(pe.bytes, pe.intRsrcDirectoryAt - 4 - 16, 2); }},
        PeDamage{"section count 0xFFFF", [](PeFile& pe) { Put16(pe.bytes, pe.intSectionCountAt, 0xFFFF); }},
        PeDamage{"section count 0", [](PeFile& pe) { Put16(pe.bytes, pe.intSectionCountAt, 0); }},
        PeDamage{"resource RVA 0", [](PeFile& pe) { Put32(pe.bytes, pe.intRsrcDirectoryAt, 0); }},
        PeDamage{"resource RVA outside every section",
                 [](PeFile& pe) { Put32(pe.bytes, pe.intRsrcDirectoryAt, 0x7FFF0000u); }},
        PeDamage{"resource root id count huge", [](PeFile& pe) { Put16(pe.bytes, pe.intRootEntryCountAt, 0xFFFF); }},
        PeDamage{"resource root named count huge",
                 [](PeFile& pe) { Put16(pe.bytes, pe.intRootEntryCountAt - 2, 0xFFFF); }},
        PeDamage{"resource root empty", [](PeFile& pe) { Put16(pe.bytes, pe.intRootEntryCountAt, 0); }},
        PeDamage{"no RT_VERSION", [](PeFile& pe) { Put32(pe.bytes, pe.intRootEntryCountAt + 2, 3); }},
        PeDamage{"type entry is no folder",
                 [](PeFile& pe) { Put32(pe.bytes, pe.intRootEntryCountAt + 6, 0x18); }},
        PeDamage{"type folder past the end",
                 [](PeFile& pe) { Put32(pe.bytes, pe.intRootEntryCountAt + 6, 0xFFFFFFFFu); }},
        PeDamage{"data entry size 0xFFFFFFFF", [](PeFile& pe) { Put32(pe.bytes, pe.intDataEntryAt + 4, 0xFFFFFFFFu); }},
        PeDamage{"data entry size 0", [](PeFile& pe) { Put32(pe.bytes, pe.intDataEntryAt + 4, 0); }},
        PeDamage{"data entry size past the section",
                 [](PeFile& pe) {
                     const quint32 size = qFromLittleEndian<quint32>(pe.bytes.constData() + pe.intDataEntryAt + 4);
                     // One byte more than the block, so the data runs past what the section holds.
                     Put32(pe.bytes, pe.intDataEntryAt + 4, size + 1);
                 }},
        PeDamage{"data RVA outside every section", [](PeFile& pe) { Put32(pe.bytes, pe.intDataEntryAt, 0x00500000u); }},
        PeDamage{"data RVA below the section", [](PeFile& pe) { Put32(pe.bytes, pe.intDataEntryAt, 0x0FFFu); }},
        PeDamage{"section raw data past the end",
                 [](PeFile& pe) { Put32(pe.bytes, SectionTableAt(pe) + 20, 0x7FFFFF00u); }}));

TEST_F(VersionBlockFiles, RandomPeDamageNeverCrashes)
{
    const QByteArray raw = SampleBlock();
    // Only the PE32 layout is fuzzed.
    const QByteArray pe = testing_support::WritePeWithVersion(raw, false).bytes;
    const QString strPath = m_dir.filePath(QStringLiteral("fuzz.exe"));
    std::mt19937 rng(1996);
    std::uniform_int_distribution<qsizetype> anywhere(0, pe.size() - 1);
    // Most bytes that matter are in the headers and the resource tree.
    std::uniform_int_distribution<qsizetype> structure(0, 0x200 + 0x60 - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> flips(1, 3);
    for (int i = 0; i < 4000; ++i) {
        QByteArray damaged = pe;
        for (int n = flips(rng); n > 0; --n)
            damaged[i % 2 ? anywhere(rng) : structure(rng)] = char(byte(rng));
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        const auto got = ReadVersionBlock(strPath);
        if (!got)
            continue;
        // Anything read is a piece of the file, never more than a block can be.
        ASSERT_LE(got->size(), 0xFFFF);
        ASSERT_TRUE(damaged.contains(*got)) << "mutation " << i;
        // A returned piece may still be damaged, so parsing and a lookup must not crash on it
        // either.
        if (const auto block = VersionBlock::Parse(*got))
            (void)block->StringValue(QStringLiteral("040704e4"), QStringLiteral("FileVersion"));
    }
}

struct ElfDamage {
    const char* pszName;
    std::function<void(ElfFile&)> damage;
    friend void PrintTo(const ElfDamage& d, std::ostream* os) { *os << d.pszName; }
};

class VersionBlockHostileElf : public ::testing::TestWithParam<ElfDamage> {};

TEST_P(VersionBlockHostileElf, GivesNothing)
{
    for (bool f64 : {false, true}) {
        ElfFile elf = WriteElfWithVersion(SampleBlock(), f64);
        GetParam().damage(elf);
        QTemporaryDir dir;
        const QString strPath = dir.filePath(QStringLiteral("hostile"));
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(elf.bytes);
        file.close();
        EXPECT_FALSE(ReadVersionBlock(strPath)) << (f64 ? "ELF64" : "ELF32");
    }
}

// Writes a field that is 64-bit in ELF64 and 32-bit in ELF32.
void PutWord(ElfFile& elf, int at, quint64 v)
{
    // ELF64 widens offset and size fields to 64 bits; ELF32 keeps 32.
    if (elf.f64)
        Put64(elf.bytes, at, v);
    else
        Put32(elf.bytes, at, quint32(v));
}

// Byte 5 set to 2 marks big-endian; size - 8 leaves room for only 8 bytes of the three section
// headers; index 3 is one past the last section; a name table of 22 bytes stops just before the
// NUL at 22 that ends .hv_version; a block size equal to the file size runs past the end from
// offset 88.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionBlockHostileElf,
    ::testing::Values(
        ElfDamage{"big-endian", [](ElfFile& e) { e.bytes[5] = 2; }},
        ElfDamage{"unknown class", [](ElfFile& e) { e.bytes[4] = 3; }},
        ElfDamage{"section headers past the end", [](ElfFile& e) { PutWord(e, e.intShOffAt, 0xFFFFFFF0u); }},
        ElfDamage{"section headers offset -1", [](ElfFile& e) { PutWord(e, e.intShOffAt, ~quint64(0)); }},
        ElfDamage{"section headers cut by the end",
                  [](ElfFile& e) { PutWord(e, e.intShOffAt, quint64(e.bytes.size() - 8)); }},
        ElfDamage{"section count 0xFFFF", [](ElfFile& e) { Put16(e.bytes, e.intShNumAt, 0xFFFF); }},
        ElfDamage{"section count 0", [](ElfFile& e) { Put16(e.bytes, e.intShNumAt, 0); }},
        ElfDamage{"section header size 1", [](ElfFile& e) { Put16(e.bytes, e.intShEntSizeAt, 1); }},
        ElfDamage{"section header size 0xFFFF", [](ElfFile& e) { Put16(e.bytes, e.intShEntSizeAt, 0xFFFF); }},
        ElfDamage{"name table index out of range", [](ElfFile& e) { Put16(e.bytes, e.intShStrIndexAt, 3); }},
        ElfDamage{"name table size huge", [](ElfFile& e) { PutWord(e, e.SizeFieldAt(1), 0xFFFFFFFFu); }},
        ElfDamage{"name table past the end", [](ElfFile& e) { PutWord(e, e.OffsetFieldAt(1), 0x7FFFFFFFu); }},
        ElfDamage{"section name past the table", [](ElfFile& e) { Put32(e.bytes, e.NameFieldAt(2), 0xFFFFFFF0u); }},
        ElfDamage{"section name without terminator",
                  [](ElfFile& e) {
                      // Cut the table just before the terminator of ".hv_version".
                      PutWord(e, e.SizeFieldAt(1), 22);
                  }},
        ElfDamage{"block size 0", [](ElfFile& e) { PutWord(e, e.SizeFieldAt(2), 0); }},
        ElfDamage{"block size 0xFFFFFFFF", [](ElfFile& e) { PutWord(e, e.SizeFieldAt(2), 0xFFFFFFFFu); }},
        ElfDamage{"block size past the end",
                  [](ElfFile& e) { PutWord(e, e.SizeFieldAt(2), quint64(e.bytes.size())); }},
        ElfDamage{"block past the end", [](ElfFile& e) { PutWord(e, e.OffsetFieldAt(2), 0xFFFFFF00u); }},
        ElfDamage{"block offset -1", [](ElfFile& e) { PutWord(e, e.OffsetFieldAt(2), ~quint64(0)); }}));

} // namespace
