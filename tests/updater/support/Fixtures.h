// Command files, module files and probes for the updater core's tests.
#pragma once

#include "untLocalVersion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vu_test {

// The plain lines of a sound command file whose two modules live in strFolder.
QStringList SampleLines(const QString& strFolder);
// The lines as the writer signs them: checksum first, token last.
QStringList SignedLines(const QStringList& slPlain);
// The writer's file for the lines; the test fails when it refuses them.
QByteArray MakeFile(const QStringList& slPlain);

void WriteBytes(const QString& strPath, const QByteArray& bytes);
// A PE file whose version block has this FileVersion text.
QByteArray PeWithFileVersion(const QString& strFileVersion);
// A FIFO at the path; false when the system cannot make one.
bool MakeFifo(const QString& strPath);

// Windows-1252 bytes of a text of Latin-1 letters outside 0x80..0x9F.
QByteArray Latin1As1252(const QString& str);
QByteArray Utf16(const QString& str, bool fBigEndian);

// A probe of the real file system that records every path it is asked about.
struct TRecordingProbe {
    QStringList slIsFile;
    QStringList slBlocks;
    vu::TModuleProbe Probe();
};

} // namespace vu_test
