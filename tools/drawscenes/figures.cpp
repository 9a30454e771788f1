/*
 * Paints the characters as stacked shapes in local coordinates, where 100 units equal the height
 * or size passed in and y is negative above the origin. Frame turns those coordinates into scene
 * points, and small helpers build paths for the brush functions to fill and outline. Later shapes
 * cover earlier ones, so statement order is depth order. Figures save the painter on entry, switch
 * the pen off and restore it at the end; a block that sets a pen must switch it off before filled
 * shapes follow. Random details come from generators seeded here, not from the caller.
 */
#include "figures.h"

#include "brush.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>

namespace ds {

namespace {
// Maps a figure's local units (x to its facing side, y upwards negative) to the scene.
struct Frame {
    QPointF origin;
    double u;
    // 1 leaves x pointing right, -1 mirrors the figure; lengths ignore it.
    int facing;
    // With origin (100, 400), u = 2 and facing -1, the point (10, -50) lands at (80, 300). Paired
    // parts within a figure, such as arms, multiply x by a side factor as well.
    QPointF operator()(double x, double y) const { return {origin.x() + x * u * facing, origin.y() + y * u}; }
    double len(double v) const { return v * u; }
};

QPainterPath ellipse(const Frame& f, double x, double y, double rx, double ry)
{
    QPainterPath e;
    e.addEllipse(f(x, y), f.len(rx), f.len(ry));
    return e;
}

// Light from the upper left, whichever way the figure faces.
QLinearGradient litFrom(
    const Frame& f, double x0, double y0, double x1, double y1, const QColor& base, double hi = 1.18, double lo = 0.62)
{
    // A mirrored frame puts the left-hand point on the right, so the two are swapped to keep the
    // lighter shade at the smaller scene x. Only x decides, and the points change places whole.
    const QPointF a = f(x0, y0), b = f(x1, y1);
    return linear(a.x() <= b.x() ? a : b, a.x() <= b.x() ? b : a, {{0.0, shade(base, hi)}, {1.0, shade(base, lo)}});
}

// Scatters n translucent dots over box but lets them show only inside clip, which is intersected
// with any clip already set. The dots' radii are scene units and do not grow with the figure. A
// generator of its own keeps these draws out of the figure's other random sequence.
void speckle(QPainter& p, const QPainterPath& clip, const QRectF& box, std::uint32_t seed, const QColor& col, int n)
{
    Rng rng(seed);
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const double r = rng.uni(0.6, 2.4);
        p.setBrush(alpha(col, int(rng.uni(20, 70))));
        p.drawEllipse(
            QPointF(rng.uni(box.left(), box.right()), rng.uni(box.top(), box.bottom())), r, r * rng.uni(0.6, 1.0));
    }
    p.restore();
}
// Outlines a thick line with round ends that reach r past a and b. Unlike feather, it takes points
// and radius already in scene units. simplified merges the stroker's overlapping parts, so that an
// ink line round the result shows one edge.
QPainterPath capsule(QPointF a, QPointF b, double r)
{
    QPainterPath line;
    line.moveTo(a);
    line.lineTo(b);
    QPainterPathStroker st;
    st.setWidth(2 * r);
    st.setCapStyle(Qt::RoundCap);
    st.setJoinStyle(Qt::RoundJoin);
    return st.createStroke(line).simplified();
}

// A long feather from its root, pointing along `angle` (degrees, 0 = outwards, positive = down).
QPainterPath feather(const Frame& f, QPointF root, double angle, double len, double width)
{
    // Works in local units and maps the points through f last, so a mirrored frame mirrors the
    // feather. y runs downwards: 0 degrees points along x, 90 down, -90 up, 200 backwards and
    // slightly up. d runs along the feather and n across it.
    const double a = angle * 3.14159265358979323846 / 180.0;
    const QPointF d(std::cos(a), std::sin(a)), n(-d.y(), d.x());
    const QPointF tip = root + d * len;
    QPainterPath path;
    // The root is 0.6 of width across, half on either side. The two edges use different control
    // offsets, which leaves the feather a little lopsided; the second edge runs back from the tip.
    path.moveTo(f(root.x() + n.x() * width * 0.3, root.y() + n.y() * width * 0.3));
    const QPointF c1 = root + d * (len * 0.45) + n * (width * 0.6), c2 = root + d * (len * 0.9) + n * (width * 0.45);
    path.cubicTo(f(c1.x(), c1.y()), f(c2.x(), c2.y()), f(tip.x(), tip.y()));
    const QPointF c3 = root + d * (len * 0.85) - n * (width * 0.5), c4 = root + d * (len * 0.4) - n * (width * 0.55);
    path.cubicTo(
        f(c3.x(), c3.y()), f(c4.x(), c4.y()), f(root.x() - n.x() * width * 0.3, root.y() - n.y() * width * 0.3));
    path.closeSubpath();
    return path;
}
} // namespace

