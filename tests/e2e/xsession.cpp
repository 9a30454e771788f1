/*
 * Runs a private X server with a window manager or nested compositor, drives it through
 * command-line tools and reads back what is on the screen. start() makes a temporary folder,
 * spawns the server, learns its display number from a pipe and then spawns the desktop;
 * waitForWindowManager() must follow before windows are relied on, since start() returns without
 * waiting for the desktop. Input, window queries and screenshots mostly run short-lived programs
 * in the environment() of the session, while setState() and SizeWatch speak to the server over
 * their own xcb connections. The folder holds logs, sockets and configuration, and the destructor
 * removes it once both process groups have been stopped.
 */
#include "xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace olvenna {

namespace {

// Starts a daemon of the session. It dies with the test, however the test ends, so that no
// server outlives a test that crashed or was timed out.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log, const char* display, int keepFd,
    const char* runtimeDir = nullptr, const std::vector<std::string>& environment = {})
{
    // Taken before the fork, so that the child can compare it with getppid() and notice a parent
    // that died in between.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        // Set here as well as in the child: whichever runs first, the group exists by the time
        // stop() signals it. A failed fork returns -1, which callers catch by testing for a pid
        // above 0.
        if (pid > 0)
            setpgid(pid, pid);
        return pid;
    }
    // The signal comes only for a parent that dies after this call. The check below covers one
    // that died before it, when the child already has another parent and no signal would follow.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    // A group of its own, so that what it starts (the compositor a session bus runs) ends with it.
    setpgid(0, 0);
    // Input and standard output go nowhere and only standard error reaches the log. If the log
    // cannot be opened, standard error is dropped too and the daemon still starts.
    const int null = open("/dev/null", O_RDWR);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(null, 0);
    dup2(null, 1);
    dup2(out >= 0 ? out : null, 2);
    // Descriptors inherited from the test must not stay open in a daemon: a copy of the pipe's
    // reading end, for example, would live as long as the server. keepFd keeps its number, because
    // that number is already written into the arguments; -1 keeps none.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd)
            close(fd);
    if (display)
        setenv("DISPLAY", display, 1);
    if (runtimeDir)
        setenv("XDG_RUNTIME_DIR", runtimeDir, 1);
    // NAME=VALUE set, NAME alone unset.
    for (const std::string& variable : environment) {
        const size_t equals = variable.find('=');
        if (equals == std::string::npos)
            unsetenv(variable.c_str());
        else
            setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    // The pointers lead into the strings of argv, which stay alive until execvp replaces the
    // process. The list must end with a null pointer.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp failed. _exit skips the exit handlers and buffered output copied
    // from the test, which would otherwise run or be written twice. The caller still holds a valid
    // pid, so a missing program shows up later, as a server without a number or a window manager
    // that never appears.
    _exit(127);
}

// Ends a whole process group and reaps its leader, then sets the caller's pid to 0, so that a
// second call does nothing.
void stop(pid_t& pid)
{
    // Also covers a daemon that never started (0) and a failed fork (-1). Without it, kill(-0)
    // would signal the test's own process group.
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    // 100 tries 20 ms apart give the leader about 2 s to end by itself before the whole group is
    // killed.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            // What it started and left behind.
            kill(-pid, SIGKILL);
            pid = 0;
            return;
        }
        usleep(20'000);
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

// A log that is missing and one that is empty both read as an empty string.
QString readLog(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
}

} // namespace

// The Wayland socket's name in the session's runtime folder.
const char* const WestonSocket = "wayland-olvenna";

