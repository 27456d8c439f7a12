// Looking for pictures in what a window shows.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

namespace testing_support {

// Whether the picture holds every opaque pixel of the image somewhere,
// exactly; an image without an opaque pixel is never found.
bool ShowsImage(const QImage& picture, const QImage& image);

// A GIF of one pixel on a canvas of that size: a few bytes in the file,
// the whole canvas once decoded.
QByteArray GifOfCanvas(int intWidth, int intHeight);

// A picture of one colour, encoded in that format ("png", "jpg", "xpm" ...).
QByteArray EncodedPicture(int intWidth, int intHeight, const char* pszFormat, const QColor& color = Qt::red);

} // namespace testing_support
