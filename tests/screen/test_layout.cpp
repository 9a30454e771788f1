// The layout: the window's size from the screen's width and every control's place on it.
#include "screen/layout.h"
#include "support/GameFolder.h"

#include <QtTest>

using Places = QList<QRect>; // Pic, Lbl(0), Lbl(10), lblBak(0), lblBak(10), frames 0 and 1, SetCom, Com 0..2, BtlStrCom

namespace {

Places placesOf(const Fom& fom)
{
    return {fom.Pic->geometry(),          fom.Lbl[0]->geometry(),    fom.Lbl[10]->geometry(),
            fom.lblBak[0]->geometry(),    fom.lblBak[10]->geometry(), fom.StrtesBak[0]->geometry(),
            fom.StrtesBak[1]->geometry(), fom.SetCom->geometry(),    fom.Com[0]->geometry(),
            fom.Com[1]->geometry(),       fom.Com[2]->geometry(),    fom.BtlStrCom->geometry()};
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void screens_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<Places>("places");
        // 1024 pixels: a unit of 1536 twips, a window of 9216 × 7680 twips (614.4 × 512 pixels);
        // a window unit of 102.33 × 102.4 pixels, a scene-area unit of 51.2 × 46.55.
        QTest::newRow("1024") << 1024 << QSize(614, 512)
                              << Places{{0, 0, 512, 512},   {0, 0, 512, 47},    {0, 465, 512, 47},
                                        {2, 1, 512, 47},    {2, 467, 512, 47},  {26, 233, 461, 47},
                                        {26, 326, 461, 47}, {512, 0, 102, 51},  {512, 51, 102, 51},
                                        {512, 102, 102, 51}, {512, 154, 102, 51}, {563, 461, 51, 51}};
        // 800 pixels: 1200 twips, a window of 7200 × 6000 twips.
        QTest::newRow("800") << 800 << QSize(480, 400)
                             << Places{{0, 0, 400, 400},   {0, 0, 400, 36},    {0, 364, 400, 36},
                                       {1, 1, 400, 36},    {1, 365, 400, 36},  {20, 182, 360, 36},
                                       {20, 255, 360, 36}, {400, 0, 80, 40},   {400, 40, 80, 40},
                                       {400, 80, 80, 40},  {400, 120, 80, 40}, {440, 360, 40, 40}};
    }
    void screens()
    {
        QFETCH(int, width);
        QFETCH(QSize, window);
        QFETCH(Places, places);
        GameFolder folder;
        folder.complete();
        Window game(folder.path(), width);
        game.run().dispatch([&] { game.run().Form_Load(); });
        QVERIFY(game.fatal.reports.isEmpty());
        QCOMPARE(game.fom->size(), window);
        QCOMPARE(placesOf(*game.fom), places);
        for (int i = 0; i < 11; ++i)
            QCOMPARE(game.fom->Lbl[i]->y(), qRound(i * window.height() / 11.0));

        game.fom->Form_Resize();
        QCOMPARE(placesOf(*game.fom), places);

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
        const QObjectList children = game.fom->Pic->children();
        for (int i = 0; i < 11; ++i)
            QVERIFY(children.indexOf(game.fom->lblBak[i]) < 11);
    }

    // Only the scene area's visibility changes; hidden controls are placed as well.
    void visibility()
    {
        GameFolder folder;
        folder.complete();
        Window game(folder.path());
        game.startUp();
        Fom& fom = *game.fom;
        fom.run.BtlStrCom_Click();
        fom.run.ShowGauges(true);
        fom.Com[1]->show();
        const bool before[] = {fom.BtlStrCom->isVisibleTo(&fom), fom.Com[0]->isVisibleTo(&fom), fom.Com[1]->isVisibleTo(&fom),
                               fom.Lbl[3]->isVisibleTo(fom.Pic), fom.Strtes[0]->isVisibleTo(fom.Pic)};
        fom.Form_Resize();
        const bool after[] = {fom.BtlStrCom->isVisibleTo(&fom), fom.Com[0]->isVisibleTo(&fom), fom.Com[1]->isVisibleTo(&fom),
                              fom.Lbl[3]->isVisibleTo(fom.Pic), fom.Strtes[0]->isVisibleTo(fom.Pic)};
        QVERIFY(std::equal(std::begin(before), std::end(before), std::begin(after)));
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
};

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
