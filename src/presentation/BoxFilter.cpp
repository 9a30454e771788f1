/*
 * Shrinks a picture by whole factors while its rows arrive, averaging each block of kx_ by ky_
 * pixels into one, so that a reduced picture is never held at full size. row() or scattered() adds
 * pixels to the sums, flush() turns a block row of sums into image pixels, and finish() completes
 * what is left and hands the image over. Rows in a known order need the sums of one block row
 * alone; Order::Any keeps those of all. When nothing is reduced, pixels go straight into the
 * image.
 */
#include "BoxFilter.h"

#include <algorithm>
#include <new>
#include <utility>

namespace olvenna::decoding {

namespace {

// Sums of 255 over kx x ky pixels fit 32 bits while each factor is at most this; a picture this
// much larger than the area either way is still reduced to a size that follows its own.
constexpr int MostFactor = 4096;

} // namespace

// Division rounds down, so the result still covers the area: 4000 x 3000 for 1000 x 1000 gives
// factors 4 and 3, and a width of 1999 stays as it is. At the largest factors a sum reaches 4096 x
// 4096 x 255 = 4278190080, just under 2^32.
QSize BoxFilter::factorsFor(QSize size, QSize area)
{
    if (!area.isValid() || area.isEmpty())
        return QSize(1, 1);
    // Each factor within its own bound, and so their product within that of the sums.
    return QSize(std::clamp(size.width() / area.width(), 1, MostFactor),
        std::clamp(size.height() / area.height(), 1, MostFactor));
}

BoxFilter::BoxFilter(QSize size, QSize area, bool alpha, Order order, QRgb fill)
    : size_(size)
    , kx_(1)
    , ky_(1)
    , alpha_(alpha)
    , order_(order)
    , fill_(alpha ? qPremultiply(fill) : fill | 0xFF000000u)
{
    const QSize factors = factorsFor(size, area);
    kx_ = factors.width();
    ky_ = factors.height();
    // Rounded up, so that a partial block at the right or bottom edge keeps its pixel: width 10 by
    // 4 gives 3.
    out_ = QSize((size.width() + kx_ - 1) / kx_, (size.height() + ky_ - 1) / ky_);
    if (!reduced()) {
        image_ = QImage(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // The full-size image holds plain ARGB, so the premultiplied fill set above would not
        // match it.
        fill_ = alpha ? fill : fill | 0xFF000000u;
        rowsGiven_.assign(size_t(size.height()), false);
    } else {
        image_ = QImage(out_, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        const size_t rows = order == Order::Any ? size_t(out_.height()) : 1;
        sums_.assign(rows * size_t(out_.width()) * 4, 0);
        given_.assign(rows, 0);
        if (order == Order::Any)
            rowsGiven_.assign(size_t(size.height()), false);
        else
            flushed_.assign(size_t(out_.height()), false);
    }
    // QImage reports a failed allocation, or an empty size, as a null image rather than by
    // throwing.
    if (image_.isNull())
        throw std::bad_alloc();
}

// Adds one source row to a block row of sums, four per block: red, green, blue, alpha. Colours are
// premultiplied first, so that transparent pixels do not tint the average.
void BoxFilter::addRow(int blockRow, const QRgb* pixels)
{
    quint32* sums = sums_.data() + (order_ == Order::Any ? size_t(blockRow) * size_t(out_.width()) * 4 : 0);
    const int width = size_.width();
    for (int x0 = 0; x0 < width; x0 += kx_, sums += 4) {
        const int end = std::min(width, x0 + kx_);
        quint32 r = 0, g = 0, b = 0, a = 0;
        if (alpha_) {
            for (int x = x0; x < end; ++x) {
                const QRgb p = qPremultiply(pixels[x]);
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
                a += qAlpha(p);
            }
        } else {
            // Red and blue summed side by side, each in its half of one word.
            quint64 redBlue = 0, green = 0;
            for (int x = x0; x < end; ++x) {
                // Red moves from bit 16 to bit 32. A run of at most 4096 pixels sums to 1044480,
                // so blue cannot carry into red.
                redBlue += quint64(pixels[x] & 0x00FF0000u) << 16 | (pixels[x] & 0xFFu);
                green += pixels[x] & 0x0000FF00u;
            }
            r = quint32(redBlue >> 32);
            b = quint32(redBlue);
            g = quint32(green >> 8);
            a = quint32(end - x0) * 255;
        }
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
        sums[3] += a;
    }
}

QRgb BoxFilter::average(const quint32* sums, quint32 n) const
{
    // Rounds to nearest: a sum of 10 over 4 gives 3. The sum may be close to 2^32 already, hence
    // 64 bits for the addition.
    auto mean = [n](quint32 sum) { return int((quint64(sum) + n / 2) / n); };
    return qRgba(mean(sums[0]), mean(sums[1]), mean(sums[2]), mean(sums[3]));
}

void BoxFilter::row(int y, const QRgb* pixels)
{
    if (y < 0 || y >= size_.height())
        return;
    if (!reduced() || order_ == Order::Any) {
        // At full size a row given again overwrites, as Qt's readers do.
        if (rowsGiven_[size_t(y)] && reduced())
            return;
        rowsGiven_[size_t(y)] = true;
        if (!reduced()) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = 0; x < size_.width(); ++x)
                line[x] = alpha_ ? pixels[x] : pixels[x] | 0xFF000000u;
            return;
        }
        addRow(y / ky_, pixels);
        ++given_[size_t(y / ky_)];
        return;
    }
    // In a fixed order a repeated row, or one that goes back, is dropped: its block may already be
    // flushed.
    if (lastRow_ >= 0 && (order_ == Order::TopDown ? y <= lastRow_ : y >= lastRow_))
        return;
    lastRow_ = y;
    const int blockRow = y / ky_;
    // The first row of another block closes the one before. With ky_ at 4, rows 0 to 3 gather in
    // block row 0 and row 4 flushes it.
    if (blockRow != current_) {
        if (current_ >= 0)
            flush(current_);
        current_ = blockRow;
        std::fill(sums_.begin(), sums_.end(), 0);
        given_[0] = 0;
    }
    addRow(0, pixels);
    ++given_[0];
}

// Places pixel i at column x0 + i * dx, for pictures that come in interlaced passes. When
// reducing, it needs Order::Any, since it addresses the sums of whichever block row y falls in,
// and each pixel must come once, since repeats would be added again.
void BoxFilter::scattered(int y, int x0, int dx, const QRgb* pixels, int count)
{
    if (y < 0 || y >= size_.height())
        return;
    // Tells finish() not to fill rows at full size: rowsGiven_ is not marked here.
    scattered_ = true;
    if (!reduced()) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int i = 0, x = x0; i < count && x < size_.width(); ++i, x += dx)
            line[x] = alpha_ ? pixels[i] : pixels[i] | 0xFF000000u;
        return;
    }
    quint32* row = sums_.data() + size_t(y / ky_) * size_t(out_.width()) * 4;
    for (int i = 0, x = x0; i < count && x < size_.width(); ++i, x += dx) {
        const QRgb p = alpha_ ? qPremultiply(pixels[i]) : pixels[i];
        quint32* sums = row + size_t(x / kx_) * 4;
        sums[0] += qRed(p);
        sums[1] += qGreen(p);
        sums[2] += qBlue(p);
        sums[3] += alpha_ ? qAlpha(p) : 255;
    }
    given_[size_t(y / ky_)] = -1; // every pixel comes, in one pass or another: nothing to fill
}

