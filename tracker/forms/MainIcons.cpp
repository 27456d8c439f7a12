/*
 * Draws every picture of the main window in code with QPainter. Glyphs use a 16-unit grid and the
 * program's emblem a 32-unit grid; each is rendered at every size in kSizes into a transparent
 * image and gathered into a QIcon. Small helpers set pen and brush or draw shared parts (disc,
 * arrow, page, floppy, calendar, badge, window), and each Draw function builds one glyph from
 * them. ImageList returns the icons in a fixed order, so moving an entry shifts every later index.
 * The other exported functions give the two state pictures, the program icon and the search's
 * close glyph.
 */
#include "MainIcons.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

// Everything is drawn as vectors at each size, so the pictures stay sharp from
// 16 px menus to the 128 px title picture. Glyphs use a 16-unit grid (one unit
// is one pixel at 16 px, where they are seen most); the program's emblem uses
// a 32-unit grid and drops details that would turn to mush at tray sizes.
namespace mainicons {
namespace {

using Draw = void (*)(QPainter&);

const QColor kInk(0x46, 0x4f, 0x59);
const QColor kPaper(0xfd, 0xfd, 0xfd);
const QColor kBlue(0x2f, 0x7f, 0xd8);
const QColor kGreen(0x2b, 0xa3, 0x57);
const QColor kRed(0xdf, 0x47, 0x3d);
const QColor kAmber(0xf2, 0xa5, 0x2c);
const QColor kGrey(0x8c, 0x95, 0x9e);
const QColor kPurple(0x8a, 0x5c, 0xd6);
const QColor kBrown(0xb7, 0x7b, 0x45);

// Round caps and joins keep thin strokes from showing square ends once scaled.
QPen Pen(const QColor& color, qreal rWidth = 1.0)
{
    return QPen(color, rWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled shape with a darker rim: reads on light and dark bars alike.
void Shape(QPainter& p, const QColor& fill)
{
    // Pen and brush stay set for the caller's next draw; any later setPen or Shape replaces them.
    p.setPen(Pen(fill.darker(150)));
    p.setBrush(fill);
}

void Disc(QPainter& p, const QColor& fill)
{
    // The gradient's centre sits up and to the left of the disc's centre, giving a lit look. The
    // 6.5-unit disc around (8,8) spans 1.5 to 14.5.
    QRadialGradient grad(QPointF(6.5, 5.0), 9.0);
    grad.setColorAt(0.0, fill.lighter(125));
    grad.setColorAt(1.0, fill);
    p.setPen(Pen(fill.darker(150)));
    p.setBrush(grad);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
}

// A filled arrow from tail to tip with a shaft of rShaft and a head of rHead units.
void Arrow(QPainter& p, QPointF tail, QPointF tip, const QColor& color, qreal rShaft = 2.0, qreal rHead = 6.0)
{
    const QLineF line(tail, tip);
    const qreal rLen = line.length();
    const qreal rHeadLen = rHead * 0.75;
    QPolygonF poly;
    // The arrow is built lying along the x axis from the origin: shaft up to rLen minus the head
    // length, then the head's wings and tip.
    poly << QPointF(0, -rShaft / 2) << QPointF(rLen - rHeadLen, -rShaft / 2) << QPointF(rLen - rHeadLen, -rHead / 2)
         << QPointF(rLen, 0) << QPointF(rLen - rHeadLen, rHead / 2) << QPointF(rLen - rHeadLen, rShaft / 2)
         << QPointF(0, rShaft / 2);
    // save and restore bring back the caller's transform, pen and brush.
    p.save();
    p.translate(tail);
    // QLineF::angle counts counter-clockwise, while rotation on a y-down painter turns clockwise,
    // hence the minus. For tail (8,12) and tip (8,3.5) the angle is 90, so the arrow turns to
    // point up; its length is 8.5, and a head of 6.5 is 4.875 long.
    p.rotate(-line.angle());
    p.setPen(Pen(color.darker(140), 0.75));
    p.setBrush(color);
    p.drawPolygon(poly);
    p.restore();
}

// A sheet of paper with a folded corner.
void Page(QPainter& p, const QRectF& r)
{
    // f is the size of the folded corner, cut off the outline and drawn again as the fold.
    const qreal f = 3.5;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - f, r.top());
    path.lineTo(r.right(), r.top() + f);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
    // The fold path stays open: its fill closes the triangle, but only its two inner edges are
    // stroked.
    QPainterPath fold;
    fold.moveTo(r.right() - f, r.top());
    fold.lineTo(r.right() - f, r.top() + f);
    fold.lineTo(r.right(), r.top() + f);
    p.setBrush(QColor(0xd5, 0xdb, 0xe1));
    p.drawPath(fold);
}

void Floppy(QPainter& p, const QColor& body)
{
    QPainterPath path;
    path.moveTo(1.5, 2.5);
    // Three corners are rounded; the top right is cut at a slant from (12.5,1.5) to (14.5,3.5).
    path.quadTo(1.5, 1.5, 2.5, 1.5);
    path.lineTo(12.5, 1.5);
    path.lineTo(14.5, 3.5);
    path.lineTo(14.5, 13.5);
    path.quadTo(14.5, 14.5, 13.5, 14.5);
    path.lineTo(2.5, 14.5);
    path.quadTo(1.5, 14.5, 1.5, 13.5);
    path.closeSubpath();
    Shape(p, body);
    p.drawPath(path);
    // Shutter and label.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xdf, 0xe4, 0xe9));
    p.drawRect(QRectF(4.5, 1.5, 7, 4.5));
    p.setBrush(body.darker(150));
    p.drawRect(QRectF(9, 2.5, 1.5, 2.5));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(3.5, 8, 9, 6.5), 0.8, 0.8);
}

void Calendar(QPainter& p)
{
    Shape(p, kPaper);
    // Shape's brush is kept, but the rim is replaced by the ink pen.
    p.setPen(Pen(kInk));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawRect(QRectF(2, 3, 12, 3));
    p.setPen(Pen(kInk, 1.2));
    p.drawLine(QPointF(5, 1.2), QPointF(5, 4));
    p.drawLine(QPointF(11, 1.2), QPointF(11, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xa7, 0xb0, 0xb9));
    // A grid of 4 by 3 day cells, 2.75 units apart across and 2.25 down.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            p.drawRect(QRectF(3 + x * 2.75, 7.5 + y * 2.25, 1.6, 1.4));
}

// A small round badge at the lower right of a glyph.
void Badge(QPainter& p, const QColor& color)
{
    p.setPen(Pen(Qt::white, 1.0));
    p.setBrush(color);
    // The 4-unit badge around (11.5,11.5) reaches the glyph's edge at 15.5; its white rim sets it
    // off from what lies beneath.
    p.drawEllipse(QPointF(11.5, 11.5), 4.0, 4.0);
}

void Window(QPainter& p, const QRectF& r)
{
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The title bar sits 0.5 inside the frame, so it does not cover the outline.
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 2.5));
}

