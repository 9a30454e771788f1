// Figures of what the player sees, on X servers of the benchmark's own (Xvfb under openbox) of
// 1024 × 768, 1920 × 1080 and 3840 × 2160, for the built game and, beside it in the same run,
// a bare Qt program that does the same in the plainest way (bare_viewer, the floor):
//
// - the scene change: from the click on the advance button at the ending to the opening's
//   picture on the screen, for photograph-like JPEGs of 1024 × 768, 1920 × 1080 and 3840 × 2160
//   (quality 90); the bare program loads and stretches its next picture on the click. Both
//   show the scene's text rising a line a second meanwhile, as the game does from its start,
//   so that the floor pays for the font and the text too. The X server's damage events say when
//   the screen changed, and a line of the scene area read back then says whether it shows the
//   new picture;
// - from the same launches, start-up to the first picture on the screen, and peak memory;
// - the CPU time of the process and of the X server over 20 s while the text rises at 100 ms a
//   line, and over 10 s once all of it is shown.
//
//   screen_bench [runs] [--before OLVENNA] [--cpu]
//     runs      launches for each scene change (7 unless given)
//     --before  another build of the game, measured beside this one in the same run
//     --cpu     the CPU figures alone
#include "clock.h"
#include "support/GameFolder.h"
#include "xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using namespace olvenna;

namespace {

double msSince(int64_t from) { return double(monotonicNs() - from) / 1e6; }

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU time of a process, user and system, all its threads, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // utime and stime, fields 14 and 15 of the line: the 12th and 13th after the name.
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

long peakKb(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// ---- the pictures: photograph-like, red or green, so that the two scenes tell apart

enum class Tint { Red, Green };

QImage photoLike(QSize size, Tint tint)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 grain(uint32_t(size.width()) + uint32_t(tint));
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            auto c = [&](int v) { return std::clamp(v + noise(grain), 0, 255); };
            const int strong = 150 + 100 * x / size.width(), weak = 20 + 50 * y / size.height() + (x ^ y) % 24;
            line[x] = tint == Tint::Red ? qRgb(c(strong), c(weak), c(weak / 2)) : qRgb(c(weak), c(strong), c(weak / 2));
        }
    }
    return image;
}

bool isTint(QRgb p, Tint tint)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return tint == Tint::Red ? r > g + 40 && r > b + 40 : g > r + 40 && g > b + 40;
}

// ---- the X server, through a connection of the benchmark's own

class XScreen {
public:
    explicit XScreen(const QString& display)
    {
        c_ = xcb_connect(qPrintable(display), nullptr);
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
        damage_ = xcb_generate_id(c_);
        xcb_damage_create(c_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(c_);
        ok_ = true;
    }
    ~XScreen() { xcb_disconnect(c_); }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;
    bool ok() const { return ok_; }

    // A click of the first button at `at`, as the pointer gives it.
    void click(QPoint at)
    {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(at.x()), int16_t(at.y()), 0);
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
    }

    // The window's inside on the screen.
    QRect clientRect(xcb_window_t window)
    {
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
        auto* place = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
        QRect r;
        if (geometry && place)
            r = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
        free(geometry);
        free(place);
        return r;
    }

    // What the screen shows in `area`.
    QImage read(QRect area)
    {
        auto* reply = xcb_get_image_reply(c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(area.x()), int16_t(area.y()),
                uint16_t(area.width()), uint16_t(area.height()), ~0u),
            nullptr);
        QImage image;
        if (reply && xcb_get_image_data_length(reply) >= area.width() * area.height() * 4)
            image
                = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
                      .copy();
        free(reply);
        return image;
    }

    // Waits for the screen to change, at most `timeoutMs`; whether it did. The damage seen is
    // taken away, so that the next change tells again.
    bool changed(int timeoutMs)
    {
        const int64_t until = monotonicNs() + int64_t(timeoutMs) * 1'000'000;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                const bool damage = (event->response_type & 0x7f) == damageEvent_;
                free(event);
                if (damage) {
                    ++damages;
                    xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
                    xcb_flush(c_);
                    return true;
                }
            }
            const int64_t left = until - monotonicNs();
            if (left <= 0 || xcb_connection_has_error(c_))
                return false;
            pollfd readable{xcb_get_file_descriptor(c_), POLLIN, 0};
            poll(&readable, 1, int(std::max<int64_t>(1, left / 1'000'000)));
        }
    }

    // Drops the changes seen so far.
    void settle()
    {
        while (changed(0)) {}
    }

    int damages = 0;

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    uint32_t damage_ = 0;
    uint8_t damageEvent_ = 0;
    bool ok_ = false;
};

