#include "AudioOutput.h"

#include "DeviceError.h"
#include "ErrorText.h"

#include <SDL.h>

namespace mci {

void AudioOutput::open(AudioFormat format, const std::string& streamName)
{
    close();
    SDL_AudioSpec wanted{};
    wanted.freq = format.sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = bufferFrames;
    wanted.callback = &AudioOutput::onAudio;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    closer_.waitForRoom();
    // Read by SDL as it opens: only the feeder thread of the one open session opens outputs.
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, streamName.c_str());
    // No allowed changes: SDL converts from the file's format to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0)
        throw OutputUnavailable(ErrorText::noSoundServer(SDL_GetError()));
}

void AudioOutput::prove(OutputCloser& closer, AudioFormat format, const std::string& streamName)
{
    // Opened paused and closed at once: render never runs.
    AudioOutput probe(closer, [](void*, std::span<float>) {}, nullptr);
    probe.open(format, streamName);
}

void AudioOutput::releaseThreadState() noexcept { SDL_TLSCleanup(); }

void AudioOutput::close() noexcept
{
    if (device_ != 0) {
        SDL_PauseAudioDevice(device_, 1);
        closer_.close(device_);
        device_ = 0;
    }
}

void AudioOutput::setPaused(bool paused) { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

void SDLCALL AudioOutput::onAudio(void* self, Uint8* stream, int bytes)
{
    auto* output = static_cast<AudioOutput*>(self);
    output->render_(output->context_,
                    {reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)});
}

}  // namespace mci
