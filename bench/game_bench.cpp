// Figures for the game: start-up to the first frame, scene loads with large pictures, the
// scroller's tick, and the peak memory of a whole run.
//
//   game_bench [launches]   all figures; the start-up is timed over `launches` fresh processes
//                           (5 unless given)
//
// The start-up and the memory are measured in fresh processes of this program, which play the
// bundled game (the folder beside the program) as olvenna's main does; they are started with
// these options, which are for that alone:
//   game_bench --first-paint   prints the monotonic clock at the end of the opening's first frame
//   game_bench --play          plays the game through and prints its peak resident memory
#include "support/GameFolder.h"
#include "support/phases.h"

#include "battle/Random.h"
#include "music/API定義用.h"
#include "presentation/picture.h"
#include "screen/Fom.h"
#include "screen/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Milliseconds since this process started, from its start time in /proc (in clock ticks since
// boot, so good to one tick, 10 ms); -1 when it cannot be read.
double msSinceProcessStart()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The fields after the command name, which may hold blanks, in parentheses; starttime is
    // field 22 of the whole line, the 20th after the name.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double started = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    return (double(boot.tv_sec) + double(boot.tv_nsec) / 1e9 - started) * 1000;
}

// A field of /proc/self/status in kB, -1 when missing.
long statusKb(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

struct Spread {
    double median = 0;
    double worst = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// The bundled game, as the build copies it beside the program.
QString bundledGame()
{
    const QString dir = QCoreApplication::applicationDirPath();
    for (const char* part : {"/txt/opn.txt", "/img/opn.jpg"})
        if (!QFileInfo::exists(dir + QLatin1String(part))) {
            std::fprintf(stderr, "game_bench: %s%s: missing; build the target `game` first\n", qPrintable(dir), part);
            std::exit(2);
        }
    return dir;
}

// The seams olvenna's main hands its window, but for the random source.
Seams programSeams(RandomSource& random, API定義用::SoundDevice& audio, const GameDir& folder)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    Seams seams;
    seams.programDir = &folder;
    seams.random = &random;
    seams.screen = Screen{screen->geometry().width(), screen->availableGeometry()};
    seams.audio = &audio;
    seams.fatal = [](const QString& message) {
        std::printf("fatal: %s\n", qPrintable(message));
        std::exit(1);
    };
    return seams;
}

// Ends the event loop after the first frame that paints the scene area once the opening is
// loaded: the frame is over when the event that painted it has been handled.
class FirstFrame final : public QObject {
public:
    explicit FirstFrame(Fom& fom) : fom_(fom) { fom.Pic->installEventFilter(this); }
    int64_t endedAt = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && fom_.files.openCount() > 0 && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, Qt::PreciseTimer, this, [this] {
                endedAt = monotonicNs();
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    Fom& fom_;
    bool seen_ = false;
};

// Child: start as olvenna does and stop at the opening's first frame.
int firstPaint(QApplication& app, int64_t mainAt)
{
    app.setFont(defaultFont());
    ClockRandom random;
    const GameDir folder = GameDir::open(QFile::encodeName(bundledGame()));
    const auto audio = API定義用::openMixerDevice(folder.fd());
    Fom fom(programSeams(random, *audio, folder));
    FirstFrame frame(fom);
    fom.start();
    QTimer::singleShot(10000, &app, [] {
        std::printf("no frame painted within 10 s\n");
        QCoreApplication::exit(1);
    });
    if (app.exec() != 0)
        return 1;
    std::printf("%lld %lld %.1f\n", (long long)mainAt, (long long)frame.endedAt, msSinceProcessStart());
    return 0;
}

// Child: the bundled game played through the shown window, each battle won with its scene's
// action, every handler called directly and the window's events handled after each.
int play(QApplication& app)
{
    app.setFont(defaultFont());
    ScriptedRandom random;
    const GameDir folder = GameDir::open(QFile::encodeName(bundledGame()));
    const auto audio = API定義用::openMixerDevice(folder.fd());
    Fom fom(programSeams(random, *audio, folder));
    auto handle = [&fom](auto handler) {
        fom.dispatch(handler);
        QCoreApplication::processEvents();
    };
    auto scrollToEnd = [&] {
        for (int tick = 0; tick < 1000 && fom.LblTim.isEnabled(); ++tick)
            handle([&] { fom.LblTim_Timer(); });
    };
    fom.start();
    for (int i = 0; i < 100 && fom.files.openCount() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const long atOpening = statusKb("VmHWM");
    QStringList scenes{openScene(fom)};
    // The advance, the wait ended at its first tick, and the advance again out of the next scene.
    auto throughTheWait = [&] {
        handle([&] { fom.BtlStrCom_Click(); });
        random.script({0.0f});
        handle([&] { fom.TaiTime_Timer(); });
        scenes << openScene(fom);
        scrollToEnd();
        handle([&] { fom.BtlStrCom_Click(); });
    };
    for (int stage = 0; stage < 6; ++stage) {
        scrollToEnd();
        throughTheWait();
        random.otherwise = 0.9f;
        for (int click = 0; click < 50 && fom.BtlTime.isEnabled(); ++click) {
            handle([&] { fom.Com_Click(int16_t(fom.correctAction)); });
            handle([&] { fom.BtlTime_Timer(); });
        }
        scenes << openScene(fom);
    }
    throughTheWait();
    scenes << openScene(fom);
    const QString expected = QStringLiteral("opn 0 0_ 1 1_ 2 2_ 3 3_ 4 4_ 5 5_ end opn");
    if (scenes.join(u' ') != expected) {
        std::printf("the run went astray: %s\n", qPrintable(scenes.join(u' ')));
        return 1;
    }
    std::printf("%ld %ld\n", statusKb("VmHWM"), atOpening);
    fom.Form_Unload();
    return 0;
}

// Runs this program with `option`; its one line of output, or empty after a fault (reported).
QByteArray child(const char* option, int64_t* startedAt = nullptr)
{
    QProcess process;
    if (startedAt)
        *startedAt = monotonicNs();
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(option)});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::printf("  game_bench %s failed: %s %s%s\n", option, process.readAllStandardOutput().trimmed().constData(),
                    process.readAllStandardError().trimmed().constData(), qPrintable(process.errorString()));
        return {};
    }
    return process.readAllStandardOutput().trimmed();
}