// ---- the programs measured

struct Program {
    QString name;
    QString path;
    bool game; // the game, or the bare floor
};

// A launch of a program on the session, with its window once mapped.
class Launch {
public:
    Launch(const XSession& x, const Program& program, const QStringList& arguments) : x_(x)
    {
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        startedAt = monotonicNs();
        process_.start(program.path, arguments);
        process_.waitForStarted(10'000);
    }
    ~Launch()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }
    // The program's top-level window, once it shows one (0 after `timeoutMs`).
    xcb_window_t window(int timeoutMs)
    {
        const int64_t until = monotonicNs() + int64_t(timeoutMs) * 1'000'000;
        while (!window_ && monotonicNs() < until && running()) {
            const QList<qulonglong> windows = x_.windowsOf(pid());
            if (!windows.isEmpty())
                window_ = xcb_window_t(windows.last());
        }
        return window_;
    }
    int64_t startedAt = 0;

private:
    const XSession& x_;
    QProcess process_;
    xcb_window_t window_ = 0;
};

// The scene area of a program's window on the screen: the game's left five sixths, the whole of
// the bare program's.
QRect sceneArea(XScreen& screen, xcb_window_t window, bool game)
{
    const QRect client = screen.clientRect(window);
    return game ? QRect(client.topLeft(), QSize(client.width() * 5 / 6, client.height())) : client;
}

// A line across the scene area low in its top row, where no text stands.
QRect probe(QRect area)
{
    const int y = area.top() + area.height() * 9 / 110;
    return QRect(area.left() + area.width() / 10, y, area.width() * 8 / 10, 1);
}

bool shows(XScreen& screen, QRect area, Tint tint)
{
    const QImage line = screen.read(probe(area));
    if (line.isNull())
        return false;
    int n = 0;
    for (int x = 0; x < line.width(); ++x)
        n += isTint(line.pixel(x, 0), tint);
    return n >= line.width() * 9 / 10;
}

// Waits, change by change, until the scene area shows `tint`; the milliseconds since `from`,
// or none after `timeoutMs`.
std::optional<double> untilShown(
    XScreen& screen, const std::function<QRect()>& area, Tint tint, int64_t from, int timeoutMs)
{
    const int64_t until = monotonicNs() + int64_t(timeoutMs) * 1'000'000;
    for (;;) {
        const QRect a = area();
        if (a.isValid() && shows(screen, a, tint))
            return msSince(from);
        if (monotonicNs() >= until)
            return std::nullopt;
        screen.changed(50);
    }
}

// ---- the game folders

QString writeFolder(const QString& dir, QSize picture, int lines)
{
    QDir().mkpath(dir + QStringLiteral("/txt"));
    QDir().mkpath(dir + QStringLiteral("/img"));
    const QImage red = photoLike(picture, Tint::Red), green = photoLike(picture, Tint::Green);
    const QString line = QStringLiteral("月の光が静かな湖の上に落ちて、遠い森の向こう");
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += sjis(line + QString::number(i % 10000).rightJustified(4, u'0')) + "\r\n";
    for (const QString& name : sceneNames()) {
        // The ending red, the opening green; every other scene as the ending.
        (name == QLatin1String("opn") ? green : red).save(dir + QStringLiteral("/img/") + name + ".jpg", "JPEG", 90);
        QFile file(dir + QStringLiteral("/txt/") + name + QStringLiteral(".txt"));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        const bool battle = name.size() == 1 && name[0].isDigit();
        file.write((battle ? QByteArray("0\r\n") : QByteArray()) + text);
    }
    QFile lines8(dir + QStringLiteral("/lines.txt"));
    if (lines8.open(QIODevice::WriteOnly))
        for (int i = 0; i < lines; ++i)
            lines8.write((line + QString::number(i % 10000).rightJustified(4, u'0')).toUtf8() + '\n');
    return dir;
}

struct SceneChange {
    std::vector<double> click;      // ms from the click to the next picture
    std::vector<double> firstFrame; // ms from the launch to the first picture
    std::vector<double> peakMb;
    int failed = 0;
};

