#include "Pictures.h"

#include <QBuffer>
#include <QList>
#include <QPair>
#include <QPoint>

namespace testing_support {

bool ShowsImage(const QImage& picture, const QImage& image)
{
    const QImage pattern = image.convertToFormat(QImage::Format_ARGB32);
    const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
    QList<QPair<QPoint, QRgb>> opaque;
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            if (qAlpha(pattern.pixel(x, y)) == 255)
                opaque.append({QPoint(x, y), pattern.pixel(x, y) & 0xffffff});
    if (opaque.isEmpty())
        return false;
    for (int y = 0; y + pattern.height() <= shown.height(); ++y)
        for (int x = 0; x + pattern.width() <= shown.width(); ++x) {
            bool fAll = true;
            for (const auto& [pt, rgb] : opaque) {
                if ((shown.pixel(x + pt.x(), y + pt.y()) & 0xffffff) != rgb) {
                    fAll = false;
                    break;
                }
            }
            if (fAll)
                return true;
        }
    return false;
}

QByteArray GifOfCanvas(int intWidth, int intHeight)
{
    QByteArray gif("GIF89a");
    const auto le16 = [&](int v) {
        gif.append(char(v & 0xff));
        gif.append(char((v >> 8) & 0xff));
    };
    le16(intWidth);
    le16(intHeight);
    gif.append("\x80\0\0", 3);             // a colour table of two colours
    gif.append("\0\0\0\xff\xff\xff", 6); // black, white
    gif.append(char(0x2c));                // the image: one pixel at the top left
    le16(0);
    le16(0);
    le16(1);
    le16(1);
    gif.append('\0');
    // Codes of 3 bits: clear, colour 0, end; then the trailer.
    gif.append("\x02\x02\x44\x01\0\x3b", 6);
    return gif;
}

QByteArray EncodedPicture(int intWidth, int intHeight, const char* pszFormat, const QColor& color)
{
    QImage image(intWidth, intHeight, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, pszFormat);
    return bytes;
}

} // namespace testing_support
