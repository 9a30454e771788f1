#pragma once
// The chunks of a RIFF WAVE file, read straight from the file: what SDL's reader does not
// tell (the declared length of a compressed sound, the encoding it was stored in).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The first `most` bytes (fewer when the chunk is shorter) of the first chunk named `id`;
// empty when the file is not RIFF WAVE or has no such chunk among as many as SDL looks at.
std::optional<std::string> readWavChunk(const std::string& path, std::string_view id, size_t most);

inline uint32_t littleEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
