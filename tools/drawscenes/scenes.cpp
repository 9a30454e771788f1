/*
 * Paints fifteen story pictures and the program's icon entirely in code. Each picture function
 * makes a Canvas, paints it from back to front, and hands it to done(), which closes the painter,
 * runs finish() and returns the image. All random placement within a picture comes from one Rng
 * with a fixed seed, passed by reference through the helpers, so adding, removing or reordering a
 * draw shifts everything random that follows it. scenes() pairs the file names with argument-free
 * wrappers that choose between the two moods of a place. drawIcon() stands apart and uses neither
 * Canvas nor randomness.
 */
#include "scenes.h"

#include "brush.h"
#include "figures.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace ds {

namespace {
constexpr double Pi = 3.14159265358979323846;

// ---------------------------------------------------------------- scenery

void house(QPainter& p, double x, double baseY, double w, double h, const QColor& wall, const QColor& roof,
    const QColor& window, bool lit)
{
    // x is the left edge of the wall and baseY the ground line; every other measure is a fraction
    // of w or h. With x 60, baseY 382, w 40 and h 26, the wall spans y 356 to 382, the eaves run
    // from x 55.2 to 104.8 and the ridge is at (80, 334). The save and restore keep the pen change
    // from the caller.
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(x, baseY - h, w, h), wall);
    const QPainterPath r
        = polygon({{x - w * 0.12, baseY - h}, {x + w / 2, baseY - h - w * 0.55}, {x + w * 1.12, baseY - h}});
    p.fillPath(r, roof);
    // The chimney's foot, 0.2 w above the eaves, lies inside the roof, and its top at 0.5 w clears
    // the slope there. Sharing the roof's colour, it needs no join.
    p.fillRect(QRectF(x + w * 0.62, baseY - h - w * 0.5, w * 0.12, w * 0.3), roof); // chimney
    const QRectF win(x + w * 0.18, baseY - h * 0.7, w * 0.24, h * 0.32);
    if (lit) {
        // The glow goes down before the pane, so it spills over wall and roof while the pane keeps
        // the full window colour.
        glow(p, win.center(), w * 0.55, window, 0.35);
        p.fillRect(win, window);
    } else {
        // A dark window takes its colour from the wall, so the window argument matters only when
        // lit is true.
        p.fillRect(win, shade(wall, 0.6));
    }
    p.fillRect(QRectF(x + w * 0.58, baseY - h * 0.55, w * 0.22, h * 0.55), shade(wall, 0.55));
    p.restore();
}

// Here x is the middle of the tower, not its left edge as in house(). The tip of the spire reaches
// 1.28 h above baseY: with h 118 and baseY 372 the walls are about 26 wide and end at y 254, and
// the tip is near y 221.
void bellTower(QPainter& p, double x, double baseY, double h, const QColor& wall, const QColor& roof,
    const QColor& metal, double swing, bool bright)
{
    const double w = h * 0.22;
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(x - w / 2, baseY - h, w, h), vertical(baseY - h, baseY, {{0.0, wall}, {1.0, shade(wall, 0.7)}}));
    // Open belfry with the bell hanging inside.
    const QRectF belfry(x - w * 0.36, baseY - h * 0.92, w * 0.72, h * 0.2);
    // The opening spans 0.72 h to 0.92 h above the ground. The ledge painted last lies right under
    // it and the eaves of the spire lie on its upper edge, so these fractions must change
    // together.
    p.fillRect(belfry, bright ? QColor(70, 50, 40) : QColor(16, 14, 20));
    if (bright)
        glow(p, belfry.center(), w * 1.2, QColor(255, 190, 100), 0.45);
    // The bell comes after the dark opening and the glow, so neither covers it. It hangs 2 below
    // the upper edge and takes 80 percent of the opening's height, which leaves room beneath it.
    bell(p, QPointF(x, belfry.top() + 2), belfry.height() * 0.8, metal, swing);
    const QPainterPath spire
        = polygon({{x - w * 0.65, baseY - h * 0.92}, {x, baseY - h * 1.28}, {x + w * 0.65, baseY - h * 0.92}});
    // The walls rise to h, but the eaves sit at 0.92 h and reach past the walls. Above the wall's
    // edge the spire is already about 0.083 h high, just more than the 0.08 h of wall it must
    // hide, so a flatter or narrower spire would let the corners show.
    p.fillPath(spire, roof);
    p.fillRect(QRectF(x - w * 0.6, baseY - h * 0.72, w * 1.2, h * 0.03), shade(wall, 0.6));
    p.restore();
}

void grassTufts(QPainter& p, Rng& rng, int n, const QRectF& area, const QColor& col)
{
    // The pen is changed for each tuft; the restore at the end gives callers back the pen they
    // had, which matters because the helpers share one painter.
    p.save();
    for (int i = 0; i < n; ++i) {
        const QPointF b(rng.uni(area.left(), area.right()), rng.uni(area.top(), area.bottom()));
        // Tufts grow towards the bottom of the area, as if nearer: the factor runs from 0.6 at its
        // top to 1.2 at its bottom. The std::max keeps an area without height from causing a
        // division by zero.
        const double s = rng.uni(3, 8) * (0.6 + 0.6 * (b.y() - area.top()) / std::max(1.0, area.height()));
        p.setPen(QPen(shade(col, rng.uni(0.7, 1.2)), 1.0, Qt::SolidLine, Qt::RoundCap));
        // Three blades share one root and fan out to the left, straight up and to the right, with
        // up to 1 of random sway at each tip.
        for (int k = -1; k <= 1; ++k)
            p.drawLine(b, b + QPointF(k * s * 0.4 + rng.uni(-1, 1), -s));
    }
    p.restore();
}

// Returns a closed shape whose far edge is centred on far and whose near edge lies 5 below the
// picture, so its end is out of sight. A positive bend pushes the near control points right and
// the far ones left, which makes an S; a negative one mirrors it. For (300, 400, (350, 352), 8,
// 40) the far edge runs from x 346 to 354, the near controls are at 340 and 440, and the far ones
// at 318 and 334.
QPainterPath windingPath(double bottomLeft, double bottomRight, QPointF far, double farWidth, double bend)
{
    QPainterPath path;
    path.moveTo(bottomLeft, H + 5);
    path.cubicTo(
        bottomLeft + bend, H - 90, far.x() - farWidth - bend * 0.6, far.y() + 60, far.x() - farWidth / 2, far.y());
    path.lineTo(far.x() + farWidth / 2, far.y());
    // This side runs back down, so its control points come in the opposite order to the first
    // curve: far one first, near one second.
    path.cubicTo(far.x() + farWidth - bend * 0.6, far.y() + 60, bottomRight + bend, H - 90, bottomRight, H + 5);
    path.closeSubpath();
    return path;
}

// Only the left side and the top are meant to be seen; the right side and the foot run past the
// frame. The rng argument roughens the outline, so the shape depends on the draws made before the
// call.
QPainterPath cliff(Rng& rng, double x0, double x1, double topY, double lean)
{
    QPainterPath c;
    c.moveTo(x0, H + 10);
    const int steps = 10;
    for (int i = 0; i <= steps; ++i) {
        // t is 0 at the foot and 1 at the top, and squaring it makes the overhang gather near the
        // top. With x0 190 and lean 60 the side stands near 190 at the foot, 205 halfway up and
        // 250 at the top, each within 8.
        const double t = i / double(steps);
        const double y = H + 10 - (H + 10 - topY) * t;
        c.lineTo(x0 + lean * t * t + rng.uni(-8, 8), y);
    }
    c.lineTo(x1 + rng.uni(-6, 6), topY + rng.uni(-4, 4));
    c.lineTo(x1 + 20, topY + 30);
    c.lineTo(W + 20, topY + 40);
    c.lineTo(W + 20, H + 10);
    c.closeSubpath();
    return c;
}

// Fills a rock shape with broken facets, cracks and a dark outline.
void rockFace(QPainter& p, Rng& rng, const QPainterPath& shape, const QColor& stone)
{
    // Slabs and cracks are scattered over the bounding box, so some fall outside the rock. The
    // clip set below cuts them off at its outline.
    const QRectF b = shape.boundingRect();
    p.fillPath(shape, linear(b.topLeft(), b.bottomRight(), {{0.0, shade(stone, 1.25)}, {1.0, shade(stone, 0.5)}}));
    p.save();
    p.setClipPath(shape);
    p.setPen(Qt::NoPen);
    // Slanting strata: long thin slabs a shade lighter or darker than the rock.
    for (int i = 0; i < 46; ++i) {
        // The bottom edge of a slab is shorter than its top edge by the thickness. With a length
        // of at least 20 and a thickness of at most 9 it keeps 11 or more, so a slab never folds
        // over itself.
        const QPointF c(rng.uni(b.left(), b.right()), rng.uni(b.top(), b.bottom()));
        const double len = rng.uni(20, 60), th = rng.uni(3, 9), tilt = rng.uni(-8, 8);
        QPolygonF slab;
        slab << c << c + QPointF(len, tilt) << c + QPointF(len - th * 0.6, tilt + th) << c + QPointF(th * 0.4, th);
        // The alphas are very low because 46 slabs overlap. The layers add up to an uneven grain,
        // where stronger ones would show as separate shapes.
        p.setBrush(
            rng.chance(0.45) ? QColor(255, 255, 255, int(rng.uni(5, 12))) : QColor(0, 0, 0, int(rng.uni(12, 28))));
        p.drawPolygon(slab);
    }
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 14; ++i) {
        QPointF at(rng.uni(b.left(), b.right()), rng.uni(b.top(), b.bottom()));
        p.setPen(QPen(QColor(10, 8, 14, int(rng.uni(80, 150))), rng.uni(0.7, 1.4), Qt::SolidLine, Qt::RoundCap));
        // A crack is four joined strokes. Each goes down by 6 to 16 and sideways by up to 6, so
        // the whole runs downwards for 24 to 64 and never climbs.
        for (int k = 0; k < 4; ++k) {
            const QPointF next = at + QPointF(rng.uni(-6, 6), rng.uni(6, 16));
            p.drawLine(at, next);
            at = next;
        }
    }
    // The clip must end before the outline is inked, or it would cut away whatever part of the
    // line lies outside the shape.
    p.restore();
    ink(p, shape, 1.2, QColor(10, 8, 14, 170));
}

