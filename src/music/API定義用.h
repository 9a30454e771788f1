#pragma once
// Declarations of the platform's sound interface: a device driven by command strings on an
// alias, as the music procedures speak to it.
#include <cstdint>
#include <memory>

namespace API定義用 {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // Sends one command; writes a reply of at most returnLength characters (with its
    // terminating NUL) into returnString when one is given. Returns 0 on success.
    virtual int32_t mciSendString(const char* command, char* returnString, uint32_t returnLength,
                                  intptr_t callback) = 0;
};

// The real device, over SDL2_mixer. With no audio output every command fails and the game
// runs silent.
std::unique_ptr<SoundDevice> openMixerDevice();

} // namespace API定義用