void TrayBar(QPainter& p)
{
    Shape(p, kGrey);
    p.drawRoundedRect(QRectF(1.5, 12.5, 13, 2), 1, 1);
}

void DrawExit(QPainter& p)
{
    // A door and an arrow leaving it.
    p.setPen(Pen(kInk));
    p.setBrush(QColor(0xe4, 0xe8, 0xec));
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    Shape(p, kBrown);
    QPolygonF door;
    door << QPointF(2.5, 1.5) << QPointF(7.5, 3) << QPointF(7.5, 15) << QPointF(2.5, 14.5);
    p.drawPolygon(door);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf6, 0xd2, 0x6b));
    p.drawEllipse(QPointF(6.2, 9), 0.7, 0.7);
    // The arrow starts on the door and runs past the frame's right edge.
    Arrow(p, QPointF(8, 8), QPointF(15.5, 8), kRed, 2.4, 6.5);
}

void DrawHide(QPainter& p)
{
    Window(p, QRectF(2.5, 0.5, 11, 8));
    TrayBar(p);
    // Hide and restore share window and bar; only the arrow's direction and colour differ.
    Arrow(p, QPointF(8, 4.5), QPointF(8, 12), kGreen, 2.4, 6.5);
}

void DrawRestore(QPainter& p)
{
    Window(p, QRectF(2.5, 0.5, 11, 8));
    TrayBar(p);
    Arrow(p, QPointF(8, 12), QPointF(8, 3.5), kBlue, 2.4, 6.5);
}