// base is the middle of the foot. The ruin is 0.6 h wide and its highest splinter, on the left,
// reaches 0.95 h. The gradient runs level from left to right and ends in a warm tone, since the
// one scene that uses it has its sun to the right.
void throneRuin(QPainter& p, QPointF base, double h)
{
    p.save();
    p.setPen(Qt::NoPen);
    QPainterPath t;
    t.moveTo(base.x() - h * 0.3, base.y());
    t.lineTo(base.x() - h * 0.3, base.y() - h * 0.6);
    t.lineTo(base.x() - h * 0.2, base.y() - h * 0.95);
    t.lineTo(base.x() - h * 0.1, base.y() - h * 0.7);
    t.lineTo(base.x() + h * 0.05, base.y() - h * 0.82);
    t.lineTo(base.x() + h * 0.12, base.y() - h * 0.55);
    t.lineTo(base.x() + h * 0.3, base.y() - h * 0.5);
    t.lineTo(base.x() + h * 0.3, base.y());
    t.closeSubpath();
    p.fillPath(t,
        linear(QPointF(base.x() - h * 0.3, 0), QPointF(base.x() + h * 0.3, 0),
            {{0.0, QColor(34, 26, 38)}, {0.7, QColor(52, 38, 50)}, {1.0, QColor(110, 72, 64)}}));
    ink(p, t, 1.0, QColor(10, 6, 12, 170));
    p.restore();
}

// Every picture ends here, and nothing can be painted on its Canvas afterwards. The seed belongs
// to finish() and is separate from the scene's own Rng; each picture passes a different one.
QImage done(Canvas& c, std::uint32_t seed, double highlight = 0.60)
{
    // The painter has to be closed before finish() receives the image, because a QPainter still
    // active on a QImage must not have its pixels changed underneath it.
    c.p.end();
    finish(c.image, seed, highlight);
    return c.image;
}

// ---------------------------------------------------------------- scenes

QImage opening()
{
    // Sky, far range, foothills, village, road, front hill and figure are painted in that order.
    // Each layer covers the one before it, so moving a block changes what hides what.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(1001);
    fillVertical(p, QRectF(0, 0, W, 320),
        {{0.0, QColor(22, 20, 50)}, {0.45, QColor(62, 44, 86)}, {0.78, QColor(126, 74, 92)},
            {1.0, QColor(170, 104, 80)}});
    glow(p, QPointF(330, 312), 190, QColor(190, 110, 70), 0.5);
    stars(p, rng, 90, QRectF(0, 0, W, 170), QColor(230, 220, 255));
    cloud(p, rng, QPointF(120, 120), 140, 18, QColor(90, 60, 96));
    cloud(p, rng, QPointF(400, 80), 110, 14, QColor(80, 56, 92));

    // Far range with the summit, where a thin dark spire already waits.
    QPainterPath far = ridge(rng, 300, 90, 34);
    // The gradient is given in picture coordinates, not relative to the shape, so raising or
    // lowering the range also calls for new end points here.
    p.fillPath(far, vertical(180, 320, {{0.0, QColor(82, 64, 104)}, {1.0, QColor(70, 52, 86)}}));
    const QPainterPath peak = polygon({{300, 320}, {372, 120}, {384, 104}, {396, 122}, {470, 320}});
    p.fillPath(
        peak, linear(QPointF(330, 110), QPointF(440, 300), {{0.0, QColor(92, 70, 110)}, {1.0, QColor(60, 44, 76)}}));
    // The shadow's keep on the summit, with a faint unkind glow.
    glow(p, QPointF(384, 96), 40, QColor(120, 60, 150), 0.45);
    // The foot of the keep, at y 112 to 114, lies below the peak's tip at 104, so the tip is
    // buried in it and no gap shows. It is painted after the glow and stands out as a dark
    // silhouette.
    const QPainterPath keep = polygon({{374, 112}, {374, 96}, {377, 88}, {380, 96}, {382, 96}, {385, 82}, {388, 96},
        {390, 96}, {393, 90}, {396, 98}, {396, 114}});
    p.fillPath(keep, QColor(26, 16, 32));

    p.fillPath(hills(rng, 350, 50, 3), QColor(52, 40, 66));
    for (int i = 0; i < 14; ++i)
        pine(p, QPointF(rng.uni(0, W), rng.uni(330, 350)), rng.uni(24, 40), QColor(40, 32, 52));

    // The village on its hill: houses gathered round the silent bell tower.
    QPainterPath hill = hills(rng, 392, 40, 2);
    p.fillPath(hill, vertical(340, H, {{0.0, QColor(44, 34, 52)}, {1.0, QColor(24, 20, 30)}}));
    const QColor wall(66, 50, 60), roof(44, 32, 44), light(236, 170, 90);
    // The tower comes before the houses, so that they gather in front of its foot. No swing and no
    // light: the bell is silent here, unlike in ending().
    bellTower(p, 168, 372, 118, QColor(72, 56, 66), roof, QColor(120, 100, 80), 0, false);
    // Each row holds left edge, ground line, width and height for house(). Rows are painted in
    // order, so the three with the lowest ground lines come last and overlap those behind.
    const double houses[][4] = {{60, 382, 40, 26}, {104, 376, 34, 24}, {200, 376, 42, 28}, {250, 384, 36, 22},
        {292, 380, 30, 20}, {20, 392, 30, 20}, {130, 392, 34, 20}, {228, 396, 30, 18}};
    // About seven houses in ten are lit. Each takes one draw, so adding a row also shifts the
    // random hills and grass further down.
    for (const auto& hs : houses)
        house(p, hs[0], hs[1], hs[2], hs[3], wall, roof, light, rng.chance(0.7));

    // The road climbs out of the village towards the mountains.
    p.fillPath(windingPath(300, 400, QPointF(350, 352), 8, 40),
        vertical(350, H, {{0.0, QColor(62, 48, 58)}, {1.0, QColor(44, 34, 40)}}));
    // Painted after the road, so the front hill lies over the road's near end, and the grass then
    // lies over both.
    QPainterPath front = hills(rng, 470, 30, 2);
    p.fillPath(front, QColor(20, 16, 24));
    grassTufts(p, rng, 60, QRectF(0, 440, W, H - 440), QColor(50, 40, 56));
    // The two tall pines have their feet on the picture's lower edge and frame it at both sides,
    // closer and darker than anything else.
    pine(p, QPointF(18, H), 150, QColor(18, 14, 24));
    pine(p, QPointF(488, H), 170, QColor(16, 12, 22));

    mina(p, QPointF(356, 440), 56, 1, true);
    return done(c, 11);
}

void gate(QPainter& p, const QColor& stone, const QColor& wood)
{
    // The pillars are 44 wide around these centres, and their caps reach 6 further on each side.
    // The caps start at y 140 and overlap the pillar tops at 150, which hides the rounded corners.
    for (double x : {70.0, 434.0}) {
        QPainterPath pillar;
        pillar.addRoundedRect(QRectF(x - 22, 150, 44, 310), 4, 4);
        p.fillPath(pillar,
            linear(QPointF(x - 22, 0), QPointF(x + 22, 0), {{0.0, shade(stone, 1.15)}, {1.0, shade(stone, 0.6)}}));
        p.setPen(QPen(shade(stone, 0.5), 1.0));
        for (double y = 180; y < 460; y += 34)
            p.drawLine(QPointF(x - 22, y), QPointF(x + 22, y));
        // There is no save in this function, so the joint pen is cleared by hand. The caller gets
        // the painter back without a pen.
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(x - 28, 140, 56, 14), shade(stone, 0.9));
    }
    QPainterPath beam;
    // A quadTo passes halfway to its control point: the control at 108 lifts the upper edge from
    // 126 to 117 in the middle, and the one at 124 lifts the lower edge from 142 to 133. The beam
    // thus stays 16 thick along its whole arch.
    beam.moveTo(30, 126);
    beam.quadTo(252, 108, 474, 126);
    beam.lineTo(474, 142);
    beam.quadTo(252, 124, 30, 142);
    beam.closeSubpath();
    p.fillPath(beam, vertical(110, 142, {{0.0, shade(wood, 1.2)}, {1.0, shade(wood, 0.6)}}));
}

