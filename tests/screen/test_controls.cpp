// The window and its controls as designed, before and after the start-up.
#include "support/GameFolder.h"

#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

using namespace olvenna;

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // What the window shows of itself before anything is loaded: its title and colours, the
    // captions, the menu that only pops up, and the timers as designed.
    void designTime()
    {
        const QTemporaryDir empty; // never read: the window is not loaded
        Window window(empty.path());
        Fom& fom = *window.fom;
        const Run& run = fom.run;
        QCOMPARE(fom.windowTitle(), QStringLiteral("Olvenna"));
        QCOMPARE(fom.palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(!fom.windowIcon().isNull());
        QCOMPARE(fom.BtlStrCom->text(), QStringLiteral("押"));
        QCOMPARE(fom.SetCom->text(), QStringLiteral("設定"));
        QCOMPARE(fom.Com[0]->text(), QStringLiteral("微笑み"));
        QCOMPARE(fom.Com[1]->text(), QStringLiteral("泣き声"));
        QCOMPARE(fom.Com[2]->text(), QStringLiteral("歌い唄"));
        QCOMPARE(run.Lbl.size(), size_t(1));
        QCOMPARE(run.Lbl[0].caption, QStringLiteral(" "));
        QCOMPARE(run.lblBak[0].caption, QStringLiteral("Label1"));
        QCOMPARE(fom.Lbl.size(), 1);
        QCOMPARE(fom.Lbl[0]->text(), run.Lbl[0].caption);
        QCOMPARE(fom.lblBak[0]->text(), run.lblBak[0].caption);
        QCOMPARE(fom.Lbl[0]->color(), QColor(0, 255, 255));
        QCOMPARE(fom.lblBak[0]->color(), QColor(0, 0, 0));
        QCOMPARE(fom.StrtesBak[0]->outline(), QColor(255, 255, 255));
        QCOMPARE(fom.Strtes[1]->outline(), QColor(255, 192, 255));
        // The music timer is on and never polls: the sound device's notice of a stop is its tick.
        QVERIFY(run.BgmTim.enabled && run.BgmTim.interval == 0);
        for (const TimerState* timer : {&run.LblTim, &run.TaiTime, &run.BtlTime})
            QVERIFY(!timer->enabled && timer->interval == 100);
        // The real timers follow: none ticks, the music's included.
        for (const Timer* timer : {&fom.BgmTim, &fom.LblTim, &fom.TaiTime, &fom.BtlTime})
            QVERIFY(!timer->isTicking());
        QCOMPARE(fom.menu->title(), QStringLiteral("Timer"));
        QStringList speeds;
        for (const QAction* entry : fom.menu->actions())
            speeds << entry->text();
        QCOMPARE(speeds, (QStringList{"オフ", "速", "普", "遅", "超遅"}));
        QVERIFY(fom.findChildren<QMenuBar*>().isEmpty());
        for (QPushButton* button : {fom.BtlStrCom, fom.SetCom, fom.Com[0]})
            QVERIFY(button->styleSheet().contains(QStringLiteral("#c0ffff")));
    }

    // Before the layout the scene area is hidden; once loaded, the scene area shows and every
    // button stands in the column right of it, inside the window, none over another.
    void beforeAndAfterTheLayout()
    {
        const QTemporaryDir empty; // never read: no scene is loaded
        Window window(empty.path());
        Fom& fom = *window.fom;
        QVERIFY(!fom.Pic->isVisibleTo(&fom));
        window.run().dispatch([&] { window.run().Form_Load(); });
        QVERIFY(window.fatal.reports.isEmpty());
        QVERIFY(fom.Pic->isVisibleTo(&fom));
        const QRect inside = fom.rect();
        const QRect scene = fom.Pic->geometry();
        QVERIFY(inside.contains(scene));
        const QList<QPushButton*> buttons{fom.SetCom, fom.Com[0], fom.Com[1], fom.Com[2], fom.BtlStrCom};
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            const QRect place = buttons[i]->geometry();
            QVERIFY2(!place.isEmpty() && inside.contains(place), qPrintable(buttons[i]->text()));
            QVERIFY2(place.left() >= scene.right(), qPrintable(buttons[i]->text()));
            for (qsizetype j = 0; j < i; ++j)
                QVERIFY2(!place.intersects(buttons[j]->geometry()),
                    qPrintable(buttons[i]->text() + u'/' + buttons[j]->text()));
        }
    }

    // New rows are copies of element 0 until the reset sets their captions.
    void startUpRows()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.run.dispatch([&] { game.run.Form_Load(); });
        QCOMPARE(game.run.Lbl.size(), size_t(11));
        QCOMPARE(game.run.lblBak[7].caption, QStringLiteral("Label1"));
        QCOMPARE(game.run.Lbl[7].caption, QStringLiteral(" "));
        game.run.dispatch([&] { game.run.Form_Activate(); });
        QCOMPARE(game.run.lblBak[7].caption, QString());
        QVERIFY(game.fatal.reports.isEmpty());
    }

    // The window's new rows take element 0's colour and place; ClickMe is never moved and lets
    // clicks through.
    void startUpWindowRows()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path());
        Fom& fom = *window.fom;
        const QRect clickMe = fom.ClickMe->geometry();
        window.run().dispatch([&] { window.run().Form_Load(); });
        QCOMPARE(fom.Lbl.size(), 11);
        QCOMPARE(fom.lblBak[7]->text(), QStringLiteral("Label1"));
        QCOMPARE(fom.Lbl[7]->text(), QStringLiteral(" "));
        QCOMPARE(fom.Lbl[7]->color(), fom.Lbl[0]->color());
        QCOMPARE(fom.lblBak[7]->color(), fom.lblBak[0]->color());
        QCOMPARE(fom.ClickMe->geometry(), clickMe);
        QCOMPARE(clickMe, QRect(552, 352, 25, 25));
        QVERIFY(fom.ClickMe->testAttribute(Qt::WA_TransparentForMouseEvents));
        fom.activate();
        QCOMPARE(fom.lblBak[7]->text(), QString());
        QCOMPARE(fom.ClickMe->geometry(), clickMe);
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
        for (const QPoint corner :
            {QPoint(0, 0), QPoint(11, 0), QPoint(0, 5), QPoint(11, 5), QPoint(6, 5), QPoint(11, 3)})
            QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
        QCOMPARE(qAlpha(image.pixel(6, 3)), 0);
    }

    // On a button a double click is two clicks (on a row it is one: see the scroller).
    void buttonDoubleClick()
    {
        GameFolder folder;
        folder.complete();
        Window window(folder.path());
        window.startUp();
        window.fom->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.fom.get()));
        QSignalSpy clicks(window.fom->Com[0], &QPushButton::clicked);
        window.fom->Com[0]->show();
        doubleClick(window.fom->Com[0]);
        QCOMPARE(clicks.size(), 2);
    }
};

QTEST_MAIN(ControlsTest)
#include "test_controls.moc"
