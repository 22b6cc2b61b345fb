// Watches the X server for new top-level windows and prints, once per window, the monotonic time at which the
// program that owns it first drew into it (the first Damage event on the window):
//   painted NS PID WINDOW DRAWN-WIDTHxDRAWN-HEIGHT WIDTHxHEIGHT
// (the first drawing's extent, and the window's size: a program that paints at once draws the whole window)
// Only windows that carry _NET_WM_PID count (a window manager's frames do not). Windows that existed before it
// started are ignored. Prints "ready" once it watches; runs until killed.
//   window_painted
// The stamp is taken as the event reaches this client: later than the drawing by one trip through the server.
#include "MonotonicClock.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The PID the window's owner declared, or 0.
unsigned windowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return 0;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

}  // namespace

int main()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "window_painted: cannot connect to the X server on $DISPLAY\n");
        return 1;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "window_painted: the X server has no DAMAGE extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // in effect
    std::printf("ready\n");
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const long long arrived = probes::monotonicNs();
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (!created->override_redirect)
                xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection);
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (const unsigned pid = windowPid(connection, drawn->drawable, pidAtom)) {
                std::printf("painted %lld %u 0x%x %ux%u %ux%u\n", arrived, pid, drawn->drawable, drawn->area.width,
                            drawn->area.height, drawn->geometry.width, drawn->geometry.height);
                std::fflush(stdout);
            }
            xcb_damage_destroy(connection, drawn->damage);
            xcb_flush(connection);
        }
        std::free(event);  // errors (a window gone before its damage was made) are dropped with the rest
    }
    std::fprintf(stderr, "window_painted: the X server closed the connection\n");
    return 1;
}
