// The floor the screen benchmark holds the game to: a bare Qt program that does what the game
// shows, in the plainest way Qt offers. It shows a picture stretched over a window of the given
// size; a click loads the next picture from its file, as Qt reads it, and stretches it smoothly;
// with a text file, its lines rise over the picture one a tick, the first shown at once, each
// with a black shadow, in eleven rows, the whole window repainted each tick.
//
//   bare_viewer WIDTHxHEIGHT FIRST.jpg NEXT.jpg [LINES.txt [INTERVAL_MS]]
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Viewer : public QWidget {
public:
    Viewer(QSize size, QStringList pictures, QStringList lines, int interval)
        : pictures_(std::move(pictures))
        , lines_(std::move(lines))
    {
        setWindowTitle(QStringLiteral("bare viewer"));
        setFixedSize(size);
        setAttribute(Qt::WA_OpaquePaintEvent);
        QFont font(QStringLiteral("IPAGothic"));
        font.setPixelSize(qRound(16.0 * size.height() / 512));
        setFont(font);
        load();
        rows_.fill(QString(), 11);
        if (!lines_.isEmpty()) {
            // The first line shows with the first picture, as the game's captions do.
            rise();
            connect(&timer_, &QTimer::timeout, this, [this] { rise(); });
            timer_.start(interval);
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        next_ = (next_ + 1) % pictures_.size();
        load();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture_);
        const int rowHeight = height() / 11;
        const int shadow = qMax(1, width() * 3 / 1000);
        for (int i = 0; i < rows_.size(); ++i) {
            const QRect row(0, i * height() / 11, width(), rowHeight);
            painter.setPen(Qt::black);
            painter.drawText(row.translated(shadow, shadow), Qt::AlignHCenter | Qt::AlignTop, rows_[i]);
            painter.setPen(QColor(0, 255, 255));
            painter.drawText(row, Qt::AlignHCenter | Qt::AlignTop, rows_[i]);
        }
    }

private:
    void load()
    {
        const QImage image(pictures_[next_]);
        if (image.isNull()) {
            std::fprintf(stderr, "bare_viewer: cannot read %s\n", qPrintable(pictures_[next_]));
            std::exit(1);
        }
        picture_ = QPixmap::fromImage(image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        update();
    }
    void rise()
    {
        rows_.removeFirst();
        rows_.append(line_ < lines_.size() ? lines_[line_++] : QString());
        if (line_ >= lines_.size())
            timer_.stop();
        update();
    }

    QStringList pictures_;
    QStringList lines_;
    QList<QString> rows_;
    qsizetype next_ = 0;
    qsizetype line_ = 0;
    QPixmap picture_;
    QTimer timer_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QStringList size = args.value(0).split(u'x');
    if (args.size() < 3 || size.size() != 2) {
        std::fprintf(stderr, "usage: bare_viewer WIDTHxHEIGHT FIRST.jpg NEXT.jpg [LINES.txt [INTERVAL_MS]]\n");
        return 2;
    }
    QStringList lines;
    if (args.size() > 3) {
        QFile file(args[3]);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    Viewer viewer(QSize(size[0].toInt(), size[1].toInt()), {args[1], args[2]}, lines, args.value(4, "100").toInt());
    viewer.move(0, 0);
    viewer.show();
    return app.exec();
}