QImage gatekeeper(bool blooming)
{
    // One function paints both moods from the same layout, and blooming picks colours, light and
    // props. The seeds differ, so the hills and houses also fall a little differently in the two
    // pictures.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(blooming ? 2002 : 2001);
    if (blooming) {
        fillVertical(p, QRectF(0, 0, W, 360),
            {{0.0, QColor(46, 38, 72)}, {0.55, QColor(112, 72, 90)}, {1.0, QColor(168, 110, 76)}});
        glow(p, QPointF(60, 300), 260, QColor(200, 130, 70), 0.55);
    } else {
        fillVertical(
            p, QRectF(0, 0, W, 360), {{0.0, QColor(16, 22, 40)}, {0.6, QColor(36, 48, 70)}, {1.0, QColor(64, 72, 86)}});
        stars(p, rng, 60, QRectF(0, 0, W, 150), QColor(220, 225, 255));
    }
    // The village beyond the gate.
    p.fillPath(hills(rng, 330, 40, 2), blooming ? QColor(78, 56, 70) : QColor(34, 40, 54));
    const QColor wall = blooming ? QColor(96, 70, 70) : QColor(50, 52, 64);
    const QColor roof = blooming ? QColor(70, 46, 52) : QColor(34, 36, 48);
    // When blooming is true every house is lit and the short circuit skips the draw. Otherwise
    // about three in ten are lit, at one draw each.
    for (int i = 0; i < 7; ++i)
        house(p, 70 + i * 52 + rng.uni(-8, 8), 338 + rng.uni(-6, 6), rng.uni(28, 38), rng.uni(18, 26), wall, roof,
            QColor(230, 168, 90), blooming || rng.chance(0.3));
    bellTower(p, 390, 330, 90, shade(wall, 1.05), roof, QColor(120, 100, 80), 0, false);

    // Cobbled ground.
    fillVertical(p, QRectF(0, 340, W, H - 340),
        {{0.0, blooming ? QColor(92, 70, 60) : QColor(52, 50, 56)},
            {1.0, blooming ? QColor(50, 38, 36) : QColor(26, 26, 32)}});
    p.setPen(QPen(blooming ? QColor(70, 52, 46) : QColor(38, 38, 44), 1.0));
    for (int row = 0; row < 9; ++row) {
        // Rows lie further apart the nearer they are: row 0 is at y 350, row 1 at 357.6, row 4 at
        // 399.6 and row 8 at 500.4. The stones grow with them from 16 to 48 wide, which makes the
        // ground look flat and receding.
        const double y = 350 + row * row * 1.6 + row * 6;
        // Odd rows start 14 further right so that the joints do not line up. The step is the
        // stone's width plus a gap of 2, and each stone is just the upper half of an ellipse, as
        // Qt counts arcs in sixteenths of a degree.
        for (double x = -20 + (row % 2) * 14; x < W + 20; x += 18 + row * 4)
            p.drawArc(QRectF(x, y, 16 + row * 4, 5 + row * 1.2), 0, 180 * 16);
    }
    p.setPen(Qt::NoPen);

    const QColor stone = blooming ? QColor(104, 90, 84) : QColor(76, 76, 84);
    // The gate goes first, so the giant stands in front of it, and the girl comes last. She
    // carries the lantern only while he is not blooming.
    gate(p, stone, blooming ? QColor(100, 66, 44) : QColor(66, 50, 40));
    stoneGiant(p, QPointF(284, 462), 290, blooming);
    mina(p, QPointF(128, 466), 66, 1, !blooming);
    if (blooming) {
        // The flower is placed by hand to fit a figure 66 high with its feet at (128, 466). If she
        // is moved or resized, it must follow.
        flower(p, QPointF(130, 410), 3.2, QColor(214, 120, 150), QColor(240, 210, 120)); // in her hair
        petals(p, rng, 40, QRectF(0, 60, W, 400), QColor(220, 150, 170, 200));
        glow(p, QPointF(200, 220), 160, QColor(200, 140, 80), 0.25);
    } else {
        grassTufts(p, rng, 30, QRectF(0, 430, W, H - 430), QColor(50, 60, 50));
    }
    return done(c, blooming ? 22 : 21);
}

QImage forest(bool clear)
{
    // As in gatekeeper(), one layout serves two moods with a seed for each. Draws differ between
    // the branches as well, so a change under one mood leaves the other picture alone.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(clear ? 3002 : 3001);
    if (clear) {
        fillVertical(
            p, QRectF(0, 0, W, H), {{0.0, QColor(58, 72, 54)}, {0.5, QColor(78, 84, 58)}, {1.0, QColor(40, 48, 34)}});
        glow(p, QPointF(380, 60), 260, QColor(210, 170, 90), 0.6);
    } else {
        fillVertical(
            p, QRectF(0, 0, W, H), {{0.0, QColor(22, 36, 38)}, {0.5, QColor(40, 58, 58)}, {1.0, QColor(20, 30, 30)}});
    }
    // Rows of trees fading into the distance, mist between them.
    const QColor rows[3] = {clear ? QColor(70, 84, 60) : QColor(52, 70, 68),
        clear ? QColor(50, 64, 44) : QColor(36, 52, 50), clear ? QColor(30, 40, 28) : QColor(20, 32, 32)};
    // Rows go from far to near with 9, 12 and 15 trees. Each row stands 50 lower, is 60 taller and
    // uses a darker colour than the one behind it.
    for (int r = 0; r < 3; ++r) {
        const int n = 9 + r * 3;
        for (int i = 0; i < n; ++i) {
            const double x = rng.uni(-20, W + 20);
            pine(p, QPointF(x, 300 + r * 50 + rng.uni(-10, 10)), rng.uni(160, 220) + r * 60, rows[r]);
        }
        // Mist is laid after each row, so it veils that row and is itself covered by the next. In
        // the clear forest just the farthest row keeps it.
        if (!clear || r == 0)
            mistBand(p, rng, 290 + r * 52, 70, clear ? QColor(170, 170, 130, 50) : QColor(130, 150, 140, 70), 10);
    }
    if (clear) {
        // Sun shafts through the thinning mist.
        p.save();
        // Screen blending can only lighten, so the shafts brighten the trees without greying them.
        // The restore after the loop returns to normal blending, which the floor and trunk need.
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        for (int i = 0; i < 5; ++i) {
            const double x = 250 + i * 48 + rng.uni(-10, 10);
            // A shaft is 26 wide at the top and 90 at the bottom, and leans to the left. For x 300
            // it runs from 300 to 326 above down to 100 to 190 below, while its light fades to
            // nothing.
            const QPainterPath ray = polygon({{x, -10}, {x + 26, -10}, {x - 140 + 30, H}, {x - 200, H}});
            p.fillPath(ray,
                linear(QPointF(x, 0), QPointF(x - 150, H),
                    {{0.0, QColor(160, 130, 70, 90)}, {1.0, QColor(160, 130, 70, 0)}}));
        }
        p.restore();
    }

    // Forest floor and the path.
    const QColor floorTop = clear ? QColor(54, 60, 36) : QColor(24, 36, 32);
    // The ground starts fully transparent at y 370 and is solid after 30 percent of its height, so
    // the feet of the trees sink into it without a hard line.
    fillVertical(p, QRectF(0, 370, W, H - 370),
        {{0.0, alpha(floorTop, 0)}, {0.3, floorTop}, {1.0, clear ? QColor(30, 34, 22) : QColor(12, 20, 18)}});
    if (clear) {
        // The far end of the path and the glow after it share the point (262, 330). Move them
        // together, or the light no longer lies where the path vanishes.
        p.fillPath(windingPath(150, 320, QPointF(262, 330), 14, -30),
            vertical(330, H, {{0.0, QColor(140, 112, 66)}, {0.4, QColor(96, 76, 50)}, {1.0, QColor(64, 50, 36)}}));
        glow(p, QPointF(262, 330), 60, QColor(220, 180, 100), 0.6);
    }
    grassTufts(p, rng, 80, QRectF(0, 410, W, H - 410), clear ? QColor(80, 96, 50) : QColor(40, 60, 50));

    // A great old trunk on the right with a branch reaching out.
    QPainterPath trunk;
    // The trunk runs past the top, bottom and right of the frame, so its wavy left edge is the
    // part that shows.
    trunk.moveTo(430, H + 10);
    trunk.cubicTo(420, 380, 440, 200, 432, -10);
    trunk.lineTo(520, -10);
    trunk.lineTo(520, H + 10);
    trunk.closeSubpath();
    const QColor bark = clear ? QColor(62, 50, 38) : QColor(30, 32, 30);
    p.fillPath(trunk, linear(QPointF(420, 0), QPointF(504, 0), {{0.0, shade(bark, 1.3)}, {1.0, shade(bark, 0.6)}}));
    p.save();
    // Grooves start anywhere between x 432 and 504 and may drift sideways. The clip keeps them
    // inside the trunk, and it is dropped before the outline is inked.
    p.setClipPath(trunk);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 16; ++i) {
        const double x = rng.uni(432, 504), y = rng.uni(0, H);
        p.setPen(QPen(QColor(0, 0, 0, int(rng.uni(50, 110))), rng.uni(1, 2.4), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, y), QPointF(x + rng.uni(-3, 3), y + rng.uni(30, 90)));
    }
    p.restore();
    ink(p, trunk, 1.2, QColor(0, 0, 0, 150));
    QPainterPath branch;
    // The branch begins at x 440, a little inside the trunk, and is painted after the trunk's
    // outline, so it covers that line where the two meet.
    branch.moveTo(440, 250);
    branch.cubicTo(380, 240, 320, 256, 250, 246);
    branch.quadTo(240, 250, 250, 258);
    branch.cubicTo(320, 268, 380, 262, 440, 280);
    branch.closeSubpath();
    p.fillPath(branch, vertical(240, 280, {{0.0, shade(bark, 1.2)}, {1.0, shade(bark, 0.7)}}));

    if (clear) {
        fox(p, QPointF(214, 430), 70, true);
        mina(p, QPointF(290, 440), 62, -1, false);
        petals(p, rng, 30, QRectF(0, 0, W, 420), QColor(220, 200, 120, 120));
    } else {
        // At x 330 the branch lies between about y 249 and 265, so a seat at y 252 puts the fox on
        // it. Fox and branch have to move together.
        fox(p, QPointF(330, 252), 82, false);
        mina(p, QPointF(110, 448), 58, 1, true);
        // Fox-fires drifting between the trees.
        for (int i = 0; i < 7; ++i) {
            const QPointF at(rng.uni(40, 460), rng.uni(120, 400));
            glow(p, at, rng.uni(10, 18), QColor(170, 210, 120), 0.55);
            p.setBrush(QColor(200, 230, 150, 200));
            p.drawEllipse(at, 1.6, 1.6);
        }
        // This last band comes after the figures, so mist also drifts in front of them and not
        // just between the trees.
        mistBand(p, rng, 440, 60, QColor(120, 140, 130, 80), 8);
    }
    return done(c, clear ? 32 : 31);
}

