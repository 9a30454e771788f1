#include "x11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace olvenna {

namespace {

xcb_connection_t* connectionFor(const QWidget& window)
{
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created) || !window.internalWinId())
        return nullptr;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

std::optional<QSize> serverSize(const QWidget& window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window.internalWinId());
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), std::free);
    if (!reply)
        return std::nullopt;
    return QSize(reply->width, reply->height);
}

bool askServerSize(const QWidget& window, QSize size)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return false;
    if (size.isEmpty())
        return true;
    const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(
        connection, xcb_window_t(window.internalWinId()), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection);
    return true;
}

} // namespace olvenna
