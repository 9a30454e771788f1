#include "API定義用.h"

namespace API定義用 {
namespace {
// Placeholder until the mixer layer lands: no device, so every command fails.
class SilentDevice final : public SoundDevice {
public:
    int32_t mciSendString(const char*, char*, uint32_t, intptr_t) override { return 1; }
};
} // namespace

std::unique_ptr<SoundDevice> openMixerDevice()
{
    return std::make_unique<SilentDevice>();
}

} // namespace API定義用
