// Watches the sink through its monitor and prints, a line each, the monotonic time at which sound starts after
// silence and at which the silence after it has lasted QUIET-MS:
//   sound NS
//   quiet NS
// "ready" comes once the stream has run for 2.5 s: a fresh null sink renders 2-second blocks until a low-latency
// stream attaches. SIGUSR1 closes the capture ("detached"), SIGUSR2 opens it again ("attached"): while it is
// attached the sink renders in blocks of a few ms, which costs the sound server and the players what they would
// not spend otherwise. SIGTERM ends it.
//   sound_onsets [THRESHOLD [QUIET-MS]]      defaults: 0.01 (-40 dBFS), 200 ms
// The capture is SDL's default source: bench/compare makes that the null sink's monitor (SDL lists no monitors).
#include "MonotonicClock.h"

#include <SDL.h>

#include <pthread.h>
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int captureRate = 44100;
constexpr int captureChannels = 2;
// Small buffers: each is stamped on arrival, so the stamp is late by at most one of them (2.9 ms).
constexpr int captureFrames = 128;

float threshold = 0.01f;
long long quietNs = 200'000'000;
bool sounding = false;
long long lastLoudAt = 0;

void emit(const char* what, long long at)
{
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s %lld\n", what, at);
    // One write per line: the reader sees whole lines, and the audio thread never waits on a stdio lock.
    if (write(STDOUT_FILENO, line, static_cast<std::size_t>(length)) != length)
        std::_Exit(1);
}

void SDLCALL onCapture(void*, Uint8* stream, int bytes)
{
    const long long arrived = probes::monotonicNs();
    const auto* samples = reinterpret_cast<const float*>(stream);
    const int frames = bytes / int(sizeof(float)) / captureChannels;
    for (int frame = 0; frame < frames; ++frame) {
        // The last frame of the buffer arrived just now; each one before it one frame period earlier.
        const long long at = arrived - (frames - 1 - frame) * 1'000'000'000LL / captureRate;
        bool loud = false;
        for (int channel = 0; channel < captureChannels; ++channel)
            loud = loud || std::fabs(samples[frame * captureChannels + channel]) > threshold;
        if (loud) {
            if (!sounding)
                emit("sound", at);
            sounding = true;
            lastLoudAt = at;
        } else if (sounding && at - lastLoudAt >= quietNs) {
            emit("quiet", at);
            sounding = false;
        }
    }
}

// Opens the capture and starts it; exits on failure.
SDL_AudioDeviceID openCapture()
{
    SDL_AudioSpec wanted{};
    wanted.freq = captureRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = captureChannels;
    wanted.samples = captureFrames;
    wanted.callback = onCapture;
    SDL_AudioSpec obtained{};
    const auto capture = SDL_OpenAudioDevice(nullptr, 1, &wanted, &obtained, 0);
    if (capture == 0) {
        std::fprintf(stderr, "sound_onsets: cannot capture the default source: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_PauseAudioDevice(capture, 0);
    return capture;
}

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        threshold = std::strtof(argv[1], nullptr);
    if (argc > 2)
        quietNs = std::atoll(argv[2]) * 1'000'000LL;
    // The signals are taken here, by sigwait: blocked before SDL starts its threads, which inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "sound_onsets: no audio: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioDeviceID capture = openCapture();
    SDL_Delay(2500);
    say("ready");
    for (;;) {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal == SIGTERM)
            return 0;
        if (signal == SIGUSR1 && capture != 0) {
            SDL_CloseAudioDevice(capture);
            capture = 0;
            say("detached");
        } else if (signal == SIGUSR2 && capture == 0) {
            capture = openCapture();
            say("attached");
        }
    }
}
