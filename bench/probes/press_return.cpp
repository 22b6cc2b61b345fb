// Presses and releases Return through XTEST, as a keyboard would, and prints the monotonic time of the press.
//   press_return
#include "MonotonicClock.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr xcb_keysym_t returnKeysym = 0xff0d;

// Searches the server's keyboard map for the first keycode that carries the keysym. Returns 0 if
// none does or the request fails; X keycodes start at 8, so 0 cannot be a real key.
xcb_keycode_t keycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Both ends are inclusive: keycodes 8 to 255 make 248, which still fits the request's 8-bit
    // count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    xcb_keycode_t found = 0;
    if (reply) {
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
        // The map is one flat array with keysyms_per_keycode entries per key, so dividing the
        // index gives the key: with 7 per key and a lowest keycode of 8, index 198 is keycode 8 +
        // 28 = 36.
        for (int i = 0; i < count * reply->keysyms_per_keycode && found == 0; ++i)
            if (keysyms[i] == keysym)
                found = static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
        std::free(reply);
    }
    return found;
}

}  // namespace

int main()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "press_return: cannot connect to the X server on $DISPLAY\n");
        return 1;
    }
    // Looked up before the stamp, as it waits for a reply from the server.
    const xcb_keycode_t key = keycodeOf(connection, returnKeysym);
    if (key == 0) {
        std::fprintf(stderr, "press_return: no key of the keyboard map gives Return\n");
        return 1;
    }
    const long long pressedAt = probes::monotonicNs();
    xcb_test_fake_input(connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Without the release the server would go on holding the key down.
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // A round trip: both events have reached the server before this exits.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    std::printf("%lld\n", pressedAt);
    return 0;
}
