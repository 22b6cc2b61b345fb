#pragma once

#include "AudioOutput.h"

#include <chrono>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;

namespace mci {

// Outputs on a PulseAudio server (or PipeWire's PulseAudio service), over libpulse's asynchronous API: one
// connection with its own event thread, and a stream per output holding half a second, so that the server
// wakes a few times a second for it. Nothing here waits on the server but the bounded waits of connecting and
// of opening a stream, which run on the device's feeder thread.
class PulseBackend final : public OutputBackend, public std::enable_shared_from_this<PulseBackend> {
public:
    // Connects to the desktop's server, waiting at most connectTimeout. Throws OutputUnavailable.
    static std::shared_ptr<PulseBackend> connect();
    // Stops the event thread, which never waits on the server.
    ~PulseBackend() override;
    PulseBackend(const PulseBackend&) = delete;
    PulseBackend& operator=(const PulseBackend&) = delete;

    // Connects anew first where the server went away since. Throws OutputUnavailable.
    std::unique_ptr<AudioOutput> open(AudioFormat format, const std::string& mediaName, OutputSource& source) override;

    // The server is PipeWire's PulseAudio service ("PulseAudio (on PipeWire …)"), not PulseAudio itself.
    bool servedByPipeWire() const { return servedByPipeWire_; }

    static constexpr std::chrono::seconds connectTimeout{5};
    static constexpr std::chrono::seconds streamTimeout{3};

private:
    class Stream;
    struct Locked;
    PulseBackend();
    // With the event loop locked.
    void connectLocked();
    void dropContextLocked();
    void readServerName();
    // Waits, the loop's lock released meanwhile, until `done` or `timeout`; false at the timeout.
    template <typename Done>
    bool waitLocked(Done&& done, std::chrono::milliseconds timeout);

    pa_threaded_mainloop* const loop_;
    pa_context* context_ = nullptr;  // under the loop's lock
    bool servedByPipeWire_ = false;
};

}  // namespace mci
