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
//   game_bench --music-start DIR   starts the game in DIR, prints the clock at its first frame,
//                              lets it play on for 2 s and prints its peak resident memory
//   game_bench --other-kinds   the peak memory of loading large GIF, BMP and ICO pictures for
//                              a 1024-pixel screen's scene area, through Qt's readers as the
//                              game did and through its own; each load in a process of its own:
//   game_bench --load-other FILE qt|ours   loads FILE and prints its peak resident memory
//                              before and after, and the picture's size
#include "clock.h"
#include "support/RunProbe.h"
#include "support/GameFolder.h"
#include "support/jpegs.h"
#include "support/phases.h"
#include "support/pictures.h"
#include "wavfiles.h"

#include "base/RandomSource.h"
#include "battle/Battle.h"
#include "music/MixerDevice.h"
#include "presentation/picture.h"
#include "screen/Fom.h"
#include "screen/RealSeams.h"
#include "screen/fonts.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QtEndian>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <png.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <cstdlib>
#include <random>
#include <vector>

using namespace olvenna;

namespace {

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

// The seams olvenna's main hands its window, with `random` instead of the clock-seeded source
// where one is given, and a fatal report that the parent process reads instead of a box.
Seams programSeams(RealSeams& real, RandomSource* random = nullptr)
{
    const Seams seams = real.seams();
    return Seams{
        RunSeams{seams.run.folder, random ? *random : seams.run.random, seams.run.audio, {}, {}, seams.run.ahead},
        seams.screen,
        [](const QString& message) {
            std::printf("fatal: %s\n", qPrintable(message));
            std::exit(1);
        },
    };
}

// Notes the end of the first frame that paints the scene area once the opening is loaded (the
// frame is over when the event that painted it has been handled), then ends the event loop: at
// once, or after `holdMs` of play with the scene held still, by exit (a quit would close the
// window, and the music with it).
class FirstFrame final : public QObject {
public:
    explicit FirstFrame(Fom& fom, int holdMs = 0) : fom_(fom), holdMs_(holdMs)
    {
        fom.findChild<QWidget*>(QStringLiteral("Pic"))->installEventFilter(this);
    }
    int64_t endedAt = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && fom_.run().text().files().openCount() > 0 && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, Qt::PreciseTimer, this, [this] {
                endedAt = monotonicNs();
                if (holdMs_ == 0) {
                    QCoreApplication::quit();
                    return;
                }
                // Only the music goes on meanwhile: the text's speed is "off".
                fom_.run().dispatch([this] { fom_.run().speedmenu_Click(0); });
                QTimer::singleShot(holdMs_, this, [] { QCoreApplication::exit(0); });
            });
        }
        return false;
    }

private:
    Fom& fom_;
    int holdMs_;
    bool seen_ = false;
};

// Starts the game in `dir` as olvenna does and runs it up to the opening's first frame (and
// `holdMs` beyond); then `report` prints what the parent reads. 1 when no frame came.
int untilFirstFrame(QApplication& app, const QString& dir, int holdMs,
    const std::function<void(Fom&, RealSeams&, int64_t endedAt)>& report)
{
    app.setFont(defaultFont());
    const GameDir folder = GameDir::open(QFile::encodeName(dir));
    RealSeams real(folder);
    Fom fom(programSeams(real));
    FirstFrame frame(fom, holdMs);
    fom.start();
    QTimer::singleShot(10000, &app, [] {
        std::printf("no frame painted within 10 s\n");
        QCoreApplication::exit(1);
    });
    if (app.exec() != 0)
        return 1;
    report(fom, real, frame.endedAt);
    return 0;
}

// Child: start as olvenna does and stop at the opening's first frame.
int firstPaint(QApplication& app, int64_t mainAt)
{
    return untilFirstFrame(app, bundledGame(), 0, [mainAt](Fom&, RealSeams&, int64_t endedAt) {
        std::printf("%lld %lld %.1f\n", (long long)mainAt, (long long)endedAt, msSinceProcessStart());
    });
}

