#include "Decoder.h"

#include "DeviceError.h"
#include "ErrorText.h"

#include <algorithm>

namespace mci {

std::size_t Decoder::read(float* interleaved, std::size_t frames)
{
    // Past the length lies nothing to play: behind a counted length libsndfile knows of no end, and a seek in a
    // damaged Vorbis stream can land short of its target.
    frames = std::min(frames, static_cast<std::size_t>(length_ - position_));
    if (frames == 0)
        return 0;
    const std::size_t got = readFrames(interleaved, frames);
    if (watch_) {
        watch_->requireUnchanged(path_);
        if (got < frames)
            watch_->requireReadable(path_);
    }
    position_ += static_cast<std::int64_t>(got);
    // The stream ends here, short of what its header or tag promised (cut off, damaged inside, or a length
    // that was only estimated): what has been read is its length.
    if (got < frames)
        length_ = position_;
    return got;
}

void Decoder::seek(std::int64_t frame)
{
    frame = std::clamp<std::int64_t>(frame, 0, length_);
    if (frame != 0 && !canSeek())
        throw DeviceError(ErrorText::cannotSeek(path_));
    // At the end nothing is left to read, so the library is not moved there: libmpg123 would walk every frame it
    // has not indexed yet, and libFLAC refuses a seek just past the last sample of a stream that did not tell its
    // length, and every seek after it.
    if (frame < length_)
        seekTo(frame);
    position_ = frame;
}

}  // namespace mci