void DrawSaveLog(QPainter& p)
{
    Floppy(p, kBlue);
    p.setPen(Pen(QColor(0x7d, 0x89, 0x96), 1.0));
    p.drawLine(QPointF(5, 10), QPointF(11, 10));
    p.drawLine(QPointF(5, 12.5), QPointF(9.5, 12.5));
}

void DrawSaveStats(QPainter& p)
{
    Floppy(p, kPurple);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawRect(QRectF(5, 11, 1.6, 2.5));
    p.setBrush(kAmber);
    p.drawRect(QRectF(7.2, 9, 1.6, 4.5));
    p.setBrush(kRed);
    p.drawRect(QRectF(9.4, 10.2, 1.6, 3.3));
}

void DrawViewText(QPainter& p)
{
    Page(p, QRectF(2.5, 0.5, 11, 15));
    p.setPen(Pen(QColor(0x5b, 0x8f, 0xd0), 1.0));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(5, 5 + i * 2.2), QPointF(i % 2 ? 9.5 : 11, 5 + i * 2.2));
}

void DrawAbout(QPainter& p)
{
    Disc(p, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.8), 1.2, 1.2);
    p.drawRoundedRect(QRectF(6.9, 6.9, 2.2, 5.8), 0.6, 0.6);
}

void DrawStart(QPainter& p)
{
    Disc(p, kGreen);
    p.setPen(Pen(Qt::white, 0.8));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(6.3, 4.8), QPointF(11.4, 8), QPointF(6.3, 11.2)}));
}

void DrawStop(QPainter& p)
{
    Disc(p, kRed);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 5, 6, 6), 0.8, 0.8);
}

void DrawToday(QPainter& p)
{
    Calendar(p);
    Shape(p, kBlue);
    p.drawRect(QRectF(8.5, 9.5, 4.5, 4));
}

void DrawYesterday(QPainter& p)
{
    Calendar(p);
    Badge(p, kBlue);
    Arrow(p, QPointF(14, 11.5), QPointF(8.6, 11.5), Qt::white, 1.4, 4.2);
}

// Two arrows chasing each other round a circle.
void DrawRefresh(QPainter& p)
{
    const QPointF c(8, 8);
    const qreal r = 5.2;
    const QColor color = kGreen;
    for (int i = 0; i < 2; ++i) {
        // The arcs cover 200 to 315 degrees and 20 to 135 degrees, leaving two gaps for the heads.
        const qreal rStart = 200 + i * 180, rSpan = 115; // degrees, counter-clockwise as Qt counts
        p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), qRound(rStart * 16), qRound(rSpan * 16));
        // The head sits at the arc's end and points along it.
        const qreal a = (rStart + rSpan) * M_PI / 180;
        // The sine is subtracted because y grows downwards.
        const QPointF end(c.x() + r * std::cos(a), c.y() - r * std::sin(a));
        // along is the direction of travel at the arc's end (counter-clockwise), across points
        // outward along the radius; the head's base spans 3 units to each side and its tip lies
        // 3.6 units ahead.
        const QPointF along(-std::sin(a), -std::cos(a));
        const QPointF across(std::cos(a), -std::sin(a));
        p.setPen(Pen(color.darker(130), 0.6));
        p.setBrush(color);
        p.drawPolygon(QPolygonF({end + across * 3.0, end + along * 3.6, end - across * 3.0}));
    }
}

void DrawBars(QPainter& p)
{
    const QColor colors[] = {kBlue, kGreen, kAmber};
    const qreal heights[] = {7, 11, 4.5};
    for (int i = 0; i < 3; ++i) {
        Shape(p, colors[i]);
        // Bars are 3 units wide from x 2.5, 6.5 and 10.5, all standing on y 14.
        p.drawRect(QRectF(2.5 + i * 4, 14 - heights[i], 3, heights[i]));
    }
    p.setPen(Pen(kGrey, 1.0));
    p.drawLine(QPointF(1, 14.5), QPointF(15, 14.5));
}

void DrawPie(QPainter& p)
{
    const QRectF r(1.5, 2.5, 12, 12);
    Shape(p, kBlue);
    // Angles are in sixteenths of a degree: blue from 90 to 250, green from 250 to 360.
    p.drawPie(r, 90 * 16, 160 * 16);
    Shape(p, kGreen);
    p.drawPie(r, 250 * 16, 110 * 16);
    // The pulled-out slice.
    Shape(p, kAmber);
    // The amber quarter from 0 to 90 is shifted right and up by 1.5 units.
    p.drawPie(r.translated(1.5, -1.5), 0, 90 * 16);
}

