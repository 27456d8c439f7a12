// Looking for pictures in what a window shows.
#pragma once

#include <QByteArray>
#include <QImage>

namespace testing_support {

// Whether the picture holds every opaque pixel of the image somewhere,
// exactly; an image without an opaque pixel is never found.
bool ShowsImage(const QImage& picture, const QImage& image);

// A GIF of one pixel on a canvas of that size: a few bytes in the file,
// the whole canvas once decoded.
QByteArray GifOfCanvas(int intWidth, int intHeight);

} // namespace testing_support
