#pragma once
// JPEGs made by libjpeg itself, so that a test's fixture has the scans and coding it asks for.
#include <QByteArray>
#include <QImage>

namespace olvenna {

enum class Scans { Baseline, Progressive, OnePerComponent, Restarts };

enum class Coding { Huffman, Arithmetic };

QByteArray encodeJpeg(const QImage& picture, Scans scans, int quality = 90, Coding coding = Coding::Huffman);

} // namespace olvenna
