#pragma once
// A run of the game apart from any window: the whole game state, every control's visible
// values, and the handlers, each defined in the folder of its subsystem:
//   game/          Form_Load, Form_Activate, BtlStrCom_Click, Form_Unload, Reset, LoadScene
//   presentation/  LblTim_Timer, StopText, Pic_Click, Lbl_Click, lblBak_Click, SetCom_Click,
//                  speedmenu_Click, ShowPicture
//   battle/        ChangeGauge, ShowGauges, DrawBar, StartBattle, BtlTime_Timer, Com_Click,
//                  StartWait, TaiTime_Timer
//   music/         BgmTim_Timer
// A handler changes values here and tells the view (View.h) what kind of thing changed.
// Events reach a handler through dispatch(), where a failure nothing recovered from becomes
// the fatal report.
#include "base/Random.h"
#include "base/Failure.h"
#include "base/FileMemory.h"
#include "base/GameDir.h"
#include "presentation/TextFiles.h"
#include "base/View.h"
#include "game/scenario.h"
#include "music/API定義用.h"
#include "music/共用関数.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <exception>
#include <vector>

namespace olvenna {

// The outside world a run touches, handed in once.
struct RunSeams {
    const GameDir& folder; // the game folder, beside the program unless told
    RandomSource& random;
    API定義用::SoundDevice& audio;
    QString startScene = {}; // the scene the run starts at; empty: the opening
    FileMemory memory = {};  // what a file's contents may take
};

// A text row or its shadow.
struct Label {
    QString caption;
    bool visible = true;
};

// A button: only whether it shows belongs to the run.
struct Control {
    bool visible = true;
};

// A gauge's bar or frame, placed in the scene area's units (10 across, 11 down).
struct Bar {
    QRectF place;
    bool visible = true;
};

// A timer as the handlers see it: an interval of 0 never fires, even while enabled.
struct TimerState {
    bool enabled = false;
    int interval = 100;
    bool ticking() const { return enabled && interval > 0; }
};

class Run {
public:
    Run(RunSeams seams, View& view);

    // Runs a handler as the event loop does: after a failure nothing more runs, every timer
    // stops and the view reports it.
    template <class Handler>
    void dispatch(Handler&& handler);
    bool isHalted() const { return halted_; }

    // ---- game state
    uint8_t correctAction = 0;
    std::array<int16_t, 3> gauge{};
    int16_t stageNo = 0;
    uint8_t sceneMode = 0;
    QString nextLine;
    QString curLine;
    int32_t fileNo = 0;
    QString appDir;
    QString txtDir;
    QString imgDir;

    // ---- the modules' state and the open files
    共用関数 bgm;
    TextFiles files;

    // ---- what the controls show
    Control BtlStrCom;
    Control SetCom;
    QImage E;                // the picture loaded last
    bool PicPainted = false; // whether the scene area shows E, stretched over it, or black
    bool PicVisible = false;
    std::vector<Label> lblBak{Label{QStringLiteral("Label1")}};
    std::vector<Label> Lbl{Label{QStringLiteral(" ")}};
    std::array<Bar, 2> StrtesBak;
    std::array<Bar, 2> Strtes;
    std::array<Control, 3> Com;
    // Enabled for the whole run, but never on a clock (an interval of 0): its tick is the sound
    // device's notice that a sound stopped by itself, which a sound that loops needs no asking for.
    TimerState BgmTim{true, 0};
    TimerState LblTim;
    TimerState TaiTime;
    TimerState BtlTime;

    // ---- game flow
    void Form_Load();
    void Form_Activate();
    void BtlStrCom_Click();
    void Form_Unload();
    void Reset();
    // In place of the reset, for authors: the run stands at a scene as a run that reached it
    // in play would, with both gauges full.
    void StartAt(const QString& scene);
    void LoadScene(const QString& name, uint8_t mode);
    void LoadScene(int16_t stage, uint8_t mode);

    // ---- text and picture
    void LblTim_Timer();
    void StopText();
    void Pic_Click();
    void Lbl_Click(int16_t index);
    void lblBak_Click(int16_t index);
    void SetCom_Click();
    void speedmenu_Click(int16_t index);
    void ShowPicture(const QString& name);

    // ---- battle
    void ChangeGauge(int16_t amount, int index, bool replace);
    void ShowGauges(bool visible);
    // Puts the bar of a gauge above 0 onto its frame, as wide as its value.
    void DrawBar(int index);
    void StartBattle();
    void BtlTime_Timer();
    void Com_Click(int16_t index);
    void StartWait();
    void TaiTime_Timer();

    // ---- music
    void BgmTim_Timer();

    // Sets a timer and tells the view, which starts or stops the real one.
    void setTimer(TimerState& timer, bool enabled);
    void setInterval(TimerState& timer, int interval);

private:
    void loadSceneFiles(const QString& name, uint8_t mode);
    void showActions(bool visible);
    void halt(const QString& message);

    RunSeams seams_;
    View& view_;
    bool halted_ = false;
};

template <class Handler>
void Run::dispatch(Handler&& handler)
{
    if (halted_)
        return;
    try {
        handler();
    } catch (const Failure& failure) {
        halt(failure.message());
    } catch (const std::exception& error) {
        halt(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace olvenna
