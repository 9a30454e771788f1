// The pictures of the scenes that can follow, decoded ahead while a scene plays: which scenes,
// when a picture decoded ahead is taken and when the load decodes its own, that no failure is
// hidden by it, and that none outlives its scene. The worker's jobs run when a test runs them.
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "base/WorkerThread.h"
#include "battle/Battle.h"
#include "battle/gauges.h"
#include "support/pictures.h"
#include "support/phases.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <atomic>
#include <future>
#include <sys/stat.h>

using namespace olvenna;

namespace {

using Prepared = QList<std::pair<QString, QSize>>;

const QSize Area(512, 512); // the recording view's scene area

Prepared preparedFor(const QStringList& names, QSize area = Area)
{
    Prepared held;
    for (const QString& name : names)
        held.append({name, area});
    return held;
}

// From the scene on screen to the first of those that can follow it, as a player gets there:
// through the wait, by winning the battle, or by the advance after an ending.
void toNextScene(Game& game)
{
    Run& run = game.run;
    switch (run.sceneMode()) {
    case ModeWait:
        run.dispatch([&] { run.BtlStrCom_Click(); });
        game.random.script({0.0f});
        run.dispatch([&] { run.TaiTime_Timer(); });
        break;
    case ModeBattle:
        run.dispatch([&] { run.BtlStrCom_Click(); });
        run.dispatch([&] { RunProbe::battle(run).ChangeGauge(-FullGauge, 1, false); });
        break;
    default:
        run.dispatch([&] { run.BtlStrCom_Click(); });
        break;
    }
}

// Holds the first reading of a file off the test's thread, once its file is open and before its
// picture is made, until released: a picture half decoded ahead, for as long as a test needs.
class HeldReading final : public FileMemory::Watcher {
public:
    HeldReading() { memory.watcher = this; }
    void asked(qint64) const override
    {
        if (std::this_thread::get_id() == mainThread_ || holding_.exchange(true))
            return;
        reading_.set_value();
        go_.wait();
    }
    void waitUntilReading() { reading_.get_future().wait(); }
    void letGo()
    {
        if (!released_.exchange(true))
            release_.set_value();
    }
    FileMemory memory;

private:
    const std::thread::id mainThread_ = std::this_thread::get_id();
    mutable std::atomic<bool> holding_{false};
    std::atomic<bool> released_{false};
    mutable std::promise<void> reading_;
    std::promise<void> release_;
    std::shared_future<void> go_ = release_.get_future().share();
};

QRgb middleOf(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 16 && std::abs(qGreen(a) - b.green()) < 16
        && std::abs(qBlue(a) - b.blue()) < 16;
}

} // namespace