void DrawGear(QPainter& p)
{
    QPainterPath gear;
    const int intTeeth = 8;
    // 32 corners, four per tooth: two on the outer radius 7 and two on the inner 5.2, which gives
    // 8 teeth. The half-step offset centres the first tooth on angle 0.
    for (int i = 0; i < intTeeth * 4; ++i) {
        const qreal rAngle = (i - 0.5) * M_PI * 2 / (intTeeth * 4);
        const qreal rRadius = (i % 4 < 2) ? 7.0 : 5.2;
        const QPointF pt(8 + rRadius * std::cos(rAngle), 8 + rRadius * std::sin(rAngle));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(8, 8), 2.2, 2.2);
    // The odd-even rule makes the inner circle a hole.
    gear.setFillRule(Qt::OddEvenFill);
    Shape(p, QColor(0x7f, 0x90, 0xa3));
    p.drawPath(gear);
}

void DrawUpdates(QPainter& p)
{
    // A globe with a download badge.
    Shape(p, QColor(0x3d, 0x9a, 0xe0));
    p.drawEllipse(QPointF(7, 7), 6, 6);
    p.setPen(Pen(QColor(255, 255, 255, 200), 0.8));
    p.setBrush(Qt::NoBrush);
    // A narrower ellipse makes the globe's meridian.
    p.drawEllipse(QPointF(7, 7), 2.6, 6);
    p.drawLine(QPointF(1.3, 7), QPointF(12.7, 7));
    p.drawLine(QPointF(2.5, 4), QPointF(11.5, 4));
    p.drawLine(QPointF(2.5, 10), QPointF(11.5, 10));
    Badge(p, kGreen);
    Arrow(p, QPointF(11.5, 8.6), QPointF(11.5, 14.2), Qt::white, 1.4, 4.2);
}

void DrawBackup(QPainter& p)
{
    // An archive box.
    Shape(p, QColor(0xd9, 0xa4, 0x62));
    p.drawRect(QRectF(2.5, 6.5, 11, 8));
    Shape(p, QColor(0xc4, 0x8a, 0x44));
    p.drawRect(QRectF(1.5, 3.5, 13, 3));
    p.setPen(Pen(QColor(0x6e, 0x45, 0x1a), 1.2));
    p.drawLine(QPointF(6, 9), QPointF(10, 9));
}

void DrawDelete(QPainter& p)
{
    // A waste bin.
    Shape(p, kRed);
    QPolygonF bin;
    bin << QPointF(3.5, 4.5) << QPointF(12.5, 4.5) << QPointF(11.5, 14.5) << QPointF(4.5, 14.5);
    p.drawPolygon(bin);
    p.setPen(Pen(QColor(255, 255, 255, 190), 0.9));
    // Three light strokes mark the bin's ribs.
    for (qreal x : {6.2, 8.0, 9.8})
        p.drawLine(QPointF(x, 6.8), QPointF(x, 12.5));
    Shape(p, kGrey);
    p.drawRoundedRect(QRectF(2, 2.5, 12, 2), 0.8, 0.8);
    p.drawRect(QRectF(6.5, 1, 3, 1.5));
}

void DrawGoTo(QPainter& p)
{
    Arrow(p, QPointF(1.5, 8), QPointF(12, 8), kBlue, 2.6, 8);
    Shape(p, kGrey);
    p.drawRect(QRectF(13, 2.5, 1.5, 11));
}

void DrawReset(QPainter& p)
{
    // An eraser over a line.
    p.save();
    // The eraser is drawn turned by 40 degrees about (8,7.5); restore puts the line under it back
    // upright.
    p.translate(8, 7.5);
    p.rotate(-40);
    Shape(p, QColor(0xf0, 0x8c, 0x9a));
    p.drawRoundedRect(QRectF(-6.5, -3, 6, 6), 0.8, 0.8);
    Shape(p, kBlue);
    p.drawRoundedRect(QRectF(-0.5, -3, 7, 6), 0.8, 0.8);
    p.restore();
    p.setPen(Pen(kGrey, 1.0));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
}