QImage stormCliff(bool calm)
{
    // Both moods share cliff, ledge and valley. The sky, the nest, the bird's pose and the weather
    // depend on calm.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(calm ? 4002 : 4001);
    if (calm) {
        fillVertical(p, QRectF(0, 0, W, H),
            {{0.0, QColor(36, 48, 84)}, {0.45, QColor(86, 80, 112)}, {0.8, QColor(150, 104, 100)},
                {1.0, QColor(170, 116, 90)}});
        glow(p, QPointF(110, 380), 220, QColor(200, 130, 80), 0.45);
        for (int i = 0; i < 6; ++i)
            cloud(p, rng, QPointF(rng.uni(0, W), rng.uni(60, 300)), rng.uni(90, 170), rng.uni(10, 18),
                QColor(120, 96, 120, 200));
    } else {
        fillVertical(
            p, QRectF(0, 0, W, H), {{0.0, QColor(14, 14, 24)}, {0.6, QColor(34, 32, 50)}, {1.0, QColor(24, 24, 36)}});
        for (int i = 0; i < 9; ++i)
            cloud(p, rng, QPointF(rng.uni(-40, W + 40), rng.uni(20, 200)), rng.uni(150, 260), rng.uni(20, 34),
                QColor(46, 44, 64));
        glow(p, QPointF(90, 90), 140, QColor(150, 150, 210), 0.35);
        lightning(p, rng, QPointF(100, 40), QPointF(54, 300), QColor(220, 220, 250));
    }
    // The valley far below.
    p.fillPath(ridge(rng, 420, 60, 30), calm ? QColor(70, 60, 86) : QColor(22, 22, 34));

    // The cliff rises on the right; a lower ledge for Mina on the left.
    QPainterPath rock = cliff(rng, 190, 380, 240, 60);
    const QColor stone = calm ? QColor(76, 60, 70) : QColor(40, 38, 50);
    rockFace(p, rng, rock, stone);
    // The area is a strip 8 high around y 240, the height given to cliff() for the top, so the
    // grass grows along the edge. A new cliff height needs a new strip.
    grassTufts(p, rng, 18, QRectF(240, 236, 150, 8), calm ? QColor(90, 100, 60) : QColor(44, 54, 44));
    QPainterPath ledge;
    // The ledge's upper edge lies near y 405 where the girl stands, and her feet are put at 410 or
    // 412. That sets her on the rock instead of in the air above it.
    ledge.moveTo(-20, 410);
    ledge.quadTo(60, 396, 150, 412);
    ledge.lineTo(170, H + 10);
    ledge.lineTo(-20, H + 10);
    ledge.closeSubpath();
    rockFace(p, rng, ledge, shade(stone, 0.95));

    // The nest: torn apart in the storm, built anew in the calm.
    p.setPen(QPen(calm ? QColor(120, 90, 60) : QColor(84, 66, 50), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 40; ++i) {
        // In the calm the twigs lie in a narrow band on the cliff's top; in the storm they are
        // strewn down its face, 54 to 98 lower.
        const QPointF a
            = calm ? QPointF(rng.uni(290, 390), rng.uni(232, 246)) : QPointF(rng.uni(230, 300), rng.uni(300, 330));
        // Calm twigs tilt by at most 0.5 radians, stormy ones by up to 1.5. The direction is
        // stretched to 18 across but only 6 down, so even the wildest twig stays close to the
        // ground.
        const double ang = rng.uni(-0.5, 0.5) + (calm ? 0 : rng.uni(-1, 1));
        p.drawLine(a, a + QPointF(std::cos(ang) * 18, std::sin(ang) * 6));
    }
    p.setPen(Qt::NoPen);

    if (calm) {
        // Turned towards Mina, listening.
        p.save();
        // The bird is mirrored around x 330: after the move and the flip a local x of 10 lands at
        // 320, while y is unchanged. That is why it is drawn at local x 0, and why the restore
        // must come before the girl is drawn.
        p.translate(330, 0);
        p.scale(-1, 1);
        stormBird(p, QPointF(0, 172), 132, false, true);
        p.restore();
        mina(p, QPointF(100, 410), 60, 1, false);
        // A feather drifting down towards her.
        p.save();
        p.translate(170, 300);
        p.rotate(30);
        QPainterPath feather;
        // The feather is drawn upright around its own centre and then moved and turned as a whole.
        // Its quill runs 2 past the end of the vane.
        feather.moveTo(0, -16);
        feather.quadTo(6, 0, 0, 16);
        feather.quadTo(-6, 0, 0, -16);
        p.fillPath(feather, QColor(150, 130, 90));
        p.setPen(QPen(QColor(90, 70, 50), 0.8));
        p.drawLine(QPointF(0, -16), QPointF(0, 18));
        p.restore();
        glow(p, QPointF(170, 300), 26, QColor(220, 180, 90), 0.5);
        musicNote(p, QPointF(150, 340), 9, QColor(210, 170, 110, 200), false);
        musicNote(p, QPointF(190, 360), 8, QColor(210, 170, 110, 170), true);
    } else {
        stormBird(p, QPointF(292, 160), 126, true, false);
        mina(p, QPointF(88, 412), 58, 1, false);
        // The rain is painted last and falls in front of the bird and the girl. Its area begins
        // outside the frame, so that slanting streaks also reach the edges.
        streaks(p, rng, 220, QRectF(-40, -20, W + 40, H), 18, -0.35, QColor(150, 160, 190, 90), 0.9);
    }
    return done(c, calm ? 42 : 41);
}

QImage frozenLake(bool thawed)
{
    // The shapes of shore, grave and mountains are common to both moods; thawed changes their
    // colours, the lake's surface and what moves on it.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(thawed ? 5002 : 5001);
    if (thawed) {
        fillVertical(p, QRectF(0, 0, W, 300),
            {{0.0, QColor(40, 40, 80)}, {0.55, QColor(110, 80, 110)}, {1.0, QColor(176, 116, 96)}});
        glow(p, QPointF(260, 290), 200, QColor(210, 140, 90), 0.5);
    } else {
        fillVertical(p, QRectF(0, 0, W, 300), {{0.0, QColor(10, 14, 36)}, {1.0, QColor(34, 44, 80)}});
        stars(p, rng, 120, QRectF(0, 0, W, 220), QColor(220, 225, 255));
        glow(p, QPointF(110, 84), 90, QColor(170, 180, 220), 0.45);
        // The disc is painted over its own glow at the same centre, and the two darker spots over
        // the disc. Moving the moon means changing all four points.
        p.setBrush(QColor(200, 204, 214));
        p.drawEllipse(QPointF(110, 84), 24, 24);
        p.setBrush(QColor(170, 176, 196));
        p.drawEllipse(QPointF(102, 78), 5, 4);
        p.drawEllipse(QPointF(118, 92), 4, 3);
    }
    // Mountains round the lake.
    const QPainterPath farRange = ridge(rng, 280, 110, 36);
    p.fillPath(farRange,
        vertical(170, 300,
            {{0.0, thawed ? QColor(120, 96, 124) : QColor(74, 84, 130)},
                {0.35, thawed ? QColor(84, 68, 100) : QColor(40, 48, 86)},
                {1.0, thawed ? QColor(70, 58, 88) : QColor(28, 34, 66)}}));
    ink(p, farRange, 0.8, QColor(10, 10, 24, 120));
    const QPainterPath nearRange = ridge(rng, 296, 56, 26);
    p.fillPath(nearRange,
        vertical(240, 310,
            {{0.0, thawed ? QColor(74, 62, 88) : QColor(52, 62, 104)},
                {1.0, thawed ? QColor(54, 48, 70) : QColor(30, 36, 70)}}));
    p.fillPath(hills(rng, 312, 20, 4), thawed ? QColor(48, 44, 62) : QColor(24, 30, 54));

    // The lake itself.
    QRectF lake(-20, 300, W + 40, H - 290);
    if (thawed) {
        fillVertical(p, lake, {{0.0, QColor(120, 86, 96)}, {0.3, QColor(52, 56, 84)}, {1.0, QColor(26, 32, 52)}});
        // Warm reflection and drifting floes.
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        for (int i = 0; i < 12; ++i) {
            // Each bar lies 13 lower, is 8 wider and starts 4 further left than the last, so apart
            // from the random shift all stay centred on x 260 under the glow. The alpha falls from
            // 120 to 32 and stays above zero for all twelve.
            const double y = 310 + i * 13;
            p.fillRect(
                QRectF(260 - 40 + rng.uni(-20, 20) - i * 4, y, 80 + i * 8, 2.4), QColor(160, 100, 70, 120 - i * 8));
        }
        p.restore();
        for (int i = 0; i < 10; ++i) {
            const QPointF at(rng.uni(0, W), rng.uni(330, 470));
            // A floe that would cover the reflection is dropped and not placed again, so fewer
            // than ten may appear.
            if (std::abs(at.x() - 260) < 70 && at.y() < 430)
                continue;
            QPolygonF floe;
            // Size grows with nearness: the factor is about 0.83 at y 330 and 1.18 at y 470. The
            // outline is then flattened to 0.3 of its height, so the floe seems to lie on the
            // water.
            const double s = rng.uni(14, 34) * (at.y() / 400.0);
            for (int k = 0; k < 6; ++k) {
                const double a = k / 6.0 * 2 * Pi;
                floe << at + QPointF(std::cos(a) * s * rng.uni(0.7, 1.2), std::sin(a) * s * 0.3 * rng.uni(0.7, 1.2));
            }
            p.setBrush(QColor(110, 116, 150));
            p.drawPolygon(floe);
        }
    } else {
        fillVertical(p, lake, {{0.0, QColor(50, 62, 104)}, {1.0, QColor(28, 36, 66)}});
        // The moon's sheen on the ice, and a few wind-polished streaks.
        p.save();
        // Squeezing the painter to a quarter of its height turns the round glow of radius 120 into
        // an ellipse 30 high above and below its centre, which reads as light on level ice.
        // Without the restore everything after it would be squeezed too.
        p.translate(120, 340);
        p.scale(1.0, 0.25);
        glow(p, QPointF(0, 0), 120, QColor(110, 120, 170), 0.5);
        p.restore();
        p.setPen(QPen(QColor(110, 124, 170, 60), 1.2));
        for (int i = 0; i < 16; ++i) {
            const double y = rng.uni(320, 470), x = rng.uni(-20, W);
            p.drawLine(QPointF(x, y), QPointF(x + rng.uni(30, 90), y));
        }
        p.setPen(Qt::NoPen);
        // Cracks spreading from where she stands.
        p.setPen(QPen(QColor(96, 110, 160, 180), 0.9));
        // Fourteen cracks start at (250, 410), right by the witch's feet at (250, 412). Each keeps
        // one main direction and strays up to half a radian per step. Steps measure 22 across but
        // 7 down, so the star lies flat on the ice.
        for (int i = 0; i < 14; ++i) {
            QPointF at(250, 410);
            const double dir = rng.uni(0, 2 * Pi);
            for (int k = 0; k < 5; ++k) {
                const QPointF next
                    = at + QPointF(std::cos(dir + rng.uni(-0.5, 0.5)) * 22, std::sin(dir + rng.uni(-0.5, 0.5)) * 7);
                p.drawLine(at, next);
                at = next;
            }
        }
        p.setPen(Qt::NoPen);
    }

    // The grave on the shore.
    QPainterPath bank;
    // The bank runs off the left of the frame. The gravestone's foot at y 314 lies within it, so
    // the stone stands in the ground.
    bank.moveTo(-20, 300);
    bank.lineTo(90, 302);
    bank.quadTo(130, 310, 110, 322);
    bank.quadTo(60, 330, -20, 328);
    bank.closeSubpath();
    p.fillPath(bank,
        vertical(300, 330,
            {{0.0, thawed ? QColor(70, 62, 70) : QColor(66, 74, 110)},
                {1.0, thawed ? QColor(44, 40, 50) : QColor(36, 42, 70)}}));
    QPainterPath grave;
    grave.addRoundedRect(QRectF(40, 280, 22, 34), 9, 9);
    p.fillPath(grave,
        vertical(280, 314,
            {{0.0, thawed ? QColor(100, 92, 100) : QColor(90, 96, 124)},
                {1.0, thawed ? QColor(64, 58, 66) : QColor(54, 58, 84)}}));
    ink(p, grave, 0.8);
    if (thawed) {
        flower(p, QPointF(36, 318), 3, QColor(214, 160, 190), QColor(240, 210, 120));
        flower(p, QPointF(66, 320), 2.6, QColor(230, 200, 110), QColor(200, 140, 80));
        grassTufts(p, rng, 12, QRectF(20, 316, 70, 8), QColor(90, 120, 70));
    }

    if (thawed) {
        iceWitch(p, QPointF(232, 432), 190, true);
        mina(p, QPointF(290, 434), 64, -1, false);
        // The light is centred between the two figures, at x 232 and 290, and comes after them, so
        // it falls on both.
        glow(p, QPointF(262, 380), 70, QColor(230, 170, 100), 0.35);
        snowfall(p, rng, 30, QRectF(0, 0, W, H), QColor(240, 200, 170, 120));
    } else {
        iceWitch(p, QPointF(250, 412), 200, false);
        mina(p, QPointF(440, 448), 56, -1, true);
        // Snow comes last and falls in front of everyone: 260 pale flakes here against 30 warm
        // ones after the thaw.
        snowfall(p, rng, 260, QRectF(0, 0, W, H), QColor(210, 216, 240, 180));
    }
    return done(c, thawed ? 52 : 51);
}

void towerRoom(QPainter& p, Rng& rng, bool warm)
{
    // Paints the room behind both tower pictures and leaves the painter without a pen. The warm
    // room takes nothing from rng, while the cold one uses it for the stars in its window.
    const QColor wall = warm ? QColor(76, 58, 48) : QColor(44, 40, 46);
    fillVertical(p, QRectF(0, 0, W, 380), {{0.0, shade(wall, 0.6)}, {0.5, wall}, {1.0, shade(wall, 0.8)}});
    // Stone blocks.
    p.setPen(QPen(shade(wall, 0.6), 1.2));
    // Thirteen courses of 30 reach y 390, a little below the wall's end at 380; the floor painted
    // next covers the rest. Odd courses shift by 30, half a block, so the joints are staggered.
    for (int row = 0; row < 13; ++row) {
        const double y = row * 30;
        p.drawLine(QPointF(0, y), QPointF(W, y));
        for (double x = (row % 2) * 30; x < W; x += 60)
            p.drawLine(QPointF(x, y), QPointF(x, y + 30));
    }
    p.setPen(Qt::NoPen);
    // Floor boards in perspective.
    QPolygonF floor;
    floor << QPointF(0, 380) << QPointF(W, 380) << QPointF(W, H) << QPointF(0, H);
    p.setBrush(vertical(380, H,
        {{0.0, warm ? QColor(70, 52, 40) : QColor(40, 36, 40)},
            {1.0, warm ? QColor(44, 32, 26) : QColor(22, 20, 24)}}));
    p.drawPolygon(floor);
    p.setPen(QPen(warm ? QColor(50, 36, 28) : QColor(28, 26, 30), 1.0));
    // The seventeen joints are 34 apart at the wall and 80 apart at the front edge, spreading from
    // the middle. That alone makes the flat floor recede.
    for (int i = -8; i <= 8; ++i)
        p.drawLine(QPointF(W / 2 + i * 34, 380), QPointF(W / 2 + i * 80, H));
    p.setPen(Qt::NoPen);

    // An arched window, high on the left.
    QPainterPath win;
    win.moveTo(60, 180);
    win.lineTo(60, 90);
    // Qt counts angles anticlockwise from the right, so starting at 180 and sweeping by -180 goes
    // from the left side over the top to the right. A positive sweep would go through the bottom
    // and spoil the arch.
    win.arcTo(QRectF(60, 60, 60, 60), 180, -180);
    win.lineTo(120, 180);
    win.closeSubpath();
    if (warm) {
        p.fillPath(win, vertical(60, 180, {{0.0, QColor(60, 60, 100)}, {1.0, QColor(170, 110, 90)}}));
        // The summit, close now, seen through the window.
        const QPainterPath peak = polygon({{60, 180}, {86, 112}, {94, 104}, {104, 118}, {120, 150}, {120, 180}});
        // The points of the peak all lie within the window's outline, so no clip is needed. Taller
        // points could spill onto the wall.
        p.fillPath(peak, QColor(60, 44, 60));
    } else {
        p.fillPath(win, vertical(60, 180, {{0.0, QColor(22, 28, 52)}, {1.0, QColor(40, 48, 80)}}));
        stars(p, rng, 10, QRectF(64, 70, 52, 100), QColor(220, 225, 255));
    }
    p.setBrush(shade(wall, 0.5));
    // The bars come after the view, or the sky would cover them. The upright is centred on x 90,
    // the middle of the window.
    p.drawRect(QRectF(88, 60, 4, 120));
    p.drawRect(QRectF(60, 124, 60, 4));
    // Light falling from the window across the floor.
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    // The beam starts 60 wide, as wide as the window, and ends 150 wide at y 470. The axis of its
    // gradient, from (90, 110) to (250, 470), is also the line along which tower() scatters its
    // dust.
    const QPainterPath beam = polygon({{60, 110}, {120, 110}, {330, 470}, {180, 470}});
    const QColor beamCol = warm ? QColor(180, 120, 70) : QColor(80, 90, 140);
    p.fillPath(
        beam, linear(QPointF(90, 110), QPointF(250, 470), {{0.0, alpha(beamCol, 90)}, {1.0, alpha(beamCol, 10)}}));
    p.restore();

    // Gears of the old workshop along the wall, and the plans pinned up.
    gear(p, QPointF(440, 80), 34, 14, warm ? QColor(110, 84, 50) : QColor(70, 62, 50), 0.2);
    gear(p, QPointF(396, 116), 20, 10, warm ? QColor(100, 70, 44) : QColor(62, 52, 44), 0.5);
    gear(p, QPointF(30, 300), 26, 12, warm ? QColor(100, 76, 46) : QColor(64, 56, 46), 0.1);
    QPolygonF sheet;
    sheet << QPointF(370, 180) << QPointF(470, 172) << QPointF(474, 270) << QPointF(374, 276);
    p.setBrush(warm ? QColor(130, 110, 80) : QColor(86, 80, 70));
    p.drawPolygon(sheet);
    p.setPen(QPen(warm ? QColor(80, 60, 44) : QColor(56, 50, 46), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(404, 222), 14, 14);
    p.drawRect(QRectF(428, 196, 26, 50));
    p.drawLine(QPointF(382, 262), QPointF(460, 256));
    p.drawLine(QPointF(382, 268), QPointF(430, 265));
    p.setPen(Qt::NoPen);
    // Cobwebs in the corner.
    p.setPen(QPen(QColor(130, 130, 140, 70), 0.7));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(W, 0), QPointF(W - 70 + i * 10, i * 16));
    // The rings are centred on the corner (W, 0) with radii 24, 48 and 72. A sweep of 90 degrees
    // from 180 draws the quarter that lies inside the picture.
    for (int k = 1; k < 4; ++k)
        p.drawArc(QRectF(W - k * 24, -k * 24, k * 48, k * 48), 180 * 16, 90 * 16);
    p.setPen(Qt::NoPen);
}

QImage tower(bool kneeling)
{
    // The room comes first because it fills the whole canvas, then the figures, then the dust in
    // front of them.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(kneeling ? 6002 : 6001);
    towerRoom(p, rng, kneeling);
    if (kneeling) {
        p.setPen(QPen(QColor(30, 24, 20), 1.2));
        // The cord ends at (350, 40), the very point where the lantern hangs, so both need the
        // same change.
        p.drawLine(QPointF(350, 0), QPointF(350, 40));
        p.setPen(Qt::NoPen);
        lantern(p, QPointF(350, 40), 18, QColor(240, 170, 90));
        glow(p, QPointF(250, 300), 200, QColor(200, 140, 80), 0.35);
        clockKnight(p, QPointF(296, 452), 250, KnightPose::Kneeling, -1);
        mina(p, QPointF(150, 456), 68, 1, false);
        const QColor gold(230, 180, 100, 210);
        // Her song rising past him, towards the window.
        musicNote(p, QPointF(178, 366), 10, gold, false);
        // Each note after the first is higher up and further left, and they shrink from 10 to 7
        // while their alpha drops from 210 to 120. This makes the row read as one melody drifting
        // away.
        musicNote(p, QPointF(192, 326), 9, gold, true);
        musicNote(p, QPointF(176, 286), 8, alpha(gold, 180), false);
        musicNote(p, QPointF(160, 246), 7, alpha(gold, 150), true);
        musicNote(p, QPointF(134, 208), 7, alpha(gold, 120), false);
    } else {
        clockKnight(p, QPointF(330, 452), 280, KnightPose::Guarding, -1);
        mina(p, QPointF(96, 458), 62, 1, true);
    }
    // Dust in the light.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor(200, 190, 170, int(rng.uni(30, 90))));
        // t picks a place along the beam's axis: 0 is at the window, 0.5 is at (170, 290) and 1 is
        // on the floor at (250, 470). Each mote strays up to 30 to the side, so most of the dust
        // hangs in the light.
        const double t = rng.uni(0, 1);
        p.drawEllipse(QPointF(90 + t * 160 + rng.uni(-30, 30), 110 + t * 360), 0.9, 0.9);
    }
    return done(c, kneeling ? 62 : 61);
}

