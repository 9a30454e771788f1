#include "Run.h"

namespace olvenna {

Run::Run(RunSeams seams, View& view) : bgm(seams.audio), files(seams.memory), seams_(std::move(seams)), view_(view)
{
    // Where the layout puts the gauges' frames; each bar is put onto its frame when drawn.
    for (int i = 0; i < 2; ++i)
        StrtesBak[size_t(i)].place = QRectF(0.5, 5 + 2 * i, 9, 1);
}

void Run::setTimer(TimerState& timer, bool enabled)
{
    if (timer.enabled == enabled)
        return;
    timer.enabled = enabled;
    view_.timersChanged();
}

void Run::setInterval(TimerState& timer, int interval)
{
    if (timer.interval == interval)
        return;
    timer.interval = interval;
    view_.timersChanged();
}

void Run::showActions(bool visible)
{
    for (Control& action : Com)
        action.visible = visible;
    view_.buttonsChanged();
}

void Run::halt(const QString& message)
{
    // The report may run an event loop of its own: nothing may tick behind it.
    halted_ = true;
    for (TimerState* timer : {&BgmTim, &LblTim, &TaiTime, &BtlTime})
        timer->enabled = false;
    view_.timersChanged();
    view_.fatal(message);
}

} // namespace olvenna