void DrawBug(QPainter& p)
{
    p.setPen(Pen(kGrey, 1.0));
    for (int i = 0; i < 3; ++i) {
        const qreal y = 7 + i * 2.6;
        // The last term tilts the legs: the front pair slopes up, the middle is level, the back
        // pair slopes down.
        p.drawLine(QPointF(4.5, y), QPointF(1.5, y - 1 + i));
        p.drawLine(QPointF(11.5, y), QPointF(14.5, y - 1 + i));
    }
    p.drawLine(QPointF(6.8, 3.5), QPointF(5, 1));
    p.drawLine(QPointF(9.2, 3.5), QPointF(11, 1));
    Shape(p, QColor(0x5d, 0x66, 0x70));
    p.drawEllipse(QPointF(8, 4.5), 2.3, 2);
    Shape(p, kRed);
    p.drawEllipse(QRectF(4, 5.5, 8, 9.5));
    p.setPen(Pen(kRed.darker(160), 0.8));
    p.drawLine(QPointF(8, 6), QPointF(8, 14.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(6, 9), 0.9, 0.9);
    p.drawEllipse(QPointF(10, 11.5), 0.9, 0.9);
}

void DrawFind(QPainter& p)
{
    // A wide dark stroke under a narrow light one gives a two-tone handle. The lens is drawn last,
    // so it covers the handle's inner end.
    p.setPen(QPen(kBrown.darker(130), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.2, 10.2), QPointF(14, 14));
    p.setPen(QPen(kBrown, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.6, 10.6), QPointF(13.8, 13.8));
    QRadialGradient glass(QPointF(5, 4.5), 6);
    glass.setColorAt(0, QColor(0xf2, 0xf8, 0xff));
    glass.setColorAt(1, QColor(0xa9, 0xd1, 0xf5));
    p.setPen(Pen(QColor(0x5d, 0x66, 0x70), 1.5));
    p.setBrush(glass);
    p.drawEllipse(QPointF(6.5, 6.5), 4.8, 4.8);
}

// --- the program's emblem, on a 32-unit grid ---

struct Emblem {
    // Running draws a play mark, Paused a pause mark, None leaves the badge out.
    enum class Badge { None, Running, Paused };
    Badge badge = Badge::None;
    bool fGrey = false;
};

QColor Greyed(const QColor& c, bool fGrey)
{
    if (!fGrey)
        return c;
    // qGray gives the colour's brightness as grey; alpha is kept.
    const int v = qGray(c.rgb());
    return QColor(v, v, v, c.alpha());
}

void DrawEmblem(QPainter& p, int intPixels, const Emblem& e)
{
    // Below 32 px the vane would be a smudge across the glass: the hourglass alone is bolder.
    const bool fVane = intPixels >= 32;
    // From 40 px the glass outline is thinner, the vane shaft narrower, and the falling stream of
    // sand is drawn.
    const bool fDetail = intPixels >= 40;
    // Tile: a teal-to-blue rounded square with a dark rim, visible on any tray colour.
    QLinearGradient tile(0, 1, 0, 31);
    tile.setColorAt(0, Greyed(QColor(0x32, 0xc4, 0xb0), e.fGrey));
    tile.setColorAt(1, Greyed(QColor(0x1b, 0x5f, 0xb0), e.fGrey));
    // From 64 px the tile gets a shadow and a gloss, is a little shorter, and the badge is
    // smaller.
    const bool fLarge = intPixels >= 64;
    if (fLarge) {
        // A soft shadow under the tile.
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            // Three faint rounded rectangles, each a little wider, overlap most where they all
            // meet, so the shadow darkens towards the tile.
            p.setBrush(QColor(0, 0, 0, 18));
            p.drawRoundedRect(QRectF(1.2 - i * 0.2, 1.6 + i * 0.1, 29.6 + i * 0.4, 29.8 + i * 0.2), 7, 7);
        }
    }
    // Pen widths are in grid units: at 16 px a 1.5-unit rim is 0.75 px, while from 32 px a width
    // of 1 is at least 1 px.
    p.setPen(QPen(Greyed(QColor(0x12, 0x3f, 0x75), e.fGrey), intPixels <= 24 ? 1.5 : 1.0));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 30, fLarge ? 29.6 : 30), 7, 7);
    if (fLarge) {
        // Light from above: a gloss on the upper half and a bright inner edge.
        QLinearGradient gloss(0, 1.5, 0, 16);
        gloss.setColorAt(0, QColor(255, 255, 255, 70));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(QPen(QColor(255, 255, 255, 60), 0.5));
        p.setBrush(gloss);
        p.drawRoundedRect(QRectF(1.8, 1.8, 28.4, 28), 6.3, 6.3);
    }

    // Hourglass: two bars and the glass between them.
    const QColor white(0xff, 0xff, 0xff);
    QPainterPath glass;
    glass.moveTo(10, 7.5);
    glass.lineTo(22, 7.5);
    glass.cubicTo(22, 13, 17.2, 14.5, 17.2, 16);
    glass.cubicTo(17.2, 17.5, 22, 19, 22, 24.5);
    glass.lineTo(10, 24.5);
    glass.cubicTo(10, 19, 14.8, 17.5, 14.8, 16);
    glass.cubicTo(14.8, 14.5, 10, 13, 10, 7.5);
    p.setPen(QPen(white, fDetail ? 1.6 : 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without the vane across it, the glass is filled a little more opaquely.
    p.setBrush(QColor(255, 255, 255, fVane ? 70 : 100));
    p.drawPath(glass);

    // Sand: what is left above, the heap below and, when large enough, the stream.
    const QColor sand = Greyed(QColor(0xff, 0xc8, 0x3d), e.fGrey);
    p.setPen(Qt::NoPen);
    p.setBrush(sand);
    QPainterPath top;
    top.moveTo(12.6, 11.5);
    top.lineTo(19.4, 11.5);
    top.cubicTo(18.5, 13.2, 16.6, 14, 16, 15.3);
    top.cubicTo(15.4, 14, 13.5, 13.2, 12.6, 11.5);
    p.drawPath(top);
    QPainterPath heap;
    heap.moveTo(11, 24);
    heap.cubicTo(12, 20.5, 14.5, 19.2, 16, 19);
    heap.cubicTo(17.5, 19.2, 20, 20.5, 21, 24);
    heap.closeSubpath();
    p.drawPath(heap);
    if (fDetail) {
        p.setPen(QPen(sand, 0.7));
        p.drawLine(QPointF(16, 15.5), QPointF(16, 19.5));
    }

    p.setPen(Qt::NoPen);
    p.setBrush(white);
    // The two bars are drawn after the glass and sand, so they cover the glass's ends.
    p.drawRoundedRect(QRectF(8, 5, 16, 3.2), 1.4, 1.4);
    p.drawRoundedRect(QRectF(8, 23.8, 16, 3.2), 1.4, 1.4);

    // The vane: an arrow with a fletched tail across the waist, pointing forward.
    if (fVane) {
        const qreal h = fDetail ? 0.7 : 0.9; // half the shaft
        QPainterPath arrow;
        arrow.moveTo(6, 16 - h);
        arrow.lineTo(23.5, 16 - h);
        arrow.lineTo(23.5, 12.6);
        arrow.lineTo(28.5, 16);
        arrow.lineTo(23.5, 19.4);
        arrow.lineTo(23.5, 16 + h);
        arrow.lineTo(6, 16 + h);
        arrow.closeSubpath();
        // The two fletches are slanted quads above and below the shaft; their inner ends reach its
        // edges and overlap it between x 6.8 and 8.8.
        for (int intSide : {-1, 1}) {
            arrow.moveTo(3.5, 16 + intSide * 3.8);
            arrow.lineTo(5.5, 16 + intSide * 3.8);
            arrow.lineTo(8.8, 16 + intSide * h);
            arrow.lineTo(6.8, 16 + intSide * h);
            arrow.closeSubpath();
        }
        arrow.setFillRule(Qt::WindingFill);
        p.setPen(QPen(Greyed(QColor(0x12, 0x3f, 0x75), e.fGrey), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(white);
        // WindingFill and simplified() merge the shaft, head and fletches into one outline, so the
        // rim is stroked only around the whole vane, not along each overlap.
        p.drawPath(arrow.simplified());
    }

    if (e.badge == Emblem::Badge::None)
        return;
    // Status badge at the lower right, with a white ring that separates it from the tile.
    const bool fRunning = e.badge == Emblem::Badge::Running;
    const QPointF c = fLarge ? QPointF(25, 25) : QPointF(24.5, 24.5);
    const qreal r = fLarge ? 6.2 : 7.0;
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(fRunning ? QColor(0x1f, 0xa8, 0x4f) : QColor(0xd6, 0x3c, 0x31));
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The badge's mark is drawn for radius 7 and scaled by k: at the large size's 6.2, k is about
    // 0.886.
    const qreal k = r / 7.0;
    if (fRunning) {
        p.drawPolygon(
            QPolygonF({c + QPointF(-2.6, -3.8) * k, c + QPointF(4.0, 0) * k, c + QPointF(-2.6, 3.8) * k}));
    } else {
        p.drawRect(QRectF(c.x() - 3.2 * k, c.y() - 3.5 * k, 2.3 * k, 7 * k));
        p.drawRect(QRectF(c.x() + 0.9 * k, c.y() - 3.5 * k, 2.3 * k, 7 * k));
    }
}

QImage Canvas(int intPixels)
{
    // Filled with transparent so anything left unpainted stays see-through.
    QImage img(intPixels, intPixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QPixmap RenderGlyph(Draw fnDraw, int intPixels)
{
    QImage img = Canvas(intPixels);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 16-unit grid onto the image: 1 at 16 px, 1.5 at 24 px, 8 at 128 px.
    p.scale(intPixels / 16.0, intPixels / 16.0);
    fnDraw(p);
    p.end();
    return QPixmap::fromImage(img);
}

QPixmap RenderEmblem(int intPixels, const Emblem& e)
{
    QImage img = Canvas(intPixels);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(intPixels / 32.0, intPixels / 32.0);
    // DrawEmblem gets the real pixel size, which decides which details it draws; the scale only
    // maps the 32-unit grid.
    DrawEmblem(p, intPixels, e);
    p.end();
    return QPixmap::fromImage(img);
}

// The sizes menus, tool bars, trays and title bars ask for; others are scaled from the nearest.
constexpr int kSizes[] = {16, 20, 22, 24, 32, 48, 64, 128, 256};

QIcon GlyphIcon(Draw fnDraw)
{
    QIcon icon;
    // One pixmap per size in kSizes goes into the icon; Qt picks or scales the nearest for any
    // other size.
    for (int s : kSizes)
        icon.addPixmap(RenderGlyph(fnDraw, s));
    return icon;
}

QIcon EmblemIcon(const Emblem& e)
{
    QIcon icon;
    for (int s : kSizes)
        icon.addPixmap(RenderEmblem(s, e));
    return icon;
}

void DrawClose(QPainter& p)
{
    p.setPen(QPen(QColor(0x7a, 0x83, 0x8c), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
}

} // namespace

QList<QIcon> ImageList()
{
    QList<QIcon> list;
    // 24 icons in a fixed order: the greyed, paused emblem is index 4 and the coloured, running
    // one index 5.
    list << GlyphIcon(DrawExit) << GlyphIcon(DrawHide) << GlyphIcon(DrawRestore) << GlyphIcon(DrawSaveLog)
         << EmblemIcon({Emblem::Badge::Paused, true}) << EmblemIcon({Emblem::Badge::Running, false})
         << GlyphIcon(DrawViewText) << GlyphIcon(DrawAbout) << GlyphIcon(DrawStart) << GlyphIcon(DrawStop)
         << GlyphIcon(DrawToday) << GlyphIcon(DrawSaveStats) << GlyphIcon(DrawYesterday) << GlyphIcon(DrawRefresh)
         << GlyphIcon(DrawBars) << GlyphIcon(DrawPie) << GlyphIcon(DrawGear) << GlyphIcon(DrawUpdates)
         << GlyphIcon(DrawBackup) << GlyphIcon(DrawDelete) << GlyphIcon(DrawGoTo) << GlyphIcon(DrawReset)
         << GlyphIcon(DrawBug) << GlyphIcon(DrawFind);
    return list;
}

// At 128 px the emblem gets every detail and the larger-size badge.
QPixmap MonitoringOn() { return RenderEmblem(128, {Emblem::Badge::Running, false}); }

QPixmap MonitoringOff() { return RenderEmblem(128, {Emblem::Badge::Paused, true}); }

// The program's icon has no badge and is never greyed.
QIcon AppIcon() { return EmblemIcon({}); }

// One 16 px pixmap, not a full icon.
QPixmap CloseSearch() { return RenderGlyph(DrawClose, 16); }

} // namespace mainicons
