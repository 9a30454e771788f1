#pragma once
// What a run asks of whatever shows it: the window in the program, a recording fake in tests.
// The subsystems keep every value the player sees (captions, visibility, the picture, the bars,
// the timers); after changing some, one tells the view which kind changed, and the view reads
// them through the run's const accessors.
//
// The design's terse names, as the code keeps them:
//   Fom          the game's one window
//   Pic          the scene area, where the picture is painted beneath the rows and gauges
//   E            the hidden holder of the loaded picture (ScenePicture::E)
//   Lbl, lblBak  the eleven text rows and the shadows drawn just behind them
//   Strtes       a gauge's bar; StrtesBak its frame ("Bak": the partner drawn behind)
//   Com          the three action buttons; BtlStrCom the advance button; SetCom the settings
//   LblTim       the scroller's timer; TaiTime the wait before a battle; BtlTime the
//                opponent's attacks; BgmTim the music's restart
//   ClickMe      a shape drawn on the window beneath everything, never touched
#include "base/TimerState.h"

#include <QRectF>
#include <QSize>
#include <QString>

namespace olvenna {

// What the view reads of a control, beside the timers.

// A text row or its shadow.
struct Label {
    QString caption;
    bool visible = true;
};

// A button: only whether it shows belongs to the rules.
struct Control {
    bool visible = true;
};

// A gauge's bar or frame, placed in the scene area's units (10 across, 11 down).
struct Bar {
    QRectF place;
    bool visible = true;
};

class View {
public:
    virtual ~View() = default;

    // The captions or visibility of `Lbl`/`lblBak`, or how many rows there are.
    virtual void rowsChanged() = 0;
    // The scene area was cleared, or the held picture painted over it.
    virtual void pictureChanged() = 0;
    // A gauge's bar or frame moved, or the gauges were shown or hidden.
    virtual void gaugesChanged() = 0;
    // `BtlStrCom` or a `Com` was shown or hidden.
    virtual void buttonsChanged() = 0;
    // A timer was enabled, disabled or given another interval.
    virtual void timersChanged() = 0;
    // Opens the speed menu at the pointer; the choice comes back as speedmenu_Click.
    virtual void popupSpeedMenu() = 0;
    // Sizes the window and places the controls (the form's Resize handler).
    virtual void layOut() = 0;
    // The scene area's inside in the screen's own (device) pixels: the size a picture is
    // decoded for, so that it is as sharp at a scale factor of 2 as at 1.
    virtual QSize sceneArea() const = 0;
    // The scene area's device pixels to one of its own: the held picture is made at this ratio,
    // so that the view shows it without a copy.
    virtual double sceneRatio() const { return 1; }
    // The music's level or mute changed, or a volume key was pressed: the window's note says
    // where it stands.
    virtual void volumeChanged() {}
    // A failure nothing recovered from: the report, after which the program ends.
    virtual void fatal(const QString& message) = 0;
    // For authors, where failures are not fatal: the run's loadReport() was set or cleared.
    virtual void reportChanged() {}
};

// Sets a timer and tells the view, which starts or stops the real one; a timer that stays as it
// was is not told of.
inline void setTimer(View& view, TimerState& timer, bool enabled)
{
    if (timer.enabled == enabled)
        return;
    timer.enabled = enabled;
    view.timersChanged();
}

inline void setInterval(View& view, TimerState& timer, int interval)
{
    if (timer.interval == interval)
        return;
    timer.interval = interval;
    view.timersChanged();
}

} // namespace olvenna
