/*
 * Paints every updater picture with QPainter rather than loading image files. Each Draw function
 * sketches one picture on a 16 x 16 unit grid. Paint scales an antialiased painter onto a
 * transparent pixmap, and Icon packs two renderings into one QIcon. The Draw functions set pen and
 * brush freely, so each one relies on a fresh painter from Paint. The exception is DrawDownload
 * inside DrawProduct, which runs between save and restore.
 */
#include "UpdaterIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

// Drawn as vectors on a 16-unit grid, so the same drawing serves the 16 px
// rows and the 64 px product picture.
namespace vu::icons {
namespace {

using Draw = void (*)(QPainter&);

const QColor kBlue(0x1f, 0x6f, 0xd0);
const QColor kGreen(0x22, 0x9a, 0x4a);
const QColor kYellow(0xf5, 0xc2, 0x1b);
const QColor kInk(0x3c, 0x3c, 0x3c);

// Round caps and joins keep line ends and polyline corners smooth. The width is in grid units, so
// it scales with the pixmap.
QPen Pen(const QColor& color, qreal rWidth = 1.0)
{
    return QPen(color, rWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Shared background of the question and information icons: a 7-unit circle centred in the grid.
// Its radial gradient has its lighter centre up and left at (6, 5), and a darker shade outlines
// it.
void Disc(QPainter& p, const QColor& fill)
{
    QRadialGradient grad(QPointF(6.0, 5.0), 9.0);
    grad.setColorAt(0.0, fill.lighter(140));
    grad.setColorAt(1.0, fill);
    p.setPen(Pen(fill.darker(150)));
    p.setBrush(grad);
    p.drawEllipse(QPointF(8, 8), 7, 7);
}

void DrawQuestion(QPainter& p)
{
    Disc(p, kBlue);
    p.setPen(Pen(Qt::white, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(5.6, 6.0);
    hook.cubicTo(5.6, 3.4, 10.4, 3.4, 10.4, 6.0);
    hook.cubicTo(10.4, 7.8, 8.0, 7.8, 8.0, 9.8);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 12.3), 1.1, 1.1);
}

void DrawCheck(QPainter& p)
{
    // The mark is drawn twice along the same polyline, first wide and dark, then narrower in the
    // base green. This leaves a dark edge of (4.2 - 2.6) / 2 = 0.8 units on each side.
    p.setPen(Pen(kGreen.darker(140), 4.2));
    QPolygonF mark;
    mark << QPointF(2.5, 8.5) << QPointF(6.5, 12.5) << QPointF(13.5, 3.5);
    p.drawPolyline(mark);
    p.setPen(Pen(kGreen, 2.6));
    p.drawPolyline(mark);
}

void DrawWarning(QPainter& p)
{
    QPolygonF triangle;
    triangle << QPointF(8, 1.2) << QPointF(15, 14.5) << QPointF(1, 14.5);
    p.setPen(Pen(kYellow.darker(170)));
    p.setBrush(kYellow);
    p.drawPolygon(triangle);
    p.setPen(Pen(kInk, 1.8));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(8, 12.4), 1.0, 1.0);
}

void DrawCurvedArrow(QPainter& p)
{
    // An arc that turns into an arrow head pointing back to the start.
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kGreen.darker(140), 3.6));
    QPainterPath arc;
    arc.moveTo(3.0, 11.5);
    arc.cubicTo(2.0, 4.0, 10.0, 2.0, 12.0, 7.0);
    p.drawPath(arc);
    p.setPen(Pen(kGreen, 2.2));
    p.drawPath(arc);
    QPolygonF head;
    head << QPointF(8.8, 7.2) << QPointF(15.2, 6.0) << QPointF(12.6, 12.2);
    p.setPen(Pen(kGreen.darker(140), 0.8));
    p.setBrush(kGreen);
    p.drawPolygon(head);
}

void DrawStar(QPainter& p)
{
    QPolygonF star;
    // Ten vertices alternate between outer radius 7.3 and inner radius 3.0 in 36-degree steps,
    // starting straight up at -pi/2. The centre sits at y 8.4, so the top point lands at 8.4 - 7.3
    // = 1.1.
    for (int i = 0; i < 10; ++i) {
        const double rAngle = -M_PI / 2 + i * M_PI / 5;
        const double rRadius = i % 2 == 0 ? 7.3 : 3.0;
        star << QPointF(8 + rRadius * std::cos(rAngle), 8.4 + rRadius * std::sin(rAngle));
    }
    p.setPen(Pen(kYellow.darker(170)));
    p.setBrush(kYellow);
    p.drawPolygon(star);
}

void DrawInformation(QPainter& p)
{
    Disc(p, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.6), 1.2, 1.2);
    p.drawRoundedRect(QRectF(6.9, 6.8, 2.2, 6.0), 0.6, 0.6);
}

