#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <string_view>
#include <vector>

namespace vcl {

// A Unix socket a bus listens on: a path, or a name in the abstract namespace.
struct BusSocket {
    sockaddr_un address{};
    socklen_t length = 0;
};

// The entries of a D-Bus address ("unix:path=/run/user/1000/bus;tcp:host=…"), in the order libdbus tries them:
// each entry on a Unix socket as its socket, each on another transport (tcp, autolaunch, …) as nullopt. An entry
// libdbus could not connect with (no path, a path too long) is left out, as libdbus passes over it.
std::vector<std::optional<BusSocket>> busSockets(std::string_view address);

// The session bus's entries, found as libdbus finds them: DBUS_SESSION_BUS_ADDRESS, or else $XDG_RUNTIME_DIR/bus
// where that is a socket of this user's. Nothing where neither is (libdbus would then launch a bus through X11).
std::vector<std::optional<BusSocket>> sessionBusSockets();

}  // namespace vcl