QString XSession::start(QSize size, Desktop desktop, int scale)
{
    // Set before anything else, because logName() below chooses the log by it; size_ is kept for
    // the weston pointer moves.
    desktop_ = desktop;
    size_ = size;
    char dir[] = "/tmp/olvenna-e2e-XXXXXX";
    // mkdtemp replaces the X's in place and makes the folder for this user alone, as a runtime
    // folder has to be.
    if (!mkdtemp(dir))
        return QStringLiteral("cannot make a temporary folder: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    // Stored at once, so that the destructor removes the folder whichever later step fails. The
    // server likewise stays in server_ after a later failure and is stopped there.
    runtimeDir_ = QString::fromLocal8Bit(dir);
    const std::string logDir = dir;

    // The server picks a free display itself and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("cannot make a pipe");
    const std::string geometry = std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24";
    server_ = spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry, "-noreset", "-nolisten", "tcp"},
        logDir + "/xvfb.log", nullptr, fds[1]);
    // The server now holds the only writing end. If it dies, read() returns 0 and the loop below
    // ends at once instead of waiting out its 15 s.
    close(fds[1]);
    std::string number;
    QElapsedTimer clock;
    clock.start();
    // Reads byte by byte up to the newline: "99\n" gives the number "99" and the display ":99".
    // poll() wakes at least every 200 ms so that the time limit is looked at even when nothing
    // arrives.
    while (clock.elapsed() < 15'000) {
        pollfd readable{fds[0], POLLIN, 0};
        if (poll(&readable, 1, 200) <= 0)
            continue;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    // No digits means that the server ended or stayed silent. It is stopped before its log is
    // read, so the message holds all that it wrote.
    if (number.empty() || server_ <= 0) {
        stop(server_);
        return QStringLiteral("Xvfb did not start: %1").arg(readLog(runtimeDir_ + QStringLiteral("/xvfb.log")));
    }
    display_ = QStringLiteral(":") + QString::fromStdString(number);

    if (desktop == Desktop::Weston) {
        // A plain background and no panel: what is not the background is a window.
        const QString config = runtimeDir_ + QStringLiteral("/weston.ini");
        QFile ini(config);
        if (!ini.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1").arg(config);
        // The colour is written as eight hexadecimal digits, 0xff204060, the same value that
        // waitForWindowManager() looks for in the screenshot.
        ini.write(QStringLiteral("[core]\nidle-time=0\n[shell]\nbackground-color=0x%1\npanel-position=none\n"
                                 "locking=false\n")
                      .arg(WestonBackground, 8, 16, QLatin1Char('0'))
                      .toLatin1());
        ini.close();
        // Width and height are given in logical pixels: a 1024 × 768 server at scale 2 gets 512 ×
        // 384, which weston draws over the full screen again. The log's name is spelled out here
        // and must stay the one logName() returns for Weston.
        windowManager_ = spawn(
            {"weston", "--backend=x11-backend.so", "--use-pixman", "--width=" + std::to_string(size.width() / scale),
                "--height=" + std::to_string(size.height() / scale), "--scale=" + std::to_string(scale),
                std::string("--socket=") + WestonSocket, "--config=" + config.toStdString()},
            logDir + "/weston.log", qPrintable(display_), -1, dir);
        // A pid above 0 says only that the fork worked. Whether the program runs and is ready is
        // for waitForWindowManager() to find out.
        return windowManager_ > 0 ? QString() : QStringLiteral("weston did not start");
    }
    // mutter and KWin want a session bus of their own, and must not take the test's Qt platform
    // or a Wayland display for their own.
    const std::vector<std::string> own{"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
    const std::string log = logDir + "/" + logName().toStdString();
    const std::string socket = std::string("--wayland-display=") + WestonSocket;
    switch (desktop) {
    case Desktop::MutterWayland: {
        // Its output has the server's size in pixels at the scale asked, in mutter's own
        // (physical) layout.
        std::vector<std::string> environment = own;
        // For a 1024 × 768 server this reads "1024x768": the full size in pixels, not divided by
        // the scale as for weston and KWin.
        environment.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(size.width()) + "x"
            + std::to_string(size.height()));
        environment.push_back("MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" + std::to_string(scale));
        windowManager_ = spawn({"dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11", socket},
            log, qPrintable(display_), -1, dir, environment);
        return windowManager_ > 0 ? QString() : QStringLiteral("mutter did not start");
    }
    case Desktop::KWinWayland: {
        // Debian's binary carries a file capability that a container may refuse to run: a plain
        // copy runs, and finds its own platform plug-in while its name ends as the original's.
        const QString copy = runtimeDir_ + QStringLiteral("/kwin_wayland");
        // QFile::copy also copies the permissions, so the copy can be executed, and it refuses to
        // overwrite, which cannot matter in a folder made for this session.
        if (!QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), copy))
            return QStringLiteral("cannot copy /usr/bin/kwin_wayland to %1").arg(copy);
        // KWin 6 sets its outputs' scale from its own output configuration, which overrides
        // --scale (a nested output without one runs at 1): the session gets a configuration
        // home of its own whose one output has the scale asked. KWin 5.27 takes --scale.
        const QString configHome = runtimeDir_ + QStringLiteral("/config");
        QDir().mkpath(configHome);
        QFile outputs(configHome + QStringLiteral("/kwinoutputconfig.json"));
        if (!outputs.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1").arg(outputs.fileName());
        outputs.write(QStringLiteral(R"([{"name": "outputs", "data": [{"connectorName": "X11-0", )"
                                     R"("mode": {"width": %1, "height": %2, "refreshRate": 60000}, "scale": %3, )"
                                     R"("transform": "Normal", "overscan": 0, "rgbRange": "Automatic", )"
                                     R"("vrrPolicy": "Never"}]}, )"
                                     R"({"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true, )"
                                     R"("outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}])")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(scale)
                          .toLatin1());
        // Closed before KWin starts, so that the whole configuration is on disk when it is read.
        outputs.close();
        std::vector<std::string> environment = own;
        environment.push_back("XDG_CONFIG_HOME=" + configHome.toStdString());
        // As for weston, the size is logical: 1024 × 768 at scale 2 is passed as 512 × 384 with
        // --scale 2.
        windowManager_ = spawn({"dbus-run-session", "--", copy.toStdString(), "--x11-display", qPrintable(display_),
                                   "--width", std::to_string(size.width() / scale), "--height",
                                   std::to_string(size.height() / scale), "--scale", std::to_string(scale),
                                   std::string("--socket=") + WestonSocket},
            log, qPrintable(display_), -1, dir, environment);
        return windowManager_ > 0 ? QString() : QStringLiteral("kwin_wayland did not start");
    }
    case Desktop::MutterX11:
        windowManager_ = spawn(
            {"dbus-run-session", "--", "mutter", "--replace", "--x11"}, log, qPrintable(display_), -1, dir, own);
        return windowManager_ > 0 ? QString() : QStringLiteral("mutter did not start");
    case Desktop::KWinX11:
        windowManager_ = spawn(
            {"dbus-run-session", "--", "kwin_x11", "--replace"}, log, qPrintable(display_), -1, dir, own);
        return windowManager_ > 0 ? QString() : QStringLiteral("kwin_x11 did not start");
    default:
        break;
    }
    // openbox needs no session bus, so it runs directly, with the test's own environment except
    // for DISPLAY.
    windowManager_ = spawn({"openbox", "--sm-disable"}, log, qPrintable(display_), -1);
    if (windowManager_ <= 0)
        return QStringLiteral("openbox did not start");
    return QString();
}

