// Painting helpers shared by every scene: colours, skies, glows, landscape
// pieces and the finishing pass that gives the pictures their paper look.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <utility>

namespace ds {

// Scenes are drawn in world units on a square canvas, the shape of the game's scene area, so
// every picture shows as drawn, with nothing stretched. The file is large enough to stay sharp
// over the scene area of a 3840-pixel screen.
inline constexpr double W = 504.0;
inline constexpr double H = 504.0;
inline constexpr int FileSize = 1536;

// Deterministic random source: the same seed gives the same picture on every
// machine, so a rebuild never changes the committed JPEGs by accident.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : gen_(seed) {}
    double uni(double lo, double hi) { return lo + (hi - lo) * (double(gen_()) / 4294967296.0); }
    int below(int n) { return int(uni(0.0, double(n))); }
    bool chance(double p) { return uni(0.0, 1.0) < p; }

private:
    std::mt19937 gen_;
};

using Stops = std::initializer_list<std::pair<double, QColor>>;

QColor mix(const QColor& a, const QColor& b, double t);
QColor alpha(const QColor& c, int a);
QColor shade(const QColor& c, double factor); // <1 darker, >1 lighter
// A storybook outline round a shape.
void ink(QPainter& p, const QPainterPath& path, double width = 1.0, const QColor& col = QColor(18, 12, 20, 150));

// A fresh square image with a painter already set to world units.
struct Canvas {
    Canvas();
    QImage image;
    QPainter p;
};

// A closed outline through the given corners, in order.
QPainterPath polygon(std::initializer_list<QPointF> corners);

void fillVertical(QPainter& p, const QRectF& r, Stops stops);
void fillPath(QPainter& p, const QPainterPath& path, const QBrush& brush);
QLinearGradient vertical(double y0, double y1, Stops stops);
QLinearGradient linear(QPointF a, QPointF b, Stops stops);
QRadialGradient radial(QPointF c, double r, Stops stops);

// Soft round light, added with screen blending so it brightens without washing out.
void glow(QPainter& p, QPointF c, double r, const QColor& col, double strength = 1.0);
// Soft darkening blob, used for shadows on the ground.
void shadowBlob(QPainter& p, QPointF c, double rx, double ry, int strength);

// A ragged ridge line across the whole width, closed down to `bottom`.
QPainterPath ridge(Rng& rng, double baseY, double amp, double step, double bottom = H + 10);
// A smooth rolling hill line.
QPainterPath hills(Rng& rng, double baseY, double amp, int humps, double bottom = H + 10);

void stars(QPainter& p, Rng& rng, int n, const QRectF& area, const QColor& col);
void pine(QPainter& p, QPointF base, double h, const QColor& col);
void roundTree(QPainter& p, QPointF base, double h, const QColor& leaf, const QColor& trunk);
void cloud(QPainter& p, Rng& rng, QPointF c, double w, double h, const QColor& col);
void mistBand(QPainter& p, Rng& rng, double y, double h, const QColor& col, int blobs);
void streaks(
    QPainter& p, Rng& rng, int n, const QRectF& area, double len, double slant, const QColor& col, double width);
void snowfall(QPainter& p, Rng& rng, int n, const QRectF& area, const QColor& col);
void flower(QPainter& p, QPointF c, double r, const QColor& petal, const QColor& heart);
void petals(QPainter& p, Rng& rng, int n, const QRectF& area, const QColor& col);
void musicNote(QPainter& p, QPointF c, double s, const QColor& col, bool twin);
void lantern(QPainter& p, QPointF hook, double s, const QColor& light, double angle = 0.0, bool lit = true);
void bell(QPainter& p, QPointF top, double s, const QColor& metal, double swing = 0.0);
void gear(QPainter& p, QPointF c, double r, int teeth, const QColor& col, double turn = 0.0);
void lightning(QPainter& p, Rng& rng, QPointF from, QPointF to, const QColor& col);

// Finishing pass: keeps highlights moderate (cyan text must stay readable
// over any part of the picture), darkens the edges and adds paper grain.
void finish(QImage& img, std::uint32_t seed, double highlight = 0.60);

} // namespace ds
