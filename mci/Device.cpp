#include "Device.h"

#include "DeviceError.h"
#include "ErrorText.h"
#include "Exhaustion.h"
#include "SoundServer.h"
#include "PlaybackSession.h"

namespace mci {

namespace {

OutputBackendFactory& defaultOutputs()
{
    static OutputBackendFactory outputs = connectToSoundServer;
    return outputs;
}

}  // namespace

// The connection to the outputs stays up from the first open to the device's end; each open file is a session,
// which shares it, so that a session let go while stuck never outlives what it plays through.
struct Device::State {
    OutputBackendFactory connect;
    std::shared_ptr<OutputBackend> backend;
    std::shared_ptr<PlaybackSession> session;
};

Device::Device() : Device(defaultOutputs()) {}

Device::Device(OutputBackendFactory outputs) : state_(std::make_unique<State>())
{
    state_->connect = std::move(outputs);
}

void Device::useOutputs(OutputBackendFactory outputs)
{
    defaultOutputs() = outputs ? std::move(outputs) : connectToSoundServer;
}

Device::~Device() { close(); }

void Device::open(const std::string& path)
{
    close();
    translatingExhaustion(path, [&] {
        try {
            state_->session = PlaybackSession::open(path, state_->backend, state_->connect, handlers_);
        } catch (const OutputUnavailable&) {
            state_->backend.reset();  // the next open connects afresh: the server may be back by then
            throw;
        }
        state_->backend = state_->session->backend();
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
Tags Device::tags() const { return state_->session ? state_->session->tags() : Tags{}; }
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
