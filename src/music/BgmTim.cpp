#include "game/Run.h"

namespace olvenna {

// The music timer: ask for the playing state and start the sound again once it has stopped.
// It runs when the sound device tells that a sound stopped by itself, not on a clock: a sound
// that loops by itself needs no asking in between.
void Run::BgmTim_Timer()
{
    char reply[17] = "                "; // 16 blanks, of which the device may fill 15
    bgm_.device().mciSendString("status MIDI mode", reply, 15, 0);
    if (qstrnicmp(reply, "stopped", 7) == 0 && bgm_.bgmEnabled == -1) {
        bgm_.mciResult = bgm_.send("seek MIDI to start");
        bgm_.mciResult = bgm_.send("play MIDI from 0");
    }
}

} // namespace olvenna
