// The scene picture in the screen's own pixels. Run at a scale factor above 1 (QT_SCALE_FACTOR,
// set by CTest), the picture is decoded for the scene area's size in device pixels, stretched
// to it and painted onto those pixels one to one: it has as many pixels as the screen shows,
// not the window's pixels doubled.
#include "support/GameFolder.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

using namespace olvenna;

namespace {

// A picture with detail in every pixel: dark noise from a fixed seed.
void noisePicture(const QString& path, QSize size)
{
    QImage noise(size, QImage::Format_RGB32);
    QRandomGenerator random(19);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            noise.setPixel(x, y, qRgb(int(random.bounded(150)), int(random.bounded(150)), int(random.bounded(150))));
    if (!noise.save(path, "JPEG", 90))
        qFatal("cannot write %s", qPrintable(path));
}

// The share of the 2 × 2 blocks of `image` whose four pixels are one colour, at the alignment
// (of the four) that has most of them: nearly all for a picture painted at half the device's
// pixels and doubled.
double sameColourBlocks(const QImage& image)
{
    double most = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            int same = 0, blocks = 0;
            for (int y = dy; y + 1 < image.height(); y += 2)
                for (int x = dx; x + 1 < image.width(); x += 2, ++blocks) {
                    const QRgb p = image.pixel(x, y);
                    same += image.pixel(x + 1, y) == p && image.pixel(x, y + 1) == p && image.pixel(x + 1, y + 1) == p;
                }
            most = std::max(most, double(same) / std::max(1, blocks));
        }
    return most;
}

} // namespace

class DevicePixelsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(qApp->devicePixelRatio() > 1, "run with QT_SCALE_FACTOR above 1, as CTest does"); }

    void sharpPicture()
    {
        const double ratio = qApp->devicePixelRatio();
        GameFolder folder;
        folder.complete();
        noisePicture(folder.path() + QStringLiteral("/img/opn.jpg"), QSize(1200, 1200));
        Window window(folder.path());
        window.startUp();
        QVERIFY(window.fatal.reports.isEmpty());
        auto* pic = window.control<PictureBox>(QStringLiteral("Pic"));
        const QSize device(int(std::ceil(pic->width() * ratio)), int(std::ceil(pic->height() * ratio)));

        // Held at the area's device pixels, and the surface is the held picture itself, not a
        // copy of it per load.
        QCOMPARE(pic->deviceSize(), device);
        QCOMPARE(window.run().picture().E().size(), device);
        QCOMPARE(window.run().picture().E().devicePixelRatio(), ratio);
        QCOMPARE(pic->surface().constBits(), window.run().picture().E().constBits());

        // As the window draws it, in device pixels: no text yet, only the picture.
        const QImage shown = pic->grab().toImage();
        QCOMPARE(shown.size(), device);
        const double same = sameColourBlocks(shown);
        QVERIFY2(same < 0.02, qPrintable(QStringLiteral("%1 % of the 2 × 2 blocks are one colour").arg(same * 100)));
    }
};

QTEST_MAIN(DevicePixelsTest)
#include "test_device_pixels.moc"
