/*
 * Builds the whole file in memory, a 44-byte header and then the samples, and writes it out in one
 * go. Bytes are split off by shifts, low byte first, so the result does not depend on the
 * machine's byte order. A list too long for the format throws before the path is touched.
 */
#include "wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace {

void put16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

} // namespace

void writeWav(const std::string& path, const std::vector<double>& samples, int rate)
{
    constexpr std::uint16_t channels = 1;
    constexpr std::uint16_t bits = 16;
    constexpr std::uint16_t blockAlign = channels * bits / 8;
    // Keeps 36 + dataBytes within 32 bits: at 2 bytes a sample, up to 2147483629 samples pass.
    if (samples.size() > (std::numeric_limits<std::uint32_t>::max() - 36) / blockAlign)
        throw std::runtime_error(path + ": too many samples for a WAV file");
    const auto dataBytes = std::uint32_t(samples.size() * blockAlign);

    std::string bytes;
    bytes.reserve(44 + dataBytes);
    bytes += "RIFF";
    // Counts what follows this field: the 44 header bytes less the first 8, plus the data.
    put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(bytes, 16);
    put16(bytes, 1); // PCM
    put16(bytes, channels);
    put32(bytes, std::uint32_t(rate));
    put32(bytes, std::uint32_t(rate) * blockAlign);
    put16(bytes, blockAlign);
    put16(bytes, bits);
    bytes += "data";
    put32(bytes, dataBytes);
    for (double s : samples) {
        // Scaling by 32767 keeps both signs symmetric: -1 gives -32767, and 0.5 gives 16384.
        long q = std::lround(std::clamp(s, -1.0, 1.0) * 32767);
        put16(bytes, std::uint16_t(std::int16_t(q)));
    }

    // Only a plain file of our own may be removed after a failed write, never a device or a pipe.
    std::error_code ec;
    const auto before = std::filesystem::status(path, ec);
    const bool removable = !std::filesystem::exists(before) || std::filesystem::is_regular_file(before);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error(path + ": cannot create the file: " + std::strerror(errno));
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes what is still buffered, so a full disk may show only here.
    out.close();
    if (!out) {
        // Saved first, since the removal may change errno.
        const int error = errno;
        if (removable)
            std::filesystem::remove(path, ec); // no half-written file left behind
        throw std::runtime_error(path + ": cannot write the file: " + std::strerror(error));
    }
}