QImage summit(bool dawn)
{
    // Both moods share the rocky crown. The dawn flag decides the sky behind it and who stands on
    // it.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(dawn ? 7002 : 7001);
    if (dawn) {
        fillVertical(p, QRectF(0, 0, W, H),
            {{0.0, QColor(30, 34, 72)}, {0.28, QColor(84, 60, 98)}, {0.52, QColor(140, 86, 86)},
                {0.7, QColor(156, 100, 72)}, {1.0, QColor(104, 72, 70)}});
        glow(p, QPointF(340, 290), 200, QColor(230, 150, 80), 0.45);
        p.setBrush(QColor(232, 172, 110));
        // The sun reaches down to y 324, and the clouds laid down next at y 300 to 350 rise over
        // its lower rim.
        p.drawEllipse(QPointF(340, 292), 32, 32);
        stars(p, rng, 20, QRectF(0, 0, W, 80), QColor(230, 220, 255));
        // A sea of clouds below the peak.
        for (int i = 0; i < 12; ++i)
            cloud(p, rng, QPointF(rng.uni(-20, W + 20), rng.uni(300, 350)), rng.uni(120, 200), rng.uni(14, 22),
                QColor(150, 104, 110));
    } else {
        fillVertical(
            p, QRectF(0, 0, W, H), {{0.0, QColor(8, 6, 16)}, {0.45, QColor(30, 18, 44)}, {1.0, QColor(44, 26, 56)}});
        stars(p, rng, 50, QRectF(0, 0, W, 200), QColor(210, 190, 240));
        // Clouds wheeling round the summit.
        p.save();
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 7; ++i) {
            p.setPen(QPen(QColor(70, 44, 90, 110), 10 + i * 2, Qt::SolidLine, Qt::RoundCap));
            // Seven rings share the centre (252, 150), each 2.6 times as wide as high. Each shows
            // one random stretch of at least 50 degrees, so together they seem to turn around the
            // summit. Whole degrees are multiplied by 16 for Qt.
            const double r = 120 + i * 30;
            p.drawArc(QRectF(252 - r * 1.3, 150 - r * 0.5, r * 2.6, r), int(rng.uni(0, 120)) * 16,
                int(rng.uni(50, 110)) * 16);
        }
        p.restore();
    }

    // The rocky crown of the mountain.
    QPainterPath top;
    // The crown is nearly level between x 200 and 320, at y 350 to 352. The throne's foot at y 356
    // reaches just below that edge, so it stands in the rock.
    top.moveTo(-20, H + 10);
    top.lineTo(-20, 400);
    top.cubicTo(80, 380, 140, 350, 200, 352);
    top.lineTo(320, 350);
    top.cubicTo(380, 356, 440, 384, W + 20, 396);
    top.lineTo(W + 20, H + 10);
    top.closeSubpath();
    const QColor rock = dawn ? QColor(78, 58, 68) : QColor(36, 30, 44);
    rockFace(p, rng, top, rock);

    if (dawn) {
        throneRuin(p, QPointF(252, 356), 110);
        // The bells' voices fly home as points of light.
        for (int i = 0; i < 7; ++i) {
            // t runs from 0 to 1 along the flight. The lights start at (200, 230), rise to about
            // (120, 195) halfway and sink to about (5, 380). The first sine makes the line sway
            // and the second lifts it into an arc.
            const double t = i / 6.0;
            const QPointF at(200 - t * 180 + std::sin(t * 5) * 16, 230 + t * 150 - std::sin(t * Pi) * 110);
            glow(p, at, 22 - i * 1.5, QColor(250, 200, 110), 0.7);
            p.setBrush(QColor(250, 214, 150));
            p.drawEllipse(at, 3.2, 3.2);
        }
        // The boy at x 286 looks left and the girl at x 220 looks right, so they face each other.
        // Swapping places means swapping both facing values.
        shadowBoy(p, QPointF(286, 420), 72, -1);
        mina(p, QPointF(220, 424), 66, 1, false);
    } else {
        shadowKing(p, QPointF(252, 330), 190);
        // Tendrils of shadow creeping from the cloak over the rock.
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 9; ++i) {
            // dir runs from -104 to 104 with 0 for the middle tendril. The growing factors 0.6,
            // 1.4, 2.0 and 2.6 fan the curves out from under the cloak until the outermost end is
            // at x -18, beyond the frame.
            const double dir = (i - 4) * 26.0;
            QPainterPath t;
            t.moveTo(252 + dir * 0.6, 392);
            t.cubicTo(252 + dir * 1.4, 402 + rng.uni(0, 10), 252 + dir * 2.0, 420 + rng.uni(-6, 6), 252 + dir * 2.6,
                430 + rng.uni(0, 30));
            p.setPen(QPen(QColor(14, 8, 20, 170), rng.uni(2.5, 5), Qt::SolidLine, Qt::RoundCap));
            p.drawPath(t);
        }
        p.setPen(Qt::NoPen);
        // Seven captive lights tremble at his feet.
        for (int i = 0; i < 7; ++i) {
            // The angles run from 0.15 to 0.85 of a half turn, evenly on both sides of the middle.
            // The first light is near (175, 402) and the fourth at (252, 392), so the row curves
            // away at its centre like a flat half ring.
            const double a = Pi * (0.15 + 0.7 * i / 6.0);
            const QPointF at(252 - std::cos(a) * 86, 410 - std::sin(a) * 18);
            glow(p, at, 18, QColor(240, 190, 100), 0.6);
            p.setBrush(QColor(240, 200, 130));
            p.drawEllipse(at, 3.4, 3.4);
        }
        mina(p, QPointF(70, 456), 60, 1, true);
    }
    // Dawn passes finish() a lower highlight value. The 0.60 repeats the default of done(), so a
    // change of that default has to be made here too.
    return done(c, dawn ? 72 : 71, dawn ? 0.52 : 0.60);
}

