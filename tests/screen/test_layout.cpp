// The layout: the window's size from the screen's width and every control's place on it.
#include "base/Places.h"
#include "playing.h"
#include "screen/fonts.h"
#include "screen/layout.h"
#include "support/GameFolder.h"

#include <QScreen>
#include <QWindow>
#include <QtTest>

using namespace olvenna;

using Places = QList<QRect>; // Pic, Lbl(0), Lbl(10), lblBak(0), lblBak(10), frames 0 and 1, SetCom, Com 0..2, BtlStrCom

namespace {

bool isInk(QRgb p) { return qRed(p) < 100 && qGreen(p) >= 128 && qBlue(p) >= 128; }

// The box of the text's cyan pixels in the bottom row, in the row's own pixels.
QRect inkOfBottomRow(const Window& window)
{
    const QRect row = window.control<TextRow>(QStringLiteral("Lbl10"))->geometry();
    const QImage image = window.control<PictureBox>(QStringLiteral("Pic"))->grab(row).toImage();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

const QString LongLine = QStringLiteral("山あいの村 Olvenna には、七つの鐘が ありました 1234");

// An opening whose first line is the long line: two ticks bring it into the bottom row.
void longLineOpening(GameFolder& folder) { folder.text(QStringLiteral("opn"), sjis(LongLine) + "\r\n"); }

const QStringList PlaceNames{"Pic", "Lbl0", "Lbl10", "lblBak0", "lblBak10", "StrtesBak0", "StrtesBak1", "SetCom",
    "Com0", "Com1", "Com2", "BtlStrCom"};

Places placesOf(const Window& window)
{
    Places out;
    for (const QString& name : PlaceNames)
        out << window.control(name)->geometry();
    return out;
}

// Where the table of places puts them: the window's controls in its units over the window,
// the scene area's in its units over the scene area.
Places placesFor(QSize window)
{
    const QRect pic = unitsToPixels(places::Pic, places::WindowUnits, window);
    auto scene = [&](const QRectF& units) { return unitsToPixels(units, places::SceneUnits, pic.size()); };
    auto onWindow = [&](const QRectF& units) { return unitsToPixels(units, places::WindowUnits, window); };
    return {pic, scene(places::Lbl(0)), scene(places::Lbl(10)), scene(places::lblBak(0)), scene(places::lblBak(10)),
        scene(places::StrtesBak(0)), scene(places::StrtesBak(1)), onWindow(places::SetCom), onWindow(places::Com(0)),
        onWindow(places::Com(1)), onWindow(places::Com(2)), onWindow(places::BtlStrCom)};
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    // As the program sets it.
    void initTestCase() { QApplication::setFont(defaultFont()); }

    void screens_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("window");
        // 1024 pixels: a unit of 1536 twips, a window of 9216 × 7680 twips (614.4 × 512 pixels).
        // Each control where the table of places puts it, turned into pixels as unitsToPixels
        // turns it (its arithmetic, below).
        QTest::newRow("1024") << 1024 << QSize(614, 512);
        // 800 pixels: 1200 twips, a window of 7200 × 6000 twips.
        QTest::newRow("800") << 800 << QSize(480, 400);
    }
    void screens()
    {
        QFETCH(int, width);
        QFETCH(QSize, window);
        const Places places = placesFor(window);
        GameFolder folder;
        folder.complete();
        Window game(folder.path(), width);
        game.run().dispatch([&] { game.run().Form_Load(); });
        QVERIFY(game.fatal.reports.isEmpty());
        QCOMPARE(game.fom->size(), window);
        QCOMPARE(placesOf(game), places);
        for (int i = 0; i < places::RowCount; ++i)
            QCOMPARE(game.control(QStringLiteral("Lbl%1").arg(i))->y(), qRound(i * window.height() / 11.0));

        game.fom->Form_Resize();
        QCOMPARE(placesOf(game), places);

        // Shown, the size is the outer size, frame included; a drag of the border snaps back.
        game.fom->show();
        QVERIFY(QTest::qWaitForWindowExposed(game.fom.get()));
        QTRY_COMPARE(game.fom->frameGeometry().size(), window);
        game.fom->resize(window + QSize(300, 200));
        QTRY_COMPARE(game.fom->frameGeometry().size(), window);
    }

    // The shadows lie behind every other control of the scene area.
    void shadowsBehind()
    {
        GameFolder folder;
        folder.complete();
        Window game(folder.path());
        game.startUp();
        const QObjectList children = game.control(QStringLiteral("Pic"))->children();
        for (int i = 0; i < places::RowCount; ++i)
            QVERIFY(children.indexOf(game.control(QStringLiteral("lblBak%1").arg(i))) < places::RowCount);
    }

    // Only the scene area's visibility changes; hidden controls are placed as well.
    void visibility()
    {
        GameFolder folder;
        folder.complete();
        Window game(folder.path());
        game.startUp();
        // In the battle's round: the rows and the advance button hidden, the gauges and the
        // action buttons shown; one action button hidden by hand, to mix them.
        playing::toBattleRound(game.run(), game.random);
        QVERIFY(game.fatal.reports.isEmpty());
        Fom& fom = *game.fom;
        const QWidget* pic = game.control(QStringLiteral("Pic"));
        game.control(QStringLiteral("Com0"))->hide();
        auto visibility = [&] {
            return QList<bool>{game.control(QStringLiteral("BtlStrCom"))->isVisibleTo(&fom),
                game.control(QStringLiteral("Com0"))->isVisibleTo(&fom),
                game.control(QStringLiteral("Com1"))->isVisibleTo(&fom),
                game.control(QStringLiteral("Lbl3"))->isVisibleTo(pic),
                game.control(QStringLiteral("Strtes0"))->isVisibleTo(pic)};
        };
        const QList<bool> before = visibility();
        QCOMPARE(before, (QList<bool>{false, false, true, false, true}));
        fom.Form_Resize();
        QCOMPARE(visibility(), before);
    }

    // A place in units to pixels: each edge rounded to the nearest pixel on its own, halves away
    // from zero. The windows of 1024- and 800-pixel screens: 614 × 512 and 480 × 400 pixels, a
    // window unit of 102.33 × 102.4 and 80 × 80, a scene-area unit of 51.2 × 46.55 and
    // 40 × 36.36.
    void unitsToPixels_data()
    {
        QTest::addColumn<QRectF>("place");
        QTest::addColumn<bool>("inScene"); // in the scene area's units, else the window's
        QTest::addColumn<QRect>("at1024");
        QTest::addColumn<QRect>("at800");
        QTest::newRow("Pic") << places::Pic << false << QRect(0, 0, 512, 512) << QRect(0, 0, 400, 400);
        QTest::newRow("Lbl0") << places::Lbl(0) << true << QRect(0, 0, 512, 47) << QRect(0, 0, 400, 36);
        QTest::newRow("Lbl10") << places::Lbl(10) << true << QRect(0, 465, 512, 47) << QRect(0, 364, 400, 36);
        QTest::newRow("lblBak0") << places::lblBak(0) << true << QRect(2, 1, 512, 47) << QRect(1, 1, 400, 36);
        QTest::newRow("lblBak10") << places::lblBak(10) << true << QRect(2, 467, 512, 47) << QRect(1, 365, 400, 36);
        QTest::newRow("StrtesBak0") << places::StrtesBak(0) << true << QRect(26, 233, 461, 47)
                                    << QRect(20, 182, 360, 36);
        QTest::newRow("StrtesBak1") << places::StrtesBak(1) << true << QRect(26, 326, 461, 47)
                                    << QRect(20, 255, 360, 36);
        QTest::newRow("SetCom") << places::SetCom << false << QRect(512, 0, 102, 51) << QRect(400, 0, 80, 40);
        QTest::newRow("Com0") << places::Com(0) << false << QRect(512, 51, 102, 51) << QRect(400, 40, 80, 40);
        QTest::newRow("Com1") << places::Com(1) << false << QRect(512, 102, 102, 51) << QRect(400, 80, 80, 40);
        QTest::newRow("Com2") << places::Com(2) << false << QRect(512, 154, 102, 51) << QRect(400, 120, 80, 40);
        QTest::newRow("BtlStrCom") << places::BtlStrCom << false << QRect(563, 461, 51, 51) << QRect(440, 360, 40, 40);
    }
    void unitsToPixels()
    {
        QFETCH(QRectF, place);
        QFETCH(bool, inScene);
        QFETCH(QRect, at1024);
        QFETCH(QRect, at800);
        const QSizeF units = inScene ? places::SceneUnits : places::WindowUnits;
        QCOMPARE(olvenna::unitsToPixels(place, units, inScene ? QSize(512, 512) : QSize(614, 512)), at1024);
        QCOMPARE(olvenna::unitsToPixels(place, units, inScene ? QSize(400, 400) : QSize(480, 400)), at800);
    }

    // The largest 6 × 5 that fits a maximized or full-screen window, centred in it.
    void fitted_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("maximized on 1920 × 1080") << QSize(1920, 1061) << QRect(323, 0, 1273, 1061);
        QTest::newRow("full screen, 3840 × 2160") << QSize(3840, 2160) << QRect(624, 0, 2592, 2160);
        QTest::newRow("full screen, 1024 × 768") << QSize(1024, 768) << QRect(51, 0, 922, 768);
        QTest::newRow("a tall window") << QSize(1000, 1200) << QRect(0, 183, 1000, 833);
        QTest::newRow("exactly 6 × 5") << QSize(600, 500) << QRect(0, 0, 600, 500);
    }
    void fitted()
    {
        QFETCH(QSize, area);
        QFETCH(QRect, fitted);
        QCOMPARE(fittedLayout(area), fitted);
    }

