#pragma once
// The blocks that hold a file's contents are asked for here first. In play nothing is refused;
// a test hands in a limit, and a larger block then fails as if memory had run out, so that the
// report of it can be shown without exhausting the machine.
#include <QtGlobal>
#include <new>

namespace olvenna {

struct FileMemory {
    qint64 limit = -1; // bytes; negative: no limit
    // Told of each block as it is asked for, on the thread that reads the file, its file already
    // open: where a test holds a reading half done. None in play.
    struct Watcher {
        virtual void asked(qint64 bytes) const = 0;

    protected:
        ~Watcher() = default;
    };
    const Watcher* watcher = nullptr;

    // Throws std::bad_alloc when a block of `bytes` for a file's contents cannot be had.
    void claim(qint64 bytes) const
    {
        if (watcher)
            watcher->asked(bytes);
        if (limit >= 0 && bytes > limit)
            throw std::bad_alloc();
    }
};

} // namespace olvenna
