/*
 * Reads a window's size, frame and pointer buttons from the X server and sends requests about the
 * window to its manager, over the connection Qt already has. Each public function gets that
 * connection through connectionFor(), directly or by way of targetOf(), and gives up where there
 * is none. Reading waits for the server's reply, while a request is only sent: what came of it has
 * to be read later, as with serverSize() after askServerSize(). The atoms cached in atomNamed()
 * are the only state kept between calls.
 */
#include "x11.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace olvenna {

namespace {

// internalWinId() does not make a native window as winId() would, so a mere question never brings
// one into being. The connection is Qt's and must not be closed here.
xcb_connection_t* connectionFor(const QWidget& window)
{
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created) || !window.internalWinId())
        return nullptr;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// xcb allocates its replies with malloc and leaves them to the caller to free; a null reply is
// simply not freed.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    // An atom stays what it is for the server's life: the frame is read on every move of the
    // window, and a round trip to the server for its name each time would double the cost. One
    // that does not exist yet is asked again, since a manager may make it later.
    static std::map<std::pair<xcb_connection_t*, std::string>, xcb_atom_t> known;
    // The connection is part of the key because an atom's number holds for one server only.
    const auto key = std::make_pair(connection, std::string(name));
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    // The 1 asks only for an atom that exists: the server answers with none instead of creating
    // it.
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr),
        std::free);
    if (!reply || reply->atom == XCB_ATOM_NONE)
        return XCB_ATOM_NONE;
    return known.emplace(key, reply->atom).first->second;
}

bool managerOffers(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t feature)
{
    const xcb_atom_t supported = atomNamed(connection, "_NET_SUPPORTED");
    if (supported == XCB_ATOM_NONE || feature == XCB_ATOM_NONE)
        return false;
    // The length counts 32-bit units, so up to 4096 atoms are read.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        std::free);
    // A property that is not set comes as a reply of format 0, so this also catches a root window
    // without the list.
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
    // Exactly four values are required, as all four are read below.
    if (!reply || reply->format != 32 || reply->value_len != 4)
        return std::nullopt;
    // The property's order differs from that of QMargins: 4, 5, 30, 6 becomes left 4, top 30,
    // right 5, bottom 6.
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// A top-level window on its X server, and the root window its manager listens on.
struct Target {
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_window_t root;
};

// The geometry is fetched for its root, since a server may have several screens with a root window
// each. It also shows that the window still exists on the server.
std::optional<Target> targetOf(const QWidget& window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window.internalWinId());
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), std::free);
    if (!geometry)
        return std::nullopt;
    return Target{connection, id, geometry->root};
}

// A request to the window manager about the window: a client message of this type sent to the
// root window, as the manager asks for one.
void sendToManager(const Target& target, xcb_atom_t type, const std::array<uint32_t, 5>& data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target.window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    // The two masks direct the event to the clients that selected them on the root window, which
    // is how a window manager listens.
    xcb_send_event(target.connection, 0, target.root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&message));
    // Without the flush the message could wait in xcb's buffer until something else is sent.
    xcb_flush(target.connection);
}

} // namespace

bool askFrameExtents(QWidget& window)
{
    if (!window.isWindow() || !qGuiApp || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return false;
    // Called for its side effect: it makes the native window, without which targetOf() finds
    // nothing for a window not shown yet. The check for X11 comes first, so that no window is made
    // on another platform.
    window.winId();
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return false;
    const xcb_atom_t request = atomNamed(target->connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!managerOffers(target->connection, target->root, request))
        return false;
    sendToManager(*target, request, {});
    return true;
}

std::optional<QMargins> frameExtents(const QWidget& window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return std::nullopt;
    const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    // If the atom does not exist, no client can have set the property on any window.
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
    const Reply<xcb_get_geometry_reply_t> reply(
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
    // X refuses a width or height of 0, so an empty size is not sent; the answer is still true,
    // since the window is an X11 window.
    if (size.isEmpty())
        return true;
    const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
    // Only the bits for width and height are set, which leaves the place out, and the values must
    // stand in the order of those bits. The manager may grant, alter or ignore the request.
    xcb_configure_window(
        connection, xcb_window_t(window.internalWinId()), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(connection);
    return true;
}

void askServerPlace(const QWidget& window, QPoint inside)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return;
    const xcb_atom_t request = atomNamed(target->connection, "_NET_MOVERESIZE_WINDOW");
    if (!managerOffers(target->connection, target->root, request))
        return;
    // The gravity fills the low byte; bits 8 and 9 say that x and y are given. The bits for width
    // and height stay unset, so the two zeros at the end of the data are not taken as a size.
    constexpr uint32_t StaticGravity = 10, X = 1 << 8, Y = 1 << 9, FromApplication = 1 << 12;
    // A negative coordinate travels as its two's complement: -5 is sent as 4294967291.
    sendToManager(
        *target, request, {StaticGravity | X | Y | FromApplication, uint32_t(inside.x()), uint32_t(inside.y()), 0, 0});
}

// The manager's list of features is not asked here, so true means that the message was sent, not
// that the state changed.
bool askFullScreen(const QWidget& window, bool on)
{
    const std::optional<Target> target = targetOf(window);
    if (!target)
        return false;
    const xcb_atom_t state = atomNamed(target->connection, "_NET_WM_STATE");
    const xcb_atom_t fullScreen = atomNamed(target->connection, "_NET_WM_STATE_FULLSCREEN");
    if (state == XCB_ATOM_NONE || fullScreen == XCB_ATOM_NONE)
        return false;
    // _NET_WM_STATE_ADD or _REMOVE, the state, none other, from an application.
    sendToManager(*target, state, {on ? 1u : 0u, fullScreen, 0, 1, 0});
    return true;
}

bool pointerHeld(const QWidget& window)
{
    xcb_connection_t* connection = connectionFor(window);
    if (!connection)
        return false;
    // The window serves only as the origin of the reply's coordinates; the button state is the
    // pointer's own, wherever it is.
    const Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, xcb_window_t(window.internalWinId())), nullptr),
        std::free);
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3
        | XCB_KEY_BUT_MASK_BUTTON_4 | XCB_KEY_BUT_MASK_BUTTON_5;
    // The mask also carries modifiers such as Shift and Control, so the button bits are picked
    // out; a failed query counts as not held.
    return reply && (reply->mask & buttons);
}

} // namespace olvenna
