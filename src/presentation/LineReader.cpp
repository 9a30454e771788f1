/*
 * Splits a file into lines over a buffer refilled in chunks. readLine() looks for a CR from pos_
 * on and gathers the line through append(), across as many chunks as it takes. fill() overwrites
 * the buffer, so it is called only once pos_ has reached the end; atEnd() may therefore read from
 * the file itself.
 */
#include "LineReader.h"

#include "base/Failure.h"
#include "base/GameDir.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace olvenna {

namespace {
constexpr qsizetype ChunkSize = 64 * 1024;
}

LineReader::LineReader(FileHandle file, const QString& name, FileMemory memory)
    : file_(std::move(file))
    , name_(name)
    , memory_(memory)
{
}

bool LineReader::fill()
{
    buffer_.resize(ChunkSize);
    ssize_t got;
    do
        got = ::read(file_.fd(), buffer_.data(), size_t(ChunkSize));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw Failure(
            QCoreApplication::translate("TextFiles", "%1: cannot read the file (%2)").arg(name_, systemReason(errno)));
    buffer_.resize(got);
    pos_ = 0;
    return got > 0;
}

bool LineReader::atEnd() { return pos_ == buffer_.size() && !fill(); }

void LineReader::append(QByteArray& line, const char* bytes, qsizetype n)
{
    // Checked before the bytes are added, so a line without a CR stops growing at the limit;
    // exactly MaxLineBytes still passes.
    if (line.size() + n > MaxLineBytes)
        throw Failure(QCoreApplication::translate("TextFiles", "%1: line %2: line too long (over 1 MiB)")
                          .arg(name_)
                          .arg(lineNumber_));
    try {
        memory_.claim(line.size() + n);
        line.append(bytes, n);
    } catch (const std::bad_alloc&) {
        throw Failure(QCoreApplication::translate("TextFiles", "%1: line %2: not enough memory to read the line")
                          .arg(name_)
                          .arg(lineNumber_));
    }
}

QByteArray LineReader::readLine()
{
    if (atEnd())
        throw Failure(QCoreApplication::translate("TextFiles", "%1: input past the end of the file").arg(name_));
    // Counted before the bytes are gathered, so that append()'s messages name the line being read.
    ++lineNumber_;
    QByteArray line;
    for (;;) {
        const char* begin = buffer_.constData() + pos_;
        const auto available = size_t(buffer_.size() - pos_);
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', available));
        if (!cr) {
            append(line, begin, qsizetype(available));
            pos_ = buffer_.size();
            if (!fill())
                return line; // the last line needs no terminator
            continue;
        }
        append(line, begin, cr - begin);
        pos_ += (cr - begin) + 1;
        // The CR may be the chunk's last byte: atEnd() then fetches the next chunk, so an LF at
        // its start is dropped here and does not open the next line.
        if (!atEnd() && buffer_[pos_] == '\n')
            ++pos_;
        return line;
    }
}

} // namespace olvenna
