#pragma once
// Sequential text input by file number: the way the scene loader and the scroller share the
// open scenario file. Lines end at CR or CR LF; a lone LF stays in the line.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <map>
#include <memory>

class LineReader {
public:
    explicit LineReader(const QString& path); // throws Failure when the file cannot be opened
    bool atEnd();
    QByteArray readLine(); // throws Failure at the end of the file or on a read error
    const QString& path() const { return path_; }

private:
    bool fill();

    QString path_;
    QFile file_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
};

class TextFiles {
public:
    int freeFile() const;
    void open(int fileNo, const QString& path);
    bool eof(int fileNo);
    QString lineInput(int fileNo);
    QString path(int fileNo);
    // Closing a number that is not open does nothing.
    void close(int fileNo);
    int openCount() const { return int(files_.size()); }
    // How many files were opened in all.
    int openings() const { return openings_; }

private:
    LineReader& reader(int fileNo);

    std::map<int, std::unique_ptr<LineReader>> files_;
    int openings_ = 0;
};