void startUpFigure(int launches)
{
    std::vector<double> toFrame, toMain, ownClock;
    for (int i = 0; i < launches; ++i) {
        int64_t startedAt = 0;
        const QList<QByteArray> times = child("--first-paint", &startedAt).split(' ');
        if (times.size() != 3)
            return;
        toMain.push_back(double(times[0].toLongLong() - startedAt) / 1e6);
        toFrame.push_back(double(times[1].toLongLong() - startedAt) / 1e6);
        ownClock.push_back(times[2].toDouble());
    }
    const Spread frame = spread(toFrame);
    std::printf("Start-up to the opening's first painted frame: median %.1f ms, worst %.1f ms of %d launches"
                " (target < 150 ms)\n",
                frame.median, frame.worst, launches);
    std::printf("  in-process: a fresh game_bench starts the bundled game as olvenna's main does (real sound\n"
                "  device, SDL driver %s) and stops when the first frame painting the opening's picture has\n"
                "  been handled; timed from the launch; main() reached after a median %.1f ms; the process's\n"
                "  own start time in /proc (10 ms ticks) gives a median %.0f ms\n",
                qgetenv("SDL_AUDIODRIVER").constData(), spread(toMain).median, spread(ownClock).median);
}

// A photograph-like picture: soft gradients under fine grain, which is what makes a JPEG slow.
QImage photoLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 grain(size.width());
    std::uniform_int_distribution<int> noise(-10, 10);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int r = 255 * x / size.width(), g = 255 * y / size.height(), b = 128 + (x ^ y) % 64;
            auto c = [&](int v) { return std::clamp(v + noise(grain), 0, 255); };
            line[x] = qRgb(c(r), c(g), c(b));
        }
    }
    return image;
}

