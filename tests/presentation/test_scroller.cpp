// The line scroller and the text speed, driven tick by tick.
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "battle/Battle.h"
#include "presentation/speed.h"

#include "screen/TextRow.h"
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

using namespace olvenna;

namespace {

QByteArray lines(int count, const QByteArray& prefix = "L")
{
    QByteArray bytes;
    for (int k = 1; k <= count; ++k)
        bytes += prefix + QByteArray::number(k) + "\r\n";
    return bytes;
}

// The rows after a scroll, written as "row:text" for the rows that hold text.
QStringList filled(const QStringList& rows)
{
    QStringList out;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].isEmpty())
            out << QString::number(i) + u':' + rows[i];
    return out;
}

} // namespace

class ScrollerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameFolder> folder;

    void makeFolder(const QByteArray& text)
    {
        folder = std::make_unique<GameFolder>();
        folder->complete();
        folder->text(QStringLiteral("s"), text);
        folder->picture(QStringLiteral("s"));
    }

    // The run on scene "s", started up, with no window.
    std::unique_ptr<Game> scene(const QByteArray& text, SceneMode mode = ModeWait)
    {
        makeFolder(text);
        auto game = std::make_unique<Game>(folder->path());
        game->startUp();
        game->run.LoadScene(QStringLiteral("s"), mode);
        return game;
    }

    // The same in the window, for what the window itself does.
    std::unique_ptr<Window> shown(const QByteArray& text)
    {
        makeFolder(text);
        auto window = std::make_unique<Window>(folder->path());
        window->startUp();
        window->run().LoadScene(QStringLiteral("s"), ModeWait);
        return window;
    }

