#pragma once

#include "AudioOutput.h"
#include "MediaDevice.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace mci {

class PlaybackSession;

// The media device itself (MediaDevice has the contract), over the decoders and the outputs.
class Device final : public MediaDevice {
public:
    struct Handlers {
        CompletionHandler onComplete;
        FailureHandler onFailure;
    };

    // Plays through the outputs useOutputs() last chose: the desktop's sound server unless told otherwise.
    Device();
    explicit Device(OutputBackendFactory outputs);
    ~Device() override;
    // The outputs of every device made from now on (tests play into files); null: the sound server again.
    static void useOutputs(OutputBackendFactory outputs);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    void open(const std::string& path) override;
    void close() noexcept override;

    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(std::int64_t frame) override;

    std::int64_t position() const override;
    std::int64_t length() const override;
    AudioFormat format() const override;
    Tags tags() const override;
    Mode mode() const override;
    Capabilities capabilities() const override;

    void setCompletionHandler(CompletionHandler handler) override;
    void setFailureHandler(FailureHandler handler) override;

private:
    struct State;
    PlaybackSession& session() const;

    std::unique_ptr<State> state_;
    Handlers handlers_;
};

}  // namespace mci
