/*
 * Turns rising byte offsets into editor lines and columns, each call resuming the scan where the
 * last ended.
 */
#include "EditorPlaces.h"

EditorPlaces::EditorPlaces(const QByteArray& bytes, int firstLine) : bytes_(bytes), line_(firstLine) {}

EditorPlace EditorPlaces::at(qsizetype offset)
{
    for (; scanned_ < offset; ++scanned_) {
        if (bytes_[scanned_] == '\n') {
            ++line_;
            lastFeed_ = scanned_;
        }
    }
    return {line_, int(offset - lastFeed_)};
}
