#pragma once
// Sequential text input by file number: the way the scene loader and the scroller share the
// open scenario file. Lines end at CR or CR LF; a lone LF stays in the line.
#include "base/FileMemory.h"
#include "base/GameDir.h"
#include "presentation/LineReader.h"

#include <QString>
#include <map>
#include <memory>

namespace olvenna {

// The text that ends a scene's lines; also stored as the read-ahead once the file is exhausted.
inline const QString EndMarker = QStringLiteral("*** end");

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
