#pragma once

#include <chrono>

namespace vcl {

enum class SessionBus {
    Answers,
    Silent,  // it takes the connection and says nothing (a bus that is stopped)
    None,    // nothing to connect to
};

// Asks the session bus, found as libdbus finds it, for its ways of logging in, a client's first words to a bus, and
// waits at most `bound` for the answer. A bus on a transport other than a Unix socket is not asked, and is taken
// to answer.
SessionBus askSessionBus(std::chrono::milliseconds bound);

}  // namespace vcl
