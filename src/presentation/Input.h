#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace olvenna::decoding {

// The picture's file from where it stood when the loader was given it; the bytes already read
// to tell its kind come first. Reads past the end give false, a failing read throws.
class Input {
public:
    Input(int fd, const QString& name, QByteArray primed, qint64 origin, qint64 size);
    qint64 size() const { return size_; }
    qint64 pos() const { return pos_; }
    bool read(void* to, qint64 count);
    int byte(); // -1 at the end
    bool skip(qint64 count);
    bool seek(qint64 at);
    const QString& name() const { return name_; }

private:
    bool fill();
    int fd_;
    QString name_;
    QByteArray buffer_;
    qsizetype at_ = 0; // in buffer_
    qint64 origin_, size_;
    qint64 pos_ = 0;   // of buffer_[at_], from the origin
    qint64 ahead_ = 0; // where the next read of the file starts, from the origin
};

} // namespace olvenna::decoding