// Child: the bundled game played through the shown window, each battle won with its scene's
// action, every handler called directly and the window's events handled after each.
int play(QApplication& app)
{
    app.setFont(defaultFont());
    ScriptedRandom random;
    const GameDir folder = GameDir::open(QFile::encodeName(bundledGame()));
    RealSeams real(folder);
    Fom fom(programSeams(real, &random));
    Run& run = fom.run();
    auto handle = [&run](auto handler) {
        run.dispatch(handler);
        QCoreApplication::processEvents();
    };
    auto scrollToEnd = [&] {
        for (int tick = 0; tick < 1000 && run.text().LblTim().enabled; ++tick)
            handle([&] { run.LblTim_Timer(); });
    };
    fom.start();
    for (int i = 0; i < 100 && run.text().files().openCount() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const long atOpening = statusKb("VmHWM");
    QStringList scenes{openScene(run)};
    // The advance, the wait ended at its first tick, and the advance again out of the next scene.
    auto throughTheWait = [&] {
        handle([&] { run.BtlStrCom_Click(); });
        random.script({0.0f});
        handle([&] { run.TaiTime_Timer(); });
        scenes << openScene(run);
        scrollToEnd();
        handle([&] { run.BtlStrCom_Click(); });
    };
    for (int stage = 0; stage < 6; ++stage) {
        scrollToEnd();
        throughTheWait();
        random.otherwise = 0.9f;
        for (int click = 0; click < 50 && run.battle().BtlTime().enabled; ++click) {
            handle([&] { run.Com_Click(int16_t(run.battle().correctAction())); });
            handle([&] { run.BtlTime_Timer(); });
        }
        scenes << openScene(run);
    }
    throughTheWait();
    scenes << openScene(run);
    const QString expected = QStringLiteral("opn 0 0_ 1 1_ 2 2_ 3 3_ 4 4_ 5 5_ end opn");
    if (scenes.join(u' ') != expected) {
        std::printf("the run went astray: %s\n", qPrintable(scenes.join(u' ')));
        return 1;
    }
    std::printf("%ld %ld\n", statusKb("VmHWM"), atOpening);
    run.Form_Unload();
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

// The window on a small game folder with fake seams, shown, its opening loaded.
std::unique_ptr<Window> shownWindow(GameFolder& folder, int screenWidth = 1920)
{
    auto window = std::make_unique<Window>(folder.path(), screenWidth);
    window->sound.statusReply = SoundDevice::Mode::Playing;
    window->fom->start();
    for (int i = 0; i < 100 && window->run().text().files().openCount() == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Only the handlers called here move the text.
    window->run().speedmenu_Click(0);
    return window;
}

// Milliseconds of each of `runs` calls of `step`.
template <typename Step>
std::vector<double> timed(int runs, Step step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

// The picture file decoded alone, `area` as the loader is given it (none: decoded whole).
QImage decoded(const QString& path, QSize area)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return loadPicture(file.handle(), path, area);
}

// Scene loads with large pictures, each on the screen it is meant for, and where their time
// goes: the decoding as LoadScene does it (scaled to the scene area), the whole picture decoded,
// the same file through Qt's own JPEG reader (which the game used before), and the least any
// decoding of that file can take: at 1/8, where only its entropy-coded data is decoded.
void loadSceneFigures(int runs)
{
    struct Case {
        QSize picture;
        int screen;
        double target; // ms; 0: none
        const char* why;
    };
    const Case cases[] = {
        {QSize(800, 600), 1920, 0, ""},
        {QSize(1920, 1080), 1920, 6.7, "half of the 13.4 ms before"},
        {QSize(3840, 2160), 1024, 16.7, "a frame at 60 Hz"},
    };
    std::printf("LoadScene of a scene whose picture is a baseline JPEG, quality 90, photograph-like; medians\n"
                "of %d runs:\n",
        runs);
    for (const Case& c : cases) {
        GameFolder folder;
        folder.complete(3);
        const QString path = folder.path() + QStringLiteral("/img/0_.jpg");
        if (!photoLike(c.picture).save(path, "JPEG", 90)) {
            std::printf("  cannot write %s\n", qPrintable(path));
            continue;
        }
        const auto window = shownWindow(folder, c.screen);
        Fom& fom = *window->fom;
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            fom.run().dispatch([&] { fom.run().LoadScene(QStringLiteral("0_"), ModeWait); });
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents(); // its frame, as the game paints it
        }
        const Spread load = spread(times);
        if (!window->fatal.reports.isEmpty()) {
            std::printf("  fatal: %s\n", qPrintable(window->fatal.reports.join(u' ')));
            continue;
        }
        const QSize area = fom.findChild<QWidget*>(QStringLiteral("Pic"))->size();
        const QSize held = decoded(path, area).size(); // before it is stretched over the area
        const double scaled = spread(timed(runs, [&] { decoded(path, area); })).median;
        const double whole = spread(timed(runs, [&] { decoded(path, QSize()); })).median;
        const double byQt = spread(timed(runs, [&] {
            QImageReader reader(path);
            reader.read();
        })).median;
        const double entropy = spread(timed(runs, [&] { decoded(path, QSize(1, 1)); })).median;
        std::printf("  %4d x %-4d (%4lld KB), %d-pixel screen, scene area %d x %d: median %.2f ms, worst %.2f ms",
            c.picture.width(), c.picture.height(), QFileInfo(path).size() / 1024, c.screen, area.width(), area.height(),
            load.median, load.worst);
        if (c.target > 0)
            std::printf(" (target < %.1f ms, %s)", c.target, c.why);
        std::printf("\n      decoded at %d x %d: %.2f ms; whole: %.2f ms; whole through Qt's reader: %.2f ms;"
                    " entropy-coded data alone: %.2f ms\n",
            held.width(), held.height(), scaled, whole, byQt, entropy);
    }
}

// A JPEG in memory decoded by libjpeg at M/8 of its size, then stretched over `area` as the
// window does: the whole cost of showing it at one scale or another.
QImage decodedAtEighths(const QByteArray& jpeg, unsigned eighths, QSize area)
{
    jpeg_decompress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(jpeg.constData()), (unsigned long)jpeg.size());
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGRX;
    c.scale_num = eighths;
    c.scale_denom = 8;
    jpeg_start_decompress(&c);
    QImage image(int(c.output_width), int(c.output_height), QImage::Format_RGB32);
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = image.scanLine(int(c.output_scanline));
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return image.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The smallest M/8 of `size` not smaller than `area` either way, M among `choices`.
unsigned eighthsFor(QSize size, QSize area, std::initializer_list<unsigned> choices)
{
    for (const unsigned m : choices) {
        const int w = int((unsigned(size.width()) * m + 7) / 8), h = int((unsigned(size.height()) * m + 7) / 8);
        if (w >= area.width() && h >= area.height())
            return m;
    }
    return 8;
}

// The scale a JPEG is decoded at, then stretched: libjpeg-turbo's fast scales alone (1/8, 1/4,
// 1/2, whole) against every M/8, as the loader chose before, over scene areas of many sizes
// (those of a 1024, 1920 and 3840-pixel screen under a window manager among them).
void scaleChoiceFigures(int runs)
{
    std::printf("Decoding at the fast scales alone (1/8, 1/4, 1/2, 1/1) against the smallest M/8 (as before),\n"
                "each decoded then stretched over the scene area; medians of %d runs, the cases where the two\n"
                "choices differ:\n",
        runs);
    int cases = 0, dearer = 0;
    double worst = 0;
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080), QSize(3840, 2160)}) {
        QByteArray jpeg;
        {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            photoLike(size).save(&buffer, "JPEG", 90);
        }
        for (const int side : {200, 256, 300, 384, 487, 512, 600, 700, 768, 850, 935, 1024, 1200, 1400, 1600, 1900}) {
            const QSize area(side, side);
            const unsigned before = eighthsFor(size, area, {1, 2, 3, 4, 5, 6, 7, 8});
            const unsigned now = eighthsFor(size, area, {1, 2, 4, 8});
            if (before == now || (before == 8 && now == 8))
                continue;
            std::vector<double> was, is;
            for (int i = 0; i < runs; ++i) { // in turn, so that both see the same machine
                was.push_back(timed(1, [&] { decodedAtEighths(jpeg, before, area); })[0]);
                is.push_back(timed(1, [&] { decodedAtEighths(jpeg, now, area); })[0]);
            }
            const double a = spread(was).median, b = spread(is).median;
            ++cases;
            dearer += b > a;
            worst = std::max(worst, b / a);
            std::printf("  %4d x %-4d over %4d x %-4d: %u/8 %6.2f ms, now %u/8 %6.2f ms (%.2f x)\n", size.width(),
                size.height(), side, side, before, a, now, b, b / a);
        }
    }
    std::printf(
        "  %d cases, %d dearer now; the most the fast scale costs against the old: %.2f x\n", cases, dearer, worst);
}

