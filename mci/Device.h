#pragma once

#include "AudioFormat.h"
#include "AudioOutput.h"
#include "Tags.h"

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

// The media device: one audio file, decoded on a feeder thread and played through the desktop's sound server.
// All members are called from one thread (the owner's); positions are in frames of the file's own rate.
// None of them waits on the file but open, and open not past a few seconds. Every failure is a DeviceError.
class Device {
public:
    using CompletionHandler = std::function<void()>;
    using FailureHandler = std::function<void(const std::string& text)>;
    struct Handlers {
        CompletionHandler onComplete;
        FailureHandler onFailure;
    };

    // Plays through the outputs useOutputs() last chose: the desktop's sound server unless told otherwise.
    Device();
    explicit Device(OutputBackendFactory outputs);
    ~Device();
    // The outputs of every device made from now on (tests play into files); null: the sound server again.
    static void useOutputs(OutputBackendFactory outputs);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Closes what was open, then opens `path`. Returns once the first audio is decoded and an output has opened,
    // so a file that cannot be played fails here; a file whose reads hang, or a sound server that does not
    // answer, fails after a few seconds. Leaves the device Stopped at the start.
    void open(const std::string& path);
    // Safe in every mode; waits well under a second, whatever the file's reads or the sound server do. Leaves it
    // NotOpen.
    void close() noexcept;

    // Play and resume return at once, whatever the sound server does: the output opens on the device's thread.
    // Where none opens, the mode goes back to what it was and the failure handler is told why.
    void play();    // from the current position
    void pause();   // Playing → Paused
    void resume();  // Paused → Playing
    void stop();    // halts and returns to the start
    void seek(std::int64_t frame);  // clamped to [0, length()]; keeps the mode; only to 0 without canSeek

    std::int64_t position() const;
    std::int64_t length() const;
    AudioFormat format() const;
    Tags tags() const;  // empty while nothing is open
    Mode mode() const;
    Capabilities capabilities() const;

    // Each runs on the device's own thread, under the device's lock: it must not call back into the device, and
    // never runs once close() has returned. Set them while no file is open.
    // Once each time playback reaches the end; the mode is Stopped by then and the position is the length.
    void setCompletionHandler(CompletionHandler handler);
    // When play or resume asked for sound and no output could be opened; the mode is back to what it was.
    void setFailureHandler(FailureHandler handler);

private:
    struct State;
    PlaybackSession& session() const;

    std::unique_ptr<State> state_;
    Handlers handlers_;
};

}  // namespace mci
