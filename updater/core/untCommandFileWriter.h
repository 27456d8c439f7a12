// Makes command files the updater reads: the checksum line first, the token
// line last, enciphered as a whole, UTF-8 with a byte-order mark and CR LF.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vu {

struct TCommandFileBytes {
    QByteArray bytes;
    QString strError; // why the lines were refused
    bool Ok() const { return strError.isEmpty(); }
};

// The file for the plain command lines. Refused: a character the cipher
// cannot give back, a line break or NUL inside a line, a MODULE line whose
// program path is not one (see ProgramPathError) or whose fourth field is no
// Boolean, and checksum or token lines of its own.
TCommandFileBytes WriteCommandFile(const QStringList& slPlainLines);

// Why the updater would never find a module at this program path: a mark
// such as "@HOURVANE_PATH@" left from the sample text, or a path that is not
// absolute; empty when it can be a program file.
QString ProgramPathError(const QString& strPath);
// The first MODULE line with such a path, as "line N: why"; empty when none.
QString ProgramPathsError(const QStringList& slLines);

// The lines exactly as given, enciphered and stored; nothing is checked or added.
QByteArray EncipherCommandLines(const QStringList& slLines);

// The checksum value over lines, each followed by CR LF.
QString CommandDigest(const QStringList& slLines);

// The lines of a plain text, split at LF or CR LF only, so that a lone CR
// stays inside its line and is refused.
QStringList SplitPlainLines(const QString& strText);

} // namespace vu
