#include "jpegs.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace olvenna {

// The picture as a JPEG made by libjpeg itself, so that its scans and their coding are as asked.
QByteArray encodeJpeg(const QImage& picture, Scans scans, int quality, Coding coding)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(image.width());
    c.image_height = JDIMENSION(image.height());
    c.input_components = 4;
    c.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.arith_code = coding == Coding::Arithmetic;
    static const jpeg_scan_info perComponent[] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    if (scans == Scans::Progressive)
        jpeg_simple_progression(&c);
    else if (scans == Scans::OnePerComponent) {
        c.scan_info = perComponent;
        c.num_scans = 3;
    } else if (scans == Scans::Restarts)
        c.restart_in_rows = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

} // namespace olvenna