void DrawDownload(QPainter& p)
{
    QPolygonF arrow;
    arrow << QPointF(6, 1.5) << QPointF(10, 1.5) << QPointF(10, 7) << QPointF(13.5, 7) << QPointF(8, 12.5)
          << QPointF(2.5, 7) << QPointF(6, 7);
    p.setPen(Pen(kGreen.darker(140), 0.8));
    p.setBrush(kGreen);
    p.drawPolygon(arrow);
    p.setPen(Pen(kInk, 1.4));
    p.drawLine(QPointF(2.5, 14.5), QPointF(13.5, 14.5));
}

void DrawProduct(QPainter& p)
{
    // A globe with a downward arrow: updates from the server.
    QRadialGradient grad(QPointF(5.5, 5.0), 11.0);
    grad.setColorAt(0.0, kBlue.lighter(170));
    grad.setColorAt(1.0, kBlue);
    p.setPen(Pen(kBlue.darker(150), 0.5));
    p.setBrush(grad);
    p.drawEllipse(QPointF(7.5, 7.5), 6.5, 6.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(QColor(255, 255, 255, 150), 0.4));
    p.drawEllipse(QPointF(7.5, 7.5), 3.0, 6.5);
    p.drawLine(QPointF(1.0, 7.5), QPointF(14.0, 7.5));
    p.drawLine(QPointF(7.5, 1.0), QPointF(7.5, 14.0));
    // The translate and scale stay local to the arrow. The arrow's grid shrinks to 60%, so its
    // span 2.5..13.5 lands at about 8..14.6 over the lower right of the globe.
    p.save();
    p.translate(6.5, 6.5);
    p.scale(0.6, 0.6);
    DrawDownload(p);
    p.restore();
}

QPixmap Paint(Draw fnDraw, int intSize)
{
    QPixmap pixmap(intSize, intSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid onto the pixmap: 64 / 16 = 4 for the product picture, 2 for the 32 px
    // icon.
    p.scale(intSize / 16.0, intSize / 16.0);
    fnDraw(p);
    return pixmap;
}

QIcon Icon(Draw fnDraw)
{
    QIcon icon;
    // Two pixmaps of the same drawing; QIcon picks the one closest to the size asked for.
    for (int intSize : {16, 32})
        icon.addPixmap(Paint(fnDraw, intSize));
    return icon;
}

} // namespace

QList<QIcon> ImageList()
{
    // Sized to kImageCount up front so the indexed assignments stay in range. Indices left
    // unassigned keep a null QIcon.
    QList<QIcon> images(kImageCount);
    images[kUnknown] = Icon(DrawQuestion);
    images[kUpToDate] = Icon(DrawCheck);
    images[kToUpdate] = Icon(DrawWarning);
    images[kDownloading] = Icon(DrawCurvedArrow);
    images[kStarted] = Icon(DrawStar);
    images[kInformation] = Icon(DrawInformation);
    return images;
}

QPixmap ProductPicture()
{
    return Paint(DrawProduct, 64);
}

QIcon DownloadGlyph()
{
    return Icon(DrawDownload);
}

} // namespace vu::icons
