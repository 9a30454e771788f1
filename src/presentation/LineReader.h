#pragma once
// One open scenario file read line by line from where it stands: lines end at CR or CR LF; a
// lone LF stays in the line.
#include "base/FileHandle.h"
#include "base/FileMemory.h"

#include <QByteArray>
#include <QString>

namespace olvenna {

class LineReader {
public:
    // No row can show more than this, and the original's runtime failed on longer lines too:
    // a longer line is a fault of the file, not something to hold in memory.
    static constexpr qsizetype MaxLineBytes = 1024 * 1024;

    // Reads the open file from its current offset; `name` is what messages name.
    LineReader(FileHandle file, const QString& name, FileMemory memory = {});
    bool atEnd();
    // Throws Failure at the end of the file, on a read error, on a line longer than
    // MaxLineBytes and when memory runs out.
    QByteArray readLine();
    const QString& path() const { return name_; }
    // The line readLine() gave last, from 1; 0 before the first.
    int lineNumber() const { return lineNumber_; }

private:
    bool fill();
    void append(QByteArray& line, const char* bytes, qsizetype n);

    FileHandle file_;
    QString name_;
    FileMemory memory_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    int lineNumber_ = 0;
};

} // namespace olvenna
