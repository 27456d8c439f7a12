#include "Pictures.h"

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

} // namespace testing_support