// Names the log for both sides: start() has the window manager write to it and windowManagerLog()
// reads it. It depends on desktop_, so it is right only once start() has set that.
QString XSession::logName() const
{
    switch (desktop_) {
    case Desktop::Weston:
        return QStringLiteral("weston.log");
    case Desktop::MutterWayland:
    case Desktop::MutterX11:
        return QStringLiteral("mutter.log");
    case Desktop::KWinWayland:
    case Desktop::KWinX11:
        return QStringLiteral("kwin.log");
    default:
        return QStringLiteral("openbox.log");
    }
}

XSession::~XSession()
{
    // The window manager is a client of the server and goes first, so that it can end in order.
    // The folder goes last, when neither process uses its logs or sockets any more.
    stop(windowManager_);
    stop(server_);
    if (!runtimeDir_.isEmpty())
        QDir(runtimeDir_).removeRecursively();
}

bool XSession::waitForWindowManager(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    const QString socket = runtimeDir_ + u'/' + QLatin1String(WestonSocket);
    // Checks at least once, even with a timeout of 0. The limit is tested only between checks, so
    // a slow tool or screenshot can carry the wait past it.
    do {
        // The compositor makes the socket in the runtime folder itself, so its presence shows that
        // clients have somewhere to connect.
        if (desktop_ == Desktop::MutterWayland || desktop_ == Desktop::KWinWayland) {
            if (QFileInfo::exists(socket))
                return true;
        } else if (desktop_ == Desktop::Weston) {
            if (QFileInfo::exists(socket)) {
                // Two of three points, where the pointer (in the middle at first) can cover one.
                const QImage shot = grab();
                int background = 0;
                // The points lie on the diagonal at a quarter, a half and three quarters: (256,
                // 192), (512, 384) and (768, 576) on a 1024 × 768 screen. A null screenshot counts
                // no point and leads to another try.
                for (int i = 1; i <= 3 && !shot.isNull(); ++i)
                    background += shot.pixel(shot.width() * i / 4, shot.height() * i / 4) == WestonBackground;
                if (background >= 2)
                    return true;
            }
        } else if (tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                       .contains(QStringLiteral("window id"))) {
            return true;
        }
        QThread::msleep(50);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

QString XSession::windowManagerLog() const
{
    return readLog(runtimeDir_ + u'/' + logName());
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir_);
    // Each program started is a first start: a choice the game keeps (a speed chosen in one
    // step) never carries into another step, nor into the user's own settings.
    static std::atomic<int> configs{0};
    // Every call takes a new number, in all sessions of the process together. Two programs that
    // are to share their settings must be given the same returned object, not two calls' results.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtimeDir_ + QStringLiteral("/config-%1").arg(++configs));
    if (isWayland(desktop_)) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QLatin1String(WestonSocket));
    } else {
        // Set explicitly, and WAYLAND_DISPLAY removed, so that a program does not open on the
        // desktop from which the tests were started.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    return env;
}

