#pragma once
// Sequential text input by file number: the way the scene loader and the scroller share the
// open scenario file. Lines end at CR or CR LF; a lone LF stays in the line.
#include "base/FileMemory.h"
#include "base/GameDir.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>

namespace olvenna {

// The text that ends a scene's lines; also stored as the read-ahead once the file is exhausted.
inline const QString EndMarker = QStringLiteral("*** end");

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

class TextFiles {
public:
    explicit TextFiles(FileMemory memory = {}) : memory_(memory) {}
    int freeFile() const;
    void open(int fileNo, GameFile file);
    bool eof(int fileNo);
    QString lineInput(int fileNo);
    QString path(int fileNo) const;
    // Closing a number that is not open does nothing.
    void close(int fileNo);
    int openCount() const { return int(files_.size()); }
    // How many files were opened in all.
    int openings() const { return openings_; }

private:
    LineReader& reader(int fileNo) const;

    FileMemory memory_;
    std::map<int, std::unique_ptr<LineReader>> files_;
    int openings_ = 0;
};

} // namespace olvenna
