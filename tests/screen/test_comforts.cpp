// The player's comforts in the window: the volume keys with their note, and the look back by
// the wheel and Page Up and Down, with its mark, the rows' own text showing the lines looked
// back at, and the text's timer waiting meanwhile.
#include "music/MusicVolume.h"
#include "playing.h"
#include "screen/TextRow.h"
#include "support/GameFolder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

using namespace olvenna;

class ComfortsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameFolder> folder_;
    std::unique_ptr<Window> window_;

    // The opening of twenty lines, all shown, at the design's speed.
    bool openWindow()
    {
        folder_ = std::make_unique<GameFolder>();
        folder_->complete(20);
        window_ = std::make_unique<Window>(folder_->path());
        window_->fom->start();
        if (!QTest::qWaitForWindowExposed(window_->fom.get()))
            return false;
        Run& run = window_->run();
        if (!QTest::qWaitFor([&run] { return run.text().files().openCount() == 1; }, 10'000))
            return false;
        window_->scrollToEnd();
        return window_->fatal.reports.isEmpty();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(window_->fom.get(), &event);
    }

    // A turn of the wheel over the scene area, as it reaches the window: Qt hands a real
    // one that the rows and the area ignore on to it (a sent one it does not).
    void wheel(int angle)
    {
        QWidget* pic = window_->control(QStringLiteral("Pic"));
        const QPointF at = pic->mapTo(window_->fom.get(), QPointF(pic->width() / 2.0, pic->height() / 2.0));
        QWheelEvent event(at, window_->fom->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(window_->fom.get(), &event);
    }

    // What the rows' widgets show, top to bottom, and their shadows'.
    QStringList rowTexts(const char* array) const
    {
        QStringList texts;
        for (int i = 0; i < 11; ++i)
            texts << window_->control<TextRow>(QLatin1String(array) + QString::number(i))->text();
        return texts;
    }

private slots:
    void cleanup()
    {
        window_.reset();
        folder_.reset();
    }

    void volumeKeys_data()
    {
        QTest::addColumn<QList<int>>("keys"); // Qt keys, pressed in order; a negative one with Shift
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("muted");
        QTest::newRow("-") << QList<int>{Qt::Key_Minus} << 90 << false;
        QTest::newRow("9") << QList<int>{Qt::Key_9} << 90 << false;
        QTest::newRow("- four times") << QList<int>(4, Qt::Key_Minus) << 60 << false;
        QTest::newRow("- then +") << QList<int>{Qt::Key_Minus, Qt::Key_Minus, -Qt::Key_Plus} << 90 << false;
        QTest::newRow("- then = without Shift") << QList<int>{Qt::Key_Minus, Qt::Key_Equal} << 100 << false;
        QTest::newRow("9 then 0") << QList<int>{Qt::Key_9, Qt::Key_9, Qt::Key_0} << 90 << false;
        QTest::newRow("+ at the top") << QList<int>{-Qt::Key_Plus} << 100 << false;
        QTest::newRow("M") << QList<int>{Qt::Key_M} << 100 << true;
        QTest::newRow("M twice") << QList<int>{Qt::Key_M, Qt::Key_M} << 100 << false;
        QTest::newRow("- then M") << QList<int>{Qt::Key_Minus, Qt::Key_M} << 90 << true;
    }
    // Each key does its step, heard by the device, and the note says where the level stands;
    // no button is pressed and the text stands still.
    void volumeKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, level);
        QFETCH(bool, muted);
        QVERIFY(openWindow());
        const QStringList rows = window_->rows();
        for (int key : keys)
            press(std::abs(key), key < 0 ? Qt::ShiftModifier : Qt::NoModifier);
        const Run& run = window_->run();
        QCOMPARE(run.volume().level(), level);
        QCOMPARE(run.volume().muted(), muted);
        const double gain = muted ? 0.0 : MusicVolume::gainAt(level);
        if (!window_->sound.gains.isEmpty())
            QCOMPARE(window_->sound.gains.last(), gain);
        else
            QCOMPARE(gain, 1.0);
        auto* note = window_->control<QLabel>(QStringLiteral("volumeNote"));
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), run.volume().note());
        QCOMPARE(window_->rows(), rows);
        QCOMPARE(run.stageNo(), int16_t(-1));
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // With Ctrl or Alt they are no volume keys.
    void volumeKeysWithModifiers()
    {
        QVERIFY(openWindow());
        for (int key : {Qt::Key_M, Qt::Key_Minus, Qt::Key_Plus, Qt::Key_9, Qt::Key_0})
            for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier})
                press(key, modifier);
        QVERIFY(window_->sound.gains.isEmpty());
        QVERIFY(!window_->control<QLabel>(QStringLiteral("volumeNote"))->isVisible());
    }

    // The note goes a moment after the last key, so that it never hides a row for long.
    void noteFades()
    {
        QVERIFY(openWindow());
        press(Qt::Key_Minus);
        auto* note = window_->control<QLabel>(QStringLiteral("volumeNote"));
        QVERIFY(note->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), 10'000);
    }

    void lookBack_data()
    {
        QTest::addColumn<QString>("by"); // "keys" or "wheel"
        QTest::newRow("Page Up and Page Down") << "keys";
        QTest::newRow("the wheel") << "wheel";
    }
    // Back three lines and forward one: the rows' own widgets show the lines looked back at,
    // the mark says how far, and the text's timer waits; Space brings it all back at once.
    void lookBack()
    {
        QFETCH(QString, by);
        QVERIFY(openWindow());
        Run& run = window_->run();
        const QStringList live = rowTexts("Lbl");
        const bool keys = by == QLatin1String("keys");
        auto back = [&](int lines) {
            if (keys)
                for (int i = 0; i < std::abs(lines); ++i)
                    press(lines > 0 ? Qt::Key_PageUp : Qt::Key_PageDown);
            else
                wheel(120 * lines);
        };
        back(3);
        QCOMPARE(run.text().lookBack(), 3);
        QStringList expected;
        for (int k = 7; k <= 17; ++k)
            expected << QStringLiteral("opn %1").arg(k);
        QCOMPARE(rowTexts("Lbl"), expected);
        QCOMPARE(rowTexts("lblBak"), expected);
        auto* mark = window_->control<QLabel>(QStringLiteral("lookBackMark"));
        QVERIFY(mark->isVisible());
        QVERIFY2(mark->text().contains(u'3'), qPrintable(mark->text()));
        back(-1);
        QCOMPARE(run.text().lookBack(), 2);
        QCOMPARE(rowTexts("Lbl").first(), QStringLiteral("opn 8"));

        press(Qt::Key_Space);
        QVERIFY(!run.text().lookingBack());
        QCOMPARE(rowTexts("Lbl"), live);
        QVERIFY(!mark->isVisible());
        QCOMPARE(run.stageNo(), int16_t(-1));
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // While looking back the text's timer waits, and goes on after.
    void timerWaits()
    {
        folder_ = std::make_unique<GameFolder>();
        folder_->complete(30);
        window_ = std::make_unique<Window>(folder_->path());
        window_->startUp();
        Run& run = window_->run();
        for (int i = 0; i < 20; ++i)
            playing::tick(run);
        auto* timer = window_->control<QTimer>(QStringLiteral("LblTim"));
        QVERIFY(timer->isActive());
        press(Qt::Key_PageUp);
        QVERIFY(run.text().lookingBack());
        QVERIFY(run.text().LblTim().enabled);
        QVERIFY(!timer->isActive());
        press(Qt::Key_PageDown);
        QVERIFY(timer->isActive());
    }

    // A click on 押 while looking back only brings the rows back; the next goes on.
    void advanceWhileLookingBack()
    {
        QVERIFY(openWindow());
        Run& run = window_->run();
        press(Qt::Key_PageUp);
        QVERIFY(run.text().lookingBack());
        auto* advance = window_->control<QPushButton>(QStringLiteral("BtlStrCom"));
        advance->click();
        QVERIFY(!run.text().lookingBack());
        QCOMPARE(run.stageNo(), int16_t(-1));
        advance->click();
        QCOMPARE(run.stageNo(), int16_t(0));
        // In the wait the look back is not offered.
        press(Qt::Key_PageUp);
        wheel(120);
        QVERIFY(!run.text().lookingBack());
        QVERIFY(!window_->control<QLabel>(QStringLiteral("lookBackMark"))->isVisible());
    }
};

QTEST_MAIN(ComfortsTest)
#include "test_comforts.moc"