void BoxFilter::flush(int blockRow)
{
    // The last block row may be shorter: height 10 with ky_ at 4 leaves it 2 rows.
    const int rows = std::min(ky_, size_.height() - blockRow * ky_);
    const size_t at = order_ == Order::Any ? size_t(blockRow) : 0;
    const quint32* sums = sums_.data() + at * size_t(out_.width()) * 4;
    // Rows that never came count as fill: 3 given of 4 leave one row of fill_ in each block's
    // average.
    const int missing = given_[at] < 0 ? 0 : std::max(0, rows - given_[at]);
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(blockRow));
    for (int bx = 0; bx < out_.width(); ++bx, sums += 4) {
        const int columns = std::min(kx_, size_.width() - bx * kx_);
        quint32 total[4] = {sums[0], sums[1], sums[2], sums[3]};
        const quint32 filled = quint32(missing) * quint32(columns);
        total[0] += filled * quint32(qRed(fill_));
        total[1] += filled * quint32(qGreen(fill_));
        total[2] += filled * quint32(qBlue(fill_));
        total[3] += filled * quint32(qAlpha(fill_));
        // Divided by the pixels the block really covers, so blocks cut by an edge come out no
        // darker.
        line[bx] = average(total, quint32(rows) * quint32(columns));
    }
    if (order_ != Order::Any)
        flushed_[size_t(blockRow)] = true;
}

void BoxFilter::fillBlockRow(int blockRow)
{
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(blockRow));
    std::fill(line, line + out_.width(), fill_);
}

QImage BoxFilter::finish()
{
    if (!reduced()) {
        if (!scattered_)
            for (int y = 0; y < size_.height(); ++y)
                if (!rowsGiven_[size_t(y)]) {
                    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
                    std::fill(line, line + size_.width(), fill_);
                }
    } else if (order_ == Order::Any) {
        for (int b = 0; b < out_.height(); ++b)
            flush(b);
    } else {
        // No later row follows to flush the last block row, so it is done here; block rows that
        // got no row at all are then painted with the fill.
        if (current_ >= 0)
            flush(current_);
        for (int b = 0; b < out_.height(); ++b)
            if (!flushed_[size_t(b)])
                fillBlockRow(b);
    }
    sums_ = {};
    rowsGiven_ = {};
    // The image is moved out and the buffers are released, so this is the last call on the filter.
    return std::move(image_);
}

} // namespace olvenna::decoding
