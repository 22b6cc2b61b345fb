#include "SoundServer.h"

#include "DeviceError.h"
#include "PipeWireOutput.h"
#include "PulseOutput.h"

#include <chrono>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

namespace mci {
namespace {

std::shared_ptr<OutputBackend> connectNow()
{
    auto pulse = PulseBackend::connect();
    if (!pulse->servedByPipeWire())
        return pulse;
    try {
        return PipeWireBackend::connect();
    } catch (const OutputUnavailable&) {
        return pulse;  // its PulseAudio service plays as well, only at a higher cost
    }
}

// The connection made ahead of the first open, until that open takes it. Never destroyed: a program that ends
// while its server hangs must not wait out the connection's timeout.
struct AdvanceConnection {
    std::mutex mutex;
    bool started = false;
    std::shared_future<std::shared_ptr<OutputBackend>> pending;
};

AdvanceConnection& advance()
{
    static auto* const instance = new AdvanceConnection;
    return *instance;
}

}  // namespace

std::shared_ptr<OutputBackend> connectToSoundServer()
{
    std::shared_future<std::shared_ptr<OutputBackend>> pending;
    {
        std::lock_guard lock(advance().mutex);
        pending = std::exchange(advance().pending, {});
    }
    if (!pending.valid())
        return connectNow();
    // One that failed before this open asked is tried again: the server may be up by now. One that this open
    // waited for has just failed, and says why.
    const bool madeBefore = pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    try {
        return pending.get();
    } catch (const OutputUnavailable&) {
        if (!madeBefore)
            throw;
    }
    return connectNow();
}

void connectToSoundServerInAdvance()
{
    std::lock_guard lock(advance().mutex);
    if (std::exchange(advance().started, true))
        return;
    try {
        advance().pending = std::async(std::launch::async, connectNow).share();
    } catch (const std::system_error&) {
        // No thread to be had now: the first open connects.
    }
}

}  // namespace mci
