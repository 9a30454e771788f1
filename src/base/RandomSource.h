#pragma once
// The program's one random source: single-precision draws uniform in [0, 1).

namespace olvenna {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float draw() = 0;
};

} // namespace olvenna
