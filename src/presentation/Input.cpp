/*
 * Serves a picture's bytes from one buffer that fill() renews with pread at an explicit offset, so
 * the descriptor's own file offset is neither used nor moved. Positions count from origin_:
 * buffer_[at_] is the byte at pos_, and the buffer ends at ahead_. read() and byte() go through
 * fill(), while skip() and seek() only move the position and leave reading to the next fill().
 */
#include "Input.h"

#include "base/GameDir.h"
#include "decoding.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace olvenna::decoding {

namespace {

constexpr qint64 BlockBytes = 64 * 1024;

} // namespace

Input::Input(int fd, const QString& name, QByteArray primed, qint64 origin, qint64 size)
    : fd_(fd)
    , name_(name)
    , buffer_(std::move(primed))
    , origin_(origin)
    , size_(std::max(size, qint64(0)))
{
    ahead_ = buffer_.size();
    // A size given too small still covers the primed bytes, so ahead_ does not start past size_.
    size_ = std::max(size_, ahead_);
}

bool Input::fill()
{
    if (at_ < buffer_.size())
        return true;
    if (ahead_ >= size_)
        return false;
    buffer_.resize(qsizetype(std::min(BlockBytes, size_ - ahead_)));
    ssize_t got;
    do
        got = ::pread(fd_, buffer_.data(), size_t(buffer_.size()), off_t(origin_ + ahead_));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw loadFailure(name_, QCoreApplication::translate("Picture", "cannot read it: %1").arg(systemReason(errno)));
    buffer_.resize(qsizetype(got));
    at_ = 0;
    if (got == 0) {
        size_ = ahead_; // it shrank since it was measured
        return false;
    }
    ahead_ += got;
    return true;
}

bool Input::read(void* to, qint64 count)
{
    auto* out = static_cast<char*>(to);
    while (count > 0) {
        // A false undoes nothing: bytes already copied stay in `to`, and pos_ is past them.
        if (!fill())
            return false;
        const qint64 n = std::min<qint64>(count, buffer_.size() - at_);
        std::memcpy(out, buffer_.constData() + at_, size_t(n));
        out += n;
        at_ += qsizetype(n);
        pos_ += n;
        count -= n;
    }
    return true;
}

int Input::byte()
{
    if (!fill())
        return -1;
    ++pos_;
    return uchar(buffer_[at_++]);
}

bool Input::skip(qint64 count)
{
    if (count < 0)
        return false;
    if (count <= buffer_.size() - at_) {
        at_ += qsizetype(count);
        pos_ += count;
        return true;
    }
    return seek(pos_ + count) && pos_ <= size_;
}

bool Input::seek(qint64 at)
{
    if (at < 0 || at > size_)
        return false;
    // The buffer's first byte, from the origin: with pos_ 70000 and at_ 4464 it is 65536, so
    // seeking back to 65536 only sets at_ to 0.
    const qint64 start = pos_ - at_;
    if (at >= start && at <= start + buffer_.size()) {
        at_ = qsizetype(at - start);
    } else {
        buffer_.clear();
        at_ = 0;
        ahead_ = at;
    }
    pos_ = at;
    return true;
}

} // namespace olvenna::decoding
