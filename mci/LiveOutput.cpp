/*
 * Renders a stream's ring buffer into an output and can take back what the listener has not heard
 * yet. The output calls render, which fades, reads the ring and pads with silence, while the
 * timeline records which file frame went out at which output frame. setAudible and jump cut that
 * record at the earliest frame still rewritable, set the ring back to match and have the output
 * render again from there. Heard positions come from the same record, and the ring releases frames
 * only once they are heard. The state that is not atomic is touched with the output held.
 */
#include "LiveOutput.h"

#include <algorithm>
#include <thread>

namespace mci {

LiveOutput::LiveOutput(OutputBackend& backend, StreamBuffer& stream, const std::string& streamName)
    : stream_(stream),
      channels_(stream.format.channels),
      lowWaterFrames_(std::max(1, stream.format.sampleRate / 10)),
      fades_(stream.format),
      timeline_(fileFrameOfRing()),
      output_(backend.open(stream.format, streamName, *this))
{
}

LiveOutput::~LiveOutput()
{
    // The position is read and the ring rewound while the output still exists; output_ closes only
    // after this body.
    Held held(*output_);
    const auto position = heardPositionHeld();
    stream_.ring.rewindTo(ringPositionOf(position));
    stream_.playedFrames.store(position);
}

void LiveOutput::setAudible(bool audible)
{
    // Stored before the rewrite, because the output may render anew within rewriteFrom and must
    // see the new value.
    audible_.store(audible);
    Held held(*output_);
    output_->rewriteFrom(cutAtEarliestRewrite());
}

bool LiveOutput::quiet() const
{
    Held held(*output_);
    return !rendering_ && !fades_.fadingOut() && output_->heardFrames() >= timeline_.quietFrom();
}

bool LiveOutput::waitUntilQuiet(Clock::time_point deadline) const
{
    for (;;) {
        // Stays zero while a fade-out has yet to be rendered, so the loop looks again shortly. The
        // sleep comes after the output is let go, or render could not go on.
        Clock::duration left{};
        {
            Held held(*output_);
            if (!rendering_ && !fades_.fadingOut()) {
                const auto frames = timeline_.quietFrom() - output_->heardFrames();
                if (frames <= 0)
                    return true;
                left = framesToTime(frames);
            }
        }
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // A frozen server hears nothing more: the deadline ends the wait.
        std::this_thread::sleep_for(std::clamp<Clock::duration>(left, std::chrono::milliseconds(1), deadline - now));
    }
}

LiveOutput::Clock::duration LiveOutput::untilDrained() const
{
    Held held(*output_);
    if (endOutput_ < 0)
        return Clock::duration::max();
    return framesToTime(std::max<std::int64_t>(0, endOutput_ - output_->heardFrames()));
}

std::int64_t LiveOutput::heardPosition() const
{
    Held held(*output_);
    return heardPositionHeld();
}

std::int64_t LiveOutput::heardPositionHeld() const
{
    const auto heard = output_->heardFrames();
    // Not heard the stream's new place yet: it is on its way.
    if (heard < ringStartOutput_)
        return stream_.ringStartFrame.load();
    return timeline_.fileFrameAt(heard);
}

std::size_t LiveOutput::render(std::span<float> room)
{
    const auto channels = static_cast<std::size_t>(channels_);
    releaseHeard();
    // A pending seek counts as not audible: the old place fades out, and nothing more is taken
    // from the ring until the flag clears.
    const bool wanted = audible_.load() && !stream_.seekPending.load();
    if (rendering_ && !wanted)
        beginFadeOut();
    auto written = fades_.renderFadeOut(room);
    auto outputFrame = output_->renderedFrames() + static_cast<std::int64_t>(written / channels);
    if (!rendering_ && wanted && !fades_.fadingOut())
        beginFadeIn(outputFrame);
    if (rendering_)
        return written + renderStream(room.subspan(written), outputFrame);
    // What a rewrite replaced is still in the server: silence over it.
    const auto silence = std::min<std::size_t>(room.size() - written,
                                               static_cast<std::size_t>(std::max<std::int64_t>(0, silenceUntil_ - outputFrame)) * channels);
    std::fill_n(room.begin() + static_cast<std::ptrdiff_t>(written), silence, 0.0f);
    return written + silence;
}

std::size_t LiveOutput::renderStream(std::span<float> room, std::int64_t outputFrame)
{
    const auto channels = static_cast<std::size_t>(channels_);
    auto& ring = stream_.ring;
    const auto got = ring.read(room);
    fades_.applyFadeIn(room.first(got));
    timeline_.extendRun(static_cast<std::int64_t>(got / channels));
    outputFrame += static_cast<std::int64_t>(got / channels);
    if (ring.readable() <= stream_.refillMark && !stream_.refillRequested.exchange(true))
        stream_.feeder.post();
    if (got == room.size())
        return got;
    // The ring is checked again, as frames may have arrived since the read. The end is noted, and
    // the feeder posted, once until a cut clears it.
    if (stream_.endOfStream.load() && ring.readable() == 0) {
        if (endOutput_ < 0) {
            endOutput_ = outputFrame;
            stream_.feeder.post();
        }
        return got;  // the server plays out what it holds
    }
    // The feeder is late (a slow file): silence keeps the server from running dry, and the stream goes on
    // after it as a run of its own.
    const auto held = outputFrame - output_->heardFrames();
    if (held >= lowWaterFrames_)
        return got;
    // At 48000 Hz the low water is 4800 frames: with 1000 held, at most 3800 frames of silence are
    // added.
    const auto padding = std::min((room.size() - got) / channels, static_cast<std::size_t>(lowWaterFrames_ - held));
    std::fill_n(room.begin() + static_cast<std::ptrdiff_t>(got), padding * channels, 0.0f);
    timeline_.beginRun(outputFrame + static_cast<std::int64_t>(padding), fileFrameOfRing(), false);
    return got + padding * channels;
}

void LiveOutput::outputLost()
{
    if (!lost_.exchange(true))
        stream_.feeder.post();
}

// Fades out of the frames where the stream leaves off, read without taking them: they play again, fading in,
// when the output sounds again from the same place.
void LiveOutput::beginFadeOut()
{
    // The fade keeps its own copy of the frames, so jump can reset the ring right after this.
    timeline_.endRun(static_cast<std::int64_t>(fades_.fadeOutFrom(stream_.ring)));
    rendering_ = false;
}

void LiveOutput::beginFadeIn(std::int64_t outputFrame)
{
    const auto fileFrame = fileFrameOfRing();
    const bool fade = fileFrame > 0;  // a file's own start needs no fade
    if (fade)
        fades_.fadeInNext();
    timeline_.beginRun(outputFrame, fileFrame, fade);
    rendering_ = true;
}

std::int64_t LiveOutput::cutAtEarliestRewrite()
{
    const auto rendered = output_->renderedFrames();
    // Nothing before ringStartOutput_ can be rendered again, as the ring no longer holds it. With
    // the earliest rewrite at 1000, the ring's start at 1200 and 5000 rendered, the cut is asked
    // for at 1200.
    const auto place = timeline_.cutAt(std::min(std::max(output_->earliestRewrite(), ringStartOutput_), rendered));
    const auto from = std::min(place.outputFrame, rendered);
    silenceUntil_ = std::max(silenceUntil_, rendered);
    stream_.ring.rewindTo(ringPositionOf(place.fileFrame));
    if (place.run) {
        rendering_ = true;
        fades_.cancelFadeOut();
        // A cut 100 frames into a faded-in run takes the fade up at 100; for other runs the huge
        // value is clamped to the ramp's length, which means no fade.
        fades_.fadeInNext(place.run->fadedIn ? static_cast<std::size_t>(from - place.run->outputStart)
                                             : std::size_t(-1));
    } else {
        rendering_ = false;
        if (from >= timeline_.quietFrom())
            fades_.cancelFadeOut();  // else the fade-out goes on where it is
    }
    if (endOutput_ >= from)
        endOutput_ = -1;  // the end will be rendered again
    return from;
}

void LiveOutput::releaseHeard()
{
    const auto heard = output_->heardFrames();
    // Before ringStartOutput_ the heard frames belong to the old place and have no position in
    // this ring.
    if (heard >= ringStartOutput_)
        stream_.ring.release(ringPositionOf(timeline_.fileFrameAt(heard)));
}

std::int64_t LiveOutput::fileFrameOfRing() const
{
    // Ring positions count samples: start 48000 and read position 960 in stereo give frame 48480.
    return stream_.ringStartFrame.load() + static_cast<std::int64_t>(stream_.ring.readPosition()) / channels_;
}

std::size_t LiveOutput::ringPositionOf(std::int64_t fileFrame) const
{
    // The reverse: frame 48480 gives 960 again, and a frame before the ring's start gives 0.
    return static_cast<std::size_t>(std::max<std::int64_t>(0, fileFrame - stream_.ringStartFrame.load()) * channels_);
}

LiveOutput::Clock::duration LiveOutput::framesToTime(std::int64_t frames) const
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(frames) / stream_.format.sampleRate));
}

}  // namespace mci
