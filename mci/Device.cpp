#include "Device.h"

#include "DeviceError.h"
#include "ErrorText.h"
#include "Exhaustion.h"
#include "OutputCloser.h"
#include "PlaybackSession.h"

namespace mci {

// The closer (and with it the audio subsystem) stays up from the first open to the device's end; each open file
// is a session, which shares the closer, so that a session let go while stuck never outlives what it closes with.
struct Device::State {
    std::shared_ptr<OutputCloser> closer;
    std::shared_ptr<PlaybackSession> session;
};

Device::Device() : state_(std::make_unique<State>()) {}

Device::~Device() { close(); }

void Device::open(const std::string& path)
{
    close();
    translatingExhaustion(path, [&] {
        try {
            state_->session = PlaybackSession::open(path, state_->closer, handlers_);
        } catch (const OutputUnavailable&) {
            // The next open starts the audio subsystem afresh, since SDL picks its driver when it starts and the
            // sound server may be back by then.
            state_->closer.reset();
            throw;
        }
        state_->closer = state_->session->closer();
    });
}

void Device::close() noexcept
{
    if (state_->session) {
        state_->session->close();
        state_->session.reset();
    }
}

PlaybackSession& Device::session() const
{
    if (!state_->session)
        throw DeviceError(ErrorText::notOpen());
    return *state_->session;
}

void Device::play() { session().play(); }
void Device::pause() { session().pause(); }
void Device::resume() { session().resume(); }
void Device::stop() { session().stop(); }
void Device::seek(std::int64_t frame) { session().seek(frame); }

std::int64_t Device::position() const { return state_->session ? state_->session->position() : 0; }
std::int64_t Device::length() const { return state_->session ? state_->session->length() : 0; }
AudioFormat Device::format() const { return state_->session ? state_->session->format() : AudioFormat{}; }
Mode Device::mode() const { return state_->session ? state_->session->mode() : Mode::NotOpen; }

Capabilities Device::capabilities() const
{
    if (!state_->session)
        return {};
    return {.canPlay = true,
            .canPause = true,
            .canSeek = state_->session->canSeek(),
            .canRecord = false,
            .canEject = false};
}

void Device::setCompletionHandler(CompletionHandler handler) { handlers_.onComplete = std::move(handler); }
void Device::setFailureHandler(FailureHandler handler) { handlers_.onFailure = std::move(handler); }

}  // namespace mci