QString XSession::tool(const QString& program, const QStringList& arguments, bool* ok, QString* errors) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // False after 10 s, but also when the program could not be started; errorString() in the
    // message tells which.
    const bool finished = process.waitForFinished(10'000);
    if (!finished)
        process.kill();
    const bool succeeded = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = succeeded;
    // The four values go in through one arg() call, so a "%1" inside an argument or an error text
    // is not taken for a place to fill.
    if (errors && !succeeded)
        *errors = QStringLiteral("%1 %2 (%3): %4")
                      .arg(program, arguments.join(u' '),
                          !finished ? QStringLiteral("not finished in 10 s: %1").arg(process.errorString())
                                    : QStringLiteral("exit status %1").arg(process.exitCode()),
                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

void XSession::click(QPoint at) const
{
    // No --sync: it waits for ever when the pointer is already there.
    tool(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QStringLiteral("1")});
}

void XSession::key(const QString& keys) const { tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }

void XSession::drag(QPoint from, QPoint to, int steps, int pauseMs) const
{
    // One xdotool for the whole drag, so that its pace is the one asked for.
    const QString pause = QString::number(pauseMs / 1000.0, 'f', 3);
    QStringList commands{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
        QStringLiteral("sleep"), QStringLiteral("0.05"), QStringLiteral("mousedown"), QStringLiteral("1")};
    // Each point is computed from the start, so rounding does not add up, and the last one is
    // exactly `to`: from x = 100 to 200 in 4 steps gives 125, 150, 175, 200. With 0 steps the
    // button is pressed and released at `from`. The pauses together must stay well under the 10 s
    // of tool(), which would otherwise kill xdotool before the mouseup.
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        commands << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y());
        if (pauseMs > 0)
            commands << QStringLiteral("sleep") << pause;
    }
    commands << QStringLiteral("mouseup") << QStringLiteral("1");
    tool(QStringLiteral("xdotool"), commands);
}

namespace {
// Going from the bottom-right corner to (0, 0) is a move of the whole screen, (-1023, -767) at
// 1024 × 768. That takes weston's pointer to its own top-left corner from wherever it stood, and
// both pointers then agree.
QStringList pushedToCorner(QSize screen)
{
    // Twice, so that it holds whatever weston had before.
    QStringList commands;
    for (int i = 0; i < 2; ++i)
        commands << QStringLiteral("mousemove") << QString::number(screen.width() - 1)
                 << QString::number(screen.height() - 1) << QStringLiteral("sleep") << QStringLiteral("0.05")
                 << QStringLiteral("mousemove") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("sleep")
                 << QStringLiteral("0.05");
    return commands;
}
} // namespace

void XSession::westonPointer(QPoint at) const
{
    tool(QStringLiteral("xdotool"),
        pushedToCorner(size_) << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y()));
}

void XSession::westonResize(QPoint from, QPoint to, int steps, int pauseMs) const
{
    const QString pause = QString::number(pauseMs / 1000.0, 'f', 3);
    // The corner moves come before the key and the button are pressed, so that they drag nothing.
    // All of it is one xdotool command, bound by the same 10 s as drag().
    QStringList commands = pushedToCorner(size_);
    commands << QStringLiteral("mousemove") << QString::number(from.x()) << QString::number(from.y())
             << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("keydown")
             << QStringLiteral("super") << QStringLiteral("mousedown") << QStringLiteral("3");
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        commands << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y());
        if (pauseMs > 0)
            commands << QStringLiteral("sleep") << pause;
    }
    // The button is released before the key, so that the resize ends while Super is still held.
    commands << QStringLiteral("mouseup") << QStringLiteral("3") << QStringLiteral("keyup") << QStringLiteral("super");
    tool(QStringLiteral("xdotool"), commands);
}

