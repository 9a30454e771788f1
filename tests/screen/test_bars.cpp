// The gauges' bars and frames as the window shows them.
#include "playing.h"
#include "battle/gauges.h"
#include "support/RunProbe.h"
#include "support/GameFolder.h"

#include <QtTest>
#include <cmath>
#include <functional>

using namespace olvenna;

namespace {

bool isWhite(QRgb p) { return qRed(p) >= 200 && qGreen(p) >= 200 && qBlue(p) >= 200; }
bool isPink(QRgb p) { return qRed(p) >= 200 && qGreen(p) >= 150 && qGreen(p) <= 230 && qBlue(p) >= 200; }

// The runs of the outline's colour met along a line of the image, from `from` by `step`: where
// each starts and how long it is.
QList<QPair<int, int>> runs(const QImage& image, QPoint from, QPoint step, const std::function<bool(QRgb)>& is)
{
    QList<QPair<int, int>> found;
    int i = 0;
    for (QPoint p = from; image.rect().contains(p); p += step, ++i) {
        if (!is(image.pixel(p)))
            continue;
        if (!found.isEmpty() && found.last().first + found.last().second == i)
            ++found.last().second;
        else
            found.append({i, 1});
    }
    return found;
}

// The contrast ratio of two colours, from 1 to 21, as the accessibility guidelines for the web
// measure it: from their relative luminance.
double contrast(QRgb a, QRgb b)
{
    auto luminance = [](QRgb p) {
        auto channel = [](int c) {
            const double v = c / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(p)) + 0.7152 * channel(qGreen(p)) + 0.0722 * channel(qBlue(p));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What is wrong with the line of colour `outline` that crosses the line of the image from
// `from` by `step` about `start` pixels on: it must be `line` pixels thick, and the pixels on
// both sides of it must stand out from it by 3:1 or more. Empty when they do.
QString contrastFault(const QImage& image, QPoint from, QPoint step, int start, int line, QRgb outline)
{
    auto is = [outline](QRgb p) { return contrast(p, outline) < 1.1; };
    auto at = [&](int i) { return from + step * i; };
    int first = -1;
    for (int i = start - 1; i <= start + 1 && first < 0; ++i)
        if (image.rect().contains(at(i)) && is(image.pixel(at(i))))
            first = i;
    if (first < 0)
        return QStringLiteral("from %1,%2: no line at %3").arg(from.x()).arg(from.y()).arg(start);
    while (first > 0 && is(image.pixel(at(first - 1))))
        --first;
    int end = first;
    while (image.rect().contains(at(end)) && is(image.pixel(at(end))))
        ++end;
    if (end - first != line)
        return QStringLiteral("from %1,%2: the line at %3 is %4 wide, not %5, merged with what is around it")
            .arg(from.x())
            .arg(from.y())
            .arg(first)
            .arg(end - first)
            .arg(line);
    for (int side : {first - 1, end}) {
        if (!image.rect().contains(at(side)))
            continue;
        const double ratio = contrast(image.pixel(at(side)), outline);
        if (ratio < 3)
            return QStringLiteral("from %1,%2: beside the line at %3, %4 stands out from it by %5:1 only")
                .arg(from.x())
                .arg(from.y())
                .arg(first)
                .arg(QColor(image.pixel(at(side))).name())
                .arg(ratio, 0, 'f', 2);
    }
    return QString();
}

// A place in the window's pixels, in device pixels of `ratio` to one.
QRectF inDevice(const QRect& place, double ratio)
{
    return QRectF(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio);
}

// What is wrong with the lines of the outline's colour met from `from` by `step`: there must be
// one for each of `starts`, `line` pixels thick, beginning there to within a pixel. Empty when
// they are so.
QString linesFault(const QImage& image, QPoint from, QPoint step, const QList<double>& starts, int line,
    const std::function<bool(QRgb)>& is)
{
    const QList<QPair<int, int>> found = runs(image, from, step, is);
    bool right = found.size() == starts.size();
    for (qsizetype i = 0; right && i < found.size(); ++i)
        right = found[i].second == line && std::abs(found[i].first - starts[i]) <= 1;
    if (right)
        return QString();
    QStringList seen, wanted;
    for (const auto& [start, length] : found)
        seen << QStringLiteral("%1 wide at %2").arg(length).arg(start);
    for (double start : starts)
        wanted << QStringLiteral("%1 wide at %2").arg(line).arg(start);
    return QStringLiteral("from %1,%2: %3, not %4")
        .arg(from.x())
        .arg(from.y())
        .arg(seen.isEmpty() ? QStringLiteral("no line") : seen.join(QStringLiteral(", ")),
            wanted.join(QStringLiteral(", ")));
}

// The scene area of battle 0's round at `ratio` device pixels a pixel, both gauges drawn: the
// player's full, the opponent's at half, so that a bar short of its frame shows too.
QImage battleAtHalf(Window& window, double ratio)
{
    window.startUp();
    playing::advance(window.run());
    window.run().dispatch([&] { RunProbe::battle(window.run()).ChangeGauge(FullGauge / 2, 1, true); });
    QWidget* pic = window.control(QStringLiteral("Pic"));
    QImage image(
        QSize(int(std::ceil(pic->width() * ratio)), int(std::ceil(pic->height() * ratio))), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    pic->render(&image);
    return image;
}

} // namespace

class BarsTest : public QObject {
    Q_OBJECT

private slots:
    // A gauge at 1 still shows a bar a pixel wide. A new layout moves the frame and leaves the
    // bar where it was drawn, until the gauge is drawn again.
    void barFollowsItsFrameWhenDrawn()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path(), 1024, QStringLiteral("0"));
        window.startUp();
        window.run().BtlStrCom_Click();
        QWidget* bar = window.control("Strtes1");
        QWidget* frame = window.control("StrtesBak1");
        RunProbe::battle(window.run()).ChangeGauge(1, 1, true);
        QCOMPARE(bar->width(), 1);
        const QRect shown = bar->geometry();
        const QRect framed = frame->geometry();
        window.screen = Screen{1600, QRect(0, 0, 1600, 1200)};
        window.fom->Form_Resize();
        QVERIFY(frame->geometry() != framed);
        QCOMPARE(bar->geometry(), shown);
        RunProbe::battle(window.run()).ChangeGauge(FullGauge, 1, true);
        QCOMPARE(bar->geometry(), frame->geometry());
    }

    // In a battle, the scene area drawn into an image of each scale factor: every frame and bar
    // has all four edges, whatever the rounding of its place to device pixels, a full bar lies
    // exactly on its frame (one outline, not two side by side), and the outline is one pixel
    // wide on a 1024-pixel screen at scale 1, as much wider elsewhere as the text is larger.
    void outlinesAtScale_data()
    {
        QTest::addColumn<int>("screen"); // the screen's width in the window's pixels
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("line"); // the outline's width in device pixels
        QTest::newRow("1024, scale 1") << 1024 << 1.0 << 1;
        QTest::newRow("1024, scale 1.25") << 1024 << 1.25 << 1;
        QTest::newRow("1024, scale 1.5") << 1024 << 1.5 << 2;
        QTest::newRow("1024, scale 1.75") << 1024 << 1.75 << 2;
        QTest::newRow("1024, scale 2") << 1024 << 2.0 << 2;
        QTest::newRow("1024, scale 3") << 1024 << 3.0 << 3;
        QTest::newRow("1366, scale 1.5") << 1366 << 1.5 << 2;
        QTest::newRow("1707 (2560 at 1.5)") << 1707 << 1.5 << 3;
        QTest::newRow("1920, scale 1") << 1920 << 1.0 << 2;
        QTest::newRow("1920 (3840 at 2)") << 1920 << 2.0 << 4;
        QTest::newRow("3840, scale 1") << 3840 << 1.0 << 4;
    }
    void outlinesAtScale()
    {
        QFETCH(int, screen);
        QFETCH(double, ratio);
        QFETCH(int, line);
        GameFolder folder;
        folder.complete();
        folder.picture(QStringLiteral("0"), QSize(64, 48), QColor(20, 40, 90));
        Window window(folder.path(), screen, QStringLiteral("0"));
        const QImage image = battleAtHalf(window, ratio);
        QVERIFY(window.fatal.reports.isEmpty());

        // The player's: across its middle and down it, its two edges each way.
        const QRect playerFrame = window.control(QStringLiteral("StrtesBak0"))->geometry();
        QCOMPARE(window.control(QStringLiteral("Strtes0"))->geometry(), playerFrame);
        const QRectF player = inDevice(playerFrame, ratio);
        const int playerMiddleY = int(player.center().y()), playerMiddleX = int(player.center().x());
        for (const QString& fault : {linesFault(image, QPoint(0, playerMiddleY), QPoint(1, 0),
                                         {player.left(), player.right() - line}, line, isWhite),
                 linesFault(image, QPoint(playerMiddleX, 0), QPoint(0, 1), {player.top(), player.bottom() - line}, line,
                     isWhite)})
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("the player's gauge, ") + fault));

