// The two gauges: the one operation that changes them, their bars, and the end of a battle.
#include "battle/gauges.h"

#include "battle/Battle.h"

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

void Battle::ChangeGauge(int16_t amount, int index, bool replace)
{
    int16_t& value = slot(gauge_, index);
    // add16 throws before the assignment, so an overflow leaves the slot as it was. A sum above
    // 600 is cut back: 590 + 99 gives 689, stored as 600. One at or below 0 is kept: 20 - 29 stays
    // -9.
    value = replace ? amount : add16(value, amount);
    if (value > 0) {
        if (value > FullGauge)
            value = FullGauge;
        DrawBar(index);
        return;
    }
    // The attacks stop before the flow is told, so that no tick lands on a finished battle.
    setTimer(view_, BtlTime_, false);
    showActions(false);
    ShowGauges(false);
    // Slot 0 is the player's; an emptied slot 1 or 2 counts as won.
    if (index == 0)
        flow_.battleLost();
    else
        flow_.battleWon();
}

void Battle::DrawBar(int index)
{
    const int16_t value = slot(gauge_, index);
    // The bar keeps its last place; ChangeGauge hides an emptied gauge.
    if (value <= 0)
        return;
    // Slot 2 has no bar: its control does not exist.
    if (size_t(index) >= Strtes_.size())
        throw Failure(QCoreApplication::translate("Gauges", "gauge %1 has no bar (0 to 1)").arg(index));
    const QRectF frame = StrtesBak_[size_t(index)].place;
    // A frame 10 wide at value 300 gives 10 / 600 × 300 = 5.
    const float width = barWidth(float(frame.width()), value);
    if (!std::isfinite(width))
        throw Failure(
            QCoreApplication::translate("Gauges", "floating-point fault in the width of gauge %1").arg(index));
    Strtes_[size_t(index)].place = QRectF(frame.x(), frame.y(), width, frame.height());
    view_.gaugesChanged();
}

void Battle::ShowGauges(bool visible)
{
    for (size_t i = 0; i < Strtes_.size(); ++i) {
        Strtes_[i].visible = visible;
        StrtesBak_[i].visible = visible;
    }
    view_.gaugesChanged();
}

} // namespace olvenna