QImage badEnd()
{
    // This picture has a single mood and one seed. The far view comes first, then the path, and
    // the lantern and flower last.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(8001);
    fillVertical(
        p, QRectF(0, 0, W, H), {{0.0, QColor(8, 10, 26)}, {0.55, QColor(22, 28, 54)}, {1.0, QColor(14, 16, 30)}});
    stars(p, rng, 160, QRectF(0, 0, W, 260), QColor(210, 216, 250));
    // A thin moon, and the first pale hint of morning on the far rim of the world.
    glow(p, QPointF(390, 70), 60, QColor(150, 160, 210), 0.35);
    QPainterPath moon;
    moon.addEllipse(QPointF(390, 70), 16, 16);
    QPainterPath bite;
    bite.addEllipse(QPointF(397, 65), 14, 14);
    // The cut-out disc is nearly as large as the moon and sits 7 right and 5 above its centre.
    // What remains is a crescent at the lower left, at most about 10.6 thick.
    p.fillPath(moon.subtracted(bite), QColor(200, 200, 190));
    glow(p, QPointF(120, 310), 200, QColor(90, 76, 120), 0.45);
    p.fillPath(ridge(rng, 300, 70, 30), QColor(22, 24, 46));
    // The village, asleep, far below.
    for (int i = 0; i < 6; ++i) {
        // The village is nothing but six small glows, 12 apart and slightly scattered, laid over
        // the ridge before the nearer hills are painted.
        const QPointF at(96 + i * 12 + rng.uni(-4, 4), 302 + rng.uni(-4, 4));
        glow(p, at, 7, QColor(220, 160, 90), 0.5);
    }
    p.fillPath(hills(rng, 360, 40, 3), QColor(18, 20, 36));
    for (int i = 0; i < 16; ++i) {
        const double x = rng.uni(-10, W + 10);
        // Trees that would stand in the middle are dropped, which keeps the view above the path
        // open. Fewer than sixteen may therefore appear.
        if (x > 160 && x < 340)
            continue;
        pine(p, QPointF(x, rng.uni(350, 390)), rng.uni(70, 140), QColor(12, 14, 26));
    }

    // The mountain path where she fell.
    fillVertical(p, QRectF(0, 380, W, H - 380), {{0.0, QColor(26, 30, 44)}, {1.0, QColor(14, 14, 22)}});
    // The path's far edge is at y 376, 4 above the ground's upper edge, so it meets the hills
    // without a gap.
    p.fillPath(windingPath(110, 420, QPointF(250, 376), 18, 30),
        vertical(376, H, {{0.0, QColor(44, 44, 60)}, {1.0, QColor(52, 46, 56)}}));
    for (int i = 0; i < 16; ++i) {
        p.setBrush(QColor(34, 34, 48));
        p.drawEllipse(QPointF(rng.uni(80, 440), rng.uni(400, 476)), rng.uni(3, 8), rng.uni(2, 4));
    }
    grassTufts(p, rng, 80, QRectF(0, 390, W, H - 390), QColor(34, 46, 50));
    petals(p, rng, 14, QRectF(120, 420, 260, 56), QColor(110, 70, 50, 200)); // fallen leaves

    // The lantern lies on its side, glass cracked, its flame down to an ember.
    const QPointF hook(196, 444);
    // hook, size and angle feed both lantern() and the transform below, so the details laid on the
    // glass follow when the lantern is moved. The shadow's place is set by hand and does not.
    const double size = 42, angle = -100;
    shadowBlob(p, QPointF(234, 458), 56, 8, 150);
    lantern(p, hook, size, QColor(160, 90, 50), angle, false);
    // QTransform applies the later call first, so a point is turned around the hook and then moved
    // to it. The glass lies 36.5 straight below the hook when upright; after turning by -100
    // degrees it is about 36 to the right and 6 above, near (232, 438).
    const QTransform onLantern = QTransform().translate(hook.x(), hook.y()).rotate(angle);
    const QPointF glassMid = onLantern.map(QPointF(0, size * 0.87));
    glow(p, glassMid, 40, QColor(210, 110, 60), 0.5);
    p.setBrush(QColor(240, 150, 80));
    p.drawEllipse(glassMid + QPointF(2, 2), 2.4, 1.8);
    p.setPen(QPen(QColor(140, 150, 180, 160), 0.7));
    // The three cracks meet 1 to the left of the glass's middle. Their offsets are picture
    // directions and are not turned with the lantern.
    p.drawLine(glassMid + QPointF(-8, -6), glassMid + QPointF(-1, 0));
    p.drawLine(glassMid + QPointF(-1, 0), glassMid + QPointF(-4, 7));
    p.drawLine(glassMid + QPointF(-1, 0), glassMid + QPointF(6, -3));
    // Moonlight along the top of the frame.
    p.setPen(QPen(QColor(120, 130, 170, 150), 1.0));
    p.drawLine(onLantern.map(QPointF(-size * 0.42, size * 0.2)), onLantern.map(QPointF(-size * 0.42, size * 1.5)));
    p.setPen(Qt::NoPen);
    // One small flower keeps watch.
    p.setPen(QPen(QColor(50, 74, 54), 1.2));
    p.drawLine(QPointF(292, 456), QPointF(290, 436));
    p.drawLine(QPointF(291, 448), QPointF(297, 444));
    p.setPen(Qt::NoPen);
    // The blossom comes after the stem and sits 2 above its tip, so the join is hidden.
    flower(p, QPointF(290, 434), 4, QColor(150, 140, 210), QColor(210, 190, 110));
    return done(c, 81);
}