private slots:
    void scenes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("ticks"); // until the text stops, the stopping tick included
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("five lines") << lines(5) << int(ModeWait) << 7
                                    << QStringList{"6:L1", "7:L2", "8:L3", "9:L4", "10:L5"};
        QStringList fifteen;
        for (int k = 5; k <= 15; ++k)
            fifteen << QString::number(k - 5) + ":L" + QString::number(k);
        QTest::newRow("fifteen lines") << lines(15) << int(ModeWait) << 17 << fifteen;
        QTest::newRow("empty file") << QByteArray() << int(ModeWait) << 2 << QStringList{};
        QTest::newRow("marker as the third line")
            << QByteArray("L1\r\nL2\r\n*** end\r\nL4\r\n") << int(ModeWait) << 4 << QStringList{"9:L1", "10:L2"};
        QTest::newRow("marker inside other text")
            << QByteArray("L1\r\nsee *** end here\r\nL3") << int(ModeWait) << 3 << QStringList{"10:L1"};
        QTest::newRow("marker in capitals is text") << QByteArray("L1\r\n*** END\r\n***end") << int(ModeWait) << 5
                                                    << QStringList{"8:L1", "9:*** END", "10:***end"};
        QTest::newRow("battle: first line hidden")
            << QByteArray("1\r\nL1\r\nL2") << int(ModeBattle) << 4 << QStringList{"9:L1", "10:L2"};
        QTest::newRow("empty lines are rows")
            << QByteArray("L1\r\n\r\nL3") << int(ModeWait) << 5 << QStringList{"8:L1", "10:L3"};
    }
    void scenes()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, mode);
        QFETCH(int, ticks);
        QFETCH(QStringList, rows);
        auto game = scene(text, SceneMode(mode));
        Run& run = game->run;
        run.LblTim_Timer();
        QVERIFY2(run.text().Lbl()[10].caption.isEmpty(), "the first tick shows the empty opening line");
        QCOMPARE(game->scrollToEnd() + 1, ticks);
        QCOMPARE(filled(game->rows()), rows);
        QCOMPARE(captions(run.text().lblBak()), game->rows());
        QVERIFY(game->fatal.reports.isEmpty());
    }

    // After the end nothing is read and no row changes, whatever the speed; a speed chosen
    // then does not start the text again.
    void clicksAfterTheEnd()
    {
        auto game = scene("L1\r\n*** end\r\nnever read\r\n");
        Run& run = game->run;
        game->scrollToEnd();
        const QStringList rows = game->rows();
        for (int16_t speed = 0; speed < int16_t(TextSpeeds.size()); ++speed) {
            run.speedmenu_Click(speed);
            run.Pic_Click();
            QVERIFY(!run.text().LblTim().enabled);
        }
        QCOMPARE(game->rows(), rows);
        QVERIFY(run.text().nextLine().contains(EndMarker));
    }

    // A speed the menu does not have is a failure, and the pace stays as it was.
    void speedOutsideTheMenu_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("one past the last") << int(TextSpeeds.size());
        QTest::newRow("-1") << -1;
    }
    void speedOutsideTheMenu()
    {
        QFETCH(int, index);
        auto game = scene(lines(3));
        Run& run = game->run;
        const TimerState before = run.text().LblTim();
        run.dispatch([&] { run.speedmenu_Click(int16_t(index)); });
        QCOMPARE(game->fatal.reports, QStringList{QStringLiteral("subscript out of range: speed %1").arg(index)});
        QCOMPARE(run.text().LblTim().interval, before.interval);
    }

    // The longest line a row may show is 1 MiB to the byte; one byte more stops the game where
    // it is read ahead, naming the line.
    void longestLine_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("fatal");
        QTest::newRow("exactly 1 MiB") << int(LineReader::MaxLineBytes) << QString();
        QTest::newRow("1 MiB and a byte")
            << int(LineReader::MaxLineBytes) + 1 << "txt/s.txt: line 2: line too long (over 1 MiB)";
    }
    void longestLine()
    {
        QFETCH(int, bytes);
        QFETCH(QString, fatal);
        auto game = scene("before\r\n" + QByteArray(bytes, 'x') + "\r\nafter\r\n*** end\r\n");
        game->scrollToEnd(10);
        if (fatal.isEmpty()) {
            QVERIFY2(game->fatal.reports.isEmpty(), qPrintable(game->fatal.reports.join(u'\n')));
            const QStringList rows = game->rows();
            QCOMPARE(rows[rows.size() - 3], QStringLiteral("before"));
            QCOMPARE(rows[rows.size() - 2], QString(bytes, u'x'));
            QCOMPARE(rows.last(), QStringLiteral("after"));
        } else {
            QCOMPARE(game->fatal.reports, QStringList{fatal});
        }
    }

    void speeds_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("interval");
        QTest::newRow("オフ") << 0 << 0;
        QTest::newRow("速") << 1 << 100;
        QTest::newRow("普") << 2 << 1000;
        QTest::newRow("遅") << 3 << 1500;
        QTest::newRow("超遅") << 4 << 2000;
    }
    void speeds()
    {
        QFETCH(int, index);
        QFETCH(int, interval);
        auto window = shown(lines(3));
        QCOMPARE(window->control<QAction>(QStringLiteral("speedmenu%1").arg(index))->text(),
            QString::fromUtf8(QTest::currentDataTag()));
        window->control<QAction>(QStringLiteral("speedmenu%1").arg(index))
            ->trigger(); // through the menu entry, as the player chooses it
        QCOMPARE(window->run().text().LblTim().interval, interval);
        QVERIFY(window->run().text().LblTim().enabled);
        QCOMPARE(window->control<QTimer>("LblTim")->isActive(), interval > 0); // the real timer follows
        if (interval > 0)
            QCOMPARE(window->control<QTimer>("LblTim")->interval(), interval);
    }

    // "オフ" pauses: every click shows one more line; "速" goes on from there.
    void offThenFast()
    {
        auto game = scene(lines(5));
        Run& run = game->run;
        run.speedmenu_Click(0);
        run.Pic_Click();
        run.Pic_Click();
        QCOMPARE(run.text().Lbl()[10].caption, QStringLiteral("L1"));
        run.Lbl_Click(3);
        QCOMPARE(run.text().Lbl()[10].caption, QStringLiteral("L2"));
        run.lblBak_Click(7);
        QCOMPARE(run.text().Lbl()[10].caption, QStringLiteral("L3"));
        QVERIFY(!run.text().LblTim().ticking());
        run.speedmenu_Click(1);
        QVERIFY(run.text().LblTim().ticking());
        QCOMPARE(run.text().LblTim().interval, 100);
    }

    // A real click on any row, shadow or the scene area is one tick; a double click adds
    // nothing; the gauge shapes let the click through.
    void mouseClicks()
    {
        auto window = shown(lines(6));
        window->fom->show();
        QVERIFY(QTest::qWaitForWindowExposed(window->fom.get()));
        window->run().speedmenu_Click(0);
        window->run().LblTim_Timer();
        QTest::mouseClick(window->control<TextRow>("Lbl4"), Qt::LeftButton);
        QCOMPARE(window->control<TextRow>("Lbl10")->text(), QStringLiteral("L1"));
        QTest::mouseClick(window->control<TextRow>("lblBak2"), Qt::LeftButton);
        QCOMPARE(window->control<TextRow>("Lbl10")->text(), QStringLiteral("L2"));
        doubleClick(window->control<TextRow>("Lbl1"));
        QCOMPARE(window->control<TextRow>("Lbl10")->text(), QStringLiteral("L3"));
        RunProbe::battle(window->run()).ShowGauges(true);
        const QPoint onFrame = window->control("StrtesBak0")->geometry().center();
        QWidget* hit = window->control("Pic")->childAt(onFrame);
        QVERIFY(hit == window->control<TextRow>("Lbl5") || hit == window->control<TextRow>("lblBak5"));
        QTest::mouseClick(window->control("Pic"), Qt::RightButton);
        QCOMPARE(window->control<TextRow>("Lbl10")->text(), QStringLiteral("L3"));
    }

    // The popup opens at the pointer and returns at once; a choice there sets the speed.
    void popup()
    {
        auto window = shown(lines(3));
        window->fom->show();
        QVERIFY(QTest::qWaitForWindowExposed(window->fom.get()));
        QCursor::setPos(window->fom->mapToGlobal(QPoint(40, 50)));
        QTest::mouseClick(window->control<QPushButton>("SetCom"), Qt::LeftButton);
        QVERIFY(window->control<QMenu>("menu")->isVisible());
        QCOMPARE(window->control<QMenu>("menu")->actions().size(), 5);
        window->control<QMenu>("menu")->actions()[3]->trigger();
        QCOMPARE(window->run().text().LblTim().interval, 1500);
        window->control<QMenu>("menu")->hide();
    }

    // Rows show their line as plain text, centred, from the top of the row.
    void plainText()
    {
        auto window = shown("<b>bold?</b>\r\n");
        window->run().LblTim_Timer();
        window->run().LblTim_Timer();
        QCOMPARE(window->control<TextRow>("Lbl10")->text(), QStringLiteral("<b>bold?</b>"));
        QImage shot(window->control<TextRow>("Lbl10")->size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        window->control<TextRow>("Lbl10")->render(&shot);
        int top = shot.height(), left = shot.width(), right = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qAlpha(shot.pixel(x, y)) > 0) {
                    top = std::min(top, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY2(top < shot.height() / 3, "the text stands at the top of its row");
        QVERIFY2(std::abs((left + right) - shot.width()) < 8, "the text is centred");
        const QFontMetrics metrics(window->control<TextRow>("Lbl10")->font());
        QVERIFY(right - left > metrics.horizontalAdvance(QStringLiteral("bold?")) + 4); // the tags show too
    }
};

QTEST_MAIN(ScrollerTest)
#include "test_scroller.moc"
