#pragma once

namespace olvenna {

// Where a battle hands the game back to the run.
class BattleFlow {
public:
    virtual ~BattleFlow() = default;
    // The player's gauge emptied.
    virtual void battleLost() = 0;
    // The opponent's gauge emptied.
    virtual void battleWon() = 0;
    // The wait before a battle drew its end.
    virtual void waitOver() = 0;
};

} // namespace olvenna
