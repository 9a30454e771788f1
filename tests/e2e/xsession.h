#pragma once
// An X server of the test's own (Xvfb, 1024 × 768 × 24 unless told, on a free display) with a
// window manager (openbox), and the X tools that drive it: xdotool for the pointer and the
// keys, xwininfo and xprop for windows, and screenshots of the root window.
//
// Or the same server with a Wayland compositor in it (weston, its X11 back end filling the
// screen, on a plain background): the programs shown there are Wayland clients, the screen's
// pixels are weston's output, and xdotool's pointer and keys reach weston through its window.
#include <QImage>
#include <QList>
#include <QMargins>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <xcb/xcb.h>

namespace olvenna {

class XSession {
public:
    // GNOME's and KDE's compositors: mutter and KWin nested in the server's screen as Wayland
    // compositors (their output fills it), or as the X window manager of the server itself.
    enum class Desktop { Openbox, Weston, MutterWayland, MutterX11, KWinWayland, KWinX11 };
    static bool isWayland(Desktop desktop)
    {
        return desktop == Desktop::Weston || desktop == Desktop::MutterWayland || desktop == Desktop::KWinWayland;
    }
    // weston's background, where no window stands.
    static constexpr QRgb WestonBackground = 0xff204060;

    // Starts the server and the window manager, or weston at `scale` (its output is the
    // server's screen, of size / scale logical pixels). For the test's main session, call before
    // the application object exists: it connects to the display that this names. Empty on
    // success, else what went wrong.
    QString start(QSize size = QSize(1024, 768), Desktop desktop = Desktop::Openbox, int scale = 1);
    ~XSession();

    QString display() const { return display_; }
    // The X server's process, for the benchmarks that count its CPU time.
    pid_t serverPid() const { return server_; }
    // Waits until the window manager has taken the screen (it may start late); weston, until it
    // takes clients and shows its background; mutter and KWin on Wayland, until they take clients.
    bool waitForWindowManager(int timeoutMs);
    // What the window manager or weston wrote, for a report of what went wrong.
    QString windowManagerLog() const;
    // The environment for a program shown on this display, or under weston as a Wayland client.
    QProcessEnvironment environment() const;

    // Runs an X tool to its end; its standard output, trimmed. `ok` is false when it failed.
    // `errors`, when given, gets its standard error and how it ended when it failed.
    QString tool(
        const QString& program, const QStringList& arguments, bool* ok = nullptr, QString* errors = nullptr) const;
    void click(QPoint at) const;
    void key(const QString& keys) const;
    // A drag with the first button, as a hand makes one: pressed at `from`, moved to `to` in
    // `steps` even steps `pauseMs` apart, released there.
    void drag(QPoint from, QPoint to, int steps, int pauseMs) const;
    // Asks the window manager to add or remove states of a window (the names after
    // _NET_WM_STATE_: MAXIMIZED_VERT, FULLSCREEN ...), as its own buttons or a pager do. Empty on
    // success, else what went wrong.
    // Under weston: the pointer put at `at` of the screen. weston's X11 back end moves its
    // pointer by how far the server's moved, from where it had it: pushed against the
    // top-left corner first, it starts from there.
    void westonPointer(QPoint at) const;
    // Under weston: its own resize of the window under `from` (the Super key held, the right
    // button dragged), to `to` in `steps` steps `pauseMs` apart. The edges resized are those of
    // the third of the window `from` stands in.
    void westonResize(QPoint from, QPoint to, int steps, int pauseMs) const;
    QString setState(qulonglong window, bool add, const QStringList& states) const;
    // The window's states as the window manager has set them, by the same names.
    QStringList states(qulonglong window) const;
    QPoint pointer() const;
    // Visible top-level windows whose title matches `pattern` (case-insensitive, as xdotool).
    QList<qulonglong> windowsNamed(const QString& pattern) const;
    QList<qulonglong> windowsOf(qint64 pid) const;
    // A window's inside on the screen, and what its frame adds on each side (left, top,
    // right, bottom); an empty frame until the window manager has framed it.
    // Empty when xwininfo could not tell, with why in `problem` (when given): a window read as
    // 0 × 0 is no window's size.
    QRect clientRect(qulonglong window, QString* problem = nullptr) const;
    QMargins frameExtents(qulonglong window) const;
    QString title(qulonglong window) const;

    // The whole screen as it is now, in RGB32: through the application where it is connected
    // to this display, else with ImageMagick's import.
    QImage grab() const;
    // A window's inside as it has drawn it, read from the window itself: a compositing manager
    // (mutter, KWin) may leave the root window's pixels as they were after a full screen.
    QImage grab(qulonglong window) const;
    // The threads' stacks of a running process, from gdb in batch mode.
    static QString stacks(qint64 pid);

private:
    QString logName() const; // the window manager's log, in the runtime folder
    QImage imported(const QString& window) const; // ImageMagick's import of a window, or "root"
    QString display_;
    QString runtimeDir_;
    Desktop desktop_ = Desktop::Openbox;
    QSize size_;
    pid_t server_ = 0;
    pid_t windowManager_ = 0;
};

// The sizes a window's inside takes, as the X server tells every client that asks
// (ConfigureNotify), from the watch's start: whether a window manager applied a drag at all;
// and the places and sizes of the manager's frame around it, on the screen.
class SizeWatch {
public:
    SizeWatch(const XSession& session, qulonglong window);
    ~SizeWatch();
    SizeWatch(const SizeWatch&) = delete;
    SizeWatch& operator=(const SizeWatch&) = delete;
    // The sizes told since the last call, in order.
    QList<QSize> sizes();
    // The frame's rectangles told since the last call, in order (none before the window is
    // framed).
    QList<QRect> frames();

private:
    void take();

    xcb_connection_t* connection_ = nullptr;
    qulonglong window_ = 0;
    qulonglong frame_ = 0;
    QList<QSize> sizes_;
    QList<QRect> frames_;
};

} // namespace olvenna
