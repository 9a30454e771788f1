/*
 * Draws landscape pieces and props in world units on a square image, then grades the finished
 * pixels. Canvas supplies a painter scaled so that 504 units fill the 1536-pixel picture; finish
 * ignores that scale and works on raw pixels, so it belongs after the painting. The gradient and
 * colour helpers feed the fills of the larger pieces. Pieces that alter the pen, brush, transform
 * or blend mode do so between save and restore. Those that take an Rng advance the caller's
 * generator, so an added or removed draw changes what later pieces get from it.
 */
#include "brush.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ds {

namespace {
constexpr double Pi = 3.14159265358979323846;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// Smoothstep: the slope is zero at both ends, so neighbouring noise cells and the vignette join
// without visible edges. Input outside 0 to 1 is clamped; 0.25 gives 0.0625 * 2.5 = 0.156.
double smooth(double t)
{
    t = clamp01(t);
    return t * t * (3.0 - 2.0 * t);
}

template <typename G>
void setStops(G& g, Stops stops)
{
    for (const auto& [at, col] : stops)
        g.setColorAt(at, col);
}
} // namespace

QColor mix(const QColor& a, const QColor& b, double t)
{
    // The clamp rules out extrapolation: t at or below 0 gives a, at or above 1 gives b. Alpha is
    // blended like the colour channels, without premultiplying.
    t = clamp01(t);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t),
        float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Replaces the alpha of the colour instead of scaling it. Callers that want to fade an already
// translucent colour multiply by its alpha first, as streaks does.
QColor alpha(const QColor& c, int a)
{
    QColor r = c;
    r.setAlpha(std::clamp(a, 0, 255));
    return r;
}

QColor shade(const QColor& c, double factor)
{
    if (factor <= 1.0)
        return mix(QColor(0, 0, 0, c.alpha()), c, factor);
    // Lighten by scaling, so that dark colours stay dark; only a little white creeps in.
    auto up = [&](double v) { return clamp01(v * factor); };
    const QColor scaled
        = QColor::fromRgbF(float(up(c.redF())), float(up(c.greenF())), float(up(c.blueF())), c.alphaF());
    // The share of white is 15% of the excess over 1. With a factor of 1.5, a channel at 0.2
    // scales to 0.3, then 7.5% white brings it to about 0.35.
    return mix(scaled, QColor(255, 255, 255, c.alpha()), (factor - 1.0) * 0.15);
}

void ink(QPainter& p, const QPainterPath& path, double width, const QColor& col)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

Canvas::Canvas() : image(FileSize, FileSize, QImage::Format_RGB32)
{
    // A new QImage holds undefined pixels, so it is filled before painting. Its RGB32 format also
    // matters to finish, which reads the rows as QRgb.
    image.fill(Qt::black);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.scale(FileSize / W, FileSize / H);
    p.setPen(Qt::NoPen);
}

QLinearGradient vertical(double y0, double y1, Stops stops)
{
    QLinearGradient g(0, y0, 0, y1);
    setStops(g, stops);
    return g;
}

QLinearGradient linear(QPointF a, QPointF b, Stops stops)
{
    QLinearGradient g(a, b);
    setStops(g, stops);
    return g;
}

QRadialGradient radial(QPointF c, double r, Stops stops)
{
    QRadialGradient g(c, r);
    setStops(g, stops);
    return g;
}

QPainterPath polygon(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    // Reads the first corner unconditionally, so the list must hold at least one.
    path.moveTo(*corners.begin());
    for (auto corner = corners.begin() + 1; corner != corners.end(); ++corner)
        path.lineTo(*corner);
    path.closeSubpath();
    return path;
}

void fillVertical(QPainter& p, const QRectF& r, Stops stops) { p.fillRect(r, vertical(r.top(), r.bottom(), stops)); }

void fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush) { p.fillPath(path, brush); }

void glow(QPainter& p, QPointF c, double r, const QColor& col, double strength)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    // strength becomes the alpha at the centre, replacing whatever alpha col had. At 0.55 the
    // stops get 140, 77, 25 and 0, a quick fall followed by a long faint tail.
    const int a = int(std::clamp(strength, 0.0, 1.0) * 255);
    p.setBrush(radial(c, r,
        {{0.0, alpha(col, a)}, {0.35, alpha(col, a * 55 / 100)}, {0.7, alpha(col, a * 18 / 100)},
            {1.0, alpha(col, 0)}}));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r, r);
    p.restore();
}

