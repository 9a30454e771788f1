#pragma once
#include "game/Choices.h"

namespace olvenna {

// Where the choices are kept between runs: the settings file in the program, nothing in tests.
class ChoiceStore {
public:
    virtual ~ChoiceStore() = default;
    // The choices as they stand after the player changed one.
    virtual void keep(const Choices& choices) = 0;
};

} // namespace olvenna
