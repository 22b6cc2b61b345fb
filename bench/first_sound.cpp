// Time from Device::play() to the first sound at the sound server's sink, over repeated runs.
// The sink's monitor is captured in this same process through SDL, each captured buffer stamped on
// arrival, so play and sound are measured on one clock (the capture buffer adds up to ~3 ms).
//   first_sound FILE [RUNS]
#include "BenchStats.h"
#include "mci/Device.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr int captureRate = 44100;
constexpr int captureFrames = 128;

// The moment the first loud sample reached the capture, or nothing yet.
std::atomic<Clock::rep> firstSoundAt{0};

void SDLCALL onCapture(void*, Uint8* stream, int bytes)
{
    const auto arrived = Clock::now();
    if (firstSoundAt.load() != 0)
        return;
    const auto* samples = reinterpret_cast<const float*>(stream);
    const int count = bytes / int(sizeof(float));
    for (int i = 0; i < count; ++i) {
        if (std::fabs(samples[i]) > 0.05f) {
            const auto framesAfter = (count - i) / 2;
            const auto at = arrived - std::chrono::microseconds(framesAfter * 1000000LL / captureRate);
            firstSoundAt.store(at.time_since_epoch().count());
            return;
        }
    }
}

// SDL lists no monitor sources, so the capture is the default source: bench/run makes that the sink's monitor.
SDL_AudioDeviceID openMonitorCapture()
{
    SDL_AudioSpec wanted{};
    wanted.freq = captureRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = captureFrames;
    wanted.callback = onCapture;
    SDL_AudioSpec obtained{};
    const auto id = SDL_OpenAudioDevice(nullptr, 1, &wanted, &obtained, 0);
    if (id == 0) {
        std::fprintf(stderr, "cannot capture the sink's monitor: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_PauseAudioDevice(id, 0);
    return id;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    const auto capture = openMonitorCapture();
    std::this_thread::sleep_for(2500ms);  // a fresh null sink renders in 2-second blocks until a stream attaches

    std::vector<double> openMs, soundMs;
    mci::Device device;
    for (int run = 0; run < runs; ++run) {
        const auto openStart = Clock::now();
        device.open(argv[1]);
        openMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - openStart).count());
        std::this_thread::sleep_for(300ms);
        firstSoundAt.store(0);
        const auto playAt = Clock::now();
        device.play();
        while (firstSoundAt.load() == 0 && Clock::now() - playAt < 5s)
            std::this_thread::sleep_for(1ms);
        const Clock::time_point heard{Clock::duration{firstSoundAt.load()}};
        if (firstSoundAt.load() != 0)
            soundMs.push_back(std::chrono::duration<double, std::milli>(heard - playAt).count());
        device.stop();
        std::this_thread::sleep_for(300ms);
    }
    device.close();
    SDL_CloseAudioDevice(capture);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    bench::printStats("open (ms)", openMs);
    bench::printStats("play -> first sound (ms)", soundMs);
    return soundMs.size() == std::size_t(runs) ? 0 : 1;
}
