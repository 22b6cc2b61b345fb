#include "SessionBusProbe.h"

#include "SessionBusAddress.h"
#include "mci/OwnedFd.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace vcl {
namespace {

using Clock = std::chrono::steady_clock;

// Anything back, an answer or the connection closed, tells that the bus reads what it is sent.
bool answersBy(int socket, Clock::time_point deadline)
{
    // A nul byte opens every connection; AUTH with no mechanism asks for the list of them.
    static constexpr char request[] = "\0AUTH\r\n";
    if (send(socket, request, sizeof request - 1, MSG_NOSIGNAL) != sizeof request - 1)
        return true;
    pollfd reply{socket, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int ready = poll(&reply, 1, int(std::max<decltype(left)>(left, 0)));
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return true;  // not asked
    }
}

}  // namespace

SessionBus askSessionBus(std::chrono::milliseconds bound)
{
    const Clock::time_point deadline = Clock::now() + bound;
    for (const std::optional<BusSocket>& bus : sessionBusSockets()) {
        if (!bus)
            return SessionBus::Answers;
        const mci::OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (socket.get() < 0)
            return SessionBus::Answers;  // not asked
        if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&bus->address), bus->length) == 0)
            return answersBy(socket.get(), deadline) ? SessionBus::Answers : SessionBus::Silent;
        // A full queue of connections not taken: libdbus's connect would wait on it.
        if (errno == EAGAIN)
            return SessionBus::Silent;
        // Nobody listens there; libdbus goes on to the next.
    }
    return SessionBus::None;
}

}  // namespace vcl