QString XSession::setState(qulonglong window, bool add, const QStringList& states) const
{
    // The message has room for two states, in data32[1] and data32[2]. A maximize in both
    // directions thus fits in one request.
    if (states.isEmpty() || states.size() > 2)
        return QStringLiteral("one or two states at a time");
    xcb_connection_t* connection = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    // xcb_connect returns an object even when it fails, and that must be released too, so the
    // guard stands before the error check.
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return QStringLiteral("cannot connect to %1").arg(display_);
    // Asks the server for an atom by name, creating it if need be, and waits for the reply.
    // Without a reply the result is XCB_ATOM_NONE.
    auto atom = [connection](const QByteArray& name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr),
            std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    // Zeroed, so that with a single state data32[2] stays 0, which stands for no second state.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = atom("_NET_WM_STATE");
    message.data.data32[0] = add ? 1 : 0;
    for (qsizetype i = 0; i < states.size(); ++i)
        message.data.data32[1 + i] = atom("_NET_WM_STATE_" + states[i].toLatin1());
    message.data.data32[3] = 2; // from a pager: a user's request
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Checked, so that the request has reached the server before the connection closes.
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(connection,
            xcb_send_event_checked(connection, 0, root->root,
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&message))),
        std::free);
    return error ? QStringLiteral("the server refused the request (error %1)").arg(error->error_code) : QString();
}

QStringList XSession::states(qulonglong window) const
{
    const QString property = tool(
        QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")});
    QStringList names;
    // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ" gives
    // MAXIMIZED_VERT and MAXIMIZED_HORZ. A window without the property has no "=" in the output
    // and gives an empty list.
    for (const QString& atom : property.section(u'=', 1).split(u',', Qt::SkipEmptyParts))
        names << atom.trimmed().remove(QStringLiteral("_NET_WM_STATE_"));
    return names;
}

QPoint XSession::pointer() const
{
    const QString shell
        = tool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    // The output has one NAME=VALUE per line, hence the multiline anchors. When a line is missing
    // its coordinate reads as 0, so (0, 0) can mean the corner or a failed xdotool.
    const auto x = QRegularExpression(QStringLiteral("^X=(\\d+)$"), QRegularExpression::MultilineOption).match(shell);
    const auto y = QRegularExpression(QStringLiteral("^Y=(\\d+)$"), QRegularExpression::MultilineOption).match(shell);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

namespace {
// Reads one decimal window id per line, as xdotool search prints them; no output gives an empty
// list.
QList<qulonglong> ids(const QString& lines)
{
    QList<qulonglong> windows;
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts))
        windows << line.trimmed().toULongLong();
    return windows;
}
} // namespace

QList<qulonglong> XSession::windowsNamed(const QString& pattern) const
{
    return ids(tool(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern}));
}

QList<qulonglong> XSession::windowsOf(qint64 pid) const
{
    return ids(tool(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)}));
}

