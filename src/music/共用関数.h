#pragma once
// The music procedures and their state: the sound file is opened under the alias MIDI,
// started, and closed at shutdown.
#include "API定義用.h"

#include <QString>
#include <cstdint>

namespace olvenna {

class 共用関数 {
public:
    explicit 共用関数(API定義用::SoundDevice& device) : device_(device) {}

    int16_t bgmEnabled = 0; // True is -1
    int32_t mciResult = 0;

    void MidiOpen(const QString& path);
    void MidiPlay();
    void MidiClose();

    API定義用::SoundDevice& device() const { return device_; }
    // Sends a command that wants no reply.
    int32_t send(const QByteArray& command);

private:
    API定義用::SoundDevice& device_;
};

} // namespace olvenna
