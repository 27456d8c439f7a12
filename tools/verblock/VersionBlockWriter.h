// Writes a version block in the layout of a Windows VS_VERSIONINFO resource.
// Our build embeds one in every program; the tests wrap one into PE files.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace verblock {

struct VersionBlockSpec {
    quint16 vetFileVersion[4] = {0, 0, 0, 0};
    quint16 wLanguage = 0x0409;
    quint16 wCodePage = 0x04b0;
    // StringFileInfo values in the order they are written.
    QList<QPair<QString, QString>> slStrings;
};

QByteArray WriteVersionBlock(const VersionBlockSpec& spec);

// "1.2.3.4" into the four numbers; false when the text is not of that form.
bool ParseFourPartVersion(const QString& strVersion, quint16 (&vetOut)[4]);

} // namespace verblock