QImage ending()
{
    // The last picture repeats figures from the earlier scenes. Everything is lit, and the tower
    // is in the middle of the square.
    Canvas c;
    QPainter& p = c.p;
    Rng rng(9001);
    fillVertical(
        p, QRectF(0, 0, W, 340), {{0.0, QColor(16, 16, 44)}, {0.6, QColor(44, 32, 72)}, {1.0, QColor(90, 50, 70)}});
    stars(p, rng, 70, QRectF(0, 0, W, 180), QColor(230, 220, 255));
    // Fireworks over the mountains.
    const QColor bursts[] = {QColor(220, 120, 120), QColor(230, 190, 100), QColor(180, 130, 220)};
    const QPointF centres[] = {QPointF(90, 80), QPointF(410, 60), QPointF(300, 130)};
    for (int b = 0; b < 3; ++b) {
        glow(p, centres[b], 50, bursts[b], 0.35);
        for (int k = 0; k < 22; ++k) {
            // The 22 rays are evenly spaced around the centre, and each has its own random length.
            // A ray starts at 0.4 of its length, which leaves the middle open, and its spark sits
            // 2 beyond the end.
            const double a = k / 22.0 * 2 * Pi;
            const double r = rng.uni(22, 40);
            p.setPen(QPen(alpha(bursts[b], 200), 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(centres[b] + QPointF(std::cos(a), std::sin(a)) * (r * 0.4),
                centres[b] + QPointF(std::cos(a), std::sin(a)) * r);
            p.setPen(Qt::NoPen);
            p.setBrush(bursts[b]);
            p.drawEllipse(centres[b] + QPointF(std::cos(a), std::sin(a)) * (r + 2), 1.3, 1.3);
        }
    }
    p.fillPath(ridge(rng, 300, 80, 34), QColor(46, 34, 62));

    // The square: houses all lit, the bell tower ringing in the middle.
    fillVertical(p, QRectF(0, 330, W, H - 330), {{0.0, QColor(74, 50, 52)}, {1.0, QColor(40, 28, 30)}});
    const QColor wall(90, 62, 62), roof(58, 38, 46), light(240, 178, 96);
    // Same columns as in opening(): left edge, ground line, width, height. The walls leave x 124
    // to 316 free for the tower at 236.
    const double houses[][4]
        = {{10, 350, 54, 44}, {78, 340, 46, 40}, {316, 340, 48, 42}, {380, 350, 60, 46}, {446, 344, 50, 40}};
    for (const auto& hs : houses)
        house(p, hs[0], hs[1], hs[2], hs[3], wall, roof, light, true);
    // The bell swings by 14 and the belfry is lit here, while the other two scenes with a tower
    // pass 0 and false.
    bellTower(p, 236, 344, 170, QColor(100, 74, 70), roof, QColor(190, 150, 80), 14, true);
    // Rings of sound spreading from the belfry.
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 3; ++i) {
        p.setPen(QPen(QColor(240, 200, 120, 150 - i * 35), 1.6, Qt::SolidLine, Qt::RoundCap));
        // The arcs share the centre (236, 196) inside the belfry, each 18 wider and 10 taller on
        // either side than the last. They cover 20 to 160 degrees, the upper part, and fade from
        // alpha 115 to 45.
        p.drawArc(QRectF(236 - 30 - i * 18, 196 - 14 - i * 10, 60 + i * 36, 28 + i * 20), 20 * 16, 140 * 16);
    }
    p.setPen(Qt::NoPen);

    // Strings of festival lanterns.
    const QColor lamps[] = {QColor(220, 100, 80), QColor(230, 170, 80), QColor(200, 120, 160), QColor(240, 200, 110)};
    for (int s = 0; s < 2; ++s) {
        // Both ends hang outside the frame, so no knots show. The curve passes halfway to its
        // control point: the first rope sags to y 262.5 in the middle, not to 300.
        const QPointF a(-10, 230 + s * 40), b(W + 10, 220 + s * 46);
        QPainterPath rope;
        rope.moveTo(a);
        rope.quadTo(QPointF(W / 2, 300 + s * 40), b);
        p.setPen(QPen(QColor(40, 30, 30), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rope);
        p.setPen(Qt::NoPen);
        for (int k = 1; k < 14; ++k) {
            // pointAtPercent measures along the rope's length, so the thirteen lamps are evenly
            // spaced. Places 0 and 14 are left out because they are the ends outside the picture.
            const QPointF at = rope.pointAtPercent(k / 14.0);
            // Adding s shifts the colours by one on the second rope, so lamps of the same number
            // differ between the two.
            const QColor col = lamps[(k + s) % 4];
            glow(p, at + QPointF(0, 6), 14, col, 0.45);
            p.setBrush(col);
            p.drawRoundedRect(QRectF(at.x() - 3.5, at.y() + 1, 7, 10), 3, 3);
        }
    }

    // Everyone who came: the giant with his flowers by the houses, the bird overhead,
    // the knight and the witch at the edges, the fox and the children dancing.
    stoneGiant(p, QPointF(62, 472), 210, true);
    stormBird(p, QPointF(400, 150), 46, true, true);
    clockKnight(p, QPointF(440, 470), 140, KnightPose::Festive, -1);
    iceWitch(p, QPointF(360, 468), 120, true);
    fox(p, QPointF(160, 470), 46, true);
    // The children are painted after the other guests and so stand in front wherever figures
    // overlap. They face each other across 44 units.
    mina(p, QPointF(226, 470), 62, 1, true);
    shadowBoy(p, QPointF(270, 472), 64, -1);
    petals(p, rng, 50, QRectF(0, 120, W, 340), QColor(240, 180, 120, 180));
    return done(c, 91);
}

// The table in scenes() calls its functions without arguments, so each wrapper here fixes the flag
// of one shared scene function: false gives the tense picture and true the one after it.
QImage opnScene() { return opening(); }
QImage battle0() { return gatekeeper(false); }
QImage win0() { return gatekeeper(true); }
QImage battle1() { return forest(false); }
QImage win1() { return forest(true); }
QImage battle2() { return stormCliff(false); }
QImage win2() { return stormCliff(true); }
QImage battle3() { return frozenLake(false); }
QImage win3() { return frozenLake(true); }
QImage battle4() { return tower(false); }
QImage win4() { return tower(true); }
QImage battle5() { return summit(false); }
QImage win5() { return summit(true); }

} // namespace

// The table is built on the first call and the same one is returned by reference ever after. The
// names become file names and are matched against the command line, so renaming one changes both.
// Nothing is painted until an entry's function is called, and each call paints afresh.
const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> all = {
        {"opn", opnScene},
        {"0", battle0},
        {"0_", win0},
        {"1", battle1},
        {"1_", win1},
        {"2", battle2},
        {"2_", win2},
        {"3", battle3},
        {"3_", win3},
        {"4", battle4},
        {"4_", win4},
        {"5", battle5},
        {"5_", win5},
        {"badend", badEnd},
        {"end", ending},
    };
    return all;
}

