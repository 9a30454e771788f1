#pragma once
#include <QImage>
#include <QRgb>
#include <QSize>

#include <vector>

namespace olvenna::decoding {

// The order a reader gives a picture's rows in.
enum class Order { TopDown, BottomUp, Any };

// A box filter of kx x ky blocks, each factor the largest that keeps its axis of the picture not
// smaller than the area's (1 where it is no larger, or without an area): the scene area
// stretches each axis on its own, so a picture of any proportions comes out less than twice the
// area's size either way. Each output pixel is the average of its block; blocks at the right and
// bottom edges average what they have. Rows given in order need only a row of blocks; rows in
// any order keep the sums of every block until the end. Rows never given are the fill colour, as
// the decoders leave what their data skips.
class BoxFilter {
public:
    // `alpha`: the pixels' alpha counts (as Qt's ARGB32); otherwise it is taken as opaque.
    BoxFilter(QSize size, QSize area, bool alpha, Order order, QRgb fill = 0);
    QSize factors() const { return QSize(kx_, ky_); }
    // The factors a picture of `size` takes for `area`.
    static QSize factorsFor(QSize size, QSize area);
    // A whole row of size().width() pixels. At full size a row given again overwrites, as in
    // Qt's readers; reduced, a row given twice or out of the order promised is ignored.
    void row(int y, const QRgb* pixels);
    // `count` pixels of row y from x0, dx apart: the passes of an interlaced picture, given
    // in any order (Order::Any only); such rows are never filled.
    void scattered(int y, int x0, int dx, const QRgb* pixels, int count);
    // The picture at the reduced size, for the stretch over the area to make its own.
    QImage finish();

private:
    bool reduced() const { return kx_ > 1 || ky_ > 1; }
    void addRow(int blockRow, const QRgb* pixels);
    void flush(int blockRow);
    void fillBlockRow(int blockRow);
    QRgb average(const quint32* sums, quint32 n) const;
    QSize size_;
    int kx_, ky_;
    bool alpha_;
    Order order_;
    QRgb fill_;
    QSize out_;
    QImage image_;                // unreduced: the picture itself; otherwise the reduced one
    std::vector<quint32> sums_;   // four a block: a row of blocks in order, every block otherwise
    std::vector<int> given_;      // rows given, a row of blocks at a time
    std::vector<bool> rowsGiven_; // in any order: which rows came
    int current_ = -1;            // the row of blocks being summed, in order
    int lastRow_ = -1;
    std::vector<bool> flushed_;
    bool scattered_ = false;
};

} // namespace olvenna::decoding