void shadowBlob(QPainter& p, QPointF c, double rx, double ry, int strength)
{
    p.save();
    p.translate(c);
    // The radial gradient is round, so the blob is drawn as a circle of radius rx and squashed: rx
    // 22 and ry 5 give a vertical scale of 0.23. rx must not be 0. Unlike in glow, strength here
    // is an alpha from 0 to 255.
    p.scale(1.0, ry / rx);
    p.setBrush(radial(QPointF(0, 0), rx,
        {{0.0, QColor(0, 0, 0, strength)}, {0.6, QColor(0, 0, 0, strength / 2)}, {1.0, QColor(0, 0, 0, 0)}}));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, 0), rx, rx);
    p.restore();
}

// Walks left to right in random steps, h being the current height as a fraction of amp, and joins
// the points with curves. Both ends lie at least 20 units outside the canvas, so the closing sides
// stay out of sight. step must be positive, or x would not reach the far side.
QPainterPath ridge(Rng& rng, double baseY, double amp, double step, double bottom)
{
    QPainterPath path;
    path.moveTo(-20, bottom);
    double h = rng.uni(0.3, 0.8);
    double x = -20;
    path.lineTo(x, baseY - amp * h);
    while (x < W + 20) {
        const double dx = step * rng.uni(0.6, 1.4);
        // Reverting walk: peaks and valleys alternate without drifting off.
        h += rng.uni(-0.55, 0.55) + (0.55 - h) * 0.35;
        h = std::clamp(h, 0.0, 1.0);
        const double nx = x + dx;
        const double ny = baseY - amp * h;
        const QPointF prev = path.currentPosition();
        // The control point sits at or above the higher of the two ends, so each piece arches
        // upwards and the low points come out as notches.
        path.quadTo(
            QPointF((prev.x() + nx) / 2 + rng.uni(-dx, dx) * 0.2, std::min(prev.y(), ny) - rng.uni(0, amp * 0.08)),
            QPointF(nx, ny));
        x = nx;
    }
    path.lineTo(W + 20, bottom);
    path.closeSubpath();
    return path;
}

// Adds two sine waves and samples them at 81 points, 6.8 units apart. humps counts half waves
// across the canvas, and the second wave's unrelated frequency keeps the humps from looking alike.
// The height runs from 0.05 to 1.05 of amp, so a crest can pass baseY - amp slightly.
QPainterPath hills(Rng& rng, double baseY, double amp, int humps, double bottom)
{
    const double ph1 = rng.uni(0, 2 * Pi), ph2 = rng.uni(0, 2 * Pi);
    const double f2 = rng.uni(1.7, 2.6);
    QPainterPath path;
    path.moveTo(-20, bottom);
    for (int i = 0; i <= 80; ++i) {
        const double x = -20 + (W + 40) * i / 80.0;
        const double t = x / W * humps * Pi;
        const double y = baseY - amp * (0.55 + 0.35 * std::sin(t + ph1) + 0.15 * std::sin(t * f2 + ph2));
        path.lineTo(x, y);
    }
    path.lineTo(W + 20, bottom);
    path.closeSubpath();
    return path;
}

void stars(QPainter& p, Rng& rng, int n, const QRectF& area, const QColor& col)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const QPointF c(rng.uni(area.left(), area.right()), rng.uni(area.top(), area.bottom()));
        // Fainter towards the bottom of the area, as if the sky were hazier there.
        const double depth = (c.y() - area.top()) / std::max(1.0, area.height());
        // depth runs from 0 at the top to 1 at the bottom, where stars keep 40% of their
        // brightness. The max in its divisor avoids dividing by zero for an area without height.
        const int a = int(rng.uni(70, 200) * (1.0 - 0.6 * depth));
        const double r = rng.chance(0.1) ? rng.uni(1.1, 1.6) : rng.uni(0.4, 0.9);
        p.setBrush(alpha(col, a));
        p.drawEllipse(c, r, r);
        if (r > 1.1)
            glow(p, c, r * 5, col, 0.25);
    }
    p.restore();
}

