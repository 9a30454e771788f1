#pragma once
// What the readers of GIF, BMP and ICO pictures share: the reasons a picture is refused, the
// bytes of their headers, and the readers themselves. They read their file through Input and
// stream their rows into a BoxFilter, so that the memory a picture takes while it decodes
// follows the scene area and not the size its header declares.
#include "base/Failure.h"
#include "presentation/picture.h"

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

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

inline quint32 le16(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8; }
inline quint32 le32(const uchar* p) { return le16(p) | le16(p + 2) << 16; }
inline quint32 be32(const uchar* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

class Input;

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

// The kinds of PictureKinds, in its order.
enum class Kind { Jpeg, Gif, Bmp, Ico };
// Which kind a file is, told by its first `size` bytes (its first 22 tell every kind), as the
// loader tells it; none for a file of a kind the game does not read.
std::optional<Kind> kindOf(const uchar* head, qsizetype size);

} // namespace olvenna::decoding
