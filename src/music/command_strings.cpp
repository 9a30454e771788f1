// The command strings, read exactly as the music procedures send them.
#include "command_strings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace olvenna {

namespace ApiDeclarations {

namespace {

// Together 18 characters; what stands between them is the file's name.
constexpr std::string_view OpenPrefix = "open \"";
constexpr std::string_view OpenSuffix = "\" alias MIDI";

int32_t status(SoundDevice& device, char* returnString, uint32_t returnLength)
{
    // The device answers first: nothing open is NotOpen, whatever the buffer.
    SoundDevice::Mode mode = SoundDevice::Mode::Stopped;
    const SoundDevice::Result result = device.status(mode);
    if (result != Ok)
        return result;
    if (!returnString || returnLength == 0)
        return ReplyDoesNotFit;
    const std::string_view reply = mode == SoundDevice::Mode::Playing ? "playing" : "stopped";
    // One place is kept for the NUL: a length of 15 takes all seven letters of either word, 8 is
    // the least that does, and 5 leaves "stop" with ReplyDoesNotFit.
    const size_t length = std::min<size_t>(reply.size(), returnLength - 1);
    std::memcpy(returnString, reply.data(), length);
    returnString[length] = '\0';
    return length < reply.size() ? ReplyDoesNotFit : Ok;
}

} // namespace

// Compares whole strings, letter case and spacing included, so a variant falls through to
// UnknownCommand. A null command counts as an empty one.
int32_t mciSendString(SoundDevice& device, const char* command, char* returnString, uint32_t returnLength, intptr_t)
{
    const std::string_view text = command ? command : "";
    if (text == "status MIDI mode")
        return status(device, returnString, returnLength);
    if (text == "play MIDI notify")
        return device.play(SoundDevice::From::Position);
    if (text == "play MIDI from 0")
        return device.play(SoundDevice::From::Start);
    if (text == "seek MIDI to start")
        return device.seekToStart();
    if (text == "close MIDI notify")
        return device.close();
    // Strictly longer, so an empty name, at exactly 18 characters, is refused. With a.wav the
    // command has 23, which leaves 5 for the name, from position 6.
    if (text.size() > OpenPrefix.size() + OpenSuffix.size() && text.starts_with(OpenPrefix)
        && text.ends_with(OpenSuffix)) {
        // A view into `command`, with no NUL of its own after the name.
        const std::string_view name
            = text.substr(OpenPrefix.size(), text.size() - OpenPrefix.size() - OpenSuffix.size());
        if (name.find('"') == std::string_view::npos)
            return device.open(name);
    }
    return UnknownCommand;
}

} // namespace ApiDeclarations

} // namespace olvenna