void pine(QPainter& p, QPointF base, double h, const QColor& col)
{
    // Tiers of drooping branches, widening downwards, on a short trunk.
    const int tiers = h > 120 ? 7 : 5;
    const double w = h * 0.2, top = base.y() - h, crown = h * 0.84;
    QPolygonF right;
    right << QPointF(base.x(), top);
    // Only the right-hand outline is built, from the top down, with a branch tip and a notch per
    // tier. For h = 100 the first of five tiers reaches 7.5 units out and its notch returns to
    // 3.2. The last tier has no notch; the trunk's corners follow instead.
    for (int i = 1; i <= tiers; ++i) {
        const double t = i / double(tiers);
        const double y = top + crown * t;
        const double half = w * (0.22 + 0.78 * t);
        right << QPointF(base.x() + half, y + h * 0.015);
        if (i < tiers)
            right << QPointF(base.x() + half * 0.42, y - h * 0.02);
    }
    right << QPointF(base.x() + w * 0.08, top + crown) << QPointF(base.x() + w * 0.08, base.y());
    QPolygonF tree = right;
    // Mirrors the points about the trunk from the bottom up, which keeps the outline running in
    // one direction. Index 0 is the tip on the axis and would only be doubled.
    for (int i = int(right.size()) - 1; i >= 1; --i)
        tree << QPointF(2 * base.x() - right[i].x(), right[i].y());
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(linear(QPointF(base.x() - w, 0), QPointF(base.x() + w, 0),
        {{0.0, shade(col, 1.12)}, {0.5, col}, {1.0, shade(col, 0.82)}}));
    p.drawPolygon(tree);
    p.restore();
}

void roundTree(QPainter& p, QPointF base, double h, const QColor& leaf, const QColor& trunk)
{
    QPainterPath t;
    t.moveTo(base.x() - h * 0.05, base.y());
    t.quadTo(base.x() - h * 0.02, base.y() - h * 0.3, base.x() - h * 0.03, base.y() - h * 0.55);
    t.lineTo(base.x() + h * 0.03, base.y() - h * 0.55);
    t.quadTo(base.x() + h * 0.02, base.y() - h * 0.3, base.x() + h * 0.05, base.y());
    t.closeSubpath();
    p.fillPath(t, trunk);
    QPainterPath crown;
    const double r = h * 0.22;
    const QPointF c(base.x(), base.y() - h * 0.68);
    crown.addEllipse(c, r * 1.3, r);
    crown.addEllipse(c + QPointF(-r * 0.8, r * 0.3), r * 0.8, r * 0.7);
    crown.addEllipse(c + QPointF(r * 0.8, r * 0.35), r * 0.85, r * 0.7);
    crown.addEllipse(c + QPointF(0, -r * 0.6), r * 0.9, r * 0.75);
    // With the default odd-even rule the overlaps of the ellipses would be holes. simplified then
    // merges them by this rule, so it must be set first.
    crown.setFillRule(Qt::WindingFill);
    p.fillPath(crown.simplified(),
        linear(c + QPointF(-r, -r), c + QPointF(r, r), {{0.0, shade(leaf, 1.15)}, {1.0, shade(leaf, 0.7)}}));
}

void cloud(QPainter& p, Rng& rng, QPointF c, double w, double h, const QColor& col)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int puffs = 5 + rng.below(3);
    for (int i = 0; i < puffs; ++i) {
        const double t = (i + 0.5) / puffs;
        const double px = c.x() - w / 2 + w * t;
        const double bump = std::sin(t * Pi);
        // bump is near 0 at the ends and 1 in the middle, so the cloud swells towards its centre.
        // Of five puffs the outermost have a radius near 0.49 h and the middle one 0.8 h, before
        // the random factor.
        const double r = h * (0.35 + 0.45 * bump) * rng.uni(0.8, 1.15);
        path.addEllipse(QPointF(px, c.y() - r * 0.4 * bump), r * 1.2, r);
    }
    path.addRoundedRect(QRectF(c.x() - w / 2, c.y() - h * 0.2, w, h * 0.45), h * 0.2, h * 0.2);
    p.fillPath(
        path.simplified(), vertical(c.y() - h, c.y() + h * 0.3, {{0.0, shade(col, 1.12)}, {1.0, shade(col, 0.82)}}));
}

