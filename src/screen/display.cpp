#include "display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QByteArray>
#include <QCoreApplication>
#include <cstring>

namespace olvenna {

namespace {

// Only the X11 platform needs DISPLAY: a platform chosen by name (offscreen, vnc, wayland) or a
// Wayland session is left to Qt.
bool usesX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("xcb");
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Wayland chosen by name: Qt has no other platform to fall back to, and aborts where no
// compositor answers. In a Wayland session left to Qt, it may still fall back to X11.
bool usesWaylandOnly()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.startsWith("wayland") && !platform.contains(';');
}

// Whether a compositor listens at the socket the client library would connect to.
QString waylandProblem()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET")) // a connection handed in by the parent
        return QString();
    QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = "wayland-0";
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return QCoreApplication::translate(
                "Display", "cannot open a Wayland display: XDG_RUNTIME_DIR is not set, where its socket would be");
        path = runtime + '/' + name;
    }
    const QString quoted = u'"' + QString::fromLocal8Bit(path) + u'"';
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return QCoreApplication::translate("Display", "cannot open a Wayland display: the socket's path %1 is too long")
            .arg(quoted);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    if (connected)
        return QString();
    return QCoreApplication::translate(
        "Display", "cannot open a Wayland display: cannot connect to %1 (no compositor answers there)")
        .arg(quoted);
}

} // namespace

QString displayProblem()
{
    if (usesWaylandOnly())
        return waylandProblem();
    if (!usesX11())
        return QString();
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return QCoreApplication::translate("Display", "cannot open a display: DISPLAY is not set");
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    const QString quoted = u'"' + QString::fromLocal8Bit(name) + u'"';
    switch (error) {
    case 0:
        return QString();
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QCoreApplication::translate("Display", "cannot open a display: DISPLAY %1 is not a display name")
            .arg(quoted);
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QCoreApplication::translate("Display", "cannot open a display: the display %1 has no such screen")
            .arg(quoted);
    default:
        return QCoreApplication::translate("Display",
            "cannot open a display: cannot connect to the display %1 (no X server answers "
            "there, or it refused the connection)")
            .arg(quoted);
    }
}

} // namespace olvenna