class AheadTest : public QObject {
    Q_OBJECT

private slots:
    // Every scene's followers, by the rules of the handlers that load them: the battle after a
    // wait, both outcomes of a battle, the opening after an ending. Once decoded, the next scene
    // takes its picture and decodes nothing.
    void followers_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QStringList>("following");
        QTest::newRow("opening") << "opn" << QStringList{"0"};
        QTest::newRow("battle scene 0") << "0" << QStringList{"0_", "badend"};
        QTest::newRow("victory 2") << "2_" << QStringList{"3"};
        QTest::newRow("battle scene 5") << "5" << QStringList{"5_", "badend"};
        QTest::newRow("victory 5: the ending") << "5_" << QStringList{"end"};
        QTest::newRow("the ending") << "end" << QStringList{"opn"};
        QTest::newRow("the bad ending") << "badend" << QStringList{"opn"};
    }
    void followers()
    {
        QFETCH(QString, scene);
        QFETCH(QStringList, following);
        GameFolder folder;
        folder.complete();
        Game game(folder.path(), scene);
        game.startUp();
        Run& run = game.run;
        QCOMPARE(openScene(run), scene);
        QCOMPARE(run.followingScenes(), following);
        QVERIFY(run.picture().prepared().isEmpty()); // nothing is decoded before the worker runs
        QCOMPARE(game.ahead.runAll(), following.size());
        QCOMPARE(run.picture().prepared(), preparedFor(following));

        const int decoded = run.picture().decodedAtLoad();
        toNextScene(game);
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(openScene(run), following[0]);
        QCOMPARE(run.picture().takenReady(), 1);
        QCOMPARE(run.picture().decodedAtLoad(), decoded);
        QVERIFY(run.picture().PicPainted());
        QCOMPARE(run.picture().E().size(), Area);
    }

    // A picture decoded ahead shows, once taken, exactly as the load shows the file it decodes
    // itself: one smaller than the area waits as decoded and is stretched at the click, a larger
    // one waits stretched.
    void takenAsTheLoadShowsIt_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smaller than the area") << QSize(200, 150);
        QTest::newRow("larger than the area") << QSize(1600, 1200);
    }
    void takenAsTheLoadShowsIt()
    {
        QFETCH(QSize, size);
        GameFolder folder;
        folder.complete();
        QVERIFY(detailedImage(size).save(folder.path() + QStringLiteral("/img/0.jpg"), "JPEG", 90));
        Game plain(folder.path()); // its followers never decoded: the load decodes its own
        plain.startUp();
        toNextScene(plain);
        QCOMPARE(plain.run.picture().takenReady(), 0);

        Game game(folder.path());
        game.startUp();
        game.ahead.runAll();
        toNextScene(game);
        QCOMPARE(game.run.picture().takenReady(), 1);
        QCOMPARE(game.run.picture().E().size(), Area);
        QCOMPARE(game.run.picture().E(), plain.run.picture().E());
    }

    // A picture decoded ahead is taken only for the very file the load opens and an area of the
    // same size; otherwise the load decodes the file as it is now.
    void takenOnlyWhenTheSame_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing changed") << "none" << true;
        QTest::newRow("rewritten in place") << "rewritten" << false;
        QTest::newRow("replaced by another file") << "replaced" << false;
        QTest::newRow("its permissions changed") << "permissions" << false;
        QTest::newRow("the scene area resized") << "area" << false;
    }
    void takenOnlyWhenTheSame()
    {
        QFETCH(QString, change);
        QFETCH(bool, taken);
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        game.ahead.runAll();
        QCOMPARE(game.run.picture().prepared(), preparedFor({"0"}));
        const QString path = folder.path() + QStringLiteral("/img/0.jpg");
        QColor shown = Qt::darkBlue; // as GameFolder makes every picture
        if (change == QLatin1String("rewritten")) {
            QImage other(64, 48, QImage::Format_RGB32);
            other.fill(Qt::darkGreen);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite)); // the same inode, its bytes rewritten
            QBuffer bytes;
            other.save(&bytes, "JPEG", 95);
            QVERIFY(file.write(bytes.data()) == bytes.data().size());
            QVERIFY(file.resize(bytes.data().size()));
            shown = Qt::darkGreen;
        } else if (change == QLatin1String("replaced")) {
            folder.picture(QStringLiteral("other"), QSize(64, 48), Qt::darkRed);
            QVERIFY(::rename(QFile::encodeName(folder.path() + "/img/other.jpg"), QFile::encodeName(path)) == 0);
            shown = Qt::darkRed;
        } else if (change == QLatin1String("permissions")) {
            QVERIFY(::chmod(QFile::encodeName(path), 0444) == 0);
        } else if (change == QLatin1String("area")) {
            game.view.area = QSize(400, 300);
        }
        toNextScene(game);
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(game.run.picture().takenReady(), taken ? 1 : 0);
        QCOMPARE(game.run.picture().decodedAtLoad(), taken ? 1 : 2); // the opening's, and this
        QVERIFY2(
            near(middleOf(game.run.picture().E()), shown), qPrintable(QColor(middleOf(game.run.picture().E())).name()));
        QCOMPARE(game.run.picture().E().size(), game.view.area);
    }

    // When the scene area changes size while a scene plays, its picture and its followers' are
    // decoded again for the new size; the same size asks for nothing new.
    void areaChanged()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.startUp();
        game.ahead.runAll();
        game.run.sceneAreaChanged();
        QVERIFY(game.ahead.jobs.empty());
        QCOMPARE(game.run.picture().decodedAgain(), 0);
        game.view.area = QSize(600, 500);
        game.run.sceneAreaChanged();
        // The held picture decoded again for the new size, not stretched from the old one.
        QCOMPARE(game.run.picture().decodedAgain(), 1);
        QCOMPARE(game.run.picture().E().size(), QSize(600, 500));
        QVERIFY(game.run.picture().prepared().isEmpty());
        game.ahead.runAll();
        QCOMPARE(game.run.picture().prepared(), preparedFor({"0"}, QSize(600, 500)));
        toNextScene(game);
        QCOMPARE(game.run.picture().takenReady(), 1);
    }

    // A scene loaded before the scene area has a size holds its picture as decoded, reports
    // nothing, and has it decoded for the area's first size.
    void loadedBeforeTheAreaHasASize()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path());
        game.view.area = QSize(0, 0);
        game.startUp();
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QVERIFY(game.run.picture().PicPainted());
        QCOMPARE(game.run.picture().E().size(), QSize(64, 48));
        game.view.area = Area;
        game.run.sceneAreaChanged();
        QCOMPARE(game.run.picture().E().size(), Area);
        QCOMPARE(game.run.picture().decodedAgain(), 1);
    }

    // A click while a picture is still being decoded ahead, its file open and its pixels not yet
    // made: the load takes the whole picture once the decoding ends (and waits for nothing
    // else), the very picture a load without the worker shows; a follower the click passed by
    // ends late, and its picture is neither shown nor held.
    void clickDuringTheDecoding_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("the scene loaded") << "0_";
        QTest::newRow("the scene passed by") << "badend";
    }
    void clickDuringTheDecoding()
    {
        QFETCH(QString, held);
        GameFolder folder;
        folder.complete();
        folder.picture(QStringLiteral("0_"), QSize(64, 48), Qt::darkGreen);
        folder.picture(QStringLiteral("badend"), QSize(64, 48), Qt::darkRed);
        auto plain = std::make_unique<Game>(folder.path(), QStringLiteral("0"));
        plain->startUp();
        toNextScene(*plain);
        QCOMPARE(plain->run.picture().decodedAtLoad(), 2);

        HeldReading hold;
        Game game(folder.path(), QStringLiteral("0"), hold.memory);
        game.startUp();
        Run& run = game.run;
        QCOMPARE(run.followingScenes(), (QStringList{"0_", "badend"}));
        if (held == QLatin1String("badend")) {
            std::function<void()> first = std::move(game.ahead.jobs.front());
            game.ahead.jobs.pop_front();
            first();
        }
        std::thread decoding = game.ahead.startOneElsewhere();
        hold.waitUntilReading();
        // Read while the decoding is held, compared once it has ended: a failed comparison
        // returns, and the thread must not be left behind.
        const Prepared halfway = run.picture().prepared();
        // Let go as the load begins: the decoding goes on while the load looks for it.
        game.view.noticed = [&](const QString& kind) {
            if (kind == QLatin1String("picture"))
                hold.letGo();
        };
        toNextScene(game);
        game.view.noticed = nullptr;
        hold.letGo();
        decoding.join();

        // Half made, a picture is not among those held.
        QCOMPARE(halfway, held == QLatin1String("badend") ? preparedFor({"0_"}) : Prepared());
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(openScene(run), QStringLiteral("0_"));
        QCOMPARE(run.picture().takenReady(), 1);
        QCOMPARE(run.picture().decodedAtLoad(), 1); // the battle scene's own, at the start
        QCOMPARE(run.picture().E(), plain->run.picture().E());
        QVERIFY(near(middleOf(run.picture().E()), Qt::darkGreen));
        // The late job kept nothing, nor does one of the old scene still waiting when it runs:
        // what is held is the new scene's follower's, once decoded.
        QVERIFY(run.picture().prepared().isEmpty());
        QCOMPARE(game.ahead.runAll(), held == QLatin1String("0_") ? 2 : 1);
        QCOMPARE(run.picture().prepared(), preparedFor({"1"}));
    }

    // A picture decoded ahead that nobody waits for any more stops at once: the follower a click
    // passed by (the click waits for it no more than for any other), and every one at a close
    // (which drops them as dropPrepared does).
    void wantedNoMoreStops_data()
    {
        QTest::addColumn<bool>("passedBy"); // by a click, or dropped
        QTest::newRow("the follower a click passed by") << true;
        QTest::newRow("dropped") << false;
    }
    void wantedNoMoreStops()
    {
        QFETCH(bool, passedBy);
        GameFolder folder;
        folder.complete();
        HeldReading hold;
        Game game(folder.path(), QStringLiteral("0"), hold.memory);
        game.startUp();
        Run& run = game.run;
        QCOMPARE(run.followingScenes(), (QStringList{"0_", "badend"}));
        // 0_ decoded, badend held as it begins.
        std::function<void()> first = std::move(game.ahead.jobs.front());
        game.ahead.jobs.pop_front();
        first();
        std::thread decoding = game.ahead.startOneElsewhere();
        hold.waitUntilReading();
        // Were the click to wait for the follower, this would let it go after 30 s.
        std::promise<void> passed;
        std::atomic_bool waited = false;
        std::thread guard([&hold, &waited, done = passed.get_future()] {
            if (done.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                waited = true;
                hold.letGo();
            }
        });
        if (passedBy)
            toNextScene(game);
        else
            RunProbe::picture(run).dropPrepared();
        passed.set_value();
        guard.join();
        hold.letGo();
        decoding.join();
        QVERIFY(!waited);
        QVERIFY2(game.fatal.reports.isEmpty(), qPrintable(game.fatal.reports.join(u'\n')));
        QCOMPARE(run.picture().stoppedAhead(), 1);
        if (passedBy) {
            QCOMPARE(openScene(run), QStringLiteral("0_"));
            QCOMPARE(run.picture().takenReady(), 1);
        }
    }

    // A failure meets the player where and as it would without decoding ahead: the same report,
    // at the same load, whether the fault came before the picture was decoded ahead or after;
    // and a fault mended before the load is no failure.
    void failuresNotHidden_data()
    {
        QTest::addColumn<QString>("when");  // "before", "during" or "after" the decoding ahead
        QTest::addColumn<QString>("fault"); // what is wrong with the next scene's picture
        QTest::addColumn<bool>("mended");   // mended again before the load
        for (const char* when : {"before", "during", "after"})
            for (const char* fault : {"missing", "corrupt", "a folder"}) {
                QTest::addRow("%s, %s", fault, when) << when << fault << false;
                if (QByteArray(when) == "before")
                    QTest::addRow("%s, mended", fault) << when << fault << true;
            }
    }
    void failuresNotHidden()
    {
        QFETCH(QString, when);
        QFETCH(QString, fault);
        QFETCH(bool, mended);
        auto play = [&](bool ahead) {
            GameFolder folder;
            folder.complete();
            const QString path = folder.path() + QStringLiteral("/img/0.jpg");
            auto spoil = [&] {
                folder.remove(QStringLiteral("img/0.jpg"));
                if (fault == QLatin1String("corrupt")) {
                    QFile file(path);
                    if (file.open(QIODevice::WriteOnly))
                        file.write("\xFF\xD8 not a picture");
                } else if (fault == QLatin1String("a folder")) {
                    QDir().mkdir(path);
                }
            };
            HeldReading hold;
            Game game(folder.path(), QString(), hold.memory);
            game.startUp();
            if (when == QLatin1String("before"))
                spoil();
            const bool during = ahead && when == QLatin1String("during");
            if (during) {
                // Its file open, its picture not yet made.
                std::thread decoding = game.ahead.startOneElsewhere();
                hold.waitUntilReading();
                spoil();
                hold.letGo();
                decoding.join();
            } else if (ahead) {
                game.ahead.runAll();
            }
            if (when != QLatin1String("before") && !during)
                spoil();
            if (mended) {
                QDir().rmdir(path);
                folder.picture(QStringLiteral("0"));
            }
            const int before = game.view.log.size();
            toNextScene(game);
            // The report and the steps the view was told of up to it.
            return QStringList{game.fatal.reports.join(u'\n'), game.view.log.mid(before).join(u' '),
                openScene(game.run), QString::number(game.run.picture().prepared().size())};
        };
        const QStringList without = play(false);
        const QStringList with = play(true);
        QCOMPARE(with, without);
        if (mended)
            QVERIFY2(with[0].isEmpty(), qPrintable(with[0]));
        else
            QVERIFY2(with[0].startsWith(QStringLiteral("img/0.jpg: ")), qPrintable(with[0]));
    }

    // At most the next two scenes' pictures are held, and none outlives its scene: the next
    // scene's load drops those it does not take; a job of a scene that has ended does nothing
    // when it runs late; a fatal failure and the shutdown drop everything.
    void noneOutlivesItsScene()
    {
        GameFolder folder;
        folder.complete();
        Game game(folder.path(), QStringLiteral("1"));
        game.startUp();
        Run& run = game.run;
        game.ahead.runAll();
        QCOMPARE(run.picture().prepared(), preparedFor({"1_", "badend"}));

        // Won: "badend" goes with the battle scene; the victory's follower waits for the worker.
        toNextScene(game);
        QCOMPARE(openScene(run), QStringLiteral("1_"));
        QCOMPARE(run.picture().takenReady(), 1);
        QVERIFY(run.picture().prepared().isEmpty());

        // Loaded again before its follower was decoded: the late job of the first load does
        // nothing, the second load's own job decodes it.
        run.dispatch([&] { run.LoadScene(QStringLiteral("1"), ModeBattle); });
        QCOMPARE(game.ahead.runAll(), 3);
        QCOMPARE(run.picture().prepared(), preparedFor({"1_", "badend"}));

        // A fatal failure in the next load: nothing stays behind it.
        folder.remove(QStringLiteral("txt/1_.txt"));
        toNextScene(game);
        QVERIFY(run.isHalted());
        QVERIFY(run.picture().prepared().isEmpty());
        QVERIFY(run.followingScenes().isEmpty());
        QCOMPARE(game.ahead.runAll(), 0);

        Game closing(folder.path(), QStringLiteral("2"));
        closing.startUp();
        closing.ahead.runAll();
        QCOMPARE(closing.run.picture().prepared().size(), 2);
        closing.run.Form_Unload();
        QVERIFY(closing.run.picture().prepared().isEmpty());
    }

    // The program's worker: its jobs run on a thread of their own, in order; going, it lets the
    // job that runs end before it is gone.
    void workerThread()
    {
        std::promise<std::thread::id> ran;
        std::future<std::thread::id> ranOn = ran.get_future();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::vector<int> order;
        bool ended = false;
        {
            WorkerThread worker;
            worker.post([&] { order.push_back(1); });
            worker.post([&, released] {
                order.push_back(2);
                ran.set_value(std::this_thread::get_id());
                released.wait();
                ended = true;
            });
            QCOMPARE(ranOn.wait_for(std::chrono::seconds(30)), std::future_status::ready);
            QVERIFY(ranOn.get() != std::this_thread::get_id());
            std::thread([&release] { release.set_value(); }).detach();
        }
        QCOMPARE(order, (std::vector<int>{1, 2}));
        QVERIFY(ended);
    }
};

QTEST_MAIN(AheadTest)
#include "test_ahead.moc"
