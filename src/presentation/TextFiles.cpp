/*
 * Keeps each open file's line reader in a map under its file number; reading, the end test and the
 * path share one lookup, which throws when nothing is open under the number.
 */
#include "TextFiles.h"

#include "base/Failure.h"
#include "cp932.h"

#include <QCoreApplication>
#include <new>

namespace olvenna {

int TextFiles::freeFile() const
{
    // The lowest gap is reused: with 1 and 3 open the answer is 2. Nothing is reserved, so a
    // second call before open() gives the same number.
    int fileNo = 1;
    while (files_.count(fileNo))
        ++fileNo;
    return fileNo;
}

void TextFiles::open(int fileNo, GameFile file)
{
    if (files_.count(fileNo))
        throw Failure(
            QCoreApplication::translate("TextFiles", "%1: file number %2 is already open").arg(file.name).arg(fileNo));
    // The map owns the reader, so a reference from reader() is valid only until close() erases
    // that number.
    files_[fileNo] = std::make_unique<LineReader>(std::move(file.handle), file.name, memory_);
    ++openings_;
}

LineReader& TextFiles::reader(int fileNo) const
{
    const auto it = files_.find(fileNo);
    if (it == files_.end())
        throw Failure(
            QCoreApplication::translate("TextFiles", "bad file number %1: no file is open under it").arg(fileNo));
    return *it->second;
}

bool TextFiles::eof(int fileNo) { return reader(fileNo).atEnd(); }

QString TextFiles::lineInput(int fileNo)
{
    LineReader& file = reader(fileNo);
    // Read outside the try: only a decoding that runs out of memory gets the message below.
    const QByteArray line = file.readLine();
    try {
        return decodeCp932(line);
    } catch (const std::bad_alloc&) {
        throw Failure(QCoreApplication::translate("TextFiles", "%1: line %2: not enough memory to read the line")
                          .arg(file.path())
                          .arg(file.lineNumber()));
    }
}

QString TextFiles::path(int fileNo) const { return reader(fileNo).path(); }

void TextFiles::close(int fileNo) { files_.erase(fileNo); }

} // namespace olvenna