void tickFigure(int ticks)
{
    // Rows as long as a row takes, 24 full-width characters, each unlike the last so that every
    // caption changes.
    const QString line = QStringLiteral("月の光が静かな湖の上に落ちて、遠い森の向こう");
    QByteArray text;
    for (int i = 0; i < ticks + 10; ++i)
        text += sjis(line + QString::number(i).rightJustified(4, u'0')) + "\r\n";
    std::printf("One tick of the scroller (LblTim), rows of 24 full-width characters, %d ticks; the handler, and\n"
                "the handler with the repaint it asks for (offscreen, so without the X server's part):\n",
        ticks);
    for (const int screen : {1024, 1920, 3840}) {
        GameFolder folder;
        folder.complete(3);
        folder.text(QStringLiteral("0_"), text);
        const auto window = shownWindow(folder, screen);
        Run& run = window->run();
        run.dispatch([&] { run.LoadScene(QStringLiteral("0_"), ModeWait); });
        QCoreApplication::processEvents();
        std::vector<double> handler, painted;
        for (int i = 0; i < ticks; ++i) {
            QElapsedTimer timer;
            timer.start();
            run.dispatch([&] { run.LblTim_Timer(); });
            handler.push_back(double(timer.nsecsElapsed()) / 1e3);
            QCoreApplication::processEvents(); // the rows repaint between ticks, as in play
            painted.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
        if (!run.text().LblTim().enabled || !window->fatal.reports.isEmpty()) {
            std::printf("  not measured, the text stopped early\n");
            return;
        }
        std::printf("  %d-pixel screen: handler median %.1f us; with its repaint median %.1f us, worst %.1f us\n",
            screen, spread(handler).median, spread(painted).median, spread(painted).worst);
    }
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

// ---- The music's cost at start-up and in memory: the same folder with no bgm.wav, with 20
// minutes of 44.1 kHz stereo PCM and with 10 minutes of 22.05 kHz stereo IMA ADPCM. The files
// are written at run time into a temporary folder.

// Child: the game in `dir` up to its first frame, then 2 s of play; prints the clock at the
// frame's end, the peak resident memory and the music's state.
int musicStart(QApplication& app, const QString& dir)
{
    return untilFirstFrame(app, dir, 2000, [](Fom& fom, RealSeams& real, int64_t endedAt) {
        SoundDevice::Mode mode = SoundDevice::Mode::Stopped;
        const bool asked = real.audio->status(mode) == SoundDevice::Ok;
        std::printf("%lld %ld %s\n", (long long)endedAt, statusKb("VmHWM"),
            !asked                                   ? "unknown"
                : mode == SoundDevice::Mode::Playing ? "playing"
                                                     : "stopped");
        RunProbe::music(fom.run()).MidiClose();
    });
}

void writeOrExit(QFile& file, const char* data, qint64 size)
{
    if (file.write(data, size) != size) {
        std::fprintf(stderr, "game_bench: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(2);
    }
}

// 16-bit PCM, written a second at a time: a tone that never repeats within the file.
void writeLongPcm(const QString& path, int rate, int channels, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        writeOrExit(file, nullptr, 1);
    const uint32_t dataBytes = uint32_t(rate) * uint32_t(channels) * 2 * uint32_t(seconds);
    QByteArray header
        = wav::encode(wav::Encoding::Pcm16, rate, channels, std::vector<int16_t>(size_t(channels))).file.left(36);
    const uint32_t riffBytes = 36 + 8 + dataBytes;
    std::memcpy(header.data() + 4, &riffBytes, 4);
    header += "data";
    header.append(reinterpret_cast<const char*>(&dataBytes), 4);
    writeOrExit(file, header.constData(), header.size());
    std::vector<int16_t> second(size_t(rate * channels));
    for (int s = 0; s < seconds; ++s) {
        for (int i = 0; i < rate; ++i) {
            const double t = double(s) + double(i) / rate;
            for (int c = 0; c < channels; ++c)
                second[size_t(i * channels + c)]
                    = int16_t(std::lround(6000 * std::sin(2 * std::numbers::pi * (220 + 110 * c + s % 7) * t)));
        }
        writeOrExit(file, reinterpret_cast<const char*>(second.data()), qint64(second.size() * 2));
    }
}

// IMA ADPCM: about ten seconds encoded, their blocks repeated to the length wanted, with a
// "fact" chunk for the whole.
void writeLongImaAdpcm(const QString& path, int rate, int channels, int seconds)
{
    const int perBlock = (256 * channels - 4 * channels) * 8 / (4 * channels) + 1;
    const int blocks = rate * 10 / perBlock;
    const wav::Sound piece = wav::encode(
        wav::Encoding::ImaAdpcm, rate, channels, wav::tone(rate, channels, double(blocks * perBlock) / rate));
    const QByteArray& bytes = piece.file;
    const qsizetype data = bytes.indexOf("data");
    const qsizetype fact = bytes.indexOf("fact");
    const int repeats = (seconds * rate + blocks * perBlock - 1) / (blocks * perBlock);
    QByteArray header = bytes.left(data);
    const uint32_t frames = uint32_t(blocks * perBlock) * uint32_t(repeats);
    std::memcpy(header.data() + fact + 8, &frames, 4);
    const QByteArray samples = bytes.mid(data + 8, blocks * 256 * channels);
    const uint32_t dataBytes = uint32_t(samples.size()) * uint32_t(repeats);
    const uint32_t riffBytes = uint32_t(header.size()) - 8 + 8 + dataBytes;
    std::memcpy(header.data() + 4, &riffBytes, 4);
    header += "data";
    header.append(reinterpret_cast<const char*>(&dataBytes), 4);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        writeOrExit(file, nullptr, 1);
    writeOrExit(file, header.constData(), header.size());
    for (int r = 0; r < repeats; ++r)
        writeOrExit(file, samples.constData(), samples.size());
}

// The bundled game's scenes and pictures copied into `dir`, without its music.
void copyGame(const QString& dir)
{
    const QString from = bundledGame();
    for (const char* sub : {"txt", "img"}) {
        QDir().mkpath(dir + u'/' + QLatin1String(sub));
        const QDir source(from + u'/' + QLatin1String(sub));
        for (const QString& name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), dir + u'/' + QLatin1String(sub) + u'/' + name);
    }
}

void musicFigures(int launches)
{
    QTemporaryDir temp;
    struct Folder {
        const char* name;
        QString dir;
        std::vector<double> toFrame;
        std::vector<double> peakMb;
        bool playing = true;
    };
    std::vector<Folder> folders = {{"no bgm.wav", temp.filePath(QStringLiteral("none")), {}, {}},
        {"20 min, 44.1 kHz stereo 16-bit PCM", temp.filePath(QStringLiteral("pcm")), {}, {}},
        {"10 min, 22.05 kHz stereo IMA ADPCM", temp.filePath(QStringLiteral("ima")), {}, {}}};
    for (const Folder& f : folders)
        copyGame(f.dir);
    writeLongPcm(folders[1].dir + QStringLiteral("/bgm.wav"), 44100, 2, 20 * 60);
    writeLongImaAdpcm(folders[2].dir + QStringLiteral("/bgm.wav"), 22050, 2, 10 * 60);
    // Launched in turn, so that each folder sees the same load of the machine.
    for (int i = 0; i < launches; ++i)
        for (Folder& f : folders) {
            int64_t startedAt = 0;
            QProcess process;
            startedAt = monotonicNs();
            process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--music-start"), f.dir});
            if (!process.waitForFinished(60000) || process.exitCode() != 0) {
                std::printf("  %s: failed: %s\n", f.name, process.readAll().constData());
                return;
            }
            const QList<QByteArray> out = process.readAllStandardOutput().trimmed().split(' ');
            if (out.size() < 2)
                return;
            f.toFrame.push_back(double(out[0].toLongLong() - startedAt) / 1e6);
            f.peakMb.push_back(out[1].toDouble() * 1024 / 1e6);
            f.playing = f.playing && out.value(2) == "playing";
        }
    std::printf("Start-up to the first painted frame and peak memory (VmHWM, first frame and 2 s of play),\n"
                "the bundled game's folder with and without a long bgm.wav, %d launches each:\n",
        launches);
    const Spread none = spread(folders[0].toFrame);
    const Spread noneMb = spread(folders[0].peakMb);
    for (const Folder& f : folders) {
        const Spread frame = spread(f.toFrame);
        const Spread mb = spread(f.peakMb);
        std::printf("  %-36s first frame median %6.1f ms (%.2f x), peak median %5.1f MB (%+.1f MB)%s\n", f.name,
            frame.median, frame.median / none.median, mb.median, mb.median - noneMb.median,
            &f == &folders[0] ? ""
                : f.playing   ? ", playing"
                              : ", NOT playing");
    }
    std::printf("  targets: within 1.25 x and 20 MB of the folder without bgm.wav\n");
}

} // namespace

// ---- GIF, BMP and ICO: peak memory while they load ---------------------------------------------

// The scene area on a screen 1024 pixels wide.
const QSize SmallScreenArea(512, 512);

// The file loaded as the game loaded these kinds before its own readers: whole, through Qt's
// reader, scaled by it to the covering size.
QImage throughQt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(512);
    if (!reader.canRead())
        return {};
    QSize size = reader.size();
    if (reader.format() == "gif" && bytes.size() >= 10)
        size = QSize(uchar(bytes[6]) | uchar(bytes[7]) << 8, uchar(bytes[8]) | uchar(bytes[9]) << 8);
    if (reader.format() == "ico" && bytes.size() >= 46 && bytes.mid(22, 4) == "\x89PNG")
        size = QSize(
            int(qFromBigEndian<quint32>(bytes.constData() + 38)), int(qFromBigEndian<quint32>(bytes.constData() + 42)));
    if (size.width() > SmallScreenArea.width() && size.height() > SmallScreenArea.height())
        reader.setScaledSize(size.scaled(SmallScreenArea, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

int loadOther(const QString& path, const QByteArray& way)
{
    const long before = statusKb("VmHWM");
    QElapsedTimer clock;
    clock.start();
    QImage picture;
    if (way == "qt") {
        picture = throughQt(path);
    } else {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        try {
            picture = loadPicture(fd, path, SmallScreenArea);
        } catch (const Failure& failure) {
            std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
        }
        ::close(fd);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%ld %ld %d %d %.0f\n", before, statusKb("VmHWM"), picture.width(), picture.height(), ms);
    return 0;
}

// A PNG of `size` written a row at a time, in soft bands.
bool writeBandsPng(const QString& path, QSize size)
{
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(size.width()), png_uint_32(size.height()), 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(size.width()) * 3);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            row[size_t(x) * 3] = png_byte(x / 64);
            row[size_t(x) * 3 + 1] = png_byte(y / 64);
            row[size_t(x) * 3 + 2] = 90;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

// Files made for a figure, in a folder of their own, each with what it is.
struct CaseFiles {
    struct Case {
        const char* what;
        QString path;
    };
    QTemporaryDir dir;
    std::vector<Case> cases;
    void save(const char* what, const char* name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            cases.push_back({what, file.fileName()});
    }
};

void otherKindsFigures()
{
    CaseFiles files;
    {
        QByteArray gif = QByteArray::fromBase64("R0lGODlhAgABAPAAAP8AAAAAACwAAAAAAgABAAACAoRfADs=");
        gif[6] = char(11000 & 0xFF);
        gif[7] = char(11000 >> 8);
        gif[8] = char(11000 & 0xFF);
        gif[9] = char(11000 >> 8);
        files.save("GIF, 35 bytes declaring 11000 x 11000", "screen.gif", gif);
        GifSpec spec;
        spec.screen = QSize(4000, 3000);
        spec.frame = QRect(0, 0, 4000, 3000);
        for (int i = 0; i < 256; ++i)
            spec.global.push_back(qRgb(i, 255 - i, (i * 7) % 256));
        spec.indices.resize(size_t(4000) * 3000);
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x)
                spec.indices[size_t(y) * 4000 + size_t(x)] = uchar((x / 40 + y / 30) % 256);
        files.save("GIF, 4000 x 3000", "large.gif", writeGif(spec));
        spec.interlaced = true;
        files.save("GIF, 4000 x 3000 interlaced", "interlaced.gif", writeGif(spec));
    }
    {
        BmpSpec spec;
        spec.bits = 24;
        spec.picture = photoLike(QSize(6000, 4000)).convertToFormat(QImage::Format_ARGB32);
        files.save("BMP, 6000 x 4000, 24 bits", "large.bmp", writeBmp(spec));
    }
    {
        const QString png = files.dir.filePath(QStringLiteral("large.png"));
        QFile file(png);
        if (writeBandsPng(png, QSize(8000, 8000)) && file.open(QIODevice::ReadOnly))
            files.save("ICO holding a PNG of 8000 x 8000", "large.ico", icoWithPng(file.readAll()));
    }
    std::printf("Peak resident memory while a GIF, BMP or ICO loads for the scene area of a 1024-pixel screen\n"
                "(512 x 512), each load in a fresh process: growth of VmHWM over the process before it loads,\n"
                "the load's time and the picture's size\n");
    std::printf("  %-40s %10s  %30s  %30s\n", "picture", "file", "Qt's reader (before)", "our reader (now)");
    for (const CaseFiles::Case& c : files.cases) {
        QString figures[2];
        for (int way = 0; way < 2; ++way) {
            QProcess process;
            process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--load-other"), c.path, way ? QStringLiteral("ours") : QStringLiteral("qt")});
            if (!process.waitForFinished(120000) || process.exitCode() != 0) {
                figures[way] = QStringLiteral("failed");
                continue;
            }
            const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
            if (f.size() < 5)
                continue;
            figures[way] = QStringLiteral("%1 MB, %2 ms, %3 x %4")
                               .arg(double(f[1].toLong() - f[0].toLong()) / 1024, 0, 'f', 1)
                               .arg(QString::fromLatin1(f[4]), QString::fromLatin1(f[2]), QString::fromLatin1(f[3]));
        }
        std::printf("  %-40s %7.1f MB  %30s  %30s\n", c.what, double(QFileInfo(c.path).size()) / (1 << 20),
            qPrintable(figures[0]), qPrintable(figures[1]));
    }
}

// ---- Crafted pictures: the CPU and memory of a load, or of its refusal ----------------------------

// The scene area on a 1920 x 1080 screen.
const QSize FullHdArea(958, 935);

// One load in this process, for `area`: VmHWM before and after, the CPU it took, and what came.
int loadCrafted(const QString& path, QSize area)
{
    const long before = statusKb("VmHWM");
    timespec start{}, end{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    QString outcome;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    try {
        const QImage picture = loadPicture(fd, QStringLiteral("img/p.jpg"), area);
        outcome = QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height());
    } catch (const Failure& failure) {
        outcome = QStringLiteral("refused: ") + failure.message().section(QStringLiteral(" ("), 1).chopped(1);
    }
    ::close(fd);
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    const double ms = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    std::printf("%ld %ld %.0f %s\n", before, statusKb("VmHWM"), ms, qPrintable(outcome));
    return 0;
}

void craftedFigures()
{
    CaseFiles files;
    files.save("GIF frame 65535 x 65535 on 1 x 65535", "frame.gif",
        gifOfOneColour(QSize(1, 65535), QRect(0, 0, 65535, 65535), false).left(1600 << 10));
    files.save("GIF frame 65535 x 2048 on 1 x 65535", "wideframe.gif",
        gifOfOneColour(QSize(1, 65535), QRect(0, 0, 65535, 2048), false));
    files.save("GIF 65535 x 2048, a 1 x 1 frame", "screen.gif", gifOfOneColour(QSize(65535, 2048), QRect(0, 0, 1, 1), false));
    files.save("GIF 65535 x 2048 interlaced", "interlaced.gif",
        gifOfOneColour(QSize(65535, 2048), QRect(0, 0, 65535, 2048), true));
    files.save("BMP RLE8 140000 x 900", "rle.bmp", emptyRle8Bmp(QSize(140000, 900)));
    files.save("ICO holding a PNG of 65535 x 2048", "wide.ico", icoWithPng(blankPng(QSize(65535, 2048))));
    files.save("JPEG 65500 x 2048, one colour", "wide.jpg", [] {
        QImage wide(65500, 2048, QImage::Format_RGB32);
        wide.fill(qRgb(30, 120, 200));
        return encodeJpeg(wide, Scans::Baseline);
    }());
    files.save("JPEG 2048 x 2048 grey, 640 scans", "scans.jpg", manyScansJpeg(QSize(2048, 2048)));
    files.save("JPEG 6000 x 4000 progressive", "progressive.jpg",
        encodeJpeg(photoLike(QSize(6000, 4000)), Scans::Progressive));
    std::printf("Crafted pictures, each load in a fresh process: the CPU it takes to load or refuse and the growth\n"
                "of VmHWM over the process before it, for the scene area of a 1920 x 1080 screen (the game) and\n"
                "for the largest (the checker); targets: under 1 s of CPU, memory that follows the area\n");
    std::printf("  %-40s %8s  %-44s  %-44s\n", "picture", "file", "game (958 x 935)", "checker (1920 x 1920)");
    for (const CaseFiles::Case& c : files.cases) {
        QString figures[2];
        for (int way = 0; way < 2; ++way) {
            const QSize area = way ? LargestSceneArea : FullHdArea;
            QProcess process;
            process.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--load-crafted"), c.path, QString::number(area.width()),
                    QString::number(area.height())});
            if (!process.waitForFinished(120000) || process.exitCode() != 0) {
                figures[way] = QStringLiteral("failed");
                continue;
            }
            const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
            if (f.size() < 4)
                continue;
            figures[way] = QStringLiteral("%1 ms, %2 MB, %3")
                               .arg(QString::fromLatin1(f[2]))
                               .arg(double(f[1].toLong() - f[0].toLong()) / 1024, 0, 'f', 1)
                               .arg(QString::fromUtf8(f.mid(3).join(' ')).left(30));
        }
        std::printf("  %-40s %5.0f KB  %-44s  %-44s\n", c.what, double(QFileInfo(c.path).size()) / 1024,
            qPrintable(figures[0]), qPrintable(figures[1]));
    }
}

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
    if (option == "--music-start" && argc == 3)
        return musicStart(app, QString::fromLocal8Bit(argv[2]));
    if (option == "--load-other" && argc == 4)
        return loadOther(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    if (option == "--load-crafted" && argc == 5)
        return loadCrafted(QString::fromLocal8Bit(argv[2]), QSize(std::atoi(argv[3]), std::atoi(argv[4])));
    if (option == "--crafted") {
        craftedFigures();
        return 0;
    }
    if (option == "--other-kinds") {
        otherKindsFigures();
        return 0;
    }
    if (option == "--tick") {
        tickFigure(2000);
        return 0;
    }
    if (option == "--scales") {
        scaleChoiceFigures(15);
        return 0;
    }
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
    scaleChoiceFigures(15);
    std::printf("\n");
    otherKindsFigures();
    std::printf("\n");
    craftedFigures();
    std::printf("\n");
    tickFigure(2000);
    std::printf("\n");
    memoryFigure();
    std::printf("\n");
    musicFigures(launches);
    return 0;
}
