// The two gauges: the one operation that changes them, their bars, and the end of a battle.
#include "battle/gauges.h"
#include "game/Run.h"

#include <QCoreApplication>
#include <cmath>

namespace olvenna {

namespace {

int16_t& slot(std::array<int16_t, 3>& gauge, int index)
{
    if (index < 0 || index >= int(gauge.size()))
        throw Failure(
            QCoreApplication::translate("Gauges", "subscript out of range: gauge slot %1 (0 to 2)").arg(index));
    return gauge[size_t(index)];
}

} // namespace

// At 0 or below this loads the next scene itself, so the call returns with another scene in place.
void Run::ChangeGauge(int16_t amount, int index, bool replace)
{
    int16_t& value = slot(gauge, index);
    // With replace there is no sum, so only an added amount can overflow; the throw then leaves
    // the slot unchanged.
    value = replace ? amount : add16(value, amount);
    if (value > 0) {
        if (value > 599)
            value = 600;
        DrawBar(index);
        return;
    }
    setTimer(BtlTime, false);
    showActions(false);
    ShowGauges(false);
    // The player's emptied gauge asks for badend; otherwise the name is the stage's number with an
    // underscore, so stage 3 asks for 3_ in the waiting mode.
    if (index == 0)
        LoadScene(QStringLiteral("badend"), ModeRestart);
    else
        LoadScene(QString::number(stageNo) + u'_', ModeWait);
}

void Run::DrawBar(int index)
{
    const int16_t value = slot(gauge, index);
    if (value <= 0)
        return;
    const QRectF frame = StrtesBak[size_t(index)].place;
    const float width = barWidth(float(frame.width()), value);
    if (!std::isfinite(width))
        throw Failure(
            QCoreApplication::translate("Gauges", "floating-point fault in the width of gauge %1").arg(index));
    // The left edge stays on the frame's and only the width follows the value: 150 of 600 covers a
    // quarter.
    Strtes[size_t(index)].place = QRectF(frame.x(), frame.y(), width, frame.height());
    view_.gaugesChanged();
}

void Run::ShowGauges(bool visible)
{
    for (size_t i = 0; i < Strtes.size(); ++i) {
        Strtes[i].visible = visible;
        StrtesBak[i].visible = visible;
    }
    view_.gaugesChanged();
}

} // namespace olvenna
