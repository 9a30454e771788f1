// The rows over the picture as the window paints them: each line drawn once and its drawing
// reused as it rises (its shadow's too), pixel for pixel what drawing its text straight onto the
// picture gives; a tick is one paint of the scene area where the text is, not the whole area.
#include "playing.h"
#include "screen/fonts.h"
#include "support/GameFolder.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtTest>
#include <memory>
#include <random>
#include <vector>

using namespace olvenna;

namespace {

const QString Line1 = QStringLiteral("山あいの村 Olvenna には、七つの鐘が ありました 1234");
const QString Line2 = QStringLiteral("月の光が静かな湖の上に落ちて、遠い森の向こうへ");

// Grain over gradients, so that every pixel of the text's edges blends with another colour.
void grainyPicture(GameFolder& folder, const QString& name)
{
    QImage image(640, 480, QImage::Format_RGB32);
    std::mt19937 grain(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 640, y * 255 / 480, int(grain() % 256)));
    image.save(folder.path() + QStringLiteral("/img/") + name + QStringLiteral(".jpg"), "JPEG", 90);
}

// The rows' text drawn straight onto the picture, each row clipped to itself, shadows first.
QImage drawnStraight(const Window& window, int rows)
{
    QImage image = window.control<PictureBox>(QStringLiteral("Pic"))->surface().copy();
    QPainter painter(&image);
    for (const char* kind : {"lblBak", "Lbl"})
        for (int i = 0; i < rows; ++i) {
            const auto* row = window.control<TextRow>(QLatin1String(kind) + QString::number(i));
            if (!row->isVisible() || row->text().isEmpty())
                continue;
            painter.save();
            painter.translate(row->pos());
            painter.setClipRect(row->rect());
            painter.setFont(row->font());
            painter.setPen(row->color());
            const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
            const double scale = row->textScale();
            if (scale == 1) {
                painter.drawText(row->rect(), flags, row->text());
            } else {
                painter.scale(scale, scale);
                painter.drawText(QRectF(0, 0, row->width() / scale, row->height() / scale), flags, row->text());
            }
            painter.restore();
        }
    return image;
}

// The regions the scene area is asked to paint.
class PaintRegions : public QObject {
public:
    explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

qint64 pixelsIn(const QRegion& region)
{
    qint64 n = 0;
    for (const QRect& r : region)
        n += qint64(r.width()) * r.height();
    return n;
}

} // namespace

class RowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setFont(defaultFont()); }

    // At every text scale, the rows drawn from their lines' drawings show exactly the pixels
    // of their text drawn straight onto the picture; and a line keeps its drawing as it rises.
    void sameAsDrawnStraight_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("1024") << 1024;
        QTest::newRow("1920") << 1920;
        QTest::newRow("3840") << 3840;
    }
    void sameAsDrawnStraight()
    {
        QFETCH(int, screen);
        GameFolder folder;
        folder.complete();
        grainyPicture(folder, QStringLiteral("opn"));
        folder.text(QStringLiteral("opn"), sjis(Line1 + QStringLiteral("\r\n") + Line2 + QStringLiteral("\r\n")));
        Window window(folder.path(), screen);
        window.fom->start();
        window.fom->activate();
        QVERIFY(QTest::qWaitForWindowExposed(window.fom.get()));
        Run& run = window.run();
        playing::tick(run); // the first tick brings the blank read ahead at the load
        playing::tick(run);
        const TextRow* bottom = window.control<TextRow>(QStringLiteral("Lbl10"));
        const LineImages::Line* drawing = bottom->line();
        QVERIFY(drawing && !drawing->image.isNull());
        playing::tick(run);
        QCOMPARE(window.control<TextRow>(QStringLiteral("Lbl9"))->line(), drawing);
        QCOMPARE(window.rows().mid(9), (QStringList{Line1, Line2}));

        PictureBox* Pic = window.control<PictureBox>(QStringLiteral("Pic"));
        const QImage shown = Pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage wanted = drawnStraight(window, int(run.text().Lbl().size()));
        QCOMPARE(shown.size(), wanted.size());
        int differing = 0, most = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = wanted.pixel(x, y);
                const int d = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                differing += d > 0;
                most = std::max(most, d);
            }
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ, by up to %2").arg(differing).arg(most)));
    }

    // A tick repaints the scene area only in the bands where the old lines and the new leave
    // ink, a row and its shadow in one rectangle: far less than the area, whose picture is
    // copied and never filled.
    void tickRepaintsTheText()
    {
        GameFolder folder;
        QByteArray text;
        for (int i = 0; i < 14; ++i)
            text += sjis((i % 2 ? Line1 : Line2) + QStringLiteral("\r\n"));
        folder.complete();
        folder.text(QStringLiteral("opn"), text);
        Window window(folder.path(), 1920);
        window.fom->start();
        window.fom->activate();
        QVERIFY(QTest::qWaitForWindowExposed(window.fom.get()));
        Run& run = window.run();
        for (int i = 0; i < 12; ++i) // every row holds a line
            playing::tick(run);
        QCoreApplication::processEvents();
        PictureBox* Pic = window.control<PictureBox>(QStringLiteral("Pic"));
        QRegion ink;
        for (const char* kind : {"lblBak", "Lbl"})
            for (int i = 0; i < 11; ++i) {
                const auto* row = window.control<TextRow>(QLatin1String(kind) + QString::number(i));
                const QRect drawn = row->inkRect().translated(row->pos());
                if (!drawn.isEmpty())
                    ink += QRect(0, drawn.top(), Pic->width(), drawn.height());
            }
        PaintRegions painted(Pic);
        std::vector<std::unique_ptr<PaintRegions>> rowsPainted;
        for (TextRow* row : window.fom->findChildren<TextRow*>())
            rowsPainted.push_back(std::make_unique<PaintRegions>(row));
        playing::tick(run);
        for (const char* kind : {"lblBak", "Lbl"})
            for (int i = 0; i < 11; ++i) {
                const auto* row = window.control<TextRow>(QLatin1String(kind) + QString::number(i));
                const QRect drawn = row->inkRect().translated(row->pos());
                if (!drawn.isEmpty())
                    ink += QRect(0, drawn.top(), Pic->width(), drawn.height());
            }
        QCoreApplication::processEvents();
        // One paint of one widget: the scene area draws the rows' lines, no row paints itself.
        QCOMPARE(painted.regions.size(), 1);
        for (const auto& row : rowsPainted)
            QVERIFY(row->regions.isEmpty());
        const QRegion region = painted.regions[0];
        QVERIFY(ink.contains(region.boundingRect().center()));
        QCOMPARE(region - ink, QRegion());
        QVERIFY2(region.rectCount() <= 11, qPrintable(QString::number(region.rectCount())));
        const qint64 area = qint64(Pic->width()) * Pic->height();
        QVERIFY2(pixelsIn(region) < area * 6 / 10,
            qPrintable(QStringLiteral("%1 of %2 pixels repainted").arg(pixelsIn(region)).arg(area)));
    }
};

QTEST_MAIN(RowsTest)
#include "test_rows.moc"
