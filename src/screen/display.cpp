#include "display.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QCoreApplication>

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

} // namespace

QString displayProblem()
{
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
