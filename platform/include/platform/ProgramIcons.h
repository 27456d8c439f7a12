// The icon a program shows itself with on the desktop.
#pragma once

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
// when first asked, both away from the calling thread; pictures are read at
// these sizes in pixels (the sizes the lists draw).
std::unique_ptr<IProgramIcons> CreateProgramIcons(const QList<int>& sizes);

// What an icon's picture file may be at most: no real icon comes near.
inline constexpr int kMaxIconCanvas = 4096;
inline constexpr qint64 kMaxIconFileBytes = qint64(16) << 20;

// A picture file read at each size (fitted into a square of that side),
// opened without blocking; none when it is no regular file, larger than
// kMaxIconFileBytes, its header gives a canvas wider or higher than
// kMaxIconCanvas (refused before anything is decoded) or it is no picture.
QList<QImage> ReadIconPicture(const QString& strFile, const QList<int>& sizes);

} // namespace platform
