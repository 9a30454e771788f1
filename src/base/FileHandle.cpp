/*
 * Each descriptor has one owner: a move takes it through release(), which leaves -1 behind, so the
 * source's destructor closes nothing.
 */
#include "FileHandle.h"

#include <unistd.h>

namespace olvenna {

FileHandle::~FileHandle()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileHandle::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

} // namespace olvenna
