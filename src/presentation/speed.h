#pragma once
// The text speeds of the speed menu, in its order: each entry's caption and its interval in
// milliseconds between lines (0: the text waits for clicks), and the one the game starts at.
// The popup's entries, the scroller's pace and the start-up all read this table.
#include <array>
#include <cstddef>
#include <cstdint>

namespace olvenna {

struct TextSpeed {
    const char16_t* label;
    int interval;
    bool start = false;
};

inline constexpr std::array<TextSpeed, 5> TextSpeeds{{
    {u"オフ", 0},
    {u"速", 100},
    {u"普", 1000, true},
    {u"遅", 1500},
    {u"超遅", 2000},
}};

// The entry the start-up chooses.
constexpr int16_t startSpeed()
{
    for (std::size_t i = 0; i < TextSpeeds.size(); ++i)
        if (TextSpeeds[i].start)
            return int16_t(i);
    return -1;
}
static_assert(startSpeed() >= 0, "one text speed is the start");

constexpr int16_t SpeedCount = int16_t(TextSpeeds.size());

// The interval of the speed-menu entry `index`, one of the table's.
constexpr int speedInterval(int16_t index) { return TextSpeeds[std::size_t(index)].interval; }

// The speed-menu entry of an interval, or -1 for none.
constexpr int16_t speedIndex(int interval)
{
    for (int16_t i = 0; i < SpeedCount; ++i)
        if (speedInterval(i) == interval)
            return i;
    return -1;
}

} // namespace olvenna