// A window on a small game folder with fake seams, shown, its opening loaded.
struct Window {
    explicit Window(GameFolder& folder) : game(folder.path(), 1920)
    {
        game.sound.statusReply = "playing";
        game.fom->start();
        for (int i = 0; i < 100 && game.fom->files.openCount() == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Only the handlers called here move the text.
        game.fom->speedmenu_Click(0);
    }
    Game game;
};

void loadSceneFigures(int runs)
{
    std::printf("LoadScene of a scene whose picture is a baseline JPEG, quality 90, %d runs:\n", runs);
    for (const QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
        GameFolder folder;
        folder.complete(3);
        const QString path = folder.path() + QStringLiteral("/img/0_.jpg");
        if (!photoLike(size).save(path, "JPEG", 90)) {
            std::printf("  cannot write %s\n", qPrintable(path));
            continue;
        }
        Window window(folder);
        Fom& fom = *window.game.fom;
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            fom.dispatch([&] { fom.LoadScene(QStringLiteral("0_"), ModeWait); });
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents(); // its frame, as the game paints it
        }
        if (!window.game.fatal.reports.isEmpty()) {
            std::printf("  fatal: %s\n", qPrintable(window.game.fatal.reports.join(u' ')));
            continue;
        }
        // Where the time goes: the decoding alone.
        std::vector<double> decoding;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const QImage picture = loadPictureFile(path);
            decoding.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        const Spread s = spread(times);
        std::printf("  %4d x %-4d (%3lld KB) onto a scene area of %d x %d: median %.2f ms, worst %.2f ms%s\n"
                    "              of which decoding the picture alone: median %.2f ms\n",
                    size.width(), size.height(), QFileInfo(path).size() / 1024, fom.Pic->width(),
                    fom.Pic->height(), s.median, s.worst, size.width() == 1920 ? " (target < 16.7 ms)" : "",
                    spread(decoding).median);
    }
}

void tickFigure(int ticks)
{
    GameFolder folder;
    folder.complete(3);
    // Rows as long as a row takes, 24 full-width characters, each unlike the last so that every
    // caption changes.
    const QString line = QStringLiteral("月の光が静かな湖の上に落ちて、遠い森の向こう");
    QByteArray text;
    for (int i = 0; i < ticks + 10; ++i)
        text += sjis(line + QString::number(i).rightJustified(4, u'0')) + "\r\n";
    folder.text(QStringLiteral("0_"), text);
    Window window(folder);
    Fom& fom = *window.game.fom;
    fom.dispatch([&] { fom.LoadScene(QStringLiteral("0_"), ModeWait); });
    std::vector<double> times;
    for (int i = 0; i < ticks; ++i) {
        QElapsedTimer timer;
        timer.start();
        fom.dispatch([&] { fom.LblTim_Timer(); });
        times.push_back(double(timer.nsecsElapsed()) / 1e3);
        QCoreApplication::processEvents(); // the rows repaint between ticks, as in play
    }
    if (!fom.LblTim.isEnabled() || !window.game.fatal.reports.isEmpty()) {
        std::printf("One tick of the scroller: not measured, the text stopped early\n");
        return;
    }
    const Spread s = spread(times);
    std::printf("One tick of the scroller (LblTim), rows of 24 full-width characters: median %.1f us,"
                " worst %.1f us of %d ticks\n",
                s.median, s.worst, ticks);
}

void memoryFigure()
{
    const QList<QByteArray> kb = child("--play").split(' ');
    if (kb.size() != 2)
        return;
    std::printf("Peak resident memory (VmHWM) of a whole run of the bundled game: %.1f MB (target < 60 MB)\n",
                kb[0].toDouble() * 1024 / 1e6);
    std::printf("  a fresh game_bench plays it through the shown window, music loaded, with a scripted random\n"
                "  source and the handlers called directly: six battles won, the ending, back to the opening;\n"
                "  the peak had reached %.1f MB once the opening was shown\n",
                kb[1].toDouble() * 1024 / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    const int64_t mainAt = monotonicNs();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const QByteArray option = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (option == "--first-paint")
        return firstPaint(app, mainAt);
    if (option == "--play")
        return play(app);
    int launches = 5;
    if (argc > 2 || (argc == 2 && (launches = std::atoi(argv[1])) <= 0)) {
        std::fprintf(stderr, "usage: game_bench [launches]\n");
        return 2;
    }
    bundledGame();
    startUpFigure(launches);
    std::printf("\n");
    loadSceneFigures(50);
    std::printf("\n");
    tickFigure(2000);
    std::printf("\n");
    memoryFigure();
    return 0;
}