        // The opponent's at half: across, the frame's left edge (the bar's too), the bar's end
        // and the frame's right edge; down through the bar and through the frame beyond it,
        // the top and bottom edges that the two share.
        const QRectF frame = inDevice(window.control(QStringLiteral("StrtesBak1"))->geometry(), ratio);
        const QRectF bar = inDevice(window.control(QStringLiteral("Strtes1"))->geometry(), ratio);
        QVERIFY(bar.right() < frame.right() - 8 * line);
        const int middleY = int(frame.center().y());
        for (const QString& fault : {linesFault(image, QPoint(0, middleY), QPoint(1, 0),
                                         {frame.left(), bar.right() - line, frame.right() - line}, line, isPink),
                 linesFault(image, QPoint(int(bar.center().x()), 0), QPoint(0, 1), {frame.top(), frame.bottom() - line},
                     line, isPink),
                 linesFault(image, QPoint(int((bar.right() + frame.right()) / 2), 0), QPoint(0, 1),
                     {frame.top(), frame.bottom() - line}, line, isPink)})
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("the opponent's gauge, ") + fault));
    }

    // On a picture as light as the gauges, each outline keeps its width and stands out from
    // what is on both sides of it by 3:1 or more; on the bundled game's dark pictures too.
    void outlinesOnAnyPicture_data()
    {
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<double>("ratio");
        QTest::newRow("white") << QColor(Qt::white) << 1.0;
        QTest::newRow("pink") << QColor(255, 192, 255) << 1.0;
        QTest::newRow("mid-grey") << QColor(128, 128, 128) << 1.0;
        QTest::newRow("pale yellow") << QColor(250, 245, 220) << 1.0;
        QTest::newRow("dark blue") << QColor(20, 40, 90) << 1.0;
        QTest::newRow("black") << QColor(Qt::black) << 1.0;
        QTest::newRow("white, scale 2") << QColor(Qt::white) << 2.0;
        QTest::newRow("mid-grey, scale 1.5") << QColor(128, 128, 128) << 1.5;
    }
    void outlinesOnAnyPicture()
    {
        QFETCH(QColor, picture);
        QFETCH(double, ratio);
        GameFolder folder;
        folder.complete();
        folder.picture(QStringLiteral("0"), QSize(64, 48), picture);
        Window window(folder.path(), 1024, QStringLiteral("0"));
        const QImage image = battleAtHalf(window, ratio);
        QVERIFY(window.fatal.reports.isEmpty());
        const int line = std::max(1, int(std::lround(ratio)));
        for (int gauge = 0; gauge < 2; ++gauge) {
            const QRgb outline = gauge == 0 ? qRgb(255, 255, 255) : qRgb(255, 192, 255);
            const QRectF frame = inDevice(window.control(QStringLiteral("StrtesBak%1").arg(gauge))->geometry(), ratio);
            const QRectF bar = inDevice(window.control(QStringLiteral("Strtes%1").arg(gauge))->geometry(), ratio);
            const int middleY = int(frame.center().y());
            // Across: the frame's two sides and, the opponent's at half, the bar's end; down
            // through the frame beyond the bar: its top and its bottom.
            QList<QString> faults{
                contrastFault(image, QPoint(0, middleY), QPoint(1, 0), int(frame.left()), line, outline),
                contrastFault(image, QPoint(0, middleY), QPoint(1, 0), int(frame.right()) - line, line, outline),
                contrastFault(
                    image, QPoint(int(frame.right()) - 4 * line, 0), QPoint(0, 1), int(frame.top()), line, outline),
                contrastFault(image, QPoint(int(frame.right()) - 4 * line, 0), QPoint(0, 1), int(frame.bottom()) - line,
                    line, outline)};
            if (gauge == 1)
                faults.append(
                    contrastFault(image, QPoint(0, middleY), QPoint(1, 0), int(bar.right()) - line, line, outline));
            for (const QString& fault : faults)
                QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("gauge %1, ").arg(gauge) + fault));
        }
    }
};

QTEST_MAIN(BarsTest)
#include "test_bars.moc"
