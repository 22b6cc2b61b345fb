#include "Device.h"

#include "AudioOutput.h"
#include "Decoder.h"
#include "DeviceError.h"
#include "ErrorText.h"
#include "PlaybackSession.h"

#include <optional>

namespace mci {

// The audio subsystem and the closer of outputs stay up from the first open to the device's end;
// each open file is a session. Destroyed in reverse: the closer closes the session's outputs last.
struct Device::State {
    std::optional<AudioSubsystem> audio;
    std::optional<OutputCloser> closer;
    std::unique_ptr<PlaybackSession> session;
};

Device::Device() : state_(std::make_unique<State>()) {}

Device::~Device() { close(); }

void Device::open(const std::string& path)
{
    close();
    auto decoder = openDecoder(path);
    try {
        if (!state_->audio) {
            state_->audio.emplace();
            state_->closer.emplace();
        }
        state_->session = std::make_unique<PlaybackSession>(std::move(decoder), *state_->closer, onComplete_);
    } catch (const DeviceError&) {
        // No output: the next open starts the audio subsystem afresh, since SDL picks its driver when it starts
        // and the sound server may be back by then.
        state_->closer.reset();
        state_->audio.reset();
        throw;
    }
}

void Device::close() noexcept { state_->session.reset(); }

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
    return {.canPlay = true, .canPause = true, .canSeek = true, .canRecord = false, .canEject = false};
}

void Device::setCompletionHandler(CompletionHandler handler) { onComplete_ = std::move(handler); }

}  // namespace mci
