#pragma once

#include "AudioOutput.h"

#include <chrono>
#include <memory>

struct pw_thread_loop;
struct pw_context;
struct pw_core;

namespace mci {

// Outputs on a PipeWire daemon, as its own clients: one connection with its own event thread, and a stream per
// output that the graph pulls a cycle at a time on its realtime thread. Each stream asks for a long cycle, so
// that the daemon wakes as rarely as its clock allows; what it has taken into the graph is what the listener
// hears next, and only what the stream still holds of its own can be rewritten. Nothing here waits on the
// daemon but the bounded waits of connecting and of opening a stream, which run on the device's feeder thread.
class PipeWireBackend final : public OutputBackend, public std::enable_shared_from_this<PipeWireBackend> {
public:
    // Connects to the daemon PIPEWIRE_REMOTE names, or the desktop's, waiting at most connectTimeout. Throws
    // OutputUnavailable.
    static std::shared_ptr<PipeWireBackend> connect();
    // Stops the event thread, which never waits on the daemon.
    ~PipeWireBackend() override;
    PipeWireBackend(const PipeWireBackend&) = delete;
    PipeWireBackend& operator=(const PipeWireBackend&) = delete;

    // Connects anew first where the connection failed since. Throws OutputUnavailable.
    std::unique_ptr<AudioOutput> open(AudioFormat format, const std::string& mediaName, OutputSource& source) override;

    static constexpr std::chrono::seconds connectTimeout{5};
    static constexpr std::chrono::seconds streamTimeout{3};

private:
    class Stream;
    struct Connection;
    struct Locked;
    PipeWireBackend();
    // With the event loop locked.
    void connectLocked();
    void dropConnectionLocked();
    // Waits, the loop's lock released meanwhile, until `done` or `timeout`; false at the timeout.
    template <typename Done>
    bool waitLocked(Done&& done, std::chrono::milliseconds timeout);

    pw_thread_loop* const loop_;
    std::shared_ptr<Connection> connection_;  // under the loop's lock
};

}  // namespace mci
