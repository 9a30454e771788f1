// The look back within a scene, its handlers called directly: the rows shown a line earlier a
// step, as far back as the scene's first line in the top row, and forward again to where the
// text stands; a click there only brings them back; the text's timer waits meanwhile; not
// offered while the rows do not show; and a huge scene keeps only its last lines.
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "battle/Battle.h"

#include <QtTest>

using namespace olvenna;

namespace {

QByteArray lines(int count)
{
    QByteArray bytes;
    for (int k = 1; k <= count; ++k)
        bytes += "L" + QByteArray::number(k) + "\r\n";
    return bytes;
}

// The rows as they show, looked back or not.
QStringList shown(const Text& text)
{
    QStringList rows;
    for (size_t i = 0; i < text.Lbl().size(); ++i)
        rows << text.shownCaption(i);
    return rows;
}

// Eleven rows holding lines `first` to `first` + 10, blank where the number is below 1.
QStringList rowsFrom(int first)
{
    QStringList rows;
    for (int k = first; k < first + 11; ++k)
        rows << (k >= 1 ? QStringLiteral("L%1").arg(k) : QString());
    return rows;
}

} // namespace

class LookBackTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameFolder> folder_;

    std::unique_ptr<Game> scene(const QByteArray& text, SceneMode mode = ModeWait)
    {
        folder_ = std::make_unique<GameFolder>();
        folder_->complete();
        folder_->text(QStringLiteral("s"), text);
        folder_->picture(QStringLiteral("s"));
        auto game = std::make_unique<Game>(folder_->path());
        game->startUp();
        game->run.LoadScene(QStringLiteral("s"), mode);
        return game;
    }

private slots:
    void limits_data()
    {
        QTest::addColumn<int>("count"); // lines in the scene
        QTest::addColumn<int>("ticks"); // ticks run; -1: to the end
        QTest::addColumn<int>("limit");
        // Nothing has risen off the top: nothing to look back at.
        QTest::newRow("fewer lines than rows") << 5 << -1 << 0;
        QTest::newRow("as many lines as rows") << 11 << -1 << 0;
        QTest::newRow("one line more") << 12 << -1 << 1;
        QTest::newRow("twenty lines") << 20 << -1 << 9;
        // While the text still rises, as far as it has come.
        QTest::newRow("twenty lines, fifteen shown") << 20 << 16 << 4;
        QTest::newRow("before the first tick") << 20 << 0 << 0;
    }
    void limits()
    {
        QFETCH(int, count);
        QFETCH(int, ticks);
        QFETCH(int, limit);
        auto game = scene(lines(count));
        Run& run = game->run;
        if (ticks < 0)
            game->scrollToEnd();
        for (int i = 0; i < ticks; ++i)
            run.LblTim_Timer();
        QCOMPARE(run.text().lookBackLimit(), limit);
    }

    // Back a line a step to the scene's first line in the top row, then forward again; the
    // design's rows stay as the text left them all the while.
    void stepsBackAndForth()
    {
        auto game = scene(lines(20));
        Run& run = game->run;
        Text& text = RunProbe::text(run);
        game->scrollToEnd();
        const QStringList live = game->rows();
        QCOMPARE(live, rowsFrom(10));
        for (int k = 1; k <= 9; ++k) {
            QVERIFY(text.lookBackBy(1));
            QCOMPARE(text.lookBack(), k);
            QCOMPARE(shown(text), rowsFrom(10 - k));
        }
        QVERIFY(!text.lookBackBy(1));
        QCOMPARE(shown(text), rowsFrom(1));
        QCOMPARE(game->rows(), live);
        QVERIFY(text.lookBackBy(-3));
        QCOMPARE(shown(text), rowsFrom(4));
        // Several wheel steps at once go as far as they can.
        QVERIFY(text.lookBackBy(-100));
        QVERIFY(!text.lookingBack());
        QCOMPARE(shown(text), live);
        QVERIFY(!text.lookBackBy(-1));
    }

    // A click while looking back brings the rows back to where the text stands, as they were,
    // and runs no tick; the next click runs one. The view hears of the timer as it starts to
    // wait and goes on.
    void clickReturns()
    {
        auto game = scene(lines(30));
        Run& run = game->run;
        Text& text = RunProbe::text(run);
        for (int i = 0; i < 20; ++i)
            text.LblTim_Timer();
        const QStringList live = game->rows();
        const QString ahead = text.nextLine();
        game->view.log.clear();
        text.lookBackBy(2);
        QCOMPARE(game->view.log, (QStringList{"rows", "timers"}));
        game->view.log.clear();
        text.Pic_Click();
        QCOMPARE(game->view.log, (QStringList{"rows", "timers"}));
        QVERIFY(!text.lookingBack());
        QCOMPARE(game->rows(), live);
        QCOMPARE(shown(text), live);
        QCOMPARE(text.nextLine(), ahead);
        text.Lbl_Click(3);
        QCOMPARE(shown(text), rowsFrom(10));
    }

    // A line that rises while the rows look back (a tick run by hand: the window's timer waits)
    // leaves them showing the same lines.
    void lineRisingUnderneath()
    {
        auto game = scene(lines(30));
        Text& text = RunProbe::text(game->run);
        for (int i = 0; i < 20; ++i)
            text.LblTim_Timer();
        text.lookBackBy(3);
        const QStringList before = shown(text);
        text.LblTim_Timer();
        QCOMPARE(text.lookBack(), 4);
        QCOMPARE(shown(text), before);
    }

    // Not offered where the rows do not show (the wait, a battle), and a new scene starts
    // where its text stands.
    void onlyWhileTheRowsShow()
    {
        auto game = scene(lines(20));
        Run& run = game->run;
        game->scrollToEnd();
        QVERIFY(run.lookBackBy(2));
        run.dispatch([&run] { run.BtlStrCom_Click(); }); // the wait before a battle
        QVERIFY(!run.text().lookingBack());
        QVERIFY(run.battle().TaiTime().enabled);
        QCOMPARE(run.text().lookBackLimit(), 0);
        QVERIFY(!run.lookBackBy(1));

        auto again = scene(lines(20));
        Run& next = again->run;
        again->scrollToEnd();
        QVERIFY(next.lookBackBy(5));
        next.LoadScene(QStringLiteral("s"), ModeWait);
        QVERIFY(!next.text().lookingBack());
        QCOMPARE(next.text().lookBackLimit(), 0);
    }

    // A scene far longer than any keeps only its last lines to look back at: memory follows
    // the limit, not the file.
    void hugeSceneKeepsItsLast()
    {
        const int count = int(Text::LookBackLines) + 50;
        auto game = scene(lines(count));
        Text& text = RunProbe::text(game->run);
        game->scrollToEnd(count + 10);
        QCOMPARE(text.lookBackLimit(), int(Text::LookBackLines) - 11);
        text.lookBackBy(text.lookBackLimit());
        QCOMPARE(shown(text), rowsFrom(count - int(Text::LookBackLines) + 1));
    }
};

QTEST_MAIN(LookBackTest)
#include "test_lookback.moc"
