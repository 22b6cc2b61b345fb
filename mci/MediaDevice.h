#pragma once

#include "AudioFormat.h"
#include "Tags.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mci {

enum class Mode { NotOpen, Stopped, Playing, Paused };

struct Capabilities {
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    bool canRecord = false;
    bool canEject = false;
};

// How long a device that is to play waits for the sound server to give it an output before it gives up: a server
// that restarts, or is swapped for another, is back within it.
inline constexpr std::chrono::seconds soundServerGrace{10};

// The media device: one audio file, decoded on a feeder thread and played through the desktop's sound server.
// All members are called from one thread (the owner's); positions are in frames of the file's own rate.
// None of them waits on the file but open, and open not past a few seconds. Every failure is a DeviceError.
class MediaDevice {
public:
    using CompletionHandler = std::function<void()>;
    using FailureHandler = std::function<void(const std::string& text)>;

    virtual ~MediaDevice() = default;

    // Closes what was open, then opens `path`. Returns once the first audio is decoded and an output has opened,
    // so a file that cannot be played fails here; a file whose reads hang, or a sound server that does not
    // answer, fails after a few seconds. Leaves the device Stopped at the start.
    virtual void open(const std::string& path) = 0;
    // Safe in every mode; waits well under a second, whatever the file's reads or the sound server do. Leaves it
    // NotOpen.
    virtual void close() noexcept = 0;

    // Play and resume return at once, whatever the sound server does: the output opens on the device's thread,
    // which tries again while the server gives none, for soundServerGrace. Where none opens by then, the mode
    // goes back to what it was and the failure handler is told why. Where the file broke off before (see the
    // failure handler), play from there opens it again.
    virtual void play() = 0;    // from the current position
    virtual void pause() = 0;   // Playing → Paused
    virtual void resume() = 0;  // Paused → Playing
    virtual void stop() = 0;    // halts and returns to the start
    virtual void seek(std::int64_t frame) = 0;  // clamped to [0, length()]; keeps the mode; only to 0 without canSeek

    virtual std::int64_t position() const = 0;
    virtual std::int64_t length() const = 0;
    virtual AudioFormat format() const = 0;
    virtual Tags tags() const = 0;  // empty while nothing is open
    virtual Mode mode() const = 0;
    virtual Capabilities capabilities() const = 0;

    // Each runs on the device's own thread, under the device's lock: it must not call back into the device, and
    // never runs once close() has returned. Set them while no file is open.
    // Once each time playback reaches the end; the mode is Stopped by then and the position is the length.
    virtual void setCompletionHandler(CompletionHandler handler) = 0;
    // With the user's text, naming what failed, when playback stops by itself short of the file's end:
    // - play or resume asked for sound and no output opened within soundServerGrace; the mode is back to what
    //   it was;
    // - the sound server went away while playing and gave no output again within soundServerGrace; the mode is
    //   Paused where it was heard;
    // - the file could be read no further (a read failed, or the file changed: cut short, grown or rewritten in
    //   place); what was read before it plays out, and the mode is then Stopped with the position at the
    //   length, as at the end, which is not reported then.
    virtual void setFailureHandler(FailureHandler handler) = 0;
};

// A new device. Linked one of two ways: with the device itself (mci), as the tests and tools are, or with the
// program's loader of the audio module (mci_module), which keeps the decoders, the outputs and their libraries
// out of the program's start-up.
std::unique_ptr<MediaDevice> makeMediaDevice();
// Makes ready in the background what makeMediaDevice's devices play through, so that the first open does not
// wait for it; the first open does the rest, if anything is left.
void prepareMediaDevices();

}  // namespace mci
