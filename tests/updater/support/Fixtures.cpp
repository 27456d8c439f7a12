/*
 * Builds the inputs the updater core's tests feed in: command-file lines, the signed and written
 * form of those lines, PE files with a version block, FIFOs and text in other encodings.
 * SampleLines gives plain lines. SignedLines adds the signature lines to them, and MakeFile turns
 * lines into file bytes through the writer. WriteBytes puts any of these byte arrays on disk.
 * TRecordingProbe wraps the system module probe so a test can see which paths were checked.
 */
#include "Fixtures.h"

#include "PeWriter.h"
#include "verblock/VersionBlockWriter.h"

#include "untCommandFile.h"
#include "untCommandFileWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <sys/stat.h>

namespace vu_test {

QStringList SampleLines(const QString& strFolder)
{
    return {
        QStringLiteral("SOFTWARE_NAME=Hourvane"),
        QStringLiteral("SERVER_NAME=Vanta server"),
        QStringLiteral("VERSIGN_DEF_FILE_URL=updates.example.org/hv/versions.def"),
        QStringLiteral("SUITE_FULL=http://updates.example.org/hv/HourvaneFull.exe"),
        QStringLiteral("SUITE_UPGRADE=https://updates.example.org/hv/HourvaneUpgrade.exe?channel=stable"),
        QStringLiteral("MODULE=Hourvane|") + strFolder +
            QStringLiteral("/Hourvane|http://updates.example.org/hv/Hourvane.exe|True"),
        QStringLiteral("MODULE=VantaUpdater | ") + strFolder +
            QStringLiteral("/Updater/VantaUpdater_ENG | http://updates.example.org/hv/VantaUpdater.exe | false"),
        QStringLiteral("; a comment: lines of no key are ignored, but digested"),
    };
}

QStringList SignedLines(const QStringList& slPlain)
{
    // The token line is appended before the digest is computed, so the checksum covers it; the
    // checksum line itself is prepended afterwards and is not part of what it digests.
    QStringList slLines = slPlain;
    slLines.append(vu::kKeyIdSignature + u'=' + vu::kIdToken);
    slLines.prepend(vu::kKeyMD5Signature + u'=' + vu::CommandDigest(slLines));
    return slLines;
}

QByteArray MakeFile(const QStringList& slPlain)
{
    const vu::TCommandFileBytes made = vu::WriteCommandFile(slPlain);
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function with a value; a
    // refused file still returns the writer's bytes and the test goes on marked failed.
    EXPECT_TRUE(made.Ok()) << made.strError.toStdString();
    return made.bytes;
}

void WriteBytes(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    // ASSERT here returns from this void helper only, so the calling test continues unless it
    // checks HasFatalFailure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strPath.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray PeWithFileVersion(const QString& strFileVersion)
{
    verblock::VersionBlockSpec spec;
    spec.wLanguage = 0x0410;
    spec.wCodePage = 0x04E4;
    spec.slStrings = {{QStringLiteral("CompanyName"), QStringLiteral("Vanta")},
                      {QStringLiteral("FileVersion"), strFileVersion}};
    return testing_support::WritePeWithVersion(verblock::WriteVersionBlock(spec)).bytes;
}

// Mode 0600 gives owner read and write only; mkfifo reports success with 0.
bool MakeFifo(const QString& strPath) { return ::mkfifo(QFile::encodeName(strPath).constData(), 0600) == 0; }

QByteArray Latin1As1252(const QString& str)
{
    QByteArray bytes;
    for (QChar c : str) {
        // Both checks only mark the test failed; the low byte is appended either way.
        EXPECT_TRUE(c.unicode() < 0x80 || c.unicode() >= 0xA0) << "not a shared letter";
        EXPECT_LT(c.unicode(), 0x100);
        bytes.append(char(c.unicode()));
    }
    return bytes;
}

QByteArray Utf16(const QString& str, bool fBigEndian)
{
    // The byte-order mark comes first, then one two-byte unit per QChar, so a surrogate pair is
    // written as its two units.
    QByteArray bytes = fBigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : str) {
        char unit[2];
        if (fBigEndian)
            qToBigEndian(c.unicode(), unit);
        else
            qToLittleEndian(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}

vu::TModuleProbe TRecordingProbe::Probe()
{
    const vu::TModuleProbe system = vu::TModuleProbe::System();
    // Each lambda captures this and a copy of the system probe, so the recording object must
    // outlive the returned probe.
    return {[this, system](const QString& strPath) {
                slIsFile.append(strPath);
                return system.fnIsFile(strPath);
            },
            [this, system](const QString& strPath) {
                slBlocks.append(strPath);
                return system.fnReadVersionBlock(strPath);
            }};
}

} // namespace vu_test
