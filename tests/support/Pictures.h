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

// A PNG of one grey of that canvas, made by hand, with these chunks (whole,
// as CompressedText gives them) before its pixels: cheap to make at any size.
QByteArray GreyPng(int intWidth, int intHeight, const QByteArray& chunks = QByteArray());

// A zTXt chunk whose text unpacks to that many letters: a few kilobytes in
// the file however long the text.
QByteArray CompressedText(const QByteArray& key, qsizetype intLetters);

// A drawing of 16 pixels that embeds the picture (a PNG, as a data address)
// that many times.
QByteArray SvgEmbedding(const QByteArray& picture, int intTimes);

// A drawing of 16 pixels whose style rules each match one of its groups:
// Qt's SVG reader matches every rule against every element, so it takes
// time in the square of the count (a second at 2,000 here, minutes at 20,000).
QByteArray SlowSvg(int intGroups);

// A file that is XPM by its first bytes and by the XPM reader (a picture of
// one pixel), yet XBM of that side to Qt's own look at its content, which
// tries XBM first.
QByteArray XpmThatIsXbm(int intSide);

} // namespace testing_support
