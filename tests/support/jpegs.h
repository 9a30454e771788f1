#pragma once
// JPEGs made by libjpeg itself, so that a test's fixture has the scans and coding it asks for.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdio>
#include <functional>

#include <jpeglib.h>

namespace olvenna {

// A JPEG made by libjpeg of `size`, each pixel `components` values in `space`: `setUp` sets what
// the defaults do not (quality, scans), `line` gives each row in turn.
QByteArray compressJpeg(QSize size, int components, J_COLOR_SPACE space,
    const std::function<void(jpeg_compress_struct&)>& setUp, const std::function<const uchar*(int y)>& line);

enum class Scans { Baseline, Progressive, OnePerComponent, Restarts };

enum class Coding { Huffman, Arithmetic };

QByteArray encodeJpeg(const QImage& picture, Scans scans, int quality = 90, Coding coding = Coding::Huffman);

// A grey progressive JPEG of `size` in 640 scans, a legal progression that no encoder writes:
// each of its 64 coefficients in a band of its own, sent a bit at a time from the tenth.
QByteArray manyScansJpeg(QSize size);

} // namespace olvenna
