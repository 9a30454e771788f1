#pragma once
// The battle: the two gauges and their bars, the round of actions against the opponent's
// attacks, and the random wait before each battle scene. It owns all the state its rules read
// and write; the scenes that follow a battle are the run's, reached through BattleFlow.
#include "base/View.h"
#include "battle/BattleFlow.h"

#include <array>
#include <cstdint>

namespace olvenna {

class RandomSource;

class Battle {
public:
    Battle(View& view, RandomSource& random, BattleFlow& flow);

    // A battle in its round, as a test needs one: both gauges and the correct action as given,
    // the action buttons, the gauges and the opponent's attacks on.
    static Battle inRound(
        View& view, RandomSource& random, BattleFlow& flow, int16_t player, int16_t opponent, uint8_t correctAction);

    // ---- what the view reads
    uint8_t correctAction() const { return correctAction_; }
    const std::array<int16_t, 3>& gauge() const { return gauge_; }
    const std::array<Bar, 2>& Strtes() const { return Strtes_; }
    const std::array<Bar, 2>& StrtesBak() const { return StrtesBak_; }
    const std::array<Control, 3>& Com() const { return Com_; }
    const TimerState& BtlTime() const { return BtlTime_; }
    const TimerState& TaiTime() const { return TaiTime_; }

    // ---- gauges
    void ChangeGauge(int16_t amount, int index, bool replace);
    void ShowGauges(bool visible);
    // Puts the bar of a gauge above 0 onto its frame, as wide as its value.
    void DrawBar(int index);

    // ---- the round
    void StartBattle();
    void BtlTime_Timer();
    void Com_Click(int16_t index);

    // ---- the wait
    void StartWait();
    void TaiTime_Timer();

    // The scene loader's part: the action buttons hidden, and the correct action read from a
    // battle scene's first line.
    void hideActions() { showActions(false); }
    void setCorrectAction(uint8_t action) { correctAction_ = action; }
    // After a fatal failure: no timer of the battle ticks again.
    void halt();

private:
    void showActions(bool visible);

    View& view_;
    RandomSource& random_;
    BattleFlow& flow_;
    uint8_t correctAction_ = 0;
    std::array<int16_t, 3> gauge_{};
    std::array<Bar, 2> Strtes_;
    std::array<Bar, 2> StrtesBak_;
    std::array<Control, 3> Com_;
    TimerState TaiTime_;
    TimerState BtlTime_;
};

} // namespace olvenna
