#include "LiveOutput.h"

#include <algorithm>

namespace mci {

LiveOutput::LiveOutput(OutputCloser& closer, StreamBuffer& stream, const std::string& streamName)
    : stream_(stream), fades_(stream.format), output_(closer, &LiveOutput::render, this)
{
    output_.open(stream.format, streamName);
}

void LiveOutput::setAudible(bool audible)
{
    // Not quiet from here on until render says so: a waiter must never take an older quiet for this fade's.
    if (!audible && audible_.load())
        quiet_.store(false);
    audible_.store(audible);
}

bool LiveOutput::waitUntilQuiet(Clock::time_point deadline)
{
    while (!quiet() && Clock::now() < deadline)
        quietReached_.waitUntil(deadline);
    return quiet();
}

void LiveOutput::render(void* self, std::span<float> samples) { static_cast<LiveOutput*>(self)->renderInto(samples); }

void LiveOutput::renderInto(std::span<float> samples)
{
    if (output_.lost()) {  // SDL goes on calling at the same pace into nothing: hold the position
        std::fill(samples.begin(), samples.end(), 0.0f);
        if (!lost_.exchange(true))
            stream_.feeder.post();
        return;
    }
    const bool wanted = audible_.load() && !stream_.seekPending.load();
    if (rendering_ && !wanted)
        beginFadeOut();
    else if (!rendering_ && wanted)
        beginFadeIn();
    const auto rest = samples.subspan(fades_.renderFadeOut(samples));
    if (rendering_)
        renderStream(rest);
    else
        renderSilence(rest);
}

void LiveOutput::renderSilence(std::span<float> samples)
{
    std::fill(samples.begin(), samples.end(), 0.0f);
    silenceRendered_ += static_cast<std::int64_t>(samples.size()) / stream_.format.channels;
    if (silenceRendered_ >= tailFrames && !quiet_.exchange(true)) {
        quietReached_.post();
        stream_.feeder.post();
    }
}

void LiveOutput::renderStream(std::span<float> samples)
{
    const auto channels = static_cast<std::size_t>(stream_.format.channels);
    auto& ring = stream_.ring;
    const auto got = ring.read(samples);
    fades_.applyFadeIn(samples.first(got));
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(got), samples.end(), 0.0f);
    stream_.playedFrames.fetch_add(static_cast<std::int64_t>(got / channels));
    if (stream_.endOfStream.load() && ring.readable() == 0) {
        tailRendered_ += static_cast<std::int64_t>((samples.size() - got) / channels);
        if (tailRendered_ >= tailFrames && !drained_.exchange(true))
            stream_.feeder.post();
    } else if (ring.readable() <= stream_.refillMark && !stream_.refillRequested.exchange(true)) {
        stream_.feeder.post();
    }
}

// Fades out of the frames where the stream leaves off, read without taking them: they play again, fading in,
// when the output sounds again from the same place.
void LiveOutput::beginFadeOut()
{
    fades_.fadeOutFrom(stream_.ring);
    rendering_ = false;
    silenceRendered_ = 0;
}

void LiveOutput::beginFadeIn()
{
    if (stream_.playedFrames.load() > 0)  // a file's own start needs no fade
        fades_.fadeInNext();
    rendering_ = true;
    quiet_.store(false);
}

}  // namespace mci
