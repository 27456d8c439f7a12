// Looking for pictures in what a window shows.
#pragma once

#include <QImage>

namespace testing_support {

// Whether the picture holds every opaque pixel of the image somewhere,
// exactly; an image without an opaque pixel is never found.
bool ShowsImage(const QImage& picture, const QImage& image);

} // namespace testing_support
