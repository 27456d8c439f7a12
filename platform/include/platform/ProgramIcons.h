// The icon a program shows itself with on the desktop.
#pragma once

#include <QIODevice>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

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
    // Whether IconOf may still answer nothing: the entries, or pictures it
    // was asked for, are still being read.
    virtual bool Reading() const { return false; }
};

// Reads the desktop entries once, from the first look-up on, and pictures
// when first asked, both on a worker thread that is never waited for: when
// the object goes, pictures still queued are dropped and the one being read
// is left to finish alone. Pictures are read at these sizes in pixels (the
// sizes the lists draw). Icons found in the icon theme by name are Qt's, read
// by its icon engine where they are drawn.
std::unique_ptr<IProgramIcons> CreateProgramIcons(const QList<int>& sizes);

// What an icon's picture file may be at most: no real icon comes near.
inline constexpr int kMaxIconCanvas = 4096;
inline constexpr qint64 kMaxIconFileBytes = qint64(16) << 20;

// A picture file read at each size (fitted into a square of that side),
// opened without blocking; none when it is no regular file, larger than
// kMaxIconFileBytes, or not a picture as the overload below reads it.
QList<QImage> ReadIconPicture(const QString& strFile, const QList<int>& sizes);

// The same from an open device, of which at most kMaxIconFileBytes + 1 bytes
// are read (more means none). Only the formats of desktop icons, by their
// bytes: PNG, XPM and SVG that is not compressed; an SVG only when it names
// no other file and embeds only PNG or XPM pictures. None when the header
// gives a canvas wider or higher than kMaxIconCanvas (refused before anything
// is decoded) or when decoding would need more than such a canvas at four
// bytes a pixel, a picture inside a picture included.
QList<QImage> ReadIconPicture(QIODevice& device, const QList<int>& sizes);

} // namespace platform
