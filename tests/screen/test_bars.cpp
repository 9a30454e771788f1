// The gauges' bars as the window shows them.
#include "support/GameFolder.h"

#include <QtTest>

using namespace olvenna;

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
        window.run().battle().ChangeGauge(1, 1, true);
        QCOMPARE(bar->width(), 1);
        const QRect shown = bar->geometry();
        const QRect framed = frame->geometry();
        window.screen = Screen{1600, QRect(0, 0, 1600, 1200)};
        window.fom->Form_Resize();
        QVERIFY(frame->geometry() != framed);
        QCOMPARE(bar->geometry(), shown);
        window.run().battle().ChangeGauge(600, 1, true);
        QCOMPARE(bar->geometry(), frame->geometry());
    }
};

QTEST_MAIN(BarsTest)
#include "test_bars.moc"
