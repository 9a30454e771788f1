// The command strings of the sound device, read exactly as the music procedures send them,
// and carried out by the mixer (Mixer.cpp).
#include "API定義用.h"

#include "Mixer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace API定義用 {

namespace {
constexpr std::string_view OpenPrefix = "open \"";
constexpr std::string_view OpenSuffix = "\" alias MIDI";
} // namespace

MixerDevice::MixerDevice(int folderFd) : mixer_(std::make_unique<Mixer>()), folderFd_(folderFd) {}

MixerDevice::~MixerDevice() = default;

int32_t MixerDevice::fail(int32_t code, std::string message)
{
    error_ = std::move(message);
    return code;
}

int32_t MixerDevice::mciSendString(const char* command, char* returnString, uint32_t returnLength,
                                   intptr_t)
{
    // No notification is ever posted: no callback window is given, and the end of a sound
    // is found by asking for the status.
    error_.clear();
    const std::string_view text = command ? command : "";
    Mixer& mixer = *mixer_;

    if (text == "status MIDI mode")
        return status(returnString, returnLength);

    const bool play = text == "play MIDI notify";
    const bool replay = text == "play MIDI from 0";
    const bool seek = text == "seek MIDI to start";
    const bool close = text == "close MIDI notify";
    if (play || replay || seek || close) {
        if (!mixer.isLoaded())
            return fail(NotOpen, "nothing is open under the alias MIDI");
        if (close) {
            mixer.unload();
            return Ok;
        }
        if (seek) {
            mixer.stop();
            return Ok;
        }
        // Stopped, the sound is always at its start: only a seek or a close halts it.
        if (play && mixer.isPlaying())
            return Ok;
        const int32_t result = mixer.play();
        return result == Ok ? Ok : fail(result, mixer.error());
    }

    if (text.size() > OpenPrefix.size() + OpenSuffix.size() && text.starts_with(OpenPrefix) &&
        text.ends_with(OpenSuffix)) {
        const std::string_view path = text.substr(
            OpenPrefix.size(), text.size() - OpenPrefix.size() - OpenSuffix.size());
        if (path.find('"') == std::string_view::npos) {
            if (mixer.isLoaded())
                return fail(AliasInUse, "a sound is already open under the alias MIDI");
            // The mixer takes a path: a relative name reaches the folder through its handle.
            const std::string name(path);
            const std::string through = name.starts_with('/') || folderFd_ == AT_FDCWD
                ? name
                : "/proc/self/fd/" + std::to_string(folderFd_) + '/' + name;
            const int32_t result = mixer.load(through);
            std::string error = mixer.error();
            if (error.starts_with(through))
                error.replace(0, through.size(), name);
            return result == Ok ? Ok : fail(result, error);
        }
    }
    return fail(UnknownCommand, "unknown command: " + std::string(text));
}

int32_t MixerDevice::status(char* returnString, uint32_t returnLength)
{
    if (!mixer_->isLoaded())
        return fail(NotOpen, "nothing is open under the alias MIDI");
    if (!returnString || returnLength == 0)
        return fail(ReplyDoesNotFit, "no buffer for the reply");
    const std::string_view mode = mixer_->isPlaying() ? "playing" : "stopped";
    const size_t length = std::min<size_t>(mode.size(), returnLength - 1);
    std::memcpy(returnString, mode.data(), length);
    returnString[length] = '\0';
    if (length < mode.size())
        return fail(ReplyDoesNotFit, "the reply buffer is too short");
    return Ok;
}

std::unique_ptr<SoundDevice> openMixerDevice(int folderFd)
{
    return std::make_unique<MixerDevice>(folderFd);
}

} // namespace API定義用
