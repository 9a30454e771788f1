// A long soak: many whole runs of the game, no window, driven by a seeded random player and
// the program's random source seeded, with every handler called as the event loop would call
// it (no waiting). After every event the invariants of a run are checked; at the end, the
// process has not grown.
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "base/SeededRandom.h"
#include "battle/Battle.h"
#include "battle/gauges.h"
#include "presentation/speed.h"
#include "support/phases.h"

#include <QtTest>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace olvenna;

namespace {

constexpr int Runs = 50'000;
constexpr int WarmUpRuns = 100;
constexpr long MemoryBound = 8L * 1024 * 1024; // bytes of resident growth allowed
constexpr int EventLimit = 5'000;              // per phase: a phase that never ends is a fault

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The scene that may follow `scene` in a run.
QString nextScene(const QString& scene, bool lost)
{
    if (scene == QLatin1String("opn"))
        return QStringLiteral("0");
    if (scene == QLatin1String("end") || scene == QLatin1String("badend"))
        return QStringLiteral("opn");
    if (scene.endsWith(u'_'))
        return scene == QLatin1String("5_") ? QStringLiteral("end") : QString::number(scene.left(1).toInt() + 1);
    return lost ? QStringLiteral("badend") : scene + u'_';
}

Phase phaseOf(const QString& scene)
{
    if (scene == QLatin1String("opn"))
        return Phase::Opening;
    if (scene == QLatin1String("end"))
        return Phase::Ending;
    if (scene == QLatin1String("badend"))
        return Phase::BadEnding;
    return scene.endsWith(u'_') ? Phase::Victory : Phase::BattleScene;
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

    GameFolder folder;
    GameDir dir;
    SeededRandom gameRandom{20261230};
    std::mt19937 player{4711};
    RecordingSound sound;
    FatalRecorder fatal;
    RecordingView view{fatal};
    std::unique_ptr<Run> game;

    // What the run should be in, kept from the events alone.
    Phase phase = Phase::Opening;
    QString scene = QStringLiteral("opn");
    int stage = -1;
    int openings = 0;
    int run = 0;
    long events = 0;
    QStringList recent; // the last events, for the report of a failure

    struct {
        int wins = 0, losses = 0, endings = 0, earlyAdvances = 0, speedChanges = 0, clicksAfterEnd = 0, doubleLoads = 0;
    } seen;

    bool chance(double p) { return std::bernoulli_distribution(p)(player); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(player); }

    QStringList rows() const { return captions(game->text().Lbl()); }

    // Runs one event; `mayLoad` says whether it may load a scene. Empty when every invariant
    // holds afterwards; otherwise what broke.
    // `model` moves the expected phase on where the event changes it without a load.
    QString event(const QString& name, const std::function<void()>& handler, bool mayLoad = false,
        const std::function<void()>& model = {})
    {
        ++events;
        recent << name;
        if (recent.size() > 12)
            recent.removeFirst();
        game->dispatch(handler);
        if (model)
            model();
        return check(mayLoad);
    }

    QString check(bool mayLoad)
    {
        if (!fatal.reports.isEmpty())
            return QStringLiteral("fatal report: ") + fatal.reports.join(u'|');
        if (game->text().files().openCount() > 1)
            return QStringLiteral("%1 scenario files open").arg(game->text().files().openCount());
        const int loads = game->text().files().openings() - openings;
        openings = game->text().files().openings();
        if (loads > 0) {
            if (!mayLoad)
                return QStringLiteral("a scene was loaded by an event that loads none");
            const QString loaded = openScene(*game);
            const bool lost = loaded == QLatin1String("badend");
            if (loaded != nextScene(scene, lost) || loads > 2 || (loads == 2 && phaseOf(loaded) != Phase::Victory))
                return QStringLiteral("scene %1 loaded %2 times after %3").arg(loaded).arg(loads).arg(scene);
            if (loads == 2)
                ++seen.doubleLoads;
            if (phaseOf(loaded) == Phase::BattleScene && loaded != QString::number(stage))
                return QStringLiteral("battle scene %1 loaded at stage %2").arg(loaded).arg(stage);
            if (loaded == QLatin1String("badend"))
                ++seen.losses;
            else if (phase == Phase::Battle)
                ++seen.wins;
            else if (loaded == QLatin1String("end"))
                ++seen.endings;
            scene = loaded;
            phase = phaseOf(loaded);
            if (phase == Phase::Opening)
                stage = -1;
        }
        if (const QString wrong = phaseMismatch(*game, phase); !wrong.isEmpty())
            return wrong;
        if (game->stageNo() != stage)
            return QStringLiteral("stageNo is %1, not %2").arg(game->stageNo()).arg(stage);
        const int player = game->battle().gauge()[0], opponent = game->battle().gauge()[1];
        if (phase == Phase::BadEnding ? player > 0 : (player < 1 || player > FullGauge))
            return QStringLiteral("the player's gauge holds %1").arg(player);
        if (phase == Phase::Battle && (opponent < 1 || opponent > FullGauge))
            return QStringLiteral("the opponent's gauge holds %1 in the battle").arg(opponent);
        if (phase == Phase::Victory && opponent > 0)
            return QStringLiteral("the opponent's gauge holds %1 after a victory").arg(opponent);
        return QString();
    }

    // The events that each phase offers, one chosen at random.
    QString step()
    {
        Run& f = *game;
        const bool textRuns = f.text().LblTim().enabled;
        if (chance(0.03)) {
            ++seen.speedChanges;
            const auto index = int16_t(pick(int(TextSpeeds.size())));
            return event(QStringLiteral("speed %1").arg(index), [&f, index] { f.speedmenu_Click(index); });
        }
        if (chance(0.02))
            return event(QStringLiteral("music tick"), [&f] { RunProbe::music(f).BgmTim_Timer(); });
        if (f.text().LblTim().ticking() && chance(0.3))
            return event(QStringLiteral("text tick"), [&f] { f.LblTim_Timer(); });

        switch (phase) {
        case Phase::Waiting:
            if (chance(0.1))
                return event(QStringLiteral("click on the picture"), [&f] { f.Pic_Click(); });
            return event(
                QStringLiteral("wait tick"), [&f] { f.TaiTime_Timer(); }, true);
        case Phase::Battle:
            return battleStep();
        default:
            break;
        }

        // A scene: clicks on its area or rows, then the advance, often before the text ends.
        if (chance(textRuns ? 0.12 : 0.35)) {
            if (textRuns)
                ++seen.earlyAdvances;
            const Phase before = phase;
            return event(
                QStringLiteral("advance"), [&f] { f.BtlStrCom_Click(); },
                before == Phase::BadEnding || before == Phase::Ending, [this, before] { advanced(before); });
        }
        const QStringList shown = rows();
        const int row = pick(int(f.text().Lbl().size()));
        QString wrong;
        switch (pick(3)) {
        case 0:
            wrong = event(QStringLiteral("click on the picture"), [&f] { f.Pic_Click(); });
            break;
        case 1:
            wrong = event(QStringLiteral("click on row %1").arg(row), [&f, row] { f.Lbl_Click(int16_t(row)); });
            break;
        default:
            wrong = event(
                QStringLiteral("click on shadow %1").arg(row), [&f, row] { f.lblBak_Click(int16_t(row)); });
            break;
        }
        if (wrong.isEmpty() && !textRuns) {
            ++seen.clicksAfterEnd;
            if (rows() != shown)
                wrong = QStringLiteral("a click after the end of the text changed the rows");
        }
        return wrong;
    }

    bool losing = false; // how the player means to fight the current battle

    QString battleStep()
    {
        Run& f = *game;
        if (chance(0.05))
            return event(QStringLiteral("click on the picture"), [&f] { f.Pic_Click(); });
        const bool attack = chance(losing ? 0.9 : 0.2);
        if (attack)
            return event(
                QStringLiteral("attack"), [&f] { f.BtlTime_Timer(); }, true);
        int16_t button = int16_t(pick(3));
        if (!losing && f.battle().correctAction() <= 2 && chance(0.7))
            button = int16_t(f.battle().correctAction());
        return event(
            QStringLiteral("action %1").arg(button), [&f, button] { f.Com_Click(button); }, true);
    }

    // Moves the model on for the advance: the phases it reaches without loading a scene.
    void advanced(Phase before)
    {
        if (before == Phase::Opening || before == Phase::Victory) {
            phase = Phase::Waiting;
            ++stage;
        } else if (before == Phase::BattleScene) {
            phase = Phase::Battle;
            losing = chance(0.12);
        }
    }

private slots:
    void initTestCase()
    {
        folder.complete(3);
        for (const QString& name : sceneNames())
            folder.picture(name, QSize(8, 8), QColor(40, 80, 120));
        const QByteArray actions[6] = {"0", "1", "2", "7", " 1.4", "0"}; // 7: no action is correct
        for (int stage = 0; stage < 6; ++stage)
            folder.text(QString::number(stage), actions[stage] + "\r\nbattle\r\n" + QByteArray::number(stage) + "\r\n");
        folder.text(QStringLiteral("opn"), sjis(QStringLiteral("はじまり\r\n森へ\r\n*** end\r\nnotes\r\n")));
        folder.text(QStringLiteral("2_"), QByteArray());  // an empty scene
        folder.text(QStringLiteral("end"), "fin\r\nfin"); // no line end at the end

        view.area = QSize(160, 160); // the scene area of a window on a small screen
        dir = GameDir::open(QFile::encodeName(folder.path()));
        game = std::make_unique<Run>(RunSeams{dir, gameRandom, sound}, view);
        game->dispatch([this] { game->Form_Load(); });
        game->dispatch([this] { game->Form_Activate(); });
        openings = game->text().files().openings();
        QCOMPARE(openScene(*game), QStringLiteral("opn"));
        const QString wrong = check(false);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void runs()
    {
        long warmResident = 0;
        for (run = 0; run < Runs; ++run) {
            if (run == WarmUpRuns)
                warmResident = residentBytes();
            bool returned = false;
            int inPhase = 0;
            Phase last = phase;
            while (!returned) {
                const Phase before = phase;
                QString wrong = step();
                // INJECT puts one fault into run 50 (a load out of turn, the gauges shown outside
                // a battle, the wait's timer started outside the wait): its CTest entries show
                // the checks catch each.
                if (run == 50 && wrong.isEmpty() && phase == Phase::Battle
                    && qEnvironmentVariableIntValue("INJECT") == 1)
                    wrong = event(
                        QStringLiteral("inject"), [this] { game->LoadScene(QStringLiteral("4_"), ModeWait); }, true);
                if (run == 50 && wrong.isEmpty() && phase != Phase::Battle
                    && qEnvironmentVariableIntValue("INJECT") == 2)
                    wrong = event(QStringLiteral("inject"), [this] { RunProbe::battle(*game).ShowGauges(true); });
                if (run == 50 && wrong.isEmpty() && phase != Phase::Waiting
                    && qEnvironmentVariableIntValue("INJECT") == 3)
                    wrong = event(QStringLiteral("inject"), [this] { RunProbe::battle(*game).StartWait(); });
                if (!wrong.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("run %1, event %2 (%3): %4")
                                         .arg(run)
                                         .arg(events)
                                         .arg(recent.join(QStringLiteral(", ")), wrong)));
                returned = phase == Phase::Opening && before != Phase::Opening;
                inPhase = phase == last ? inPhase + 1 : 0;
                last = phase;
                if (inPhase > EventLimit)
                    QFAIL(qPrintable(
                        QStringLiteral("run %1: still in the same phase after %2 events").arg(run).arg(EventLimit)));
            }
            sound.commands.clear(); // the fakes keep everything they were sent or told
            view.log.clear();
        }
        const long grown = residentBytes() - warmResident;
        qInfo("%d runs, %ld events: %d battles won, %d lost, %d endings, %d early advances, %d speed changes,"
              " %d clicks after the end of a text, %d victory scenes loaded twice; resident memory grew by %ld KiB"
              " after the first %d runs",
            Runs, events, seen.wins, seen.losses, seen.endings, seen.earlyAdvances, seen.speedChanges,
            seen.clicksAfterEnd, seen.doubleLoads, grown / 1024, WarmUpRuns);
        QVERIFY2(grown < MemoryBound, qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(grown / 1024)));
        // The player's mix reached every kind of play it is meant to.
        QVERIFY(seen.wins > 0 && seen.losses > 0 && seen.endings > 0 && seen.earlyAdvances > 0);
        QVERIFY(seen.speedChanges > 0 && seen.clicksAfterEnd > 0 && seen.doubleLoads > 0);
    }
};

QTEST_GUILESS_MAIN(SoakTest)
#include "test_soak.moc"
