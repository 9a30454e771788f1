#pragma once
// An X server of the test's own (Xvfb, 1024 × 768 × 24 unless told, on a free display) with a
// window manager (openbox), and the X tools that drive it: xdotool for the pointer and the
// keys, xwininfo and xprop for windows, and screenshots of the root window.
#include <QImage>
#include <QList>
#include <QMargins>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace olvenna {

class XSession {
public:
    // Starts the server and the window manager. For the test's main session, call before the
    // application object exists: it connects to the display that this names. Empty on
    // success, else what went wrong.
    QString start(QSize size = QSize(1024, 768));
    ~XSession();

    QString display() const { return display_; }
    // The X server's process, for the benchmarks that count its CPU time.
    pid_t serverPid() const { return server_; }
    // Waits until the window manager has taken the screen (it may start late).
    bool waitForWindowManager(int timeoutMs);
    // The environment for a program shown on this display.
    QProcessEnvironment environment() const;

    // Runs an X tool to its end; its standard output, trimmed. `ok` is false when it failed.
    QString tool(const QString& program, const QStringList& arguments, bool* ok = nullptr) const;
    void click(QPoint at) const;
    void key(const QString& keys) const;
    QPoint pointer() const;
    // Visible top-level windows whose title matches `pattern` (case-insensitive, as xdotool).
    QList<qulonglong> windowsNamed(const QString& pattern) const;
    QList<qulonglong> windowsOf(qint64 pid) const;
    // A window's inside on the screen, and what its frame adds on each side (left, top,
    // right, bottom); an empty frame until the window manager has framed it.
    QRect clientRect(qulonglong window) const;
    QMargins frameExtents(qulonglong window) const;
    QString title(qulonglong window) const;

    // The whole screen as it is now, in RGB32: through the application where it is connected
    // to this display, else with ImageMagick's import.
    QImage grab() const;
    // The threads' stacks of a running process, from gdb in batch mode.
    static QString stacks(qint64 pid);

private:
    QString display_;
    QString runtimeDir_;
    pid_t server_ = 0;
    pid_t windowManager_ = 0;
};

} // namespace olvenna
