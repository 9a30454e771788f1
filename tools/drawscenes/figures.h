// The story's characters. Each is drawn in local units (a hundredth of its
// height) around the point where it stands or sits, so a scene only places
// and sizes it.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>

namespace ds {

// facing: 1 looks to the right, -1 to the left.
void mina(QPainter& p, QPointF feet, double h, int facing, bool withLantern);
void stoneGiant(QPainter& p, QPointF feet, double h, bool blooming);
void fox(QPainter& p, QPointF seat, double h, bool calm);
void stormBird(QPainter& p, QPointF body, double size, bool spread, bool calm);
void iceWitch(QPainter& p, QPointF feet, double h, bool thawed);
enum class KnightPose { Guarding, Kneeling, Festive };
void clockKnight(QPainter& p, QPointF feet, double h, KnightPose pose, int facing);
void shadowKing(QPainter& p, QPointF seat, double h);
void shadowBoy(QPainter& p, QPointF feet, double h, int facing);

} // namespace ds
