// Watches the sink through its monitor and prints, a line each, the monotonic time at which sound starts after
// silence and at which the silence after it has lasted QUIET-MS, with the time of the last sound before it:
//   sound NS
//   quiet NS LAST-SOUND-NS
// "ready" comes once the stream has run for 2.5 s: a fresh null sink renders 2-second blocks until a low-latency
// stream attaches. SIGUSR1 closes the capture ("detached"), SIGUSR2 opens it again ("attached"): while it is
// attached the sink renders in blocks of a few ms, which costs the sound server and the players what they would
// not spend otherwise. SIGTERM ends it.
//   sound_onsets [THRESHOLD [QUIET-MS]]      defaults: 0.01 (-40 dBFS), 200 ms
// The capture is the default source: bench/compare makes that the null sink's monitor.
#include "MonotonicClock.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int captureRate = 44100;
constexpr int captureChannels = 2;
// Small blocks: each is stamped on arrival, so the stamp is late by at most one of them (2.9 ms).
constexpr int captureFrames = 128;
constexpr long long warmUpNs = 2'500'000'000;

float threshold = 0.01f;
long long quietNs = 200'000'000;
bool sounding = false;
long long lastLoudAt = 0;

// One write per line: the reader, polling the log, never sees half a line.
void say(const char* line)
{
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%s\n", line);
    if (write(STDOUT_FILENO, text, static_cast<std::size_t>(length)) != length)
        std::_Exit(1);
}

void stamp(const char* what, long long at)
{
    char line[64];
    std::snprintf(line, sizeof line, "%s %lld", what, at);
    say(line);
}

void stampQuiet(long long at, long long lastSound)
{
    char line[64];
    std::snprintf(line, sizeof line, "quiet %lld %lld", at, lastSound);
    say(line);
}

pa_simple* openCapture()
{
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, captureRate, captureChannels};
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    buffer.fragsize = captureFrames * captureChannels * sizeof(float);
    int error = 0;
    pa_simple* capture = pa_simple_new(nullptr, "sound_onsets", PA_STREAM_RECORD, nullptr, "monitor", &spec,
                                       nullptr, &buffer, &error);
    if (!capture) {
        std::fprintf(stderr, "sound_onsets: cannot capture the default source: %s\n", pa_strerror(error));
        std::exit(1);
    }
    return capture;
}

// Reads the next block and stamps the sound's starts and ends in it.
void captureBlock(pa_simple* capture)
{
    std::array<float, captureFrames * captureChannels> samples{};
    int error = 0;
    if (pa_simple_read(capture, samples.data(), sizeof samples, &error) < 0) {
        std::fprintf(stderr, "sound_onsets: the capture broke off: %s\n", pa_strerror(error));
        std::exit(1);
    }
    const long long arrived = probes::monotonicNs();
    for (int frame = 0; frame < captureFrames; ++frame) {
        // The last frame of the block arrived just now; each one before it one frame period earlier.
        const long long at = arrived - (captureFrames - 1 - frame) * 1'000'000'000LL / captureRate;
        bool loud = false;
        for (int channel = 0; channel < captureChannels; ++channel)
            loud = loud || std::fabs(samples[std::size_t(frame * captureChannels + channel)]) > threshold;
        if (loud) {
            if (!sounding)
                stamp("sound", at);
            sounding = true;
            lastLoudAt = at;
        } else if (sounding && at - lastLoudAt >= quietNs) {
            stampQuiet(at, lastLoudAt);
            sounding = false;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        threshold = std::strtof(argv[1], nullptr);
    if (argc > 2)
        quietNs = std::atoll(argv[2]) * 1'000'000LL;
    // Taken between blocks, and by sigwait while detached. Blocked before libpulse starts its thread, which
    // inherits the mask: delivered there, SIGUSR1 and SIGUSR2 would end the process.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGUSR2);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    pa_simple* capture = openCapture();
    const long long readyAt = probes::monotonicNs() + warmUpNs;
    while (probes::monotonicNs() < readyAt)
        captureBlock(capture);
    say("ready");
    for (;;) {
        int signal = 0;
        if (capture) {
            captureBlock(capture);
            const timespec now{};
            signal = sigtimedwait(&signals, nullptr, &now);
        } else {
            sigwait(&signals, &signal);
        }
        if (signal == SIGTERM) {
            if (capture)
                pa_simple_free(capture);
            return 0;
        }
        if (signal == SIGUSR1 && capture) {
            pa_simple_free(capture);
            capture = nullptr;
            say("detached");
        } else if (signal == SIGUSR2 && !capture) {
            capture = openCapture();
            say("attached");
        }
    }
}
