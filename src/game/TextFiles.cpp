/*
 * Serves text lines from files read in chunks, each file under a number. A TextFiles call finds
 * the LineReader for its number, which refills its buffer as lines use it up, and the line's bytes
 * are decoded from CP932 after the split.
 */
#include "TextFiles.h"

#include "Failure.h"
#include "cp932.h"

#include <cstring>

namespace {
constexpr qsizetype ChunkSize = 64 * 1024;
}

LineReader::LineReader(const QString& path) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Failure(QStringLiteral("%1: cannot open the file (%2)").arg(path, file_.errorString()));
}

bool LineReader::fill()
{
    buffer_.resize(ChunkSize);
    const qint64 got = file_.read(buffer_.data(), ChunkSize);
    if (got < 0)
        throw Failure(QStringLiteral("%1: cannot read the file (%2)").arg(path_, file_.errorString()));
    buffer_.resize(got);
    pos_ = 0;
    return got > 0;
}

bool LineReader::atEnd()
{
    // Tests by reading ahead, so it may replace the buffer and may throw on a read error.
    return pos_ == buffer_.size() && !fill();
}

QByteArray LineReader::readLine()
{
    if (atEnd())
        throw Failure(QStringLiteral("%1: input past the end of the file").arg(path_));
    QByteArray line;
    for (;;) {
        const char* begin = buffer_.constData() + pos_;
        const auto available = size_t(buffer_.size() - pos_);
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', available));
        if (!cr) {
            // Saved before fill() overwrites the buffer; a line longer than a chunk is gathered
            // over several rounds.
            line.append(begin, qsizetype(available));
            pos_ = buffer_.size();
            if (!fill())
                return line; // the last line needs no terminator
            continue;
        }
        line.append(begin, cr - begin);
        pos_ += (cr - begin) + 1;
        // atEnd() refills first, so a CR that ends one chunk still takes the LF that begins the
        // next.
        if (!atEnd() && buffer_[pos_] == '\n')
            ++pos_;
        return line;
    }
}

int TextFiles::freeFile() const
{
    // With 1 and 2 open and 1 then closed, the answer is 1 again.
    int fileNo = 1;
    while (files_.count(fileNo))
        ++fileNo;
    return fileNo;
}

void TextFiles::open(int fileNo, const QString& path)
{
    if (files_.count(fileNo))
        throw Failure(QStringLiteral("%1: file number %2 is already open").arg(path).arg(fileNo));
    // A file that cannot be opened throws here, before it is counted.
    files_[fileNo] = std::make_unique<LineReader>(path);
    ++openings_;
}

LineReader& TextFiles::reader(int fileNo)
{
    const auto it = files_.find(fileNo);
    if (it == files_.end())
        throw Failure(QStringLiteral("bad file number %1: no file is open under it").arg(fileNo));
    return *it->second;
}

bool TextFiles::eof(int fileNo) { return reader(fileNo).atEnd(); }

QString TextFiles::lineInput(int fileNo) { return decodeCp932(reader(fileNo).readLine()); }

QString TextFiles::path(int fileNo) { return reader(fileNo).path(); }

void TextFiles::close(int fileNo) { files_.erase(fileNo); }
