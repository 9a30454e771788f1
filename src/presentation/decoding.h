#pragma once
// What the readers of GIF, BMP and ICO pictures share: the file read a block at a time, the
// reasons a picture is refused, and the box filter their rows stream into, so that the memory a
// picture takes while it decodes follows the scene area and not the size its header declares.
#include "base/Failure.h"
#include "presentation/picture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace olvenna::decoding {

// The failures a reader throws, made here so that each says it the same way; cut() and
// corrupt() throw theirs themselves.
inline Failure loadFailure(const QString& name, const QString& why)
{
    return Failure(QCoreApplication::translate("Picture", "%1: cannot load the picture (%2)").arg(name, why));
}

inline Failure tooLarge(const QString& name, const QString& what)
{
    return Failure(QCoreApplication::translate("Picture", "%1: the picture is too large to load (%2)").arg(name, what));
}

// Refused before anything is allocated for it: what a header declares may be near 2^31 either way.
void checkDeclared(const QString& name, qint64 width, qint64 height, const PictureLimits& limits);

// Throws PictureStopped once the limits' stop says so.
inline void checkStop(const PictureLimits& limits)
{
    if (limits.stop && limits.stop->load(std::memory_order_relaxed))
        throw PictureStopped{};
}

[[noreturn]] void cut(const QString& name);
[[noreturn]] void corrupt(const QString& name, const QString& what);

// The picture's file from where it stood when the loader was given it; the bytes already read
// to tell its kind come first. Reads past the end give false, a failing read throws.
class Input {
public:
    Input(int fd, const QString& name, QByteArray primed, qint64 origin, qint64 size);
    qint64 size() const { return size_; }
    qint64 pos() const { return pos_; }
    bool read(void* to, qint64 count);
    int byte(); // -1 at the end
    bool skip(qint64 count);
    bool seek(qint64 at);
    const QString& name() const { return name_; }

private:
    bool fill();
    int fd_;
    QString name_;
    QByteArray buffer_;
    qsizetype at_ = 0; // in buffer_
    qint64 origin_, size_;
    qint64 pos_ = 0;   // of buffer_[at_], from the origin
    qint64 ahead_ = 0; // where the next read of the file starts, from the origin
};

inline quint32 le16(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8; }
inline quint32 le32(const uchar* p) { return le16(p) | le16(p + 2) << 16; }
inline quint32 be32(const uchar* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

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

// A picture as decoded for the area, and the size its file declares.
struct Decoded {
    QImage picture;
    QSize declared;
};

Decoded loadGif(Input& in, QSize area, const PictureLimits& limits);
Decoded loadBmp(Input& in, QSize area, const PictureLimits& limits);
Decoded loadIco(Input& in, QSize area, const PictureLimits& limits);

// An ICO's directory, checked as Qt's reader checks it before it calls the file an ICO.
bool looksLikeIco(const uchar* header, qsizetype size);

} // namespace olvenna::decoding
