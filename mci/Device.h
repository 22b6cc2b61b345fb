#pragma once

#include "AudioFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mci {

class PlaybackSession;

enum class Mode { NotOpen, Stopped, Playing, Paused };

struct Capabilities {
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    bool canRecord = false;
    bool canEject = false;
};

// The media device: one audio file, decoded on a feeder thread and played through SDL's audio output.
// All members are called from one thread (the owner's); positions are in frames of the file's own rate.
// None of them waits on the file but open, and open not past a few seconds. Every failure is a DeviceError.
class Device {
public:
    using CompletionHandler = std::function<void()>;

    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Closes what was open, then opens `path`. Returns once the first audio is decoded and the output has opened,
    // so a file that cannot be played fails here; a file whose reads hang fails after a few seconds. Leaves the
    // device Stopped at the start.
    void open(const std::string& path);
    // Safe in every mode; waits well under a second, whatever the file's reads or the sound server do. Leaves it
    // NotOpen.
    void close() noexcept;

    void play();    // from the current position
    void pause();   // Playing → Paused
    void resume();  // Paused → Playing
    void stop();    // halts and returns to the start
    void seek(std::int64_t frame);  // clamped to [0, length()]; keeps the mode; only to 0 without canSeek

    std::int64_t position() const;
    std::int64_t length() const;
    AudioFormat format() const;
    Mode mode() const;
    Capabilities capabilities() const;

    // Runs on the device's own thread, once each time playback reaches the end; the mode is Stopped by then
    // and the position is the length. Must not call back into the device (it runs under the device's lock),
    // and never runs once close() has returned. Set it while no file is open.
    void setCompletionHandler(CompletionHandler handler);

private:
    struct State;
    PlaybackSession& session() const;

    std::unique_ptr<State> state_;
    CompletionHandler onComplete_;
};

}  // namespace mci
