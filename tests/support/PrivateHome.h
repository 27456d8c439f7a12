// A private HOME for a test or benchmark program, so no run touches the
// user's settings, data or documents.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace testing_support {

// Points HOME and the XDG folders at root.
inline void UsePrivateHome(const QString& root)
{
    const QByteArray local = root.toLocal8Bit();
    qputenv("HOME", local);
    qputenv("XDG_CONFIG_HOME", local + "/.config");
    qputenv("XDG_DATA_HOME", local + "/.local/share");
    qputenv("XDG_CACHE_HOME", local + "/.cache");
    qputenv("XDG_RUNTIME_DIR", local + "/runtime");
    // The XDG rules want the runtime folder its owner's alone.
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Left set, they would point outside root.
    qunsetenv("XDG_DOCUMENTS_DIR");
    qunsetenv("XDG_DESKTOP_DIR");
}

} // namespace testing_support
