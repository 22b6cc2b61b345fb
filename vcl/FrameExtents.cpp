#include "FrameExtents.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace vcl {
namespace {

template <class T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// A window manager answers within a millisecond or two; one that claims the request and never answers
// costs at most this much at first show.
constexpr auto frameExtentsPatience = std::chrono::milliseconds(250);

// Every name asked for before any answer is awaited: one trip to the X server, not one for each.
template <std::size_t Count>
std::array<xcb_atom_t, Count> internAtoms(xcb_connection_t* connection, const std::array<const char*, Count>& names)
{
    std::array<xcb_intern_atom_cookie_t, Count> cookies{};
    for (std::size_t i = 0; i < Count; ++i)
        cookies[i] = xcb_intern_atom(connection, true, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, Count> atoms{};
    for (std::size_t i = 0; i < Count; ++i) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr),
                                                      &std::free);
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

XcbReply<xcb_get_property_reply_t> readProperty(xcb_connection_t* connection, xcb_window_t window,
                                                xcb_atom_t name, xcb_atom_t type, uint32_t maxValues)
{
    return {xcb_get_property_reply(connection, xcb_get_property(connection, false, window, name, type, 0, maxValues),
                                   nullptr),
            &std::free};
}

xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    const auto reply = readProperty(connection, window, name, XCB_ATOM_WINDOW, 1);
    if (!reply || xcb_get_property_value_length(reply.get()) != sizeof(xcb_window_t))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

// An EWMH window manager names its check window on the root, and the check window names itself; a stale
// property left by a manager that has gone points at a window that no longer exists.
bool windowManagerRuns(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supportingWmCheck)
{
    const xcb_window_t check = windowProperty(connection, root, supportingWmCheck);
    return check != XCB_WINDOW_NONE && windowProperty(connection, check, supportingWmCheck) == check;
}

bool windowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supported, xcb_atom_t hint)
{
    const auto reply = readProperty(connection, root, supported, XCB_ATOM_ATOM, 4096);
    if (!reply)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i)
        if (atoms[i] == hint)
            return true;
    return false;
}

void requestFrameExtents(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t request)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = request;
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// Left, right, top, bottom, as the window manager writes them once it has answered the request.
bool readFrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t frameExtents, QMargins& extents)
{
    const auto reply = readProperty(connection, window, frameExtents, XCB_ATOM_CARDINAL, 4);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4 * sizeof(uint32_t))
        return false;
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    extents = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]), static_cast<int>(value[1]),
                       static_cast<int>(value[3]));
    return true;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

xcb_connection_t* x11Connection()
{
    // The offscreen platform answers to the X11 interface too, with no connection behind it.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11)
        return nullptr;
    return x11->connection();
}

}  // namespace

FrameExtentsRequest::FrameExtentsRequest(QWidget& window) : window_(window)
{
    native_ = static_cast<std::uint32_t>(window.winId());
    // Other platforms know their frames once the window exists; an X window manager has to be asked.
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        answer_ = window.windowHandle()->frameMargins();
        return;
    }
    const xcb_window_t root = rootOf(connection, native_);
    const auto [supportingWmCheck, supported, request, frameExtents] = internAtoms<4>(
        connection, {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"});
    if (root == XCB_WINDOW_NONE || supportingWmCheck == XCB_ATOM_NONE || request == XCB_ATOM_NONE
        || frameExtents == XCB_ATOM_NONE || !windowManagerRuns(connection, root, supportingWmCheck)
        || !windowManagerSupports(connection, root, supported, request)) {
        answer_ = QMargins();
        return;
    }
    requestFrameExtents(connection, root, native_, request);
    frameExtentsAtom_ = frameExtents;
}

QMargins FrameExtentsRequest::answer()
{
    if (answer_)
        return *answer_;
    xcb_connection_t* connection = x11Connection();
    QMargins extents;
    const auto deadline = std::chrono::steady_clock::now() + frameExtentsPatience;
    while (!readFrameExtents(connection, native_, frameExtentsAtom_, extents)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            extents = {};
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    // X measures in device pixels, the widget in device-independent ones.
    answer_ = extents / window_.devicePixelRatioF();
    return *answer_;
}

QMargins frameExtentsBeforeMap(QWidget& window) { return FrameExtentsRequest(window).answer(); }

}  // namespace vcl