// One launch: started at the ending (the bare program at its first picture), its picture shown,
// a second to play, the click, the opening's picture.
void sceneChangeOnce(
    XSession& x, XScreen& screen, const Program& program, const QString& folder, QSize bareSize, SceneChange& out)
{
    const QStringList arguments = program.game
        ? QStringList{QStringLiteral("--scene"), QStringLiteral("end"), folder}
        : QStringList{QStringLiteral("%1x%2").arg(bareSize.width()).arg(bareSize.height()),
            folder + QStringLiteral("/img/end.jpg"), folder + QStringLiteral("/img/opn.jpg"),
            folder + QStringLiteral("/lines.txt"), QStringLiteral("1000")};
    screen.settle();
    Launch launch(x, program, arguments);
    const xcb_window_t window = launch.window(10'000);
    if (!window) {
        ++out.failed;
        return;
    }
    auto area = [&] { return sceneArea(screen, window, program.game); };
    const auto first = untilShown(screen, area, Tint::Red, launch.startedAt, 10'000);
    if (!first) {
        ++out.failed;
        return;
    }
    // The player reads for a while; the window manager has framed the window by then.
    QThread::msleep(1000);
    const QRect scene = area();
    const QRect client = screen.clientRect(window);
    const QPoint button = program.game
        ? client.topLeft() + QPoint(client.width() * 23 / 24, client.height() * 19 / 20) // 押
        : scene.center();
    screen.settle();
    const int64_t clicked = monotonicNs();
    screen.click(button);
    const auto next = untilShown(
        screen, [&] { return scene; }, Tint::Green, clicked, 10'000);
    if (!next) {
        ++out.failed;
        return;
    }
    out.firstFrame.push_back(*first);
    out.click.push_back(*next);
    out.peakMb.push_back(double(peakKb(launch.pid())) * 1024 / 1e6);
}

struct Cpu {
    double rising = -1;  // % of a core, the process
    double risingX = -1; // % of a core, the X server
    double idle = -1;
    double idleX = -1;
    int frames = 0; // changes of the screen seen while the text rose
};

// The text rising at 100 ms a line for 20 s, then shown whole for 10 s.
Cpu cpuOnce(XSession& x, XScreen& screen, const Program& program, const QString& folder, QSize bareSize, int lines)
{
    Cpu cpu;
    const QStringList arguments = program.game
        ? QStringList{QStringLiteral("--scene"), QStringLiteral("end"), folder}
        : QStringList{QStringLiteral("%1x%2").arg(bareSize.width()).arg(bareSize.height()),
            folder + QStringLiteral("/img/end.jpg"), folder + QStringLiteral("/img/opn.jpg"),
            folder + QStringLiteral("/lines.txt"), QStringLiteral("100")};
    Launch launch(x, program, arguments);
    const xcb_window_t window = launch.window(10'000);
    if (!window)
        return cpu;
    auto area = [&] { return sceneArea(screen, window, program.game); };
    if (!untilShown(screen, area, Tint::Red, launch.startedAt, 10'000))
        return cpu;
    const int64_t risingFrom = monotonicNs();
    if (program.game) {
        // The text speed 速 (100 ms a line), from the settings' popup, by keys.
        QThread::msleep(500);
        const QRect client = screen.clientRect(window);
        x.click(client.topLeft() + QPoint(client.width() * 11 / 12, client.height() / 20)); // 設定
        QThread::msleep(300);
        for (const char* key : {"Down", "Down", "Return"})
            x.key(QLatin1String(key));
    }
    QThread::msleep(2000);
    const pid_t server = x.serverPid();
    auto window20 = [&](int ms, double& own, double& xs, int* frames) {
        screen.settle();
        const int before = screen.damages;
        const double p0 = cpuSeconds(launch.pid()), x0 = cpuSeconds(server);
        const int64_t from = monotonicNs();
        while (msSince(from) < ms)
            screen.changed(int(std::max(1.0, ms - msSince(from))));
        const double seconds = msSince(from) / 1000;
        own = 100 * (cpuSeconds(launch.pid()) - p0) / seconds;
        xs = 100 * (cpuSeconds(server) - x0) / seconds;
        if (frames)
            *frames = screen.damages - before;
    };
    window20(20'000, cpu.rising, cpu.risingX, &cpu.frames);
    // Until every line has risen, and a second more.
    const double rest = lines * 100.0 + 1500 - msSince(risingFrom);
    if (rest > 0)
        QThread::msleep(ulong(rest));
    window20(10'000, cpu.idle, cpu.idleX, nullptr);
    return cpu;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 7;
    bool scenes = true; // --cpu: the CPU figures alone
    std::vector<Program> programs{{QStringLiteral("Olvenna"), QStringLiteral(OLVENNA_PROGRAM), true}};
    QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--cpu"))
            scenes = false;
        else if (args[i] == QLatin1String("--before") && i + 1 < args.size())
            programs.push_back({QStringLiteral("before"), args[++i], true});
        else if (args[i].toInt() > 0)
            runs = args[i].toInt();
        else {
            std::fprintf(stderr, "usage: screen_bench [runs] [--before OLVENNA] [--cpu]\n");
            return 2;
        }
    }
    programs.push_back({QStringLiteral("bare Qt"), QStringLiteral(BARE_PROGRAM), false});

    const QTemporaryDir temp;
    const QList<QSize> pictures{QSize(1024, 768), QSize(1920, 1080), QSize(3840, 2160)};
    const int lines = 260; // 26 s at 100 ms a line
    QStringList folders;
    for (const QSize& size : pictures)
        folders << writeFolder(
            temp.filePath(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())), size, lines);

    std::printf("Scene change, from the click to the next picture on the screen (XDamage, then the scene area\n"
                "read back), medians of %d launches each; start-up to the first picture and peak memory\n"
                "(VmHWM) from the same launches. Xvfb at depth 24 under openbox.\n",
        runs);
    for (const QSize screenSize : {QSize(1024, 768), QSize(1920, 1080), QSize(3840, 2160)}) {
        XSession x;
        if (const QString error = x.start(screenSize); !error.isEmpty() || !x.waitForWindowManager(15'000)) {
            std::printf("  %d: no X session: %s\n", screenSize.width(), qPrintable(error));
            continue;
        }
        XScreen screen(x.display());
        if (!screen.ok()) {
            std::printf("  %d: the X server has no DAMAGE extension\n", screenSize.width());
            continue;
        }
        // The bare program's window is as large as the game's scene area, measured from the game.
        QSize bareSize;
        {
            Launch probeLaunch(x, programs[0], {QStringLiteral("--scene"), QStringLiteral("end"), folders[0]});
            if (const xcb_window_t w = probeLaunch.window(10'000)) {
                untilShown(
                    screen, [&] { return sceneArea(screen, w, true); }, Tint::Red, probeLaunch.startedAt, 10'000);
                QThread::msleep(500);
                bareSize = sceneArea(screen, w, true).size();
            }
        }
        std::printf("\n%d x %d screen:\n", screenSize.width(), screenSize.height());
        for (qsizetype f = 0; scenes && f < folders.size(); ++f) {
            // The programs' launches taken in turn, so that what the machine does meanwhile
            // (and which of them the caches last served) falls on each alike.
            std::vector<SceneChange> changes(programs.size());
            for (int run = 0; run < runs; ++run)
                for (size_t p = 0; p < programs.size(); ++p)
                    sceneChangeOnce(x, screen, programs[p], folders[f], bareSize, changes[p]);
            for (size_t p = 0; p < programs.size(); ++p) {
                const Program& program = programs[p];
                const SceneChange& change = changes[p];
                std::printf("  %-8s %4d x %-4d JPEG: click to picture median %6.1f ms (min %.1f, max %.1f);"
                            " first picture %6.1f ms; peak %5.1f MB%s\n",
                    qPrintable(program.name), pictures[f].width(), pictures[f].height(), median(change.click),
                    change.click.empty() ? -1 : *std::min_element(change.click.begin(), change.click.end()),
                    change.click.empty() ? -1 : *std::max_element(change.click.begin(), change.click.end()),
                    median(change.firstFrame), median(change.peakMb),
                    change.failed ? qPrintable(QStringLiteral(" (%1 launches failed)").arg(change.failed)) : "");
                std::fflush(stdout);
            }
        }
        // The CPU while the text rises, with the screen's own size of picture.
        const QString folder = folders[std::min<qsizetype>(folders.size() - 1,
            screenSize.width() >= 3840       ? 2
                : screenSize.width() >= 1920 ? 1
                                             : 0)];
        for (const Program& program : programs) {
            const Cpu cpu = cpuOnce(x, screen, program, folder, bareSize, lines);
            std::printf("  %-8s text rising at 100 ms a line, 20 s: %5.2f %% of a core (X server %5.2f %%), %d screen"
                        " changes; all text shown, 10 s: %4.2f %% (X server %4.2f %%)\n",
                qPrintable(program.name), cpu.rising, cpu.risingX, cpu.frames, cpu.idle, cpu.idleX);
            std::fflush(stdout);
        }
    }
    return 0;
}
