#include "SharedProcedures.h"
#include "base/Terminal.h"

#include "command_strings.h"

#include <QByteArray>
#include <QFile>

namespace olvenna {

共用関数::共用関数(SoundDevice& device) : device_(device)
{
    device_.notifyStops(&notices_, [this] {
        if (BgmTim_.enabled)
            BgmTim_Timer();
    });
}

int32_t 共用関数::send(const char* command) { return API定義用::mciSendString(device_, command, nullptr, 0, 0); }

void 共用関数::MidiOpen(const QString& path)
{
    mciResult_ = send("close MIDI notify");
    mciResult_ = send(QByteArray("open \"" + fileNameBytes(path) + "\" alias MIDI").constData());
}

void 共用関数::MidiPlay()
{
    if (bgmEnabled_ == -1)
        mciResult_ = send("play MIDI notify");
}

void 共用関数::MidiClose() { mciResult_ = send("close MIDI notify"); }

void 共用関数::BgmTim_Timer()
{
    char reply[17] = "                "; // 16 blanks, of which the device may fill 15
    API定義用::mciSendString(device_, "status MIDI mode", reply, 15, 0);
    if (saysStopped(reply) && bgmEnabled_ == -1) {
        mciResult_ = send("seek MIDI to start");
        mciResult_ = send("play MIDI from 0");
    }
}

bool saysStopped(const char* reply) { return qstrnicmp(reply, "stopped", 7) == 0; }

} // namespace olvenna
