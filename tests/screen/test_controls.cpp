// The window and its controls as designed, before and after the start-up.
#include "support/GameFolder.h"

#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    void designTime()
    {
        const QTemporaryDir empty; // never read: the window is not loaded
        Game game(empty.path());
        Fom& fom = *game.fom;
        QCOMPARE(fom.windowTitle(), QStringLiteral("Olvenna"));
        QCOMPARE(fom.palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(!fom.windowIcon().isNull());
        QCOMPARE(fom.BtlStrCom->text(), QStringLiteral("押"));
        QCOMPARE(fom.SetCom->text(), QStringLiteral("設定"));
        QCOMPARE(fom.Com[0]->text(), QStringLiteral("微笑み"));
        QCOMPARE(fom.Com[1]->text(), QStringLiteral("泣き声"));
        QCOMPARE(fom.Com[2]->text(), QStringLiteral("歌い唄"));
        // Before the layout the scene area is hidden and the buttons stand at their design places.
        QVERIFY(!fom.Pic->isVisibleTo(&fom));
        QVERIFY(!fom.E->isVisibleTo(&fom));
        QCOMPARE(fom.BtlStrCom->geometry(), QRect(0, 0, 105, 25));
        QCOMPARE(fom.SetCom->geometry(), QRect(16, 112, 105, 25));
        QCOMPARE(fom.Com[0]->geometry(), QRect(8, 8, 121, 33));
        QCOMPARE(fom.Com[2]->geometry(), QRect(8, 72, 121, 33));
        QCOMPARE(fom.Lbl.size(), 1);
        QCOMPARE(fom.Lbl[0]->text(), QStringLiteral(" "));
        QCOMPARE(fom.lblBak[0]->text(), QStringLiteral("Label1"));
        QCOMPARE(fom.Lbl[0]->color(), QColor(0, 255, 255));
        QCOMPARE(fom.lblBak[0]->color(), QColor(0, 0, 0));
        QCOMPARE(fom.StrtesBak[0]->outline(), QColor(255, 255, 255));
        QCOMPARE(fom.Strtes[1]->outline(), QColor(255, 192, 255));
        QVERIFY(fom.BgmTim.isEnabled() && fom.BgmTim.interval() == 1);
        for (const Timer* timer : {&fom.LblTim, &fom.TaiTime, &fom.BtlTime})
            QVERIFY(!timer->isEnabled() && timer->interval() == 100);
        QCOMPARE(fom.menu->title(), QStringLiteral("Timer"));
        QStringList speeds;
        for (const QAction* entry : fom.menu->actions())
            speeds << entry->text();
        QCOMPARE(speeds, (QStringList{"オフ", "速", "普", "遅", "超遅"}));
        QVERIFY(fom.findChildren<QMenuBar*>().isEmpty());
        for (QPushButton* button : {fom.BtlStrCom, fom.SetCom, fom.Com[0]})
            QVERIFY(button->styleSheet().contains(QStringLiteral("#c0ffff")));
    }

    // New rows are copies of element 0 until their captions are set; ClickMe is never moved.
    void startUpRows()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        Fom& fom = *game.fom;
        const QRect clickMe = fom.ClickMe->geometry();
        fom.Form_Load();
        QCOMPARE(fom.lblBak[7]->text(), QStringLiteral("Label1"));
        QCOMPARE(fom.Lbl[7]->text(), QStringLiteral(" "));
        QCOMPARE(fom.Lbl[7]->color(), fom.Lbl[0]->color());
        QCOMPARE(fom.ClickMe->geometry(), clickMe);
        QCOMPARE(clickMe, QRect(552, 352, 25, 25));
        QVERIFY(fom.ClickMe->testAttribute(Qt::WA_TransparentForMouseEvents));
        game.fom->activate();
        QCOMPARE(fom.lblBak[7]->text(), QString());
    }

    // A shape's outline has all four edges inside it; its inside stays transparent.
    void shapeOutline()
    {
        QWidget parent;
        Shape shape(&parent, Qt::white);
        shape.setGeometry(0, 0, 12, 6);
        QImage image(12, 6, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        shape.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (const QPoint corner : {QPoint(0, 0), QPoint(11, 0), QPoint(0, 5), QPoint(11, 5), QPoint(6, 5), QPoint(11, 3)})
            QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
        QCOMPARE(qAlpha(image.pixel(6, 3)), 0);
    }

    // On a button a double click is two clicks (on a row it is one: see the scroller).
    void buttonDoubleClick()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        game.fom->show();
        QVERIFY(QTest::qWaitForWindowExposed(game.fom.get()));
        QSignalSpy clicks(game.fom->Com[0], &QPushButton::clicked);
        game.fom->Com[0]->show();
        doubleClick(game.fom->Com[0]);
        QCOMPARE(clicks.size(), 2);
    }
};

QTEST_MAIN(ControlsTest)
#include "test_controls.moc"
