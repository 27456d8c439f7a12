// Damaged and hostile command files: a refusal, never a crash, and no module
// file looked at unless the file passes its checks.
#include "Fixtures.h"
#include "QtPrinters.h"

#include "untCommandFile.h"
#include "untCommandFileWriter.h"
#include "untListOps.h"
#include "untMD5Crypt.h"
#include "untTextLines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <random>

using namespace vu;

namespace {

// Applies one to three random edits to a copy of the bytes and returns it. Every choice comes from
// rng, so a fixed seed gives the same mutated files on every run.
QByteArray Mutate(QByteArray bytes, std::mt19937& rng)
{
    // Returns a value in [0, n), or 0 when n is not positive, so an empty array never takes a
    // modulo by zero. For example, 1 + pick(16) gives removal lengths from 1 to 16.
    auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(rng() % quint32(n)); };
    const int intOps = 1 + int(rng() % 3);
    for (int op = 0; op < intOps; ++op) {
        // at may equal size(), the position just past the end, where insert appends and truncate
        // keeps every byte.
        const qsizetype at = pick(bytes.size() + 1);
        switch (rng() % 8) {
        case 0:
            // Flipping one bit (case 0) and overwriting one byte (case 1) need an existing byte,
            // so an empty array is left as it is.
            if (!bytes.isEmpty())
                bytes[pick(bytes.size())] ^= char(1u << (rng() % 8));
            break;
        case 1:
            if (!bytes.isEmpty())
                bytes[pick(bytes.size())] = char(rng());
            break;
        case 2: {
            QByteArray junk;
            for (int i = 1 + int(rng() % 8); i > 0; --i)
                junk.append(char(rng()));
            bytes.insert(at, junk);
            break;
        }
        case 3:
            // QByteArray::remove clips a length that runs past the end, and does nothing when at
            // equals size().
            bytes.remove(at, 1 + pick(16));
            break;
        case 4:
            bytes.truncate(at);
            break;
        case 5:
            // Copies a run of up to 32 bytes from inside the array to another position, so
            // existing content shows up again out of place.
            bytes.insert(at, bytes.mid(pick(bytes.size()), 1 + pick(32)));
            break;
        case 6: {
            static const char* const kBreaks[] = {"\r", "\n", "\r\n", "\0"};
            const char* brk = kBreaks[rng() % 4];
            // qstrlen would give 0 for the "\0" entry, so its length is forced to 1 and a real NUL
            // byte goes in.
            bytes.insert(at, QByteArray(brk, brk[0] ? qsizetype(qstrlen(brk)) : 1));
            break;
        }
        default: {
            static const QByteArray kMarks[] = {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"),
                                                QByteArray("\xFE\xFF")};
            // Marks are only ever prepended, so one can land in front of text that is already
            // encoded another way, or stack on an earlier mark.
            bytes.prepend(kMarks[rng() % 3]);
            break;
        }
        }
    }
    return bytes;
}

} // namespace

// Loads 3000 mutated files, taking the four base encodings in turn. An accepted file must verify
// its own checksum and token. A refused one must have no rows, and the probe must show that no
// module file was looked at.
TEST(CommandFileMutations, RefusedOrSoundNeverACrash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A module file is placed in the folder so the probe has something it could be asked about;
    // the refusal checks then show that it never was.
    vu_test::WriteBytes(dir.filePath(QStringLiteral("Hourvane")),
                        vu_test::PeWithFileVersion(QStringLiteral("1.0.0.1")));
    const QStringList slPlain = vu_test::SampleLines(dir.path());
    const QByteArray good = vu_test::MakeFile(slPlain);
    // Drops the first three bytes of the good file and re-encodes the rest three ways, so each
    // base carries the same content in a different encoding.
    const QString strCrypted = QString::fromUtf8(good.mid(3));
    const QByteArray bases[] = {good, vu_test::Utf16(strCrypted, false), vu_test::Utf16(strCrypted, true),
                                vu_test::Latin1As1252(strCrypted)};

    // The fixed seed makes a failure reproducible, and each message names the mutation index and
    // the first 80 hex digits of its bytes.
    std::mt19937 rng(20240611);
    int intAccepted = 0;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray bytes = Mutate(bases[i % 4], rng);
        const QString strFile = dir.filePath(QStringLiteral("cmd%1.dat").arg(i));
        vu_test::WriteBytes(strFile, bytes);
        vu_test::TRecordingProbe probe;
        const TCommandFileResult result = TCommandFile(QStringLiteral("VantaUpdater"), probe.Probe()).Load(strFile);
        const std::string strCase = "mutation " + std::to_string(i) + ": " + bytes.toHex().left(80).toStdString();
        switch (result.outcome) {
        case TCommandFileOutcome::Accepted: {
            ++intAccepted;
            // Whatever passed must really carry its checksum and token.
            QString strMD5, strId;
            for (const QString& strLine : result.slLines) {
                if (LineHasKey(strLine, kKeyMD5Signature))
                    strMD5 = KeyValue(strLine);
                if (LineHasKey(strLine, kKeyIdSignature))
                    strId = KeyValue(strLine);
            }
            // The checksum is recomputed over every line except the checksum line, then compared
            // with the value the file itself states.
            QStringList slDigested = result.slLines;
            RemoveAllStringsFromList(slDigested, kKeyMD5Signature);
            EXPECT_EQ(MD5String(ListText(slDigested)), strMD5) << strCase;
            EXPECT_EQ(strId, kIdToken) << strCase;
            EXPECT_EQ(result.rows.size(), result.modules.size()) << strCase;
            break;
        }
        case TCommandFileOutcome::BadDigest:
        case TCommandFileOutcome::BadToken:
            EXPECT_EQ(result.intStyle, 16) << strCase;
            EXPECT_TRUE(result.strMessage.endsWith(QStringLiteral("\r\nNon sarà possibile utilizzare VantaUpdater.")))
                << strCase;
            // Digest and token refusals must also meet the Error checks (no rows, no probe calls);
            // only a plain Error must also carry kLoadPhrase.
            [[fallthrough]];
        case TCommandFileOutcome::Error:
            EXPECT_TRUE(result.rows.isEmpty()) << strCase;
            EXPECT_EQ(probe.slIsFile, QStringList()) << strCase;
            EXPECT_EQ(probe.slBlocks, QStringList()) << strCase;
            if (result.outcome == TCommandFileOutcome::Error) {
                EXPECT_EQ(result.strErrPhrase, kLoadPhrase) << strCase;
            }
            break;
        // Any other outcome counts as a failure.
        default:
            ADD_FAILURE() << strCase << ": the file is there";
        }
    }
    // The mutations do reach the checks: most are refused.
    EXPECT_LT(intAccepted, 300);
}
