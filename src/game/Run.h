#pragma once
// A run of the game apart from any window. It composes the subsystems, each the owner of its
// own state and handlers (the battle, the text, the picture, the music), and keeps the flow
// between them: the start-up, the reset, the advance button, the scene loader and the shutdown,
// with the stage and the scene's mode.
//
// Events reach a handler through dispatch(), where a failure nothing recovered from becomes
// the fatal report. The view reads what it shows through the const accessors and is told by
// each subsystem what changed.
#include "base/Failure.h"
#include "base/View.h"
#include "battle/BattleFlow.h"
#include "game/RunSeams.h"
#include "game/scenario.h"
#include "music/MusicVolume.h"
#include "music/SharedProcedures.h"
#include "presentation/ScenePicture.h"
#include "presentation/Text.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <memory>

namespace olvenna {

class Battle;

class Run final : private BattleFlow {
public:
    Run(RunSeams seams, View& view);
    ~Run() override;
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Runs a handler as the event loop does: after a failure nothing more runs, every timer
    // stops and the view reports it.
    template <class Handler>
    void dispatch(Handler&& handler);
    bool isHalted() const { return halted_; }

    // ---- for authors (olvenna --watch): a failure is reported and the run goes on
    // From now on a failure is never fatal: it becomes loadReport() and the run takes events
    // as before. A load first reads the scene's files as it will (the picture decoded, the
    // text to its end marker, a battle's first line): one that fails changes nothing of the
    // scene on screen, and the scene it was to show stays the one that loads again.
    void keepGoingOnFailure() { keepGoing_ = true; }
    bool keepsGoingOnFailure() const { return keepGoing_; }
    // What the last failure said, until a load succeeds; empty when none.
    const QString& loadReport() const { return loadReport_; }

    // ---- the subsystems' state, to read
    const Battle& battle() const { return *battle_; }
    const Text& text() const { return text_; }
    const ScenePicture& picture() const { return picture_; }
    const SharedProcedures& music() const { return bgm_; }
    const MusicVolume& volume() const { return volume_; }

    // ---- the handlers the window's events run: the subsystems' own
    void LblTim_Timer() { text_.LblTim_Timer(); }
    void Pic_Click() { text_.Pic_Click(); }
    void Lbl_Click(int16_t index) { text_.Lbl_Click(index); }
    void lblBak_Click(int16_t index) { text_.lblBak_Click(index); }
    void SetCom_Click() { text_.SetCom_Click(); }
    void speedmenu_Click(int16_t index) { text_.speedmenu_Click(index); }
    void TaiTime_Timer();
    void BtlTime_Timer();
    void Com_Click(int16_t index);
    // The look back within the scene: `lines` earlier (later below 0), whether the rows moved;
    // its end, whether it was looking back.
    bool lookBackBy(int lines) { return text_.lookBackBy(lines); }
    bool endLookBack() { return text_.endLookBack(); }

    // ---- the flow's own state
    int16_t stageNo() const { return stageNo_; }
    uint8_t sceneMode() const { return sceneMode_; }
    // The scene on screen, after the ending rule: "opn", "3", "3_", "end" ...
    const QString& scene() const { return scene_; }
    const Control& BtlStrCom() const { return BtlStrCom_; }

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
    // The start-up's part for the music: bgm.wav found in any letter case, opened and played
    // from its start. Also when it changed on disk, for authors.
    void openMusic();
    // The scenes that can come next from the one on screen, by the rules of the handlers that
    // load them, as their files are named: both outcomes of a battle; none after a fatal failure.
    QStringList followingScenes() const;
    // ---- the player's choices, kept between runs
    // The speed menu's entry, as the player chose it.
    void chooseSpeed(int16_t index);
    // The volume keys: M, the step down and the step up. The view is told of each.
    void toggleMute();
    void lowerVolume();
    void raiseVolume();
    Choices choices() const;

    // The scene area's device pixels changed (its size, or the screen's scale factor): the held
    // picture is decoded again for them and the next scenes' ahead, without a load.
    void sceneAreaChanged();

private:
    // The tests' way to the subsystems themselves, to set a state no handler of the window sets.
    friend class RunProbe;

    // Where a battle hands back: the scene that follows it.
    void battleLost() override;
    void battleWon() override;
    void waitOver() override;

    void loadSceneFiles(const QString& name, uint8_t mode);
    // Reads the files of `scene` as its load in `mode` will, without touching the scene on
    // screen; throws what the load would.
    void trySceneFiles(const QString& scene, uint8_t mode);
    void report(const QString& message);
    void setReport(const QString& message);
    void prepareFollowing();
    void showAdvance(bool visible);
    void halt(const QString& message);
    void volumeChanged(bool changed);
    void keepChoices();

    RunSeams seams_;
    View& view_;
    // Behind a pointer, so that what includes the run need not include the battle's rules.
    std::unique_ptr<Battle> battle_;
    Text text_;
    ScenePicture picture_;
    SharedProcedures bgm_;
    MusicVolume volume_;
    int16_t stageNo_ = 0;
    uint8_t sceneMode_ = 0;
    QString scene_;
    Control BtlStrCom_;
    bool halted_ = false;
    bool keepGoing_ = false;
    QString loadReport_;
};

template <class Handler>
void Run::dispatch(Handler&& handler)
{
    if (halted_)
        return;
    try {
        handler();
    } catch (const Failure& failure) {
        keepGoing_ ? report(failure.message()) : halt(failure.message());
    } catch (const std::exception& error) {
        keepGoing_ ? report(QString::fromLocal8Bit(error.what())) : halt(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace olvenna
