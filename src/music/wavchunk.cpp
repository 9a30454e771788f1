/*
 * Walks a RIFF WAVE file chunk by chunk, reading each 8-byte header and seeking past the body
 * until the wanted id turns up.
 */
#include "wavchunk.h"

#include <cstdio>
#include <cstring>
#include <memory>

std::optional<std::string> readWavChunk(const std::string& path, std::string_view id, size_t most)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    char header[12];
    if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header ||
        std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // As many chunks as SDL's reader looks through by default.
    for (int chunks = 0; chunks < 10000; ++chunks) {
        char chunk[8];
        if (std::fread(chunk, 1, sizeof chunk, file.get()) != sizeof chunk)
            return std::nullopt;
        // A body of 5 bytes is skipped as 6. A size that runs past the end shows at the next
        // header, whose read comes up short.
        const uint32_t size = littleEndian32(chunk + 4);
        if (std::string_view(chunk, 4) == id) {
            // `most` bounds the allocation whatever size is declared; the string is then cut to
            // the bytes really read.
            std::string bytes(std::min<size_t>(size, most), '\0');
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
            return bytes;
        }
        // Chunks are padded to an even size.
        if (fseeko(file.get(), off_t(size) + (size & 1), SEEK_CUR) != 0)
            return std::nullopt;
    }
    return std::nullopt;
}
