// The keyboard: Space and Enter bring the next line as a click on the picture does, and once
// the scene's text has ended they are a click on 押; no other key presses a button, whatever
// the player pressed or clicked before. F11 enters and leaves full screen.
#include "playing.h"
#include "support/GameFolder.h"

#include <QApplication>
#include <QKeyEvent>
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
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << false;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("A") << int(Qt::Key_A) << 0 << false;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << false;
    }
    // Each key pressed twice, through the window as the window system delivers it, after Tab
    // has tried to move the focus onto a button: two presses are two ticks, the empty first
    // line and then the first line of the text.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, advances);
        QVERIFY(openWindow());
        Fom& fom = *window_->fom;
        const Run& run = window_->run();
        QWindow* window = fom.windowHandle();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(!qobject_cast<QPushButton*>(focus), focus ? qPrintable(focus->objectName()) : "");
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
