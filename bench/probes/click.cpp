// Presses and releases the first mouse button where the pointer is, through XTEST, as a mouse would, and prints
// the monotonic time of the press.
//   click
#include "MonotonicClock.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>

int main()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "click: cannot connect to the X server on $DISPLAY\n");
        return 1;
    }
    constexpr uint8_t firstButton = 1;
    const long long pressedAt = probes::monotonicNs();
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, firstButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, firstButton, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: both events have reached the server before this exits.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    std::printf("%lld\n", pressedAt);
    return 0;
}
