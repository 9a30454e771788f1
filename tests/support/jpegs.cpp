/*
 * Drives libjpeg's compressor directly, for control over scans and entropy coding. Both makers of
 * pictures go through compressJpeg(), which sets the size and defaults, lets the caller's `setUp`
 * change them, then pulls one row at a time from `line`. What the callbacks point to, such as a
 * scan script or a row buffer, must live until compressJpeg() returns.
 */
#include "jpegs.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace olvenna {

QByteArray compressJpeg(QSize size, int components, J_COLOR_SPACE space,
    const std::function<void(jpeg_compress_struct&)>& setUp, const std::function<const uchar*(int y)>& line)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The standard handler ends the process on a fatal error, so there is no failure result to
    // look at.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long bytes = 0;
    jpeg_mem_dest(&c, &out, &bytes);
    c.image_width = JDIMENSION(size.width());
    c.image_height = JDIMENSION(size.height());
    c.input_components = components;
    c.in_color_space = space;
    // The defaults depend on in_color_space, so it is set before them, and `setUp` runs after them
    // or its choices would be overwritten.
    jpeg_set_defaults(&c);
    if (setUp)
        setUp(c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uchar*>(line(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray result(reinterpret_cast<const char*>(out), qsizetype(bytes));
    jpeg_destroy_compress(&c);
    // jpeg_mem_dest allocates this buffer with malloc and leaves it to the caller, even after the
    // compressor is destroyed.
    std::free(out);
    return result;
}

// The picture as a JPEG made by libjpeg itself, so that its scans and their coding are as asked.
QByteArray encodeJpeg(const QImage& picture, Scans scans, int quality, Coding coding)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    static const jpeg_scan_info perComponent[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    return compressJpeg(
        image.size(), 4, JCS_EXT_BGRX,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, quality, TRUE);
            c.arith_code = coding == Coding::Arithmetic;
            if (scans == Scans::Progressive)
                jpeg_simple_progression(&c);
            else if (scans == Scans::OnePerComponent) {
                c.scan_info = perComponent;
                c.num_scans = 3;
            } else if (scans == Scans::Restarts)
                c.restart_in_rows = 1;
        },
        [&](int y) { return image.constScanLine(y); });
}

QByteArray manyScansJpeg(QSize size)
{
    constexpr int Bits = 9; // the first pass leaves out this many bits, which follow one by one
    std::vector<jpeg_scan_info> script;
    for (int k = 0; k < DCTSIZE2; ++k) {
        // Coefficient k without its lowest 9 bits; the passes below then add bits 8 down to 0.
        // That is 10 scans for each of 64 coefficients, 640 in all.
        script.push_back({1, {0}, k, k, 0, Bits});
        for (int ah = Bits; ah > 0; --ah)
            script.push_back({1, {0}, k, k, ah, ah - 1});
    }
    std::vector<uchar> line(size_t(size.width()));
    return compressJpeg(
        size, 1, JCS_GRAYSCALE,
        [&](jpeg_compress_struct& c) {
            c.scan_info = script.data();
            c.num_scans = int(script.size());
        },
        [&](int y) {
            for (int x = 0; x < size.width(); ++x)
                line[size_t(x)] = uchar((x * 7 + y * 3) & 0xFF);
            return static_cast<const uchar*>(line.data());
        });
}

} // namespace olvenna
