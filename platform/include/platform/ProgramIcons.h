// The icon a program shows itself with on the desktop.
#pragma once

#include <QIODevice>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// On Windows the icon inside the program file; on Linux the icon of the
// program's desktop entry, from the user's icon theme.
class IProgramIcons {
public:
    virtual ~IProgramIcons() = default;
    // A null icon when the program has none of its own; nothing while that
    // is not known yet (what tells it is still being read).
    virtual std::optional<QIcon> IconOf(const QString& strProgram) = 0;
    // fnArrived runs on the thread that asked, each time icons that were
    // not known yet have become known.
    virtual void OnIconsArrived(std::function<void()> fnArrived) { Q_UNUSED(fnArrived); }
    // Whether what was asked may still be answered with nothing: the
    // entries, once IconOf asked for them, or pictures are still being read.
    virtual bool Reading() const { return false; }
    // fnTell runs once a run, with a line for the message log, when what
    // reads the pictures cannot be started.
    virtual void OnCannotRead(std::function<void(const QString&)> fnTell) { Q_UNUSED(fnTell); }
    // The icon theme's icon of that name (a file type's), read as IconOf
    // reads theme icons: a null icon when the theme has none (and where no
    // theme is read); nothing while that is not known yet.
    virtual std::optional<QIcon> ThemeIconOf(const QString& strName)
    {
        Q_UNUSED(strName);
        return QIcon();
    }
    // A picture file named by its path, read as IconOf reads one: a null
    // icon when it is no picture the reader takes (and where nothing reads
    // pictures); nothing while that is not known yet.
    virtual std::optional<QIcon> PictureOf(const QString& strFile)
    {
        Q_UNUSED(strFile);
        return QIcon();
    }
};

// Where the icon reader is and how long it may take.
struct IconReaderOptions {
    // Empty: hv_icon_reader beside the program that runs.
    QString strProgram;
    // For one picture, the reader's start included; past it the picture
    // shows no icon and the reader is killed.
    std::chrono::milliseconds deadline = std::chrono::seconds(5);
    // An idle reader is ended after this long.
    std::chrono::milliseconds idle = std::chrono::seconds(10);
    // After a reader could not start (or was not ready within the deadline),
    // none is started for this long; the pictures asked meanwhile stay unknown.
    std::chrono::milliseconds startPause = std::chrono::seconds(30);
    // False: ended readers are reaped as where the kernel has no pidfds (tests).
    bool fPidFds = true;
};

// Reads the desktop entries once, from the first look-up on, on a worker
// thread, and has every picture, theme icons included, decoded by the icon
// reader, a process of its own under an address-space limit, at these sizes
// in pixels (the sizes the lists draw). The reader starts with the first
// picture and is killed at its deadline, when it crashes or answers wrongly;
// such a picture shows no icon and is not asked for again. Nothing waits for
// the reader: when the object goes, it is ended by a signal.
std::unique_ptr<IProgramIcons> CreateProgramIcons(const QList<int>& sizes, const IconReaderOptions& options = {});

// What an icon's picture file may be at most: no real icon comes near.
inline constexpr int kMaxIconCanvas = 4096;
inline constexpr qint64 kMaxIconFileBytes = qint64(16) << 20;

// A picture file read at each size (fitted into a square of that side), in
// this process (the icon reader calls it), opened without blocking; none when
// it is no regular file, larger than kMaxIconFileBytes, or not a picture as
// the overload below reads it.
QList<QImage> ReadIconPicture(const QString& strFile, const QList<int>& sizes);

// The same from an open device, of which at most kMaxIconFileBytes + 1 bytes
// are read (more means none). Only the formats of desktop icons, by their
// bytes: PNG, XPM and SVG that is not compressed; an SVG only when it names
// no other file and embeds only PNG or XPM pictures, as Qt tells their
// format. None when the header gives a canvas wider or higher than
// kMaxIconCanvas (refused before anything is decoded) or when decoding would
// need more than such a canvas at four bytes a pixel, a picture inside a
// picture included.
QList<QImage> ReadIconPicture(QIODevice& device, const QList<int>& sizes);

} // namespace platform