// Layers the figure from back to front: shadow, boots, hood, cape, scarf, head, arm. feet is the
// ground point between the boots, and the top of the hood is near -96, so h is close to the real
// height. Moving a block changes what covers what.
void mina(QPainter& p, QPointF feet, double h, int facing, bool withLantern)
{
    const Frame f{feet, h / 100.0, facing};
    const QColor cape(150, 52, 50), hair(58, 38, 30), skin(214, 166, 132), boot(50, 34, 28), scarf(196, 146, 60);
    p.save();
    p.setPen(Qt::NoPen);
    shadowBlob(p, f(0, 0), f.len(22), f.len(5), 110);

    p.setBrush(boot);
    // With facing -1 the first corner lies to the right of the second, and the rectangle would
    // have a negative width; normalized puts the corners in order. The same holds for the other
    // rectangles built from two mapped points.
    p.drawRoundedRect(QRectF(f(-9, -10), f(-2, 0)).normalized(), f.len(2), f.len(2));
    p.drawRoundedRect(QRectF(f(2, -11), f(10, -1)).normalized(), f.len(2), f.len(2));

    // Hood hanging behind the head, then the cape.
    QPainterPath hood;
    hood.moveTo(f(-4, -66));
    hood.cubicTo(f(-20, -70), f(-20, -92), f(-6, -96));
    hood.cubicTo(f(2, -98), f(8, -94), f(6, -84));
    hood.closeSubpath();
    p.fillPath(hood, shade(cape, 0.8));

    QPainterPath body;
    body.moveTo(f(-8, -64));
    body.cubicTo(f(-14, -50), f(-20, -26), f(-23, -9));
    body.quadTo(f(-10, -6), f(0, -8));
    body.quadTo(f(12, -6), f(21, -10));
    body.cubicTo(f(17, -28), f(13, -50), f(8, -64));
    body.closeSubpath();
    p.fillPath(body, litFrom(f, -20, -60, 20, -10, cape, 1.25, 0.7));
    ink(p, body, f.len(0.7));
    // Fold lines give the cape some weight.
    p.setPen(QPen(shade(cape, 0.6), f.len(1.1), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(f(-4, -50), f(-10, -12));
    p.drawLine(f(4, -46), f(8, -12));
    // The scarf and other filled parts below use drawRoundedRect and drawEllipse, which would be
    // outlined in the fold colour if the pen stayed on.
    p.setPen(Qt::NoPen);

    p.setBrush(scarf);
    p.drawRoundedRect(QRectF(f(-9, -68), f(9, -61)).normalized(), f.len(3), f.len(3));
    QPainterPath tail;
    tail.moveTo(f(-6, -63));
    tail.quadTo(f(-16, -56), f(-18, -46));
    tail.lineTo(f(-12, -47));
    tail.quadTo(f(-10, -56), f(-2, -62));
    tail.closeSubpath();
    p.fillPath(tail, shade(scarf, 0.85));

    // Head: hair behind, face, fringe.
    p.fillPath(ellipse(f, -1, -79, 13, 13), hair);
    ink(p, ellipse(f, -1, -79, 13, 13), f.len(0.7));
    // The face is centred 4 units ahead of the hair, which turns the head towards the facing side;
    // the single eye and cheek sit further forward still.
    p.fillPath(ellipse(f, 3, -78, 10, 10.5), skin);
    QPainterPath fringe;
    fringe.moveTo(f(-12, -80));
    fringe.cubicTo(f(-12, -96), f(12, -96), f(13, -82));
    fringe.quadTo(f(6, -88), f(-2, -84));
    fringe.quadTo(f(-6, -80), f(-12, -80));
    p.fillPath(fringe, hair);
    p.setBrush(QColor(40, 26, 22));
    p.drawEllipse(f(8, -78), f.len(1.3), f.len(1.6));
    p.setBrush(QColor(200, 110, 100, 120));
    p.drawEllipse(f(7, -73.5), f.len(2.6), f.len(1.6));

    // Arm forward, holding the lantern out in front of her.
    p.setPen(QPen(shade(cape, 0.9), f.len(5), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(f(4, -58), f(16, -44));
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawEllipse(f(17, -43), f.len(3), f.len(3));
    // The hook is in the hand and the lantern is 1.6 * 14 = 22 units long, so it ends about 20
    // above the ground. Coming last, its glow also lightens the parts of the figure already
    // painted.
    if (withLantern)
        lantern(p, f(17, -42), f.len(14), QColor(255, 180, 90), 0.0, true);
    p.restore();
}

// Builds the giant from rocks laid over one another: legs, torso, arms, head, then moss. blooming
// keeps the body's geometry but changes the stone's tint, the brow and the face, and adds flowers
// and vines at the end. There is no facing; the arms are mirrored with a side factor.
void stoneGiant(QPainter& p, QPointF feet, double h, bool blooming)
{
    const Frame f{feet, h / 100.0, 1};
    const QColor stone = blooming ? QColor(104, 96, 88) : QColor(84, 84, 92), dark(40, 38, 40), moss(58, 86, 44);
    p.save();
    p.setPen(Qt::NoPen);
    shadowBlob(p, f(0, 0), f.len(55), f.len(6), 150);

    auto rock = [&](const QPainterPath& shape, const QColor& c) {
        const QRectF b = shape.boundingRect();
        p.fillPath(shape, linear(b.topLeft(), b.bottomRight(), {{0.0, shade(c, 1.25)}, {1.0, shade(c, 0.5)}}));
        // The dot count follows the box area, 40 by 40 scene units giving 40 dots, so doubling h
        // gives about four times as many. The seed comes from the rock's position, so the rocks
        // differ from one another, and moving the giant changes his speckles.
        speckle(p, shape, b, std::uint32_t(b.x() * 7 + b.y() * 13), dark, int(b.width() * b.height() / 40));
        ink(p, shape, f.len(0.5), QColor(16, 14, 18, 170));
    };
    auto roundRect = [&](double x0, double y0, double x1, double y1, double r) {
        QPainterPath rr;
        rr.addRoundedRect(QRectF(f(x0, y0), f(x1, y1)).normalized(), f.len(r), f.len(r));
        return rr;
    };

    // Legs.
    rock(roundRect(-26, -32, -6, 0, 6), shade(stone, 0.85));
    rock(roundRect(6, -32, 26, 0, 6), shade(stone, 0.8));

    // Torso: a broad boulder narrowing to the hips.
    QPainterPath torso;
    torso.moveTo(f(-38, -80));
    torso.cubicTo(f(-10, -86), f(10, -86), f(38, -80));
    torso.cubicTo(f(42, -60), f(34, -36), f(24, -28));
    torso.quadTo(f(0, -22), f(-24, -28));
    torso.cubicTo(f(-34, -36), f(-42, -60), f(-38, -80));
    torso.closeSubpath();
    rock(torso, stone);

    // Cracks across the chest.
    p.setPen(QPen(alpha(dark, 200), f.len(0.9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath cracks;
    cracks.moveTo(f(-20, -70));
    cracks.lineTo(f(-12, -60));
    cracks.lineTo(f(-15, -50));
    cracks.lineTo(f(-6, -40));
    cracks.moveTo(f(14, -76));
    cracks.lineTo(f(18, -64));
    cracks.lineTo(f(12, -56));
    cracks.moveTo(f(-30, -45));
    cracks.lineTo(f(-22, -42));
    p.drawPath(cracks);
    // Seams where the boulders of his body meet.
    p.setPen(QPen(alpha(dark, 150), f.len(0.7), Qt::SolidLine, Qt::RoundCap));
    QPainterPath seams;
    seams.moveTo(f(-36, -58));
    seams.quadTo(f(-10, -54), f(2, -62));
    seams.quadTo(f(20, -66), f(38, -60));
    seams.moveTo(f(-28, -34));
    seams.quadTo(f(0, -40), f(26, -34));
    seams.moveTo(f(2, -62));
    seams.lineTo(f(4, -40));
    p.drawPath(seams);
    p.setPen(Qt::NoPen);

    // Arms: shoulder boulders, upper arms, fists.
    for (int side : {-1, 1}) {
        // side mirrors the shapes but not the light: the right arm gets lower shade factors. The
        // order is shoulder, upper arm, fist, so that the fist covers the end of the arm.
        const double s = side;
        rock(ellipse(f, 40 * s, -76, 14, 12), shade(stone, side < 0 ? 1.0 : 0.85));
        QPainterPath arm;
        arm.moveTo(f(34 * s, -70));
        arm.cubicTo(f(52 * s, -62), f(52 * s, -44), f(48 * s, -30));
        arm.lineTo(f(36 * s, -32));
        arm.cubicTo(f(38 * s, -46), f(34 * s, -56), f(28 * s, -62));
        arm.closeSubpath();
        rock(arm.simplified(), shade(stone, side < 0 ? 0.95 : 0.8));
        rock(ellipse(f, 44 * s, -26, 11, 10), shade(stone, side < 0 ? 0.95 : 0.78));
    }

    // Head sunk between the shoulders, with a heavy brow.
    QPainterPath head;
    // The lower edge at -78 falls below the top of the torso, and the head is painted later, so no
    // neck shows.
    head.addRoundedRect(QRectF(f(-17, -103), f(17, -78)).normalized(), f.len(7), f.len(7));
    rock(head, shade(stone, 1.05));
    QPainterPath brow;
    brow.moveTo(f(-18, -93));
    // y decreases upwards, so -97 arches the brows and -92 pulls them down.
    brow.quadTo(f(-8, blooming ? -97 : -92), f(0, -94));
    brow.quadTo(f(8, blooming ? -97 : -92), f(18, -93));
    brow.lineTo(f(17, -89));
    brow.quadTo(f(0, -91), f(-17, -89));
    brow.closeSubpath();
    p.fillPath(brow, shade(stone, 0.6));
    p.setBrush(QColor(22, 20, 22));
    p.drawEllipse(f(-8, -87.5), f.len(4), f.len(2.4));
    p.drawEllipse(f(8, -87.5), f.len(4), f.len(2.4));
    if (blooming) {
        // Softened eyes and a shy smile.
        p.setPen(QPen(QColor(240, 196, 110), f.len(1.3), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are sixteenths of a degree, counted anticlockwise from three o'clock. 200 degrees
        // plus a sweep of 140 passes the bottom at 270, so eyes and mouth curve like a U. The
        // other face uses 30 plus 120, over the top, for a downturned mouth.
        p.drawArc(QRectF(f(-11, -90), f(-5, -85)).normalized(), 200 * 16, 140 * 16);
        p.drawArc(QRectF(f(5, -90), f(11, -85)).normalized(), 200 * 16, 140 * 16);
        p.setPen(QPen(shade(stone, 0.45), f.len(1.3), Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(f(-7, -86), f(7, -80)).normalized(), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
    } else {
        glow(p, f(-8, -87.5), f.len(6), QColor(255, 170, 60), 0.7);
        glow(p, f(8, -87.5), f.len(6), QColor(255, 170, 60), 0.7);
        p.setBrush(QColor(255, 190, 90));
        p.drawEllipse(f(-8, -87.5), f.len(1.4), f.len(1.1));
        p.drawEllipse(f(8, -87.5), f.len(1.4), f.len(1.1));
        p.setPen(QPen(shade(stone, 0.4), f.len(1.4), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(f(-7, -83), f(7, -78)).normalized(), 30 * 16, 120 * 16);
        p.setPen(Qt::NoPen);
    }

    // Moss on the head and shoulders; flowers grow from it once he has been smiled at.
    Rng rng(blooming ? 77 : 71);
    struct Patch {
        double x, y, rx, ry;
    };
    const Patch patches[] = {
        {0, -102, 15, 4}, {-40, -86, 11, 4}, {40, -86, 11, 4}, {-30, -81, 8, 3}, {28, -80, 7, 3}, {-46, -34, 6, 2.5}};
    for (const Patch& m : patches) {
        for (int i = 0; i < 40; ++i) {
            // Moss thins towards the ends of a patch: at x = m.x + m.rx the vertical spread is
            // down to 1 - 1 / 1.4 = 0.29 of its full value, which rounds off the clump.
            const double x = m.x + rng.uni(-m.rx, m.rx),
                         y = m.y + rng.uni(-m.ry, m.ry) * (1.0 - std::abs(x - m.x) / (m.rx * 1.4));
            p.setBrush(shade(moss, rng.uni(0.6, 1.3)));
            p.drawEllipse(f(x, y), f.len(rng.uni(0.8, 2.0)), f.len(rng.uni(0.7, 1.5)));
        }
        // A few strands hanging down.
        p.setPen(QPen(alpha(moss, 200), f.len(0.6), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i) {
            const double x = m.x + rng.uni(-m.rx, m.rx) * 0.8;
            p.drawLine(f(x, m.y), f(x + rng.uni(-1, 1), m.y + rng.uni(3, 7)));
        }
        p.setPen(Qt::NoPen);
    }
    if (blooming) {
        const QColor colours[]
            = {QColor(214, 120, 150), QColor(226, 190, 90), QColor(180, 130, 200), QColor(220, 150, 110)};
        for (const Patch& m : patches) {
            // Wider patches carry more flowers: rx 15 gives 6, rx 6 gives 2. These draws continue
            // the generator the moss used, so changing the number of moss dots rearranges the
            // flowers.
            const int n = int(m.rx / 2.2);
            for (int i = 0; i < n; ++i) {
                const double x = m.x + rng.uni(-m.rx, m.rx) * 0.9, y = m.y - m.ry * 0.6 + rng.uni(-1.5, 1.5);
                flower(p, f(x, y), f.len(rng.uni(1.8, 3.0)), colours[rng.below(4)], QColor(240, 210, 120));
            }
        }
        // Vines trailing down the chest with a few more blossoms.
        p.setPen(QPen(shade(moss, 0.9), f.len(0.9), Qt::SolidLine, Qt::RoundCap));
        // drawPath fills open paths too, so without this the vines would become solid shapes.
        p.setBrush(Qt::NoBrush);
        QPainterPath vine;
        vine.moveTo(f(-32, -80));
        vine.cubicTo(f(-26, -70), f(-30, -60), f(-22, -52));
        vine.moveTo(f(30, -80));
        vine.cubicTo(f(24, -72), f(28, -64), f(20, -58));
        p.drawPath(vine);
        p.setPen(Qt::NoPen);
        // The first and third of these blossoms sit at the vines' lower ends, (-22, -52) and (20,
        // -58), and must move with them.
        flower(p, f(-22, -52), f.len(2.6), colours[0], QColor(240, 210, 120));
        flower(p, f(-28, -64), f.len(2.0), colours[1], QColor(240, 210, 120));
        flower(p, f(20, -58), f.len(2.4), colours[2], QColor(240, 210, 120));
    }
    p.restore();
}

// facing is fixed at -1, so positive x, where the snout is, lies to the left in the scene. seat is
// the ground point below the body, and calm changes nothing but the eye. The tail comes first,
// then body, chest, paws, head and ears, from back to front.
void fox(QPainter& p, QPointF seat, double h, bool calm)
{
    const Frame f{seat, h / 100.0, -1};
    const QColor fur(128, 136, 144), back(86, 92, 100), bib(170, 174, 178);
    p.save();
    p.setPen(Qt::NoPen);

    // The tail curls round from behind, tipped pale.
    QPainterPath tail;
    tail.moveTo(f(-14, -6));
    tail.cubicTo(f(-52, -4), f(-66, -40), f(-46, -66));
    tail.cubicTo(f(-40, -74), f(-28, -72), f(-30, -62));
    tail.cubicTo(f(-44, -46), f(-36, -20), f(-8, -18));
    tail.closeSubpath();
    p.fillPath(tail, litFrom(f, -60, -70, -10, -5, fur, 1.1, 0.6));
    ink(p, tail, f.len(0.6));
    QPainterPath tip;
    // Repeats the tail's second curve with the same four points so that the pale tip matches its
    // edge; the two must be changed together.
    tip.moveTo(f(-46, -66));
    tip.cubicTo(f(-40, -74), f(-28, -72), f(-30, -62));
    tip.quadTo(f(-38, -60), f(-46, -66));
    p.fillPath(tip, bib);

    QPainterPath body;
    body.moveTo(f(-18, 0));
    body.cubicTo(f(-24, -22), f(-16, -46), f(-2, -56));
    body.lineTo(f(12, -54));
    body.cubicTo(f(16, -40), f(18, -18), f(14, 0));
    body.closeSubpath();
    p.fillPath(body, litFrom(f, -20, -50, 16, 0, fur, 1.15, 0.65));
    ink(p, body, f.len(0.6));
    QPainterPath chest;
    chest.moveTo(f(2, -54));
    chest.cubicTo(f(14, -44), f(12, -24), f(6, -10));
    chest.quadTo(f(0, -24), f(-2, -50));
    chest.closeSubpath();
    p.fillPath(chest, bib);
    p.setBrush(back);
    p.drawEllipse(f(6, -3), f.len(5), f.len(3));
    p.drawEllipse(f(-4, -2), f.len(5), f.len(3));

    // Head turned towards the viewer's left, snout pointed.
    QPainterPath head;
    head.moveTo(f(-10, -62));
    head.cubicTo(f(-10, -76), f(6, -80), f(14, -72));
    head.lineTo(f(30, -64));
    head.quadTo(f(30, -60), f(26, -59));
    head.cubicTo(f(16, -56), f(2, -52), f(-10, -62));
    head.closeSubpath();
    p.fillPath(head, litFrom(f, -10, -78, 30, -58, fur, 1.2, 0.75));
    ink(p, head, f.len(0.6));
    p.setBrush(QColor(30, 30, 34));
    p.drawEllipse(f(29, -62), f.len(2.2), f.len(1.8));
    // ex shifts a whole ear, the outer triangle and the darker inner one. The ears are filled
    // after the head and so lie in front of it.
    for (double ex : {-6.0, 6.0}) {
        QPainterPath ear;
        ear.moveTo(f(ex - 6, -72));
        ear.lineTo(f(ex - 2, -92));
        ear.lineTo(f(ex + 6, -74));
        ear.closeSubpath();
        p.fillPath(ear, back);
        QPainterPath inner;
        inner.moveTo(f(ex - 3, -74));
        inner.lineTo(f(ex - 1.5, -86));
        inner.lineTo(f(ex + 3, -75));
        inner.closeSubpath();
        p.fillPath(inner, QColor(70, 60, 66));
    }
    if (calm) {
        p.setPen(QPen(QColor(40, 36, 40), f.len(1.4), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // 180 degrees plus 180 draws the lower half of the ellipse, a closed lid curving
        // downwards.
        p.drawArc(QRectF(f(6, -71), f(14, -66)).normalized(), 180 * 16, 180 * 16);
        p.setPen(Qt::NoPen);
    } else {
        // A narrow, knowing eye.
        glow(p, f(11, -68.5), f.len(7), QColor(255, 200, 80), 0.8);
        QPainterPath eye;
        eye.moveTo(f(6, -68));
        eye.quadTo(f(11, -72), f(16, -69));
        eye.quadTo(f(11, -66), f(6, -68));
        p.fillPath(eye, QColor(250, 206, 90));
        p.setBrush(QColor(30, 20, 10));
        // Taller than wide, which makes the pupil a slit. It has to follow the iris, which would
        // otherwise cover it.
        p.drawEllipse(f(11.5, -68.6), f.len(0.8), f.len(1.4));
    }
    p.restore();
}

// body is a point inside the trunk, not the feet: shapes extend above and below it. size sets the
// scale and not the span; a spread wing's longest feather reaches about 115 units out. spread
// chooses between open wings with a separate tail and a perched pose with one folded wing showing,
// while calm affects only the eye, the brow and the beak.
void stormBird(QPainter& p, QPointF body, double size, bool spread, bool calm)
{
    const Frame f{body, size / 100.0, 1};
    const QColor plume(54, 50, 84), edge(96, 90, 130), beak(176, 128, 64), eyeCol(250, 214, 90);
    const QColor outline(14, 10, 22, 170);
    p.save();
    p.setPen(Qt::NoPen);

    if (spread) {
        for (int side : {-1, 1}) {
            // A second frame with the side as its facing mirrors the wing, its gradients included,
            // so the code below is written for one side only.
            const Frame w{body, size / 100.0, side};
            // Secondaries along the trailing edge, then the long primaries fanning from the wrist.
            for (int i = 0; i < 7; ++i) {
                // t goes from 0 at the body to 1 near the wrist. The roots climb from (14, -10) to
                // (58, -48) while the angle turns from 100 to 60 degrees, so the feathers swing
                // from slightly inwards to outwards.
                const double t = i / 6.0;
                const QPointF root(14 + 44 * t, -10 - 38 * t);
                const QPainterPath fe = feather(w, root, 100 - 40 * t, 30 + 6 * t, 12);
                p.fillPath(fe,
                    linear(w(root.x(), root.y()), w(root.x() + 6, root.y() + 34),
                        {{0.0, shade(plume, 1.05)}, {1.0, shade(edge, 0.85)}}));
                ink(p, fe, w.len(0.5), outline);
            }
            for (int i = 0; i < 6; ++i) {
                // The angles fan from 28 degrees above the horizontal to 32 below it, and the
                // lengths shrink from 62 to 48. Later feathers overlap earlier ones.
                const double t = i / 5.0;
                const QPointF root(60 + 4 * t, -54 + 6 * t);
                const QPainterPath fe = feather(w, root, -28 + 60 * t, 62 - 14 * t, 11);
                p.fillPath(fe,
                    linear(w(root.x(), root.y()), w(root.x() + 60, root.y()), {{0.0, plume}, {1.0, shade(edge, 1.1)}}));
                ink(p, fe, w.len(0.5), outline);
            }
            // The arm of the wing with its coverts on top.
            QPainterPath arm;
            // Painted after the flight feathers so that it hides their roots.
            arm.moveTo(w(2, -18));
            arm.cubicTo(w(20, -44), w(46, -66), w(70, -62));
            arm.quadTo(w(76, -56), w(66, -46));
            arm.cubicTo(w(48, -34), w(28, -14), w(10, 6));
            arm.closeSubpath();
            p.fillPath(arm, linear(w(2, -18), w(70, -60), {{0.0, shade(plume, 0.9)}, {1.0, shade(plume, 1.25)}}));
            ink(p, arm, w.len(0.6), outline);
            p.setBrush(shade(plume, 1.15));
            for (int i = 0; i < 6; ++i) {
                const double t = i / 5.0;
                const QPointF c = w(18 + 44 * t, -26 - 30 * t + 8);
                p.drawEllipse(c, w.len(5), w.len(3.2));
            }
        }
        QPainterPath tail;
        for (int i = -2; i <= 2; ++i) {
            tail.addPath(feather(f, QPointF(i * 3.0, 10), 90 + i * 14, 44, 12));
        }
        // The winding rule must be set before simplified, which merges by the path's fill rule;
        // with odd-even the overlapping feathers would cut holes in one another. The crest further
        // down does the same.
        tail.setFillRule(Qt::WindingFill);
        const QPainterPath t = tail.simplified();
        // vertical works in scene coordinates, so the local heights go through f first.
        p.fillPath(t, vertical(f(0, 10).y(), f(0, 56).y(), {{0.0, plume}, {1.0, edge}}));
        ink(p, t, f.len(0.6), outline);
    }

    // Body: perched upright with wings folded, or hanging in the air between the wings.
    QPainterPath torso;
    // In the air the torso is short and symmetrical, the tail having been drawn separately.
    // Perched, it leans and tapers to a point at y 46, as no separate tail is drawn.
    if (!spread) {
        torso.moveTo(f(0, -46));
        torso.cubicTo(f(24, -44), f(30, -6), f(16, 24));
        torso.lineTo(f(22, 46));
        torso.lineTo(f(-6, 30));
        torso.cubicTo(f(-26, 10), f(-24, -40), f(0, -46));
    } else {
        torso.moveTo(f(0, -36));
        torso.cubicTo(f(20, -34), f(22, 4), f(10, 16));
        torso.quadTo(f(0, 22), f(-10, 16));
        torso.cubicTo(f(-22, 4), f(-20, -34), f(0, -36));
    }
    torso.closeSubpath();
    p.fillPath(torso, litFrom(f, -20, -40, 20, 20, plume, 1.3, 0.7));
    ink(p, torso, f.len(0.6), outline);
    // Breast feathers.
    p.setPen(QPen(alpha(edge, 150), f.len(0.6)));
    p.setBrush(Qt::NoBrush);
    // Four rows of three short arcs, 9 units apart down and 7 across; perched, they shift 2 units
    // forward.
    for (int r = 0; r < 4; ++r)
        for (int k = -1; k <= 1; ++k)
            p.drawArc(QRectF(f(k * 7 - 4 + (spread ? 0 : 2), -24 + r * 9), f(k * 7 + 4 + (spread ? 0 : 2), -18 + r * 9))
                          .normalized(),
                200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    if (!spread) {
        QPainterPath wing;
        wing.moveTo(f(-4, -30));
        wing.cubicTo(f(22, -26), f(28, 10), f(26, 48));
        wing.lineTo(f(18, 40));
        wing.cubicTo(f(6, 28), f(-8, 0), f(-4, -30));
        wing.closeSubpath();
        p.fillPath(wing, litFrom(f, -4, -30, 26, 48, edge, 1.1, 0.6));
        ink(p, wing, f.len(0.6), outline);
        p.setPen(QPen(alpha(plume, 200), f.len(0.8)));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 4; ++i)
            p.drawLine(f(6 + i * 4, -6 + i * 10), f(20 + i * 1.5, 22 + i * 6));
        p.setPen(Qt::NoPen);
        // Talons on the rock.
        p.setPen(QPen(QColor(120, 100, 70), f.len(1.6), Qt::SolidLine, Qt::RoundCap));
        for (double tx : {-2.0, 8.0})
            p.drawLine(f(tx, 28), f(tx - 2, 36));
        p.setPen(Qt::NoPen);
    }

    // Head with a swept-back crest.
    const double hy = spread ? -46 : -56;
    const double hx = spread ? 0 : 4;
    QPainterPath crest;
    // Angles 200, 190 and 180 point backwards, the first two slightly upwards; the head, filled
    // afterwards, covers the roots.
    for (int i = 0; i < 3; ++i)
        crest.addPath(feather(f, QPointF(hx - 4, hy - 4 + i * 3), 200 - i * 10, 26 + i * 3, 7));
    crest.setFillRule(Qt::WindingFill);
    p.fillPath(crest.simplified(), edge);
    ink(p, crest.simplified(), f.len(0.5), outline);
    const QPainterPath head = ellipse(f, hx, hy, 12, 11);
    p.fillPath(head, litFrom(f, hx - 12, hy - 11, hx + 12, hy + 11, plume, 1.4, 0.8));
    ink(p, head, f.len(0.6), outline);
    QPainterPath upper;
    upper.moveTo(f(hx + 9, hy - 4));
    upper.quadTo(f(hx + 24, hy - 2), f(hx + 28, hy + 6));
    upper.quadTo(f(hx + 20, hy + 1), f(hx + 9, hy + 2));
    upper.closeSubpath();
    p.fillPath(upper, litFrom(f, hx + 9, hy - 4, hx + 28, hy + 6, beak, 1.2, 0.75));
    ink(p, upper, f.len(0.5), outline);
    if (!calm) {
        // Beak wide open in a scream, the eye blazing.
        QPainterPath lower;
        lower.moveTo(f(hx + 9, hy + 4));
        lower.quadTo(f(hx + 20, hy + 10), f(hx + 24, hy + 16));
        lower.quadTo(f(hx + 14, hy + 12), f(hx + 8, hy + 8));
        lower.closeSubpath();
        p.fillPath(lower, shade(beak, 0.8));
        ink(p, lower, f.len(0.5), outline);
        glow(p, f(hx + 4, hy - 3), f.len(8), eyeCol, 0.8);
        p.setBrush(eyeCol);
        p.drawEllipse(f(hx + 4, hy - 3), f.len(2.8), f.len(2.6));
        p.setBrush(QColor(20, 16, 20));
        p.drawEllipse(f(hx + 4.6, hy - 3), f.len(1.1), f.len(1.9));
        // A brow drawn down in anger.
        p.setPen(QPen(QColor(24, 20, 36), f.len(1.4), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(f(hx - 1, hy - 8), f(hx + 9, hy - 5));
        p.setPen(Qt::NoPen);
    } else {
        p.setPen(QPen(QColor(230, 200, 120), f.len(1.2), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(f(hx + 1, hy - 5), f(hx + 7, hy - 1)).normalized(), 180 * 16, 180 * 16);
        p.setPen(Qt::NoPen);
    }
    p.restore();
}

// thawed decides the collar of shards, the arms, the face, the strength of the frost and the light
// on the crown; hair, robe and crown keep their shapes. From back to front come shards, hair,
// robe, arms, face and crown.
void iceWitch(QPainter& p, QPointF feet, double h, bool thawed)
{
    const Frame f{feet, h / 100.0, 1};
    const QColor robe(74, 62, 132), trim(150, 150, 204), hair(128, 124, 164), skin(184, 178, 198), crown(176, 186, 222),
        outline(16, 12, 30, 170);
    p.save();
    p.setPen(Qt::NoPen);
    shadowBlob(p, f(0, 0), f.len(38), f.len(4), 130);

    // A collar of ice shards fanning behind her shoulders.
    if (!thawed) {
        for (int i = 0; i < 9; ++i) {
            // Runs from -150 to -30 degrees in steps of 15, centred on straight up at -90. i % 3
            // cycles the lengths through 20, 25 and 30 for a jagged edge.
            const double a = -150 + i * 15.0;
            const QPainterPath shard = feather(f, QPointF(0, -76), a, 20 + (i % 3) * 5, 5);
            p.fillPath(shard, alpha(crown, 120));
            ink(p, shard, f.len(0.3), alpha(trim, 160));
        }
    }

    // Long hair streaming behind her in the cold wind.
    QPainterPath back;
    back.moveTo(f(-6, -88));
    back.cubicTo(f(-18, -80), f(-20, -56), f(-30, -38));
    back.quadTo(f(-24, -38), f(-20, -42));
    back.quadTo(f(-22, -30), f(-28, -22));
    back.cubicTo(f(-12, -30), f(-4, -50), f(2, -66));
    back.cubicTo(f(6, -74), f(8, -82), f(6, -88));
    back.closeSubpath();
    p.fillPath(back, litFrom(f, -40, -88, 8, -18, hair, 1.1, 0.55));
    ink(p, back, f.len(0.5), outline);
    p.setPen(QPen(alpha(shade(hair, 1.25), 140), f.len(0.5)));
    p.setBrush(Qt::NoBrush);
    p.drawLine(f(-8, -80), f(-22, -44));
    p.drawLine(f(-4, -76), f(-16, -36));
    p.setPen(Qt::NoPen);

    // Robe flaring into a trailing hem.
    QPainterPath gown;
    // The hem reaches 28 units to the left but 48 to the right, where it trails along the ground.
    gown.moveTo(f(-6, -76));
    gown.lineTo(f(6, -76));
    gown.cubicTo(f(10, -50), f(16, -22), f(30, 0));
    gown.quadTo(f(40, 2), f(48, -1));
    gown.quadTo(f(10, 5), f(-28, 0));
    gown.cubicTo(f(-16, -22), f(-10, -50), f(-6, -76));
    gown.closeSubpath();
    p.fillPath(gown, litFrom(f, -26, -76, 40, 0, robe, 1.3, 0.55));
    ink(p, gown, f.len(0.6), outline);
    p.save();
    // The clip cuts the frost and fold lines at the robe's outline. It sits in a save of its own,
    // since sleeves, face and crown extend beyond the robe and would be cut off too.
    p.setClipPath(gown);
    // Frost patterns climbing up from the hem.
    p.setPen(QPen(alpha(trim, thawed ? 70 : 150), f.len(0.5)));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 9; ++i) {
        const double x = -24 + i * 8;
        p.drawLine(f(x, 0), f(x + 2, -10 - (i % 3) * 4));
        p.drawLine(f(x + 2, -6), f(x + 5, -9));
        p.drawLine(f(x + 1, -4), f(x - 2, -7));
    }
    p.setPen(QPen(alpha(trim, 140), f.len(0.9), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(f(-1, -62), f(-10, -2));
    p.drawLine(f(4, -58), f(20, -1));
    p.restore();
    p.setPen(QPen(trim, f.len(1.6)));
    p.drawLine(f(-6, -76), f(6, -76));
    p.setPen(Qt::NoPen);

    QPainterPath sleeve;
    if (thawed) {
        // Hands folded at her breast.
        sleeve.moveTo(f(-6, -72));
        sleeve.cubicTo(f(-12, -62), f(-8, -54), f(2, -54));
        sleeve.lineTo(f(6, -58));
        sleeve.cubicTo(f(0, -62), f(0, -68), f(4, -72));
        sleeve.closeSubpath();
        p.fillPath(sleeve, shade(robe, 0.85));
        ink(p, sleeve, f.len(0.5), outline);
        p.setBrush(skin);
        p.drawEllipse(f(5, -57), f.len(3.2), f.len(2.8));
    } else {
        // One arm raised, snow spiralling from her hand.
        sleeve.moveTo(f(4, -72));
        sleeve.cubicTo(f(14, -78), f(22, -90), f(26, -102));
        sleeve.lineTo(f(34, -98));
        sleeve.cubicTo(f(28, -86), f(20, -70), f(6, -64));
        sleeve.closeSubpath();
        p.fillPath(sleeve, litFrom(f, 4, -100, 32, -64, robe, 1.25, 0.7));
        ink(p, sleeve, f.len(0.5), outline);
        p.setBrush(skin);
        p.drawEllipse(f(29, -104), f.len(3), f.len(3.4));
        glow(p, f(30, -108), f.len(18), QColor(140, 150, 230), 0.6);
        for (int i = 0; i < 26; ++i) {
            // A spiral without random numbers: the radius grows from 3 to 25.5 over a little more
            // than two turns, flattened to 0.7 in height. The alpha falls by 6 a dot, from 220 to
            // 70, so it stays in range for these 26 dots; more than 37 would take it below 0.
            const double a = i * 0.55, r = 3 + i * 0.9;
            const QPointF at = f(30 + std::cos(a) * r, -108 + std::sin(a) * r * 0.7);
            p.setBrush(QColor(210, 214, 240, 220 - i * 6));
            p.drawEllipse(at, f.len(0.9), f.len(0.9));
        }
        QPainterPath other;
        other.moveTo(f(-6, -72));
        other.cubicTo(f(-14, -62), f(-20, -50), f(-24, -40));
        other.lineTo(f(-17, -37));
        other.cubicTo(f(-12, -48), f(-6, -58), f(-2, -66));
        other.closeSubpath();
        p.fillPath(other, shade(robe, 0.8));
        ink(p, other, f.len(0.5), outline);
        p.setBrush(skin);
        p.drawEllipse(f(-21, -37), f.len(2.8), f.len(3));
    }

    // Face, fringe, crown of ice.
    const QPainterPath face = ellipse(f, 1, -84, 6.5, 7.5);
    p.fillPath(face, litFrom(f, -5, -92, 7, -77, skin, 1.05, 0.8));
    ink(p, face, f.len(0.4), outline);
    QPainterPath fringe;
    fringe.moveTo(f(-7, -84));
    fringe.cubicTo(f(-8, -96), f(8, -96), f(8, -86));
    fringe.quadTo(f(2, -91), f(-3, -88));
    fringe.quadTo(f(-5, -86), f(-7, -84));
    p.fillPath(fringe, hair);
    p.setBrush(Qt::NoBrush);
    if (thawed) {
        p.setPen(QPen(QColor(70, 60, 96), f.len(0.7), Qt::SolidLine, Qt::RoundCap));
        // The lid is a lower half ellipse and the mouth a U from 200 to 340 degrees; the other
        // branch uses level or nearly level strokes for both.
        p.drawArc(QRectF(f(1.5, -86), f(5.5, -83)).normalized(), 180 * 16, 180 * 16);
        p.drawArc(QRectF(f(1, -81), f(5, -79)).normalized(), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 196, 160));
        p.drawEllipse(f(4.5, -80.5), f.len(0.8), f.len(1.3));
        p.setBrush(QColor(210, 150, 150, 90));
        p.drawEllipse(f(5, -81.5), f.len(2), f.len(1.2));
    } else {
        // Eyes lowered, lips pressed shut.
        p.setPen(QPen(QColor(50, 46, 90), f.len(0.8), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(f(1.5, -85), f(5.5, -84.3));
        p.drawLine(f(2, -80), f(4.5, -80));
        p.setPen(Qt::NoPen);
    }
    QPainterPath spikes;
    const double heights[] = {5, 9, 14, 9, 5};
    for (int i = 0; i < 5; ++i) {
        // Spikes are 3.2 wide and 3.2 apart, so their bases just touch and form one band;
        // overlapping ones would cut holes under the default odd-even rule. The middle one is
        // tallest, its tip at -107, the height where the gradient below starts.
        const double x = -6 + i * 3.2;
        spikes.moveTo(f(x - 1.6, -93));
        spikes.lineTo(f(x, -93 - heights[i]));
        spikes.lineTo(f(x + 1.6, -93));
        spikes.closeSubpath();
    }
    p.fillPath(spikes, linear(f(-6, -107), f(8, -93), {{0.0, crown}, {1.0, shade(crown, 0.6)}}));
    ink(p, spikes, f.len(0.3), outline);
    if (!thawed)
        glow(p, f(1, -100), f.len(12), QColor(140, 150, 220), 0.4);
    p.restore();
}

// Guarding, kneeling and resting poses share the torso and helmet; kneeling lowers them, and the
// pose picks the legs, the sword arm and the place of the sword. The lights differ too: the eyes
// are red only when guarding, and the window glows more weakly then.
void clockKnight(QPainter& p, QPointF feet, double h, KnightPose pose, int facing)
{
    const Frame f{feet, h / 100.0, facing};
    const bool kneeling = pose == KnightPose::Kneeling;
    const QColor brass(138, 104, 58), copper(122, 74, 50), iron(80, 78, 84);
    const QColor eye = pose == KnightPose::Guarding ? QColor(230, 60, 50) : QColor(240, 180, 90);
    const QColor outline(16, 10, 8, 180);
    p.save();
    p.setPen(Qt::NoPen);
    shadowBlob(p, f(0, 0), f.len(42), f.len(5), 150);

    auto plate = [&](const QPainterPath& shape, const QColor& c) {
        const QRectF b = shape.boundingRect();
        p.fillPath(
            shape, linear(b.topLeft(), b.bottomRight(), {{0.0, shade(c, 1.35)}, {0.45, c}, {1.0, shade(c, 0.5)}}));
        ink(p, shape, f.len(0.5), outline);
    };
    auto limb = [&](double x0, double y0, double x1, double y1, double r, const QColor& c) {
        plate(capsule(f(x0, y0), f(x1, y1), f.len(r)), c);
    };
    auto rivets = [&](std::initializer_list<QPointF> at) {
        p.setBrush(shade(brass, 1.35));
        for (const QPointF& r : at)
            p.drawEllipse(f(r.x(), r.y()), f.len(0.9), f.len(0.9));
    };
    auto box = [&](double x0, double y0, double x1, double y1, double r) {
        QPainterPath b;
        b.addRoundedRect(QRectF(f(x0, y0), f(x1, y1)).normalized(), f.len(r), f.len(r));
        return b;
    };

    // Everything above the hips sits lower when he kneels.
    const double drop = kneeling ? 12 : 0;
    if (kneeling) {
        // The far leg comes first so that the brighter near one can overlap it; the knee gears go
        // on last to cover the joints between thigh and shin.
        limb(-4, -26, -8, -6, 6, shade(iron, 0.8));  // far thigh down to the knee on the floor
        limb(-8, -6, -28, -5, 5, shade(iron, 0.75)); // shin lying back along the floor
        plate(box(-36, -9, -26, 0, 2), shade(iron, 0.7));
        limb(6, -26, 24, -27, 6.5, iron);             // near thigh forward
        limb(24, -27, 24, -6, 5.5, shade(iron, 0.9)); // shin down to the planted foot
        plate(box(16, -6, 34, 0, 2), shade(iron, 0.8));
        gear(p, f(24, -27), f.len(4), 8, brass, 0.3);
        gear(p, f(-8, -6), f.len(3.6), 8, brass, 0.6);
    } else {
        for (int side : {-1, 1}) {
            const QColor c = side < 0 ? shade(iron, 0.85) : iron;
            limb(8 * side, -38, 9 * side, -20, 6, c);
            limb(9 * side, -20, 9 * side, -5, 5.5, shade(c, 0.9));
            // Not mirrored by side: both feet run from 8 behind the ankle to 9 ahead of it, so
            // they point the same way.
            plate(box(9 * side - 8, -6, 9 * side + 9, 0, 2), shade(c, 0.8));
            gear(p, f(9 * side, -20), f.len(4), 8, brass, 0.3 * side);
        }
    }

    // The wind-up key sticks out of his back.
    p.setBrush(shade(brass, 0.8));
    p.drawRect(QRectF(f(-26, -72 + drop), f(-19, -68 + drop)).normalized());
    QPainterPath key;
    key.addEllipse(f(-32, -76 + drop), f.len(6), f.len(4));
    key.addEllipse(f(-32, -64 + drop), f.len(6), f.len(4));
    key.setFillRule(Qt::WindingFill);
    plate(key.simplified(), brass);

    // Far arm behind the body.
    limb(-22, -76 + drop, -28, -56 + drop, 4.5, shade(iron, 0.8));
    limb(-28, -56 + drop, kneeling ? -20 : -27, kneeling ? -40 + drop : -40 + drop, 4, shade(iron, 0.75));

    // Barrel torso with a window onto the works.
    QPainterPath torso;
    torso.moveTo(f(-20, -84 + drop));
    torso.quadTo(f(0, -90 + drop), f(20, -84 + drop));
    torso.lineTo(f(16, -38 + drop));
    torso.quadTo(f(0, -34 + drop), f(-16, -38 + drop));
    torso.closeSubpath();
    plate(torso, brass);
    p.setPen(QPen(alpha(shade(brass, 0.55), 200), f.len(0.6)));
    for (double y : {-74.0, -50.0})
        p.drawLine(f(-18, y + drop), f(18, y + drop));
    p.setPen(Qt::NoPen);
    // The window is built up in layers: dark hole, two gears, light, rim. The small gear can reach
    // 9.3 units from the centre, just past the opening's 9, and the rim, from 8.4 to 9.6, covers
    // that.
    p.fillPath(ellipse(f, 0, -62 + drop, 9, 9), QColor(36, 30, 28));
    gear(p, f(-2, -64 + drop), f.len(6), 10, shade(brass, 1.1), kneeling ? 0.5 : 0.0);
    gear(p, f(4, -58 + drop), f.len(3.6), 8, copper, 0.2);
    glow(p, f(0, -62 + drop), f.len(11), pose == KnightPose::Guarding ? QColor(150, 100, 60) : QColor(230, 180, 90),
        pose == KnightPose::Guarding ? 0.35 : 0.65);
    p.setPen(QPen(shade(brass, 1.25), f.len(1.2)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(f(0, -62 + drop), f.len(9), f.len(9));
    p.setPen(Qt::NoPen);
    rivets({{-15, -80 + drop}, {15, -80 + drop}, {-13, -44 + drop}, {13, -44 + drop}});
    plate(box(-18, -42 + drop, 18, -35 + drop, 2), copper);

    for (int side : {-1, 1}) {
        QPainterPath pad;
        pad.moveTo(f(side * 12, -88 + drop));
        pad.quadTo(f(side * 30, -93 + drop), f(side * 32, -76 + drop));
        pad.lineTo(f(side * 16, -73 + drop));
        pad.closeSubpath();
        plate(pad, copper);
    }

    // Near arm and the sword: raised at the intruder, laid down, or resting point-down.
    QPointF hand;
    // Only the guarding hand, at y -60, passes the test below -50 that raises the elbow to -66.
    // Both limb calls repeat that expression, because the upper arm must end where the forearm
    // starts.
    if (pose == KnightPose::Guarding)
        hand = QPointF(34, -60);
    else if (kneeling)
        hand = QPointF(26, -42 + drop);
    else
        hand = QPointF(26, -46);
    limb(22, -78 + drop, 30, hand.y() < -50 ? -66 : -58 + drop, 4.8, iron);
    limb(30, hand.y() < -50 ? -66 : -58 + drop, hand.x(), hand.y(), 4.3, shade(iron, 0.95));

    // The sword is drawn along positive x with its grip round the origin, in a painter transform
    // of its own. Its sizes use len and not the frame's mapping, since the translation already
    // places it.
    p.save();
    const double L = f.len(pose == KnightPose::Guarding ? 72 : 56);
    QPolygonF blade;
    blade << QPointF(f.len(4), -f.len(2)) << QPointF(L, -f.len(1.2)) << QPointF(L + f.len(6), 0)
          << QPointF(L, f.len(1.2)) << QPointF(f.len(4), f.len(2));
    if (kneeling) {
        // Laid flat along the ground, away from the hand, so the hand's ellipse further down is
        // left out for this pose.
        p.translate(f(2, -1.5));
        p.scale(facing, 1);
    } else {
        p.translate(f(hand.x(), hand.y()));
        // Mirroring is set before the rotation, so a point is rotated first and then mirrored, and
        // the blade leans the right way for either facing. -30 degrees points it up and ahead, 84
        // nearly straight down.
        p.scale(facing, 1);
        p.rotate(pose == KnightPose::Guarding ? -30 : 84);
    }
    p.setBrush(linear(QPointF(0, -f.len(2)), QPointF(0, f.len(2)), {{0.0, shade(iron, 1.7)}, {1.0, shade(iron, 0.9)}}));
    p.setPen(QPen(outline, f.len(0.4)));
    p.drawPolygon(blade);
    p.setPen(Qt::NoPen);
    Rng rng(4);
    for (int i = 0; i < 8; ++i) {
        p.setBrush(QColor(120, 66, 40, 150));
        p.drawEllipse(QPointF(rng.uni(f.len(10), L), rng.uni(-f.len(1), f.len(1))), f.len(1.4), f.len(0.8));
    }
    p.setBrush(brass);
    p.drawRect(QRectF(f.len(1), -f.len(6), f.len(3), f.len(12)));
    p.drawRect(QRectF(-f.len(8), -f.len(1.4), f.len(9), f.len(2.8)));
    p.restore();
    // Painted after the inner restore, back in figure coordinates, so that the hand covers the
    // grip.
    p.setBrush(shade(iron, 1.15));
    if (!kneeling)
        p.drawEllipse(f(hand.x(), hand.y()), f.len(4.8), f.len(4.8));

    // Helmet: a rounded bucket with a visor slit; bowed when he kneels.
    const double bow = kneeling ? 5 : 0;
    // Bowing moves the head 5 forwards and 5 down on top of drop: hx is 5 and hy 17 when he
    // kneels. hy already contains drop, so helmet coordinates use it alone.
    const double hx = bow, hy = drop + bow;
    QPainterPath helm;
    helm.moveTo(f(-12 + hx, -88 + hy));
    helm.lineTo(f(-12 + hx, -104 + hy));
    helm.quadTo(f(hx, -116 + hy), f(12 + hx, -104 + hy));
    helm.lineTo(f(12 + hx, -88 + hy));
    helm.quadTo(f(hx, -85 + hy), f(-12 + hx, -88 + hy));
    helm.closeSubpath();
    plate(helm, shade(brass, 1.05));
    plate(ellipse(f, hx - 12, -106 + hy, 2, 6), copper);
    p.setBrush(QColor(24, 20, 20));
    p.drawRoundedRect(QRectF(f(-8 + hx, -101 + hy), f(11 + hx, -97 + hy)).normalized(), f.len(1), f.len(1));
    for (double ex : {-2.0, 6.0}) {
        glow(p, f(ex + hx, -99 + hy), f.len(kneeling ? 5 : 7), eye, kneeling ? 0.5 : 0.8);
        p.setBrush(eye);
        p.drawEllipse(f(ex + hx, -99 + hy), f.len(1.6), f.len(1.2));
    }
    rivets({{-10 + hx, -92 + hy}, {10 + hx, -92 + hy}});
    p.restore();
}

// seat is the origin at y 0; the throne rises to -140, and both throne and cloak go 30 or more
// units below it, so h sets the scale and not the full height. Layers run from aura and throne
// through cloak, wisps, collar, hood and crown to the hands.
void shadowKing(QPainter& p, QPointF seat, double h)
{
    const Frame f{seat, h / 100.0, 1};
    const QColor cloak(30, 22, 42), rim(112, 70, 150), crown(128, 106, 60), eyes(206, 170, 240);
    p.save();
    p.setPen(Qt::NoPen);

    // Aura behind the throne.
    glow(p, f(0, -70), f.len(90), QColor(90, 40, 130), 0.55);

    // The throne: a tall black back with spires.
    QPainterPath throne;
    throne.moveTo(f(-44, 30));
    throne.lineTo(f(-44, -60));
    throne.lineTo(f(-36, -120));
    throne.lineTo(f(-28, -72));
    throne.lineTo(f(-14, -140));
    throne.lineTo(f(0, -96));
    throne.lineTo(f(14, -140));
    throne.lineTo(f(28, -72));
    throne.lineTo(f(36, -120));
    throne.lineTo(f(44, -60));
    throne.lineTo(f(44, 30));
    throne.closeSubpath();
    p.fillPath(throne, linear(f(-44, -140), f(44, 30), {{0.0, QColor(36, 30, 44)}, {1.0, QColor(12, 10, 16)}}));
    p.setPen(QPen(alpha(rim, 120), f.len(0.8)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(throne);
    p.setPen(Qt::NoPen);

    // The cloak spreads over the seat and down the steps.
    QPainterPath body;
    body.moveTo(f(-10, -78));
    body.cubicTo(f(-30, -74), f(-36, -40), f(-40, -10));
    body.cubicTo(f(-46, 10), f(-40, 24), f(-52, 34));
    body.lineTo(f(52, 34));
    body.cubicTo(f(40, 24), f(46, 10), f(40, -10));
    body.cubicTo(f(36, -40), f(30, -74), f(10, -78));
    body.closeSubpath();
    p.fillPath(body, vertical(f(0, -80).y(), f(0, 34).y(), {{0.0, shade(cloak, 1.25)}, {1.0, shade(cloak, 0.5)}}));
    ink(p, body, f.len(0.6), QColor(0, 0, 0, 200));
    // Heavy folds falling from the shoulders.
    p.save();
    // Keeps the folds inside the cloak. The clip is undone before the wisps, which spill over its
    // edge.
    p.setClipPath(body);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
        const double x = -24 + i * 8;
        p.setPen(QPen(QColor(0, 0, 0, 90), f.len(2.2), Qt::SolidLine, Qt::RoundCap));
        QPainterPath fold;
        // The growing factors 0.4, 0.8, 1.1 and 1.3 fan the folds out: the one with x = -24 starts
        // at -9.6 and ends at -31.2. The paler copy 2.2 units to the right, one line width over,
        // reads as the lit side of the fold.
        fold.moveTo(f(x * 0.4, -70));
        fold.cubicTo(f(x * 0.8, -40), f(x * 1.1, -10), f(x * 1.3, 34));
        p.drawPath(fold);
        p.setPen(QPen(alpha(rim, 40), f.len(0.8), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(fold.translated(f.len(2.2), 0));
    }
    p.restore();
    // Smoke-like wisps rising off the edges.
    Rng rng(55);
    for (int i = 0; i < 18; ++i) {
        const double side = rng.chance(0.5) ? -1 : 1;
        // Centres keep 26 to 46 units from the middle, so the wisps gather along both edges and
        // leave the front clear.
        const QPointF c = f(side * rng.uni(26, 46), rng.uni(-60, 20));
        p.setBrush(alpha(cloak, int(rng.uni(60, 140))));
        p.drawEllipse(c, f.len(rng.uni(3, 7)), f.len(rng.uni(5, 10)));
    }
    p.setPen(QPen(alpha(rim, 200), f.len(1.2), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath rimLine;
    // Repeats the cloak's upper edges, the right one in the opposite direction, and must change
    // with them. Coming after the wisps, it keeps the silhouette readable where they blur it.
    rimLine.moveTo(f(-10, -78));
    rimLine.cubicTo(f(-30, -74), f(-36, -40), f(-40, -10));
    rimLine.moveTo(f(10, -78));
    rimLine.cubicTo(f(30, -74), f(36, -40), f(40, -10));
    p.drawPath(rimLine);
    p.setPen(Qt::NoPen);

    // A high collar of black spikes behind the hood.
    QPainterPath collar;
    for (int i = 0; i < 7; ++i) {
        // From -160 to -22 degrees, spread almost evenly to both sides of straight up, with
        // lengths of 20 and 26 in turn. The hood, filled later, hides where the spikes meet.
        const double a = -160 + i * 23.0;
        collar.addPath(feather(f, QPointF(0, -76), a, 20 + (i % 2) * 6, 7));
    }
    collar.setFillRule(Qt::WindingFill);
    p.fillPath(collar.simplified(), shade(cloak, 0.8));
    ink(p, collar.simplified(), f.len(0.5), alpha(rim, 160));

    // Hood and the dark where a face should be.
    QPainterPath hood;
    hood.moveTo(f(-16, -74));
    hood.cubicTo(f(-20, -100), f(20, -100), f(16, -74));
    hood.quadTo(f(0, -68), f(-16, -74));
    p.fillPath(hood, shade(cloak, 1.2));
    // The dark oval and the two eyes are the whole face; the eyes glow on top of it, so it must
    // come first.
    p.fillPath(ellipse(f, 0, -82, 10, 10), QColor(8, 6, 12));
    for (double ex : {-4.0, 4.0}) {
        glow(p, f(ex, -83), f.len(5), eyes, 0.7);
        p.setBrush(eyes);
        p.drawEllipse(f(ex, -83), f.len(1.6), f.len(1.0));
    }
    // A crown too big for its wearer.
    QPainterPath c;
    c.moveTo(f(-15, -94));
    c.lineTo(f(-17, -110));
    c.lineTo(f(-9, -101));
    c.lineTo(f(0, -114));
    c.lineTo(f(9, -101));
    c.lineTo(f(17, -110));
    c.lineTo(f(15, -94));
    c.closeSubpath();
    p.fillPath(c, linear(f(-17, -114), f(17, -94), {{0.0, shade(crown, 1.3)}, {1.0, shade(crown, 0.6)}}));
    p.setBrush(QColor(150, 60, 90));
    p.drawEllipse(f(0, -100), f.len(1.6), f.len(1.6));

    // Long-fingered hands gripping the armrests.
    p.setPen(QPen(QColor(64, 52, 80), f.len(1.3), Qt::SolidLine, Qt::RoundCap));
    for (int side : {-1, 1}) {
        // k spreads the fingers: the roots are 1.6 apart and the tips 2.2, and side mirrors them.
        // The hand ovals follow to cover the roots.
        for (int k = 0; k < 4; ++k)
            p.drawLine(f(side * (28 + k * 1.6), -27), f(side * (29 + k * 2.2), -20 + (k % 2) * 1.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(58, 48, 74));
    p.drawEllipse(f(-30, -27), f.len(4), f.len(3));
    p.drawEllipse(f(30, -27), f.len(4), f.len(3));
    p.restore();
}

// Stacks the figure from the ground up, letting the parts overlap: boots up to -12, legs from -10
// to -34, tunic from -30 upwards, so no background shows between them. The wisps are painted
// before the body and stay behind him.
void shadowBoy(QPainter& p, QPointF feet, double h, int facing)
{
    const Frame f{feet, h / 100.0, facing};
    const QColor tunic(70, 58, 100), hair(34, 28, 40), skin(200, 160, 136);
    p.save();
    p.setPen(Qt::NoPen);
    shadowBlob(p, f(0, 0), f.len(22), f.len(5), 110);

    // The last wisps of shadow lifting off him.
    Rng rng(91);
    for (int i = 0; i < 12; ++i) {
        const QPointF c = f(rng.uni(-20, 20), rng.uni(-100, -20));
        p.setBrush(QColor(40, 30, 60, int(rng.uni(30, 90))));
        p.drawEllipse(c, f.len(rng.uni(2, 5)), f.len(rng.uni(4, 9)));
    }

    p.setBrush(QColor(44, 36, 40));
    p.drawRoundedRect(QRectF(f(-9, -12), f(-2, 0)).normalized(), f.len(2), f.len(2));
    p.drawRoundedRect(QRectF(f(2, -12), f(9, 0)).normalized(), f.len(2), f.len(2));
    p.setBrush(QColor(52, 44, 58));
    p.drawRect(QRectF(f(-8, -34), f(8, -10)).normalized());
    QPainterPath body;
    body.moveTo(f(-9, -64));
    body.lineTo(f(9, -64));
    body.quadTo(f(15, -44), f(14, -30));
    body.lineTo(f(-14, -30));
    body.quadTo(f(-15, -44), f(-9, -64));
    body.closeSubpath();
    p.fillPath(body, litFrom(f, -14, -64, 14, -30, tunic, 1.25, 0.7));
    // A scrap of the old cloak still round his shoulders.
    QPainterPath scrap;
    scrap.moveTo(f(-10, -64));
    scrap.quadTo(f(-20, -50), f(-22, -36));
    scrap.lineTo(f(-14, -42));
    scrap.lineTo(f(-8, -58));
    scrap.closeSubpath();
    p.fillPath(scrap, QColor(30, 22, 42));
    p.setPen(QPen(tunic, f.len(5), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(f(8, -60), f(14, -42));
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawEllipse(f(14, -40), f.len(3), f.len(3));

    p.fillPath(ellipse(f, 0, -76, 12, 12.5), hair);
    // The face is smaller than the hair oval and 3 units ahead of it, leaving hair visible at the
    // back; the tuft then covers the forehead.
    p.fillPath(ellipse(f, 3, -75, 9.5, 10), skin);
    QPainterPath tuft;
    tuft.moveTo(f(-12, -76));
    tuft.cubicTo(f(-14, -94), f(12, -96), f(13, -80));
    tuft.lineTo(f(8, -84));
    tuft.lineTo(f(4, -80));
    tuft.lineTo(f(0, -85));
    tuft.quadTo(f(-6, -80), f(-12, -76));
    p.fillPath(tuft, hair);
    p.setPen(QPen(QColor(40, 26, 24), f.len(1.2), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // 0 plus 180 is the upper half, an arched eye, where the calm fox and bird use the lower half.
    // The mouth below is the U-shaped arc from 200 to 340 degrees.
    p.drawArc(QRectF(f(5, -78), f(10, -74)).normalized(), 0, 180 * 16);
    p.drawArc(QRectF(f(4, -72), f(10, -68)).normalized(), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.restore();
}

} // namespace ds
