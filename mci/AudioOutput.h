#pragma once

#include "AudioFormat.h"
#include "OutputCloser.h"

#include <SDL_audio.h>

#include <cstddef>
#include <span>
#include <string>

namespace mci {

// One SDL output stream in the file's own format (float samples; SDL converts for the device).
// The render function runs on SDL's audio thread and must neither block nor lock.
class AudioOutput {
public:
    using Render = void (*)(void* context, std::span<float> samples);

    AudioOutput(OutputCloser& closer, Render render, void* context)
        : closer_(closer), render_(render), context_(context)
    {
    }
    ~AudioOutput() { close(); }
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens paused; the sound server shows the stream as `streamName` of Tembrolo. Throws OutputUnavailable
    // naming SDL's reason.
    void open(AudioFormat format, const std::string& streamName);
    // Opens an output and closes it again: whether there is one to play through. Throws OutputUnavailable.
    static void prove(OutputCloser& closer, AudioFormat format, const std::string& streamName);
    // What SDL keeps for a thread that opened outputs (the text of its last error); for threads of the
    // program's own, which SDL does not see end. Call as the thread ends.
    static void releaseThreadState() noexcept;
    // Returns at once; render has run for the last time. What the sound server still holds plays out until
    // the closer has closed the device.
    void close() noexcept;
    bool isOpen() const { return device_ != 0; }
    // The sound server went away. SDL then keeps calling render at the same pace into nothing, so render
    // must ask. Safe on the audio thread: SDL reads the state without locking.
    bool lost() const { return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

    void setPaused(bool paused);
    // While held, render is not running and will not start.
    void lock() { SDL_LockAudioDevice(device_); }
    void unlock() { SDL_UnlockAudioDevice(device_); }

    // Frames per SDL buffer: the trade between wake-ups per second and latency.
    // 4096 frames (93 ms at 44.1 kHz) is also how long a pause takes to be heard.
    static constexpr int bufferFrames = 4096;

private:
    static void SDLCALL onAudio(void* self, Uint8* stream, int bytes);

    OutputCloser& closer_;
    Render render_;
    void* context_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace mci
