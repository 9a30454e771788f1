/*
 * Keeps the music going through command strings: MidiOpen() and MidiPlay() start it, and the
 * device's notice of a stop runs BgmTim_Timer(), which rewinds and plays again. Both playing and
 * restarting need bgmFlag_ at FlagTrue.
 */
#include "SharedProcedures.h"
#include "base/Terminal.h"

#include "command_strings.h"

#include <QByteArray>
#include <QFile>

namespace olvenna {

SharedProcedures::SharedProcedures(SoundDevice& device) : device_(device)
{
    device_.notifyStops(&notices_, [this] {
        if (BgmTim_.enabled)
            BgmTim_Timer();
    });
}

int32_t SharedProcedures::send(const char* command) { return ApiDeclarations::mciSendString(device_, command, nullptr, 0, 0); }

void SharedProcedures::MidiOpen(const QString& path)
{
    // Frees the alias first; the result of the open then replaces that of the close.
    mciResult_ = send("close MIDI notify");
    mciResult_ = send(QByteArray("open \"" + fileNameBytes(path) + "\" alias MIDI").constData());
}

void SharedProcedures::MidiPlay()
{
    if (bgmFlag_ == FlagTrue)
        mciResult_ = send("play MIDI notify");
}

void SharedProcedures::MidiClose() { mciResult_ = send("close MIDI notify"); }

void SharedProcedures::BgmTim_Timer()
{
    char reply[17] = "                "; // 16 blanks, of which the device may fill 15
    // A failed query leaves the blanks, which do not read as stopped, so nothing is restarted.
    ApiDeclarations::mciSendString(device_, "status MIDI mode", reply, 15, 0);
    if (saysStopped(reply) && bgmFlag_ == FlagTrue) {
        mciResult_ = send("seek MIDI to start");
        mciResult_ = send("play MIDI from 0");
    }
}

bool saysStopped(const char* reply) { return qstrnicmp(reply, "stopped", 7) == 0; }

} // namespace olvenna
