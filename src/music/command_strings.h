#pragma once
// ApiDeclarations stands for the module API定義用, "the declarations for the API", which
// declares the platform's sound interface, a function taking command strings on a device alias.
// Here it is a thin adapter: each string is read and carried out by one call of the typed sound
// device (base/SoundDevice.h). The music procedures (SharedProcedures.h) speak these strings.
#include "base/SoundDevice.h"

#include <cstdint>

namespace olvenna {

namespace ApiDeclarations {

// The strings' result codes are the device's.
using enum SoundDevice::Result;

// Sends one command to `device` and returns its result code. Exactly these are understood:
//   open "NAME" alias MIDI    open(NAME): NAME relative to the device's folder, in the local
//                             8-bit encoding, without a double quote
//   play MIDI notify          play(From::Position)
//   play MIDI from 0          play(From::Start)
//   seek MIDI to start        seekToStart()
//   status MIDI mode          status(): replies "stopped" or "playing"
//   close MIDI notify         close()
// Anything else is UnknownCommand and reaches no device. The reply of the status query is
// written into `returnString`, at most `returnLength` characters with its terminating NUL:
// cut to fit, it gives ReplyDoesNotFit, as does no buffer at all; on a failure of the device
// the buffer is left as it was. The other commands write no reply. No notice is ever posted
// to `callback`: a sound that stops by itself is told of through SoundDevice::notifyStops().
int32_t mciSendString(
    SoundDevice& device, const char* command, char* returnString, uint32_t returnLength, intptr_t callback);

} // namespace ApiDeclarations

} // namespace olvenna
