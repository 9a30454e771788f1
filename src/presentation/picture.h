#pragma once
#include "base/FileMemory.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <array>

#include <atomic>

namespace olvenna {

// The kinds of picture the loader reads, by the names the documents give them, in the order of
// decoding::Kind. The tests hold the loader, the README and the manual pages to this list.
inline constexpr std::array<const char*, 4> PictureKinds{"JPEG", "GIF", "BMP", "ICO"};

// What the picture loader accepts, so that no file decides how much memory it takes.
struct PictureLimits {
    // The whole picture decoded at 4 bytes a pixel, whatever size it is then shown at.
    qint64 pictureBytes;
    // The file: refused by its size before a byte of it is read.
    qint64 fileBytes;
    // The decoder's working memory (a progressive JPEG holds every coefficient of the picture).
    qint64 decoderBytes;
    // A JPEG's scans: more than `jpegScans`, or scans that together go over the picture's blocks
    // more than `jpegPasses` times, are refused by name. An ordinary progressive file has about
    // ten scans, which go over it six times at most; each scan costs a pass over its blocks,
    // however little data it has, so that a small file of many scans would decode for many
    // seconds.
    int jpegScans = 300;
    int jpegPasses = 32;
    // The block that holds the file's contents is asked for here first.
    FileMemory memory = {};
    // Read between rows and scans while the picture decodes: once it holds true, the load gives
    // up and throws PictureStopped. For a decode whose picture nobody waits for any more.
    const std::atomic_bool* stop = nullptr;
};

// What a load that was told to stop throws.
struct PictureStopped {};

// The scene area on the largest screen the game is made for (3840 x 2160, in device pixels),
// rounded up: what the checker decodes each picture for, as the game would there.
inline constexpr QSize LargestSceneArea{1920, 1920};

// The game's limits. Up to 512 MiB decoded (8000 x 6000 takes 183 MiB) a picture loads. Its file
// may be as large as that: a picture's file is smaller than its pixels in practice (pure noise
// at quality 100 takes 2 bytes a pixel, a 32-bit BMP 4), so a larger file holds a picture the
// loader would refuse anyway, or mostly something else. A progressive JPEG needs 2 bytes a pixel
// for each full-size component while it decodes, 6 for colour: twice the picture's limit lets
// the largest picture accepted decode.
inline constexpr PictureLimits GamePictureLimits{512ll << 20, 512ll << 20, 1024ll << 20};

// Reads a scene picture from the open regular file `fd`, from its current offset; `fd` stays
// open. JPEG, or the other kinds the game's pictures may be (GIF, BMP, ICO), whatever the file's
// name says. A picture larger than `area` (when valid) is reduced, each axis by its own whole
// factor, to less than twice the area either way but not below it: a JPEG as it decodes, at the
// smallest of 1/8, 1/4, 1/2 and its whole size that is not smaller than `area` either way, then
// like the other kinds, by averaging blocks of pixels as its lines come. So what a picture takes
// follows the area, whatever its size and proportions; a JPEG in several scans alone holds its
// coefficients at its own size while it decodes, and is refused by name when they would pass
// the limits' decoder memory. The stretch over the area is the caller's.
// GIF, BMP and ICO show as Qt's readers show them; one whose image data ends before its last
// pixel is refused.
// Throws Failure naming `name` and the fault: a JPEG whose image data ends or is corrupt before
// its last line is refused, and so is one with a segment that runs past the end of its data, or
// one of more scans than the limits allow.
// One whose data is whole but lacks its end marker loads, as it loads with it, except when it is
// arithmetic-coded: such data cannot tell where it ends, and without the marker it is refused.
// `declared`, when given, receives the picture's size as its file declares it.
QImage loadPicture(int fd, const QString& name, QSize area = QSize());
QImage loadPicture(int fd, const QString& name, QSize area, const PictureLimits& limits, QSize* declared = nullptr);

} // namespace olvenna