QRect XSession::clientRect(qulonglong window, QString* problem) const
{
    bool ok = false;
    QString errors;
    const QString info
        = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)}, &ok, &errors);
    if (!ok) {
        if (problem)
            *problem = errors;
        return QRect();
    }
    // Picks one "name: number" line of the output. The minus sign is allowed because a window
    // partly off the screen has a negative corner.
    auto field = [&](const char* name) {
        const QRegularExpression re(
            QStringLiteral("^\\s*%1:\\s*(-?\\d+)$").arg(QLatin1String(name)), QRegularExpression::MultilineOption);
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

QMargins XSession::frameExtents(qulonglong window) const
{
    const QString property = tool(QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS")});
    // For example "= 1, 1, 24, 5" becomes left 1, top 24, right 1, bottom 5. No match, as when the
    // property is not set yet, gives margins of 0.
    const auto m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(property);
    if (!m.hasMatch())
        return QMargins();
    // The property lists left, right, top, bottom.
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

QString XSession::title(qulonglong window) const
{
    const QString property = tool(
        QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_NAME")});
    // The match runs to the last quote of the output, so quotes within the title do not cut it
    // short. A window without the property gives an empty title.
    return QRegularExpression(QStringLiteral("= \"(.*)\"$")).match(property).captured(1);
}

QImage XSession::grab() const
{
    // Only a process whose own DISPLAY is this session's has its application connected here, and
    // then the application must exist already. RGB32 makes every pixel opaque, so that it can be
    // compared with WestonBackground directly.
    if (qgetenv("DISPLAY") == display_.toLocal8Bit())
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    return imported(QStringLiteral("root"));
}

QImage XSession::grab(qulonglong window) const { return imported(QString::number(window)); }

QImage XSession::imported(const QString& window) const
{
    // The picture comes through standard output as 8-bit PPM, without loss and without a file. A
    // timeout or unreadable output gives a null image, which callers have to check for.
    QProcess import;
    import.setProcessEnvironment(environment());
    import.start(QStringLiteral("import"),
        {QStringLiteral("-window"), window, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("ppm:-")});
    if (!import.waitForFinished(20'000)) {
        import.kill();
        import.waitForFinished();
        return QImage();
    }
    return QImage::fromData(import.readAllStandardOutput(), "PPM").convertToFormat(QImage::Format_RGB32);
}

SizeWatch::SizeWatch(const XSession& session, qulonglong window)
    : connection_(xcb_connect(session.display().toLocal8Bit().constData(), nullptr))
    , window_(window)
{
    // Each client has its own event mask on a window: this one asks for its changes of shape,
    // and for those of the manager's frame, the window's ancestor just below the root, whose
    // place is on the screen.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Follows the window from here on; its size before the watch is not reported.
    xcb_change_window_attributes(connection_, xcb_window_t(window), XCB_CW_EVENT_MASK, &mask);
    // Climbs parent by parent until the next one is the root. A window inside a frame ends with
    // that frame in frame_; one directly below the root has no frame, so frame_ stays 0 and
    // frames() stays empty. The climb is made only once, so a frame given to the window later is
    // not followed.
    for (xcb_window_t at = xcb_window_t(window);;) {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, at), nullptr), std::free);
        if (!tree || tree->parent == XCB_WINDOW_NONE)
            break;
        if (tree->parent == tree->root) {
            if (at != xcb_window_t(window)) {
                frame_ = at;
                xcb_change_window_attributes(connection_, at, XCB_CW_EVENT_MASK, &mask);
            }
            break;
        }
        at = tree->parent;
    }
    // Waiting for any reply makes sure that the server has handled the requests above: a change
    // made after the constructor returns is reported.
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> synced(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), std::free);
}

SizeWatch::~SizeWatch() { xcb_disconnect(connection_); }

// Moves all waiting events into the two lists. sizes() and frames() both call it and each empties
// only its own list, so reading one loses nothing of the other.
void SizeWatch::take()
{
    // A round trip first, so that what the server sent before this call has arrived.
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> synced(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), std::free);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit of the type marks an event sent by another client, so it is masked off for
        // the comparison.
        if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            // The manager's own notices (sent events) of the frame would repeat the server's.
            const bool sent = event->response_type & 0x80;
            // Sent notices count here, and a move without a resize is a notice as well, so the
            // same size can appear several times in a row.
            if (configure->window == xcb_window_t(window_))
                sizes_ << QSize(configure->width, configure->height);
            else if (frame_ && configure->window == xcb_window_t(frame_) && !sent)
                frames_ << QRect(configure->x, configure->y, configure->width, configure->height);
        }
        // Events from xcb_poll_for_event belong to the caller; the loop ends when it returns null.
        std::free(event);
    }
}

QList<QSize> SizeWatch::sizes()
{
    take();
    return std::exchange(sizes_, {});
}

QList<QRect> SizeWatch::frames()
{
    take();
    return std::exchange(frames_, {});
}

QString XSession::stacks(qint64 pid)
{
    QProcess gdb;
    // gdb's own complaints, such as a refused attach, thus end up in the returned text beside the
    // stacks.
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"),
        {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"), QStringLiteral("-ex"),
            QStringLiteral("thread apply all bt")});
    // The process stands still while gdb is attached. In batch mode gdb detaches when its commands
    // are done, and the process runs on.
    if (!gdb.waitForFinished(60'000)) {
        gdb.kill();
        gdb.waitForFinished();
        return QStringLiteral("gdb did not finish within a minute");
    }
    return QString::fromLocal8Bit(gdb.readAll());
}

} // namespace olvenna