    // Maximized or full screen, the window lays out the 6 × 5 layout at the largest unit that
    // fits, centred on black: the scene area square, the picture over all of it and nothing
    // beside; restored, the normal layout comes back.
    void maximizedAndFullScreen_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("maximized") << int(Qt::WindowMaximized);
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
    }
    void maximizedAndFullScreen()
    {
        QFETCH(int, state);
        GameFolder folder;
        folder.complete();
        folder.picture(QStringLiteral("opn"), QSize(64, 48), Qt::white);
        Window game(folder.path());
        game.startUp();
        Fom& fom = *game.fom;
        fom.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fom));
        QTRY_COMPARE(fom.frameGeometry().size(), QSize(614, 512));
        const Places normal = placesOf(game);

        fom.setWindowState(Qt::WindowState(state));
        QTRY_VERIFY(fom.width() > 614);
        const QWidget* pic = game.control(QStringLiteral("Pic"));
        const QRect area = pic->geometry();
        const QRect advance = game.control(QStringLiteral("BtlStrCom"))->geometry();
        const QRect settings = game.control(QStringLiteral("SetCom"))->geometry();
        const QString where = QStringLiteral("the scene area at %1,%2 %3 × %4 in %5 × %6")
                                  .arg(area.x())
                                  .arg(area.y())
                                  .arg(area.width())
                                  .arg(area.height())
                                  .arg(fom.width())
                                  .arg(fom.height());
        QVERIFY2(std::abs(area.width() - area.height()) <= 1, qPrintable(where));
        QVERIFY2(area.height() == fom.height() || area.y() > 0, qPrintable(where));
        QVERIFY2(std::abs(area.left() - (fom.width() - 1 - advance.right())) <= 1, qPrintable(where));
        QCOMPARE(settings.left(), area.right() + 1);
        QCOMPARE(advance.bottom(), area.bottom());
        QCOMPARE(game.control<TextRow>(QStringLiteral("Lbl4"))->textScale(), area.height() / 512.0);
        const QImage shot = fom.grab().toImage();
        for (const QPoint inside : {area.topLeft(), area.bottomRight(), area.center()})
            QCOMPARE(shot.pixelColor(inside), QColor(Qt::white));
        for (const QPoint beside : {area.topLeft() - QPoint(1, 0), QPoint(fom.width() - 1, area.center().y())})
            if (fom.rect().contains(beside))
                QCOMPARE(shot.pixelColor(beside), QColor(Qt::black));

        fom.setWindowState(Qt::WindowNoState);
        // The frame comes back with the normal state, and the layout follows it.
        QTRY_COMPARE(placesOf(game), normal);
        QCOMPARE(fom.frameGeometry().size(), QSize(614, 512));
    }

    // Behind the fatal report the window keeps its size: a change of size still snaps back
    // after the run has stopped taking events.
    void sizeKeptBehindReport()
    {
        GameFolder folder;
        folder.complete();
        folder.remove(QStringLiteral("img/opn.jpg"));
        Window game(folder.path());
        game.fom->start(); // the load, then the window shown; the reset fails once it is active
        QVERIFY(QTest::qWaitForWindowExposed(game.fom.get()));
        QTRY_COMPARE(game.fatal.reports.size(), 1);
        QVERIFY(game.run().isHalted());
        QTRY_COMPARE(game.fom->frameGeometry().size(), QSize(614, 512));
        const Places places = placesOf(game);
        game.fom->resize(900, 700);
        QTRY_COMPARE(game.fom->frameGeometry().size(), QSize(614, 512));
        QCOMPARE(placesOf(game), places);
    }

    // Where a window half as tall as the screen is wide does not fit, it shrinks to fit;
    // where it fits, the unit is a tenth of the screen's width.
    void units_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("outer");
        QTest::newRow("1024 × 768") << 1024 << QRect(0, 0, 1024, 768) << QSize(614, 512);
        QTest::newRow("1920 × 1080 less a panel") << 1920 << QRect(0, 32, 1920, 1048) << QSize(1152, 960);
        QTest::newRow("2560 × 1080") << 2560 << QRect(0, 0, 2560, 1080) << QSize(1296, 1080);
        QTest::newRow("2560 × 1080 less a panel") << 2560 << QRect(0, 40, 2560, 1040) << QSize(1248, 1040);
    }
    void units()
    {
        QFETCH(int, width);
        QFETCH(QRect, available);
        QFETCH(QSize, outer);
        QCOMPARE(outerWindowSize(Screen{width, available}), outer);
    }

    // The text grows with the layout's unit, as the rows do: at 1024 pixels it is drawn as it
    // always was, and a line takes the same share of its row, across and down, at every size.
    void textFollowsUnit_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("captionPixels");
        QTest::newRow("800 × 600") << Screen{800, QRect(0, 0, 800, 600)} << QSize(480, 400) << 0.78125 << 13;
        QTest::newRow("1024 × 768") << Screen{1024, QRect(0, 0, 1024, 768)} << QSize(614, 512) << 1.0 << 16;
        QTest::newRow("1366 × 768") << Screen{1366, QRect(0, 0, 1366, 768)} << QSize(820, 683) << 2049 / 1536.0 << 21;
        QTest::newRow("1920 × 1080") << Screen{1920, QRect(0, 0, 1920, 1080)} << QSize(1152, 960) << 1.875 << 30;
        QTest::newRow("3840 × 2160") << Screen{3840, QRect(0, 0, 3840, 2160)} << QSize(2304, 1920) << 3.75 << 60;
    }
    void textFollowsUnit()
    {
        QFETCH(Screen, screen);
        QFETCH(QSize, outer);
        QFETCH(double, scale);
        QFETCH(int, captionPixels);
        GameFolder folder;
        folder.complete();
        longLineOpening(folder);
        const QString bottom = QStringLiteral("Lbl10");

        Window reference(folder.path());
        reference.startUp();
        for (int i = 0; i < 2; ++i)
            playing::tick(reference.run());
        QCOMPARE(reference.rows().last(), LongLine);
        const QRect ink1024 = inkOfBottomRow(reference);
        const QSize row1024 = reference.control(bottom)->size();
        QVERIFY2(ink1024.width() > row1024.width() * 3 / 4, "the line is too short to show a fault");
        QCOMPARE(reference.control<TextRow>(bottom)->textScale(), 1.0);
        QCOMPARE(reference.control(QStringLiteral("SetCom"))->font().pixelSize(), 16);

        Window game(folder.path());
        game.screen = screen;
        game.startUp();
        Fom& fom = *game.fom;
        QVERIFY(game.fatal.reports.isEmpty());
        QCOMPARE(fom.size(), outer);
        for (const char* row : {"Lbl0", "Lbl10", "lblBak0", "lblBak10"})
            QCOMPARE(float(game.control<TextRow>(QLatin1String(row))->textScale()), float(scale));
        for (const char* caption : {"SetCom", "BtlStrCom", "Com2", "menu"})
            QCOMPARE(game.control(QLatin1String(caption))->font().pixelSize(), captionPixels);

        for (int i = 0; i < 2; ++i)
            playing::tick(game.run());
        QCOMPARE(game.rows().last(), LongLine);
        const QRect ink = inkOfBottomRow(game);
        const QSize row = game.control(bottom)->size();
        auto share = [](int part, int whole) { return double(part) / whole; };
        const QString shares = QStringLiteral("ink %1 × %2 of a row %3 × %4; at 1024: %5 × %6 of %7 × %8")
                                   .arg(ink.width())
                                   .arg(ink.height())
                                   .arg(row.width())
                                   .arg(row.height())
                                   .arg(ink1024.width())
                                   .arg(ink1024.height())
                                   .arg(row1024.width())
                                   .arg(row1024.height());
        QVERIFY2(std::abs(share(ink.width(), row.width()) - share(ink1024.width(), row1024.width())) < 0.01,
            qPrintable(shares));
        QVERIFY2(std::abs(share(ink.height(), row.height()) - share(ink1024.height(), row1024.height())) < 0.04,
            qPrintable(shares));
        QVERIFY2(std::abs(share(ink.center().x(), row.width()) - 0.5) < 0.01, qPrintable(shares));
    }

    // ClickMe lies on the window itself, beneath the scene area: wherever the scene area covers
    // its place, the picture shows there and nothing of ClickMe does.
    void clickMeBeneath_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("1280") << 1280 << false;
        QTest::newRow("1920") << 1920 << false;
        QTest::newRow("3840") << 3840 << false;
        QTest::newRow("1024, maximized") << 1024 << true;
    }
    void clickMeBeneath()
    {
        QFETCH(int, width);
        QFETCH(bool, maximized);
        GameFolder folder;
        folder.complete();
        folder.picture(QStringLiteral("opn"), QSize(64, 48), Qt::white);
        Window game(folder.path(), width);
        game.startUp();
        Fom& fom = *game.fom;
        const QWidget* pic = game.control(QStringLiteral("Pic"));
        const QWidget* clickMeShape = game.control(QStringLiteral("ClickMe"));
        QVERIFY(game.fatal.reports.isEmpty());
        if (maximized) {
            fom.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&fom));
            QTRY_VERIFY(pic->width() > 600);
            // The text follows the larger rows.
            const QSize area = pic->size();
            QCOMPARE(game.control<TextRow>(QStringLiteral("Lbl4"))->textScale(),
                std::min(area.width(), area.height()) / 512.0);
        }
        const QRect clickMe = clickMeShape->geometry();
        QVERIFY(pic->geometry().contains(clickMe));
        const QImage shot = fom.grab().toImage();
        int dark = 0;
        for (int x = clickMe.left(); x <= clickMe.right(); ++x)
            for (int y : {clickMe.top(), clickMe.bottom()})
                dark += qGray(shot.pixel(x, y)) < 200;
        for (int y = clickMe.top(); y <= clickMe.bottom(); ++y)
            for (int x : {clickMe.left(), clickMe.right()})
                dark += qGray(shot.pixel(x, y)) < 200;
        QCOMPARE(dark, 0);
        QCOMPARE(fom.children().indexOf(clickMeShape) < fom.children().indexOf(pic), true);
    }

    // The layout asks the screen each time: when the window's screen changes size, or the
    // window moves to another screen, it is laid out for the screen it is on now, its text
    // scaled with it, and the bars follow their frames at once.
    void screenChange_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("the screen's geometry changed") << 0;
        QTest::newRow("the screen's available area changed") << 1;
        QTest::newRow("the window moved to another screen") << 2;
    }
    void screenChange()
    {
        QFETCH(int, signal);
        GameFolder folder;
        folder.complete();
        Window game(folder.path());
        game.startUp();
        Fom& fom = *game.fom;
        fom.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fom));
        QTRY_COMPARE(fom.frameGeometry().size(), QSize(614, 512));
        // The first battle won with the player's gauge at half: the victory scene, where no
        // attack moves the bar while the screen changes.
        playing::toBattleRound(game.run(), game.random);
        QVERIFY(playing::winAtHalf(game.run(), game.random));
        QCOMPARE(game.run().battle().gauge()[0], playing::HalfGauge);
        QCOMPARE(game.run().scene(), QStringLiteral("0_"));
        QVERIFY(!game.run().battle().BtlTime().enabled);
        QVERIFY(game.fatal.reports.isEmpty());

        game.screen = Screen{1920, QRect(0, 0, 1920, 1080)};
        QScreen* screen = fom.windowHandle()->screen();
        if (signal == 0)
            emit screen->geometryChanged(QRect(0, 0, 1920, 1080));
        else if (signal == 1)
            emit screen->availableGeometryChanged(QRect(0, 0, 1920, 1080));
        else
            emit fom.windowHandle()->screenChanged(screen);
        QTRY_COMPARE(fom.frameGeometry().size(), QSize(1152, 960));
        QCOMPARE(game.control<TextRow>(QStringLiteral("Lbl10"))->textScale(), 1.875);
        QCOMPARE(game.control(QStringLiteral("Com0"))->font().pixelSize(), 30);
        const QRect frame = game.control(QStringLiteral("StrtesBak0"))->geometry();
        const QRect bar = game.control(QStringLiteral("Strtes0"))->geometry();
        QCOMPARE(bar.topLeft(), frame.topLeft());
        QCOMPARE(bar.height(), frame.height());
        QVERIFY2(std::abs(bar.width() - frame.width() / 2) <= 1, qPrintable(QString::number(bar.width())));

        // After a move, the new screen's own changes are followed as well.
        game.screen = Screen{800, QRect(0, 0, 800, 600)};
        emit screen->geometryChanged(QRect(0, 0, 800, 600));
        QTRY_COMPARE(fom.frameGeometry().size(), QSize(480, 400));
    }
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
