#pragma once
// What the player chose and finds again at the next start: the text speed and the music's
// volume. A run starts from those it is given and hands each change to its ChoiceStore.
#include "presentation/speed.h"

#include <cstdint>

namespace olvenna {

struct Choices {
    int16_t speed = startSpeed(); // the speed menu's entry
    int volume = 100;  // the music's level, 0 to 100: the file's own
    bool muted = false;
    bool operator==(const Choices&) const = default;
};

} // namespace olvenna
