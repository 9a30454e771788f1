#pragma once
// Small GIF, BMP and ICO files written byte by byte, so that a test's fixture has exactly the
// palette, coding and layout it asks for.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <vector>

namespace olvenna {

struct GifSpec {
    QSize screen;
    QRect frame;              // where the image stands on the screen
    std::vector<QRgb> global; // the global palette, none when empty
    std::vector<QRgb> local;  // the image's own, none when empty
    int background = 0;
    int transparent = -1; // the graphic control's index, or none
    bool interlaced = false;
    std::vector<uchar> indices; // the image's, row by row from the top
    int minimumCodeSize = 0;    // 0: enough for the palette
    bool clearWhenFull = true;  // otherwise codes go on with a full table
    bool extensions = true;     // a comment and an application block before the image
};
QByteArray writeGif(const GifSpec& spec);

enum class BmpCoding { Rgb, Rle8, Rle4, BitFields };

struct BmpSpec {
    int headerSize = 40; // 12, 40, 108 or 124
    int bits = 24;
    BmpCoding coding = BmpCoding::Rgb;
    bool topDown = false;
    std::vector<QRgb> palette;       // for 8 bits or fewer
    quint32 masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha, for bit fields
    QImage picture;                  // Format_Indexed8 for 8 bits or fewer, ARGB32 otherwise
};
QByteArray writeBmp(const BmpSpec& spec);

// An ICO whose one image is `picture` as a BMP of `bits` (its AND mask set where `masked` is
// non-zero), or the PNG file `png`.
QByteArray icoWithBmp(const QImage& picture, int bits, const std::vector<QRgb>& palette, const QImage& masked);
QByteArray icoWithPng(const QByteArray& png);
// A PNG of `picture` written by libpng, interlaced or not.
QByteArray writePng(const QImage& picture, bool interlaced, bool alpha);
// A PNG of `size` in one colour, written a row at a time: no picture of that size is ever held.
QByteArray blankPng(QSize size);
// Crafted files that declare far more than they hold, made without holding their pixels:
// a GIF whose frame is all its first colour, each LZW code as long as the table allows (about
// 6 KB for 8 million pixels); and an RLE8 BMP whose rows are each an end-of-row code alone.
QByteArray gifOfOneColour(QSize screen, QRect frame, bool interlaced);
QByteArray emptyRle8Bmp(QSize size);
// A picture with detail at every pixel, so that one decoded for the wrong size, or stretched
// from another, shows it.
QImage detailedImage(QSize size);

} // namespace olvenna
