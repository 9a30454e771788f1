// The keyboard: Space and Enter bring the next line as a click on the picture does, and once
// the scene's text has ended they are a click on 押; N is 押 and S is 設定 at any time, 1, 2 and
// 3 the actions, the arrows move among the actions and Tab among the buttons shown, Enter
// presses the one the keys focused. F11 enters and leaves full screen. The focus shows only
// once a key has moved it, and a click never leaves it on a button.
#include "playing.h"
#include "support/GameFolder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <vector>

using namespace olvenna;

namespace {

// Every button of the window, each with a spy on its clicks: BtlStrCom, SetCom, Com(0 to 2).
struct ButtonSpies {
    explicit ButtonSpies(const Window& window)
    {
        for (const char* name : {"BtlStrCom", "SetCom", "Com0", "Com1", "Com2"}) {
            auto* button = window.control<QPushButton>(QLatin1String(name));
            buttons.push_back(button);
            spies.push_back(std::make_unique<QSignalSpy>(button, &QPushButton::clicked));
        }
    }
    // The caption of the first button clicked, or nothing.
    QString clicked() const
    {
        for (size_t i = 0; i < spies.size(); ++i)
            if (!spies[i]->isEmpty())
                return buttons[i]->text();
        return QString();
    }
    std::vector<QPushButton*> buttons;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private:
    // The opening of three lines, shown in an active window, with the speed off so that only
    // the keys bring lines.
    std::unique_ptr<GameFolder> folder_;
    std::unique_ptr<Window> window_;