void mistBand(QPainter& p, Rng& rng, double y, double h, const QColor& col, int blobs)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < blobs; ++i) {
        const QPointF c(rng.uni(-40, W + 40), y + rng.uni(-h * 0.3, h * 0.3));
        const double rx = rng.uni(60, 150);
        const double ry = h * rng.uni(0.35, 0.6);
        p.save();
        p.translate(c);
        p.scale(1.0, ry / rx);
        p.setBrush(radial(QPointF(0, 0), rx, {{0.0, col}, {1.0, alpha(col, 0)}}));
        p.drawEllipse(QPointF(0, 0), rx, rx);
        p.restore();
    }
    p.restore();
}

void streaks(
    QPainter& p, Rng& rng, int n, const QRectF& area, double len, double slant, const QColor& col, double width)
{
    p.save();
    for (int i = 0; i < n; ++i) {
        const QPointF a(rng.uni(area.left(), area.right()), rng.uni(area.top(), area.bottom()));
        const double l = len * rng.uni(0.6, 1.3);
        p.setPen(QPen(alpha(col, int(col.alpha() * rng.uni(0.4, 1.0))), width, Qt::SolidLine, Qt::RoundCap));
        // slant is the sideways travel per unit of fall: 0.2 on a streak 10 long ends 2 to the
        // right. Only the start point is kept inside area.
        p.drawLine(a, a + QPointF(slant * l, l));
    }
    p.restore();
}

void snowfall(QPainter& p, Rng& rng, int n, const QRectF& area, const QColor& col)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const QPointF c(rng.uni(area.left(), area.right()), rng.uni(area.top(), area.bottom()));
        const double r = rng.uni(0.6, 2.2);
        p.setBrush(alpha(col, int(col.alpha() * rng.uni(0.35, 1.0))));
        p.drawEllipse(c, r, r);
    }
    p.restore();
}

void flower(QPainter& p, QPointF c, double r, const QColor& petal, const QColor& heart)
{
    p.save();
    p.translate(c);
    p.setPen(Qt::NoPen);
    p.setBrush(petal);
    for (int i = 0; i < 5; ++i) {
        p.save();
        // Petals sit 72 degrees apart. The size adds to the angle, 26 degrees for r = 2, so
        // flowers of different sizes do not line up.
        p.rotate(i * 72.0 + r * 13.0);
        p.drawEllipse(QPointF(0, -r * 0.55), r * 0.38, r * 0.55);
        p.restore();
    }
    p.setBrush(heart);
    p.drawEllipse(QPointF(0, 0), r * 0.3, r * 0.3);
    p.restore();
}

void petals(QPainter& p, Rng& rng, int n, const QRectF& area, const QColor& col)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        p.save();
        p.translate(rng.uni(area.left(), area.right()), rng.uni(area.top(), area.bottom()));
        p.rotate(rng.uni(0, 360));
        p.setBrush(alpha(col, int(col.alpha() * rng.uni(0.5, 1.0))));
        const double s = rng.uni(1.5, 3.2);
        p.drawEllipse(QPointF(0, 0), s, s * 0.55);
        p.restore();
    }
    p.restore();
}