namespace {
// An exact palette of the icon's colours; precision is dropped only if there
// are more than 256, so the anti-aliased edges survive.
QImage toIndexed(const QImage& argb)
{
    // Each round clears one more low bit of every channel and starts again with an empty table and
    // image. In the last round a channel can only be 0 or 128, at most 16 colours in all, so a fit
    // is certain by then.
    for (int shift = 0; shift < 8; ++shift) {
        // The mask is 0xff for shift 0, which changes nothing, and 0xf8 for shift 3, where a
        // channel of 214 becomes 208.
        const unsigned mask = 0xffu & ~((1u << shift) - 1u);
        auto cut = [&](QRgb c) {
            // Fully transparent pixels become one single entry. Otherwise colours that nobody can
            // see could take up places in the table.
            if (qAlpha(c) == 0)
                return qRgba(0, 0, 0, 0);
            return qRgba(int(unsigned(qRed(c)) & mask), int(unsigned(qGreen(c)) & mask), int(unsigned(qBlue(c)) & mask),
                int(unsigned(qAlpha(c)) & mask));
        };
        QVector<QRgb> table;
        QImage out(argb.size(), QImage::Format_Indexed8);
        bool fits = true;
        for (int y = 0; y < argb.height() && fits; ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb c = cut(argb.pixel(x, y));
                // indexOf searches the table from the front and returns -1 for a new colour. That
                // is quick enough here, as drawIcon() sends only images of 32 pixels or less.
                int at = int(table.indexOf(c));
                if (at < 0) {
                    // An index is stored in one byte, so 256 entries, 0 to 255, are the limit. The
                    // next new colour ends this row through the break and the remaining rows
                    // through the test of fits in the outer loop.
                    if (table.size() == 256) {
                        fits = false;
                        break;
                    }
                    at = int(table.size());
                    table.append(c);
                }
                out.scanLine(y)[x] = uchar(at);
            }
        }
        if (fits) {
            // The pixels already hold indices into this table, in the order the colours were first
            // met. They mean nothing until the table is attached.
            out.setColorTable(table);
            return out;
        }
    }
    return argb.convertToFormat(QImage::Format_Indexed8);
}
} // namespace

// Returns a square image with a transparent surround. size must be above zero, since it sets the
// image's dimensions and is a divisor for the outline's width.
QImage drawIcon(int size)
{
    // Drawn on a 32-unit grid and scaled. Below 32 pixels the outline and the glint would
    // only blur the bell, so they are left out and the clapper grows to stay visible.
    const bool small = size < 32;
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be cleared, or rubbish would show around
    // the round badge.
    img.fill(Qt::transparent);
    {
        // The braces end the painter's life before the image is read or returned below.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        // From here on every number is in grid units: one unit is half a pixel at size 16 and two
        // pixels at size 64.
        p.scale(size / 32.0, size / 32.0);
        p.setPen(Qt::NoPen);
        // A round plum badge so the bell reads on light and dark panels alike.
        p.setBrush(radial(QPointF(12, 10), 22, {{0.0, QColor(110, 60, 120)}, {1.0, QColor(58, 30, 70)}}));
        // A radius of 15.5 around 16 leaves half a unit free on each side, so the smoothed edge is
        // not cut off by the image's border.
        p.drawEllipse(QPointF(16, 16), 15.5, 15.5);
        QPainterPath b;
        // The outline is mirrored around x 16: 13 pairs with 19, 7 with 25 and 4.5 with 27.5. A
        // change on one side needs its counterpart on the other.
        b.moveTo(13, 5.5);
        b.cubicTo(7.5, 5.5, 8, 14, 7, 19);
        b.quadTo(6.5, 22, 4.5, 23.5);
        b.lineTo(27.5, 23.5);
        b.quadTo(25.5, 22, 25, 19);
        b.cubicTo(24, 14, 24.5, 5.5, 19, 5.5);
        b.closeSubpath();
        p.fillPath(b,
            linear(QPointF(6, 0), QPointF(26, 0),
                {{0.0, QColor(176, 112, 30)}, {0.35, QColor(252, 214, 104)}, {1.0, QColor(150, 92, 24)}}));
        // The painter's scale also applies to the pen, so in pixels the line is 0.9 times the root
        // of size / 32. At size 128 that is 0.45 units, or 1.8 pixels.
        if (!small) {
            // 0.9 pixels at 32, growing slower than the icon so that large sizes keep a fine line.
            p.setPen(QPen(QColor(60, 30, 10, 200), 0.9 * std::sqrt(32.0 / size)));
            p.setBrush(Qt::NoBrush);
            p.drawPath(b);
            p.setPen(Qt::NoPen);
        }
        p.setBrush(QColor(140, 88, 24));
        // The knob reaches down to y 6, past the bell's top at 5.5. Painted after the bell, it
        // covers the outline there and looks attached.
        p.drawRoundedRect(QRectF(14, 2.8, 4, 3.2), 1, 1);
        p.setBrush(QColor(96, 56, 18));
        // The rim is at y 23.5 and either clapper starts above it, so the clapper overlaps the
        // bell. It hangs down to 28.6 in small icons and to 27.5 in the others.
        if (small)
            p.drawEllipse(QPointF(16, 25.5), 3.6, 3.1);
        else
            p.drawEllipse(QPointF(16, 25.2), 2.7, 2.3);
        if (!small) {
            p.setBrush(QColor(255, 244, 200, 220));
            p.drawEllipse(QPointF(12, 12), 1.2, 3);
        }
    }
    // The small sizes fit a palette exactly; the large ones keep every shade of their gradients.
    return size <= 32 ? toIndexed(img) : img;
}

} // namespace ds
