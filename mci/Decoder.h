#pragma once

#include "AudioFormat.h"
#include "FileWatch.h"
#include "Tags.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace mci {

// One open audio stream, read as interleaved float frames.
class Decoder {
public:
    virtual ~Decoder() = default;

    virtual AudioFormat format() const = 0;
    // Exact where the format carries it; for MP3 from its Info tag or a full scan. A stream cut off or damaged
    // inside may end before it: then the read that finds its end sets the length to the frames read.
    std::int64_t lengthFrames() const { return length_; }
    // Fills up to `frames` frames, never past the length; fewer only at the end of the stream, or where a damaged
    // stream breaks off. Once watched, throws DeviceError where the file changed or a read failed instead.
    std::size_t read(float* interleaved, std::size_t frames);
    // Sample-exact; `frame` is clamped to [0, lengthFrames()].
    void seek(std::int64_t frame);
    // False where the library cannot seek in the stream: then only seek(0) works, by reading it again from its
    // start, and a seek anywhere else throws DeviceError.
    virtual bool canSeek() const { return true; }
    // Read at open.
    virtual Tags tags() const { return {}; }
    // From now on every read checks the file against `watch`: what it reads after the file changed is never
    // handed out.
    void watchFile(FileWatch watch) { watch_.emplace(std::move(watch)); }

protected:
    // `path` only names the file in error texts.
    explicit Decoder(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    void setLength(std::int64_t frames) { length_ = frames; }

private:
    // What each decoder does: `frames` is at least 1 and within the length; `frame` is before the end, and 0
    // where canSeek() is false.
    virtual std::size_t readFrames(float* interleaved, std::size_t frames) = 0;
    virtual void seekTo(std::int64_t frame) = 0;

    std::string path_;
    std::optional<FileWatch> watch_;
    std::int64_t length_ = 0;
    std::int64_t position_ = 0;
};

// Opens `path` with the decoder its extension calls for (".mp3" → libmpg123; ".wav", ".wave", ".flac",
// ".ogg", ".oga", ".opus", ".aif", ".aiff" → libsndfile). Refuses anything that is not a regular file before
// reading it, so a FIFO or a device node never blocks. What it returns watches the file from then on. Throws
// DeviceError.
std::unique_ptr<Decoder> openDecoder(const std::string& path);

}  // namespace mci
