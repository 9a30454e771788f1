/*
 * Sends the music's commands to the device: MidiOpen() closes the alias before opening it again,
 * and MidiPlay() sends nothing unless bgmEnabled is -1.
 */
#include "共用関数.h"

#include <QFile>

namespace olvenna {

int32_t 共用関数::send(const QByteArray& command) { return device_.mciSendString(command.constData(), nullptr, 0, 0); }

void 共用関数::MidiOpen(const QString& path)
{
    mciResult = send("close MIDI notify");
    mciResult = send("open \"" + QFile::encodeName(path) + "\" alias MIDI");
}

void 共用関数::MidiPlay()
{
    if (bgmEnabled == -1)
        mciResult = send("play MIDI notify");
}

void 共用関数::MidiClose() { mciResult = send("close MIDI notify"); }

} // namespace olvenna
