#include "x11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace olvenna {

namespace {

xcb_connection_t* connectionFor(const QWidget& window)
{
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created) || !window.internalWinId())
        return nullptr;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr),
        std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool managerOffers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature)
{
    const xcb_atom_t supported = atomNamed(connection, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE || feature == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        std::free);
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + n, feature) != atoms + n;
}

// The window's _NET_FRAME_EXTENTS in device pixels, once its manager has set them.
std::optional<QMargins> readExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        std::free);
    if (!reply || reply->format != 32 || reply->value_len != 4)
        return std::nullopt;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

} // namespace

FrameAhead::FrameAhead(QWidget& window)
{
    if (!window.isWindow() || !qGuiApp || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    window.winId();
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return;
    const auto id = xcb_window_t(window.internalWinId());
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), std::free);
    const xcb_atom_t request = atomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    if (!geometry || extents == XCB_ATOM_NONE || !managerOffers(connection, geometry->root, request))
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, geometry->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    connection_ = connection;
    window_ = id;
    extents_ = extents;
}

std::optional<QMargins> FrameAhead::answer()
{
    auto* connection = static_cast<xcb_connection_t*>(connection_);
    if (!connection)
        return std::nullopt;
    // A manager answers within a few milliseconds; one that does not costs the start no more
    // than this, and the layout follows the frame once it is known, as without the request.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (;;) {
        if (const std::optional<QMargins> frame = readExtents(connection, window_, extents_))
            // mutter 48 answers with no frame at all, and frames the window with its title bar
            // once mapped: no frame is no answer, so that the window is centred once framed.
            return frame->isNull() ? std::nullopt : frame;
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

std::optional<QMargins> frameExtents(const QWidget& window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return std::nullopt;
    const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE)
        return std::nullopt;
    return readExtents(connection, xcb_window_t(window.internalWinId()), extents);
}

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

void askServerPlace(const QWidget& window, QPoint inside)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return;
    const auto id = xcb_window_t(window.internalWinId());
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), std::free);
    const xcb_atom_t request = atomNamed(connection, "_NET_MOVERESIZE_WINDOW");
    if (!geometry || !managerOffers(connection, geometry->root, request))
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    constexpr uint32_t StaticGravity = 10, X = 1 << 8, Y = 1 << 9, FromApplication = 1 << 12;
    message.data.data32[0] = StaticGravity | X | Y | FromApplication;
    message.data.data32[1] = uint32_t(inside.x());
    message.data.data32[2] = uint32_t(inside.y());
    xcb_send_event(connection, 0, geometry->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

bool askFullScreen(const QWidget& window, bool on)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return false;
    const auto id = xcb_window_t(window.internalWinId());
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), std::free);
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t fullScreen = atomNamed(connection, "_NET_WM_STATE_FULLSCREEN");
    if (!geometry || state == XCB_ATOM_NONE || fullScreen == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    message.data.data32[1] = fullScreen;
    message.data.data32[3] = 1; // from an application
    xcb_send_event(connection, 0, geometry->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

bool pointerHeld(const QWidget& window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return false;
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, xcb_window_t(window.internalWinId())), nullptr),
        std::free);
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3
        | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    return reply && (reply->mask & buttons);
}

} // namespace olvenna