void musicNote(QPainter& p, QPointF c, double s, const QColor& col, bool twin)
{
    p.save();
    p.translate(c);
    p.rotate(-12);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawEllipse(QPointF(0, 0), s * 0.42, s * 0.3);
    p.setPen(QPen(col, s * 0.12, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(s * 0.36, 0), QPointF(s * 0.36, -s * 1.3));
    if (twin) {
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(s * 0.95, s * 0.12), s * 0.42, s * 0.3);
        p.setPen(QPen(col, s * 0.12, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(s * 1.31, s * 0.12), QPointF(s * 1.31, -s * 1.18));
        p.setPen(QPen(col, s * 0.2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(s * 0.36, -s * 1.22), QPointF(s * 1.31, -s * 1.1));
    } else {
        QPainterPath flag;
        flag.moveTo(s * 0.36, -s * 1.3);
        flag.cubicTo(s * 0.5, -s * 0.9, s * 1.0, -s * 0.9, s * 0.8, -s * 0.4);
        p.setPen(QPen(col, s * 0.1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(flag);
    }
    p.restore();
}

// Hangs from hook: the parts are laid out downwards from there to 1.6 s, and angle, in degrees,
// swings them about that point. The glow comes first so that the frame stays dark in front of it.
// An unlit lantern gets no glow and a grey pane.
void lantern(QPainter& p, QPointF hook, double s, const QColor& light, double angle, bool lit)
{
    p.save();
    p.translate(hook);
    p.rotate(angle);
    const QColor frame(52, 38, 30);
    if (lit)
        glow(p, QPointF(0, s * 1.1), s * 3.2, light, 0.55);
    p.setPen(QPen(frame, s * 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(-s * 0.25, -s * 0.1, s * 0.5, s * 0.4), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    p.drawRoundedRect(QRectF(-s * 0.42, s * 0.1, s * 0.84, s * 0.22), s * 0.06, s * 0.06);
    const QRectF glass(-s * 0.34, s * 0.32, s * 0.68, s * 1.1);
    p.setBrush(lit ? QBrush(radial(glass.center(), s * 0.7, {{0.0, shade(light, 1.05)}, {1.0, shade(light, 0.7)}}))
                   : QBrush(QColor(40, 40, 48)));
    p.drawRoundedRect(glass, s * 0.12, s * 0.12);
    p.setBrush(frame);
    p.drawRect(QRectF(-s * 0.04, s * 0.32, s * 0.08, s * 1.1));
    p.drawRoundedRect(QRectF(-s * 0.42, s * 1.4, s * 0.84, s * 0.2), s * 0.05, s * 0.05);
    p.restore();
}

void bell(QPainter& p, QPointF top, double s, const QColor& metal, double swing)
{
    p.save();
    p.translate(top);
    p.rotate(swing);
    QPainterPath b;
    b.moveTo(-s * 0.18, 0);
    b.cubicTo(-s * 0.4, 0, -s * 0.42, s * 0.5, -s * 0.5, s * 0.85);
    b.quadTo(-s * 0.56, s * 1.0, -s * 0.62, s * 1.02);
    b.lineTo(s * 0.62, s * 1.02);
    b.quadTo(s * 0.56, s * 1.0, s * 0.5, s * 0.85);
    b.cubicTo(s * 0.42, s * 0.5, s * 0.4, 0, s * 0.18, 0);
    b.closeSubpath();
    p.fillPath(b,
        linear(QPointF(-s * 0.6, 0), QPointF(s * 0.6, 0),
            {{0.0, shade(metal, 0.55)}, {0.35, shade(metal, 1.25)}, {1.0, shade(metal, 0.5)}}));
    // fillPath ignores the pen, but this ellipse and the cap below use the current one. Canvas
    // leaves the pen off; a caller that has set one gets outlines here.
    p.setBrush(shade(metal, 0.6));
    p.drawEllipse(QPointF(0, s * 1.06), s * 0.12, s * 0.1);
    p.setBrush(shade(metal, 0.75));
    p.drawRoundedRect(QRectF(-s * 0.1, -s * 0.14, s * 0.2, s * 0.16), s * 0.05, s * 0.05);
    p.restore();
}

void gear(QPainter& p, QPointF c, double r, int teeth, const QColor& col, double turn)
{
    QPolygonF poly;
    const int steps = teeth * 4;
    for (int i = 0; i < steps; ++i) {
        const double a = (i / double(steps)) * 2 * Pi + turn;
        // Four points make a tooth: two on the outer radius, two at 0.8 of it. Eight teeth give 32
        // points, 11.25 degrees apart. turn is in radians.
        const double rr = (i % 4 == 0 || i % 4 == 1) ? r : r * 0.8;
        poly << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, r * 0.28, r * 0.28);
    p.fillPath(path.subtracted(hole),
        linear(c - QPointF(r, r), c + QPointF(r, r), {{0.0, shade(col, 1.2)}, {1.0, shade(col, 0.6)}}));
}

void lightning(QPainter& p, Rng& rng, QPointF from, QPointF to, const QColor& col)
{
    QPolygonF bolt;
    const int segs = 9;
    for (int i = 0; i <= segs; ++i) {
        const double t = i / double(segs);
        QPointF pt = from + (to - from) * t;
        // The ends stay exact; only inner points stray, more sideways than along y, which suits
        // bolts that run downwards.
        if (i > 0 && i < segs)
            pt += QPointF(rng.uni(-14, 14), rng.uni(-4, 4));
        bolt << pt;
    }
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(col, 70), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(bolt);
    p.setPen(QPen(col, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(bolt);
    // A short fork from the middle.
    const QPointF mid = bolt[segs / 2];
    QPolygonF fork;
    fork << mid << mid + QPointF(rng.uni(14, 26), rng.uni(16, 26)) << mid + QPointF(rng.uni(22, 36), rng.uni(40, 56));
    p.setPen(QPen(alpha(col, 200), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(fork);
    p.restore();
}

namespace {
// Smooth value noise on a coarse grid, for the paper's uneven wash.
class ValueNoise {
public:
    ValueNoise(Rng& rng, int gw, int gh) : gw_(gw), gh_(gh), v_(std::size_t(gw + 1) * std::size_t(gh + 1))
    {
        for (auto& x : v_)
            x = rng.uni(-1.0, 1.0);
    }
    double at(double u, double v) const // u, v in [0, 1]
    {
        const double x = u * gw_, y = v * gh_;
        // At u = 1 the cell index is held at gw_ - 1 and the fraction becomes 1, so the last node
        // is read and nothing beyond it. Further in, u = 0.6 on six cells gives cell 3 and a
        // fraction of 0.6, smoothed to 0.648.
        const int ix = std::clamp(int(x), 0, gw_ - 1), iy = std::clamp(int(y), 0, gh_ - 1);
        const double fx = smooth(x - ix), fy = smooth(y - iy);
        auto g = [&](int i, int j) { return v_[std::size_t(j) * std::size_t(gw_ + 1) + std::size_t(i)]; };
        const double top = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * fx;
        const double bot = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * fx;
        return top + (bot - top) * fy;
    }

private:
    int gw_, gh_;
    std::vector<double> v_;
};
} // namespace

// Compresses highlights, darkens the edges and adds grain, pixel by pixel in row order. The image
// must have 32-bit pixels and more than one row and column, since positions are divided by width
// and height less one. The noise grids take their values from rng first, and the grain continues
// the same sequence.
void finish(QImage& img, std::uint32_t seed, double highlight)
{
    Rng rng(seed);
    const ValueNoise coarse(rng, 6, 5), fine(rng, 40, 30);
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double u = x / double(w - 1), v = y / double(h - 1);
            double r = qRed(line[x]) / 255.0, g = qGreen(line[x]) / 255.0, b = qBlue(line[x]) / 255.0;

            // Highlights are compressed above the threshold instead of clipped.
            const double lum = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            if (lum > highlight) {
                // Keeps 30% of the excess: luminance 0.9 with a threshold of 0.6 becomes 0.69. The
                // three channels share one factor, which preserves the hue.
                const double target = highlight + (lum - highlight) * 0.3;
                const double k = target / lum;
                r *= k;
                g *= k;
                b *= k;
            }

            const double dx = (u - 0.5) * 1.9, dy = (v - 0.5) * 1.75;
            // Full brightness holds out to a distance of 0.55. The middle of the left edge, at
            // 0.95, keeps about 77% and a corner, at 1.29, about 58%.
            const double vig = 1.0 - 0.42 * smooth((std::sqrt(dx * dx + dy * dy) - 0.55) / 0.75);
            const double paper = 1.0 + 0.045 * coarse.at(u, v) + 0.03 * fine.at(u, v) + rng.uni(-0.018, 0.018);
            const double k = vig * paper;
            // The paper factor can exceed 1, hence the clamp; adding 0.5 rounds to the nearest
            // level.
            line[x] = qRgb(int(clamp01(r * k) * 255.0 + 0.5), int(clamp01(g * k) * 255.0 + 0.5),
                int(clamp01(b * k) * 255.0 + 0.5));
        }
    }
}

} // namespace ds
