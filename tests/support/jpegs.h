#pragma once
// JPEGs made by libjpeg itself, so that a test's fixture has the scans and coding it asks for.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace olvenna {

enum class Scans { Baseline, Progressive, OnePerComponent, Restarts };

enum class Coding { Huffman, Arithmetic };

QByteArray encodeJpeg(const QImage& picture, Scans scans, int quality = 90, Coding coding = Coding::Huffman);

// A grey progressive JPEG of `size` in 640 scans, a legal progression that no encoder writes:
// each of its 64 coefficients in a band of its own, sent a bit at a time from the tenth.
QByteArray manyScansJpeg(QSize size);

} // namespace olvenna