    bool openWindow()
    {
        folder_ = std::make_unique<GameFolder>();
        folder_->complete();
        window_ = std::make_unique<Window>(folder_->path());
        window_->fom->start();
        if (!QTest::qWaitForWindowExposed(window_->fom.get()))
            return false;
        window_->fom->activateWindow();
        Run& run = window_->run();
        if (!QTest::qWaitFor([&run] { return run.text().files().openCount() == 1; }, 10'000))
            return false;
        run.dispatch([&run] { run.speedmenu_Click(0); });
        return window_->fatal.reports.isEmpty();
    }

private slots:
    void cleanup()
    {
        window_.reset();
        folder_.reset();
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("advances");
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("A") << int(Qt::Key_A) << 0 << false;
        QTest::newRow("Down, no action shown") << int(Qt::Key_Down) << 0 << false;
        QTest::newRow("1, no action shown") << int(Qt::Key_1) << 0 << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << false;
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << false;
    }
    // Each key pressed twice, through the window as the window system delivers it: two presses
    // are two ticks, the empty first line and then the first line of the text. No key but N and
    // S presses a button, and the window's activation focused none.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, advances);
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        const Run& run = window_->run();
        QWindow* window = fom.windowHandle();
        QVERIFY2(!qobject_cast<QPushButton*>(fom.focusWidget()),
            fom.focusWidget() ? qPrintable(fom.focusWidget()->objectName()) : "");
        const ButtonSpies spies(*window_);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spies.clicked(), QString());
        QStringList rows(11);
        if (advances)
            rows.last() = QStringLiteral("opn 1");
        QCOMPARE(window_->rows(), rows);
        QCOMPARE(run.stageNo(), int16_t(-1));
        QVERIFY(!run.battle().TaiTime().enabled);
        QVERIFY(!window_->control<QTimer>(QStringLiteral("TaiTime"))->isActive());
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // In a battle's round: the number keys are the actions in their order on screen, the arrows
    // move the focus among them (from none: down to the first, up to the last, round at the
    // ends) and Enter or Space presses the focused one, once.
    void actionKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("1") << QList<int>{Qt::Key_1} << QStringLiteral("微笑み");
        QTest::newRow("2") << QList<int>{Qt::Key_2} << QStringLiteral("泣き声");
        QTest::newRow("3") << QList<int>{Qt::Key_3} << QStringLiteral("歌い唄");
        QTest::newRow("Down, Enter") << QList<int>{Qt::Key_Down, Qt::Key_Return} << QStringLiteral("微笑み");
        QTest::newRow("Down, Down, Enter")
            << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << QStringLiteral("泣き声");
        QTest::newRow("Up, Space") << QList<int>{Qt::Key_Up, Qt::Key_Space} << QStringLiteral("歌い唄");
        QTest::newRow("Right four times, Enter") << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
            Qt::Key_Right, Qt::Key_Enter} << QStringLiteral("微笑み");
        QTest::newRow("Left, Left, Return")
            << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Return} << QStringLiteral("泣き声");
    }
    void actionKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, pressed);
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        Run& run = window_->run();
        playing::toBattleRound(run, window_->random);
        QVERIFY(window_->control(QStringLiteral("Com0"))->isVisible());
        const ButtonSpies spies(*window_);
        for (int key : keys)
            QTest::keyClick(fom.windowHandle(), Qt::Key(key));
        QCOMPARE(spies.clicked(), pressed);
        int clicks = 0;
        for (const auto& spy : spies.spies)
            clicks += int(spy->size());
        QCOMPARE(clicks, 1);
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // Tab and Shift+Tab move among the buttons shown, in their order on screen, round at the
    // ends; the focus ring shows once they have, and goes with a click of the mouse, which
    // leaves the focus on no button. Enter presses the focused button; Escape takes the focus
    // away, and Enter brings lines again.
    void tabFocus()
    {
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        Run& run = window_->run();
        QWindow* window = fom.windowHandle();
        auto* settings = window_->control<QPushButton>(QStringLiteral("SetCom"));
        auto* advance = window_->control<QPushButton>(QStringLiteral("BtlStrCom"));
        QVERIFY(!settings->property("keyed").toBool());
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(fom.focusWidget(), settings);
        QVERIFY(settings->property("keyed").toBool());
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(fom.focusWidget(), advance);
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(fom.focusWidget(), settings);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(fom.focusWidget(), advance);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!qobject_cast<QPushButton*>(fom.focusWidget()));
        QVERIFY(!advance->property("keyed").toBool());
        const ButtonSpies spies(*window_);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(spies.clicked(), QString());
        QCOMPARE(window_->rows().last(), QString()); // the empty first line
        // Enter on the focused 押: the wait begins, 押 hides, and the focus is on no button:
        // Space only ticks the hidden text.
        QTest::keyClick(window, Qt::Key_Tab, Qt::NoModifier);
        QTest::keyClick(window, Qt::Key_Tab, Qt::NoModifier);
        QCOMPARE(fom.focusWidget(), advance);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(spies.spies[0]->size(), 1);
        QCOMPARE(run.stageNo(), int16_t(0));
        QVERIFY(run.battle().TaiTime().enabled);
        QVERIFY(!qobject_cast<QPushButton*>(fom.focusWidget()));
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(spies.spies[0]->size(), 1);
        QCOMPARE(spies.spies[1]->size(), 0);
        // The mouse puts the ring away.
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(fom.focusWidget(), settings);
        QVERIFY(settings->property("keyed").toBool());
        run.dispatch([&run] { run.speedmenu_Click(0); });
        QTest::mousePress(settings, Qt::LeftButton);
        QVERIFY(!settings->property("keyed").toBool());
        QTest::mouseRelease(settings, Qt::LeftButton);
        window_->control<QMenu>(QStringLiteral("menu"))->hide();
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // N is 押 before the scene's last line; S opens the speed popup at 設定 with the speed in
    // force marked and chosen, for the arrows and Enter to pick another.
    void advanceAndSpeedKeys()
    {
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        Run& run = window_->run();
        QWindow* window = fom.windowHandle();
        auto* menu = window_->control<QMenu>(QStringLiteral("menu"));
        const ButtonSpies spies(*window_);
        QTest::keyClick(window, Qt::Key_S);
        QCOMPARE(spies.spies[1]->size(), 1);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->activeAction(), window_->control<QAction>(QStringLiteral("speedmenu0")));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(window_->control<QAction>(QStringLiteral("speedmenu%1").arg(i))->isChecked(), i == 0);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(run.text().LblTim().interval, 100);
        run.dispatch([&run] { run.speedmenu_Click(0); });
        QTest::keyClick(window, Qt::Key_Space);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(window_->rows().last(), QStringLiteral("opn 1"));
        QTest::keyClick(window, Qt::Key_N);
        QCOMPARE(spies.spies[0]->size(), 1);
        QCOMPARE(run.stageNo(), int16_t(0));
        QVERIFY(run.battle().TaiTime().enabled);
        // 押 is gone for the wait: N presses nothing.
        QTest::keyClick(window, Qt::Key_N);
        QCOMPARE(spies.spies[0]->size(), 1);
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // The keys alone win all six battles, the correct action of each by its number key, and
    // reach the ending, whose 押 returns to the opening. The waits end by their handler.
    void sixBattlesByKeys()
    {
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        Run& run = window_->run();
        QWindow* window = fom.windowHandle();
        window_->random.otherwise = 0.99f; // the largest bonus and hit
        for (int16_t stage = 0; stage < 6; ++stage) {
            QTest::keyClick(window, Qt::Key_N);
            QCOMPARE(run.stageNo(), stage);
            playing::endWait(run, window_->random);
            QCOMPARE(run.scene(), QString::number(stage));
            QTest::keyClick(window, Qt::Key_N);
            QVERIFY(run.battle().BtlTime().enabled);
            const auto key = Qt::Key(Qt::Key_1 + run.battle().correctAction());
            for (int i = 0; i < 10 && run.sceneMode() == ModeBattle; ++i)
                QTest::keyClick(window, key);
            QCOMPARE(run.scene(), QString::number(stage) + u'_');
        }
        QTest::keyClick(window, Qt::Key_N);
        playing::endWait(run, window_->random);
        QCOMPARE(run.scene(), QStringLiteral("end"));
        QTest::keyClick(window, Qt::Key_N);
        QCOMPARE(run.scene(), QStringLiteral("opn"));
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // Once the last line of the scene is shown, Space and Enter are a click on 押: the opening
    // goes on to the wait for the first battle. Before that each press is one line; a repeat
    // of a key held down through the end presses nothing.
    void keysAtTheEnd_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("markerMet"); // the scroller has ticked onto the end marker too
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
        QTest::newRow("Space, after the end marker's tick") << int(Qt::Key_Space) << 0 << true;
    }
    void keysAtTheEnd()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, markerMet);
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        Run& run = window_->run();
        auto press = [&](bool repeat) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), repeat);
            QApplication::sendEvent(&fom, &event);
        };
        const ButtonSpies spies(*window_);
        // The empty line, then the opening's three lines, one a press.
        for (int i = 0; i < 4; ++i)
            press(false);
        QCOMPARE(window_->rows().mid(8), (QStringList{"opn 1", "opn 2", "opn 3"}));
        QCOMPARE(spies.clicked(), QString());
        if (markerMet) {
            playing::tick(run);
            QVERIFY(!run.text().LblTim().enabled);
        }
        press(true);
        QCOMPARE(spies.clicked(), QString());
        QCOMPARE(run.stageNo(), int16_t(-1));
        press(false);
        QCOMPARE(spies.clicked(), QStringLiteral("押"));
        QCOMPARE(spies.spies[0]->size(), 1);
        QCOMPARE(run.stageNo(), int16_t(0));
        QVERIFY(run.battle().TaiTime().enabled);
        QVERIFY(!run.BtlStrCom().visible);
        // 押 is gone for the wait: a further press only ticks the hidden text.
        press(false);
        QCOMPARE(spies.spies[0]->size(), 1);
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // The scene after one whose text ran to its end begins its own text: Space brings its
    // lines, and 押 waits for its end. (A battle's text runs on, hidden, through the round.)
    void keysAfterAnEndedScene()
    {
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        Run& run = window_->run();
        playing::toBattleRound(run, window_->random);
        for (int i = 0; i < 5; ++i)
            playing::tick(run); // the battle scene's three lines and its end, hidden
        QVERIFY(!run.text().LblTim().enabled);
        QVERIFY(playing::winAtHalf(run, window_->random));
        QCOMPARE(run.scene(), QStringLiteral("0_"));
        QVERIFY(run.BtlStrCom().visible);
        const ButtonSpies spies(*window_);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(fom.windowHandle(), Qt::Key_Space);
        QCOMPARE(spies.clicked(), QString());
        QCOMPARE(window_->rows().last(), QStringLiteral("0_ 1"));
        QCOMPARE(run.scene(), QStringLiteral("0_"));
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // F11 enters full screen, where the layout stands at the largest unit that fits, and
    // leaves it for the normal layout; its repeats and F11 with a modifier do nothing.
    void fullScreenKey()
    {
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        QTRY_COMPARE(fom.frameGeometry().size(), QSize(614, 512));
        const QRect normal = window_->control(QStringLiteral("Pic"))->geometry();
        auto press = [&](Qt::KeyboardModifiers modifiers, bool repeat) {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_F11, modifiers, QString(), repeat);
            QApplication::sendEvent(&fom, &event);
        };
        press(Qt::ShiftModifier, false);
        press(Qt::NoModifier, true);
        QCOMPARE(fom.windowState(), Qt::WindowNoState);
        press(Qt::NoModifier, false);
        QVERIFY(fom.windowState() & Qt::WindowFullScreen);
        QTRY_VERIFY(fom.width() > 614);
        const QRect area = window_->control(QStringLiteral("Pic"))->geometry();
        QVERIFY2(area.width() == area.height() && area.height() > normal.height(),
            qPrintable(QStringLiteral("%1 × %2").arg(area.width()).arg(area.height())));
        press(Qt::NoModifier, true);
        QVERIFY(fom.windowState() & Qt::WindowFullScreen);
        press(Qt::NoModifier, false);
        QCOMPARE(fom.windowState(), Qt::WindowNoState);
        QTRY_COMPARE(window_->control(QStringLiteral("Pic"))->geometry(), normal);
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // A key held down brings one line, as one click does; the repeats bring none.
    void heldKey()
    {
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        Run& run = window_->run();
        playing::tick(run); // the empty line that opens every scene
        for (bool repeat : {false, true, true, true}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
            QApplication::sendEvent(&fom, &press);
        }
        QCOMPARE(window_->rows().last(), QStringLiteral("opn 1"));
        QCOMPARE(window_->rows().at(9), QString());
        QVERIFY(window_->fatal.reports.isEmpty());
    }

    // The mouse still presses the buttons, and a pressed button keeps no focus for Space to
    // press it again.
    void clickLeavesNoFocus()
    {
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        Run& run = window_->run();
        auto* advance = window_->control<QPushButton>(QStringLiteral("BtlStrCom"));
        auto* cry = window_->control<QPushButton>(QStringLiteral("Com1"));
        const ButtonSpies spies(*window_);
        QTest::mouseClick(advance, Qt::LeftButton);
        QCOMPARE(spies.spies[0]->size(), 1);
        QCOMPARE(run.stageNo(), int16_t(0)); // the wait for the first battle
        QVERIFY(!qobject_cast<QPushButton*>(QApplication::focusWidget()));
        // The battle scene, then its advance button pressed by the mouse: the battle starts
        // and the action buttons show; Space only ticks the hidden text.
        playing::endWait(run, window_->random);
        QTest::mouseClick(advance, Qt::LeftButton);
        QVERIFY(run.battle().Com()[0].visible && run.battle().BtlTime().enabled);
        QVERIFY(window_->control(QStringLiteral("Com0"))->isVisible()
            && window_->control<QTimer>(QStringLiteral("BtlTime"))->isActive());
        QTest::mouseClick(cry, Qt::LeftButton);
        QCOMPARE(spies.spies[3]->size(), 1);
        const auto opponent = run.battle().gauge()[1];
        QTest::keyClick(fom.windowHandle(), Qt::Key_Space);
        QTest::keyClick(fom.windowHandle(), Qt::Key_Return);
        QCOMPARE(spies.spies[3]->size(), 1);
        QCOMPARE(run.battle().gauge()[1], opponent);
        QVERIFY(window_->fatal.reports.isEmpty());
    }
};

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
