#include "DecoderDrive.h"

#include "MemoryFile.h"
#include "TailBytes.h"
#include "mci/DeviceError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {
namespace {

// The playback session reads at most this many frames at a time.
constexpr std::size_t kLargestBlock = 4096;
// A tiny FLAC or WAV file can claim hours of audio; beyond this much, reading on finds nothing new.
constexpr std::int64_t kMostFramesRead = std::int64_t{1} << 22;
constexpr int kMostSeeks = 8;

void require(bool condition, const char* broken)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz harness: the decoder broke its contract: %s\n", broken);
        std::abort();
    }
}

std::size_t blockSize(TailBytes& tail)
{
    const unsigned low = tail.byte();  // one statement each: the same order under every compiler
    const unsigned value = low | tail.byte() << 8u;
    switch (value % 4) {
    case 0:
        return 1 + (value >> 2) % 16;
    case 1:
        return 1 + (value >> 2) % 1024;
    default:
        return 1 + (value >> 2) % kLargestBlock;
    }
}

std::int64_t seekTarget(TailBytes& tail, std::int64_t length)
{
    const std::uint32_t value = tail.u32();
    switch (value % 8) {
    case 0:
        return 0;
    case 1:
        return length;
    case 2:
        return length - 1;
    default:
        return static_cast<std::int64_t>((value >> 3) % (static_cast<std::uint64_t>(length) + 1));
    }
}

class Reader {
public:
    Reader(mci::Decoder& decoder, TailBytes& tail)
        : decoder_(decoder), tail_(tail), channels_(static_cast<std::size_t>(decoder.format().channels)),
          length_(decoder.lengthFrames())
    {
    }

    // Reads one block of a size from the tail into a buffer of exactly that size; false at the end.
    bool readBlock()
    {
        const std::size_t frames = blockSize(tail_);
        std::vector<float> block(frames * channels_);
        const std::size_t got = decoder_.read(block.data(), frames);
        require(got <= frames, "read more frames than asked for");
        position_ += static_cast<std::int64_t>(got);
        require(position_ <= length_, "read past lengthFrames()");
        if (got < frames && positionKnown_)
            require(decoder_.lengthFrames() == position_, "lengthFrames() is not where reading ended");
        return got == frames;
    }

    void readToEnd()
    {
        while (position_ < kMostFramesRead && readBlock()) {
        }
    }

    // False where the decoder refused the seek.
    bool seek(std::int64_t frame)
    {
        try {
            const std::int64_t end = decoder_.lengthFrames();  // it may have shrunk when reading found the end
            decoder_.seek(frame);
            position_ = std::min(frame, end);
            positionKnown_ = true;
            return true;
        } catch (const mci::DeviceError&) {
            position_ = 0;  // unknown after a failed seek; the reads after it must still be safe
            positionKnown_ = false;
            return false;
        }
    }

private:
    mci::Decoder& decoder_;
    TailBytes& tail_;
    const std::size_t channels_;
    const std::int64_t length_;
    std::int64_t position_ = 0;
    bool positionKnown_ = true;
};

void exercise(mci::Decoder& decoder, TailBytes& tail)
{
    const mci::AudioFormat format = decoder.format();
    require(format.channels > 0 && format.sampleRate > 0, "opened with no channels or no rate");
    const std::int64_t length = decoder.lengthFrames();
    require(length > 0, "opened with no audio");

    Reader reader(decoder, tail);
    reader.readToEnd();
    const int seeks = 1 + tail.byte() % kMostSeeks;
    for (int i = 0; i < seeks; ++i) {
        const std::int64_t target = seekTarget(tail, length);
        // A stream that cannot seek goes back to its start, and nowhere else.
        if (!decoder.canSeek() && target != 0)
            require(!reader.seek(target), "moved to another frame than the first in a stream that cannot seek");
        else
            reader.seek(target);
        for (int blocks = 1 + tail.byte() % 3; blocks > 0 && reader.readBlock(); --blocks) {
        }
    }
}

}  // namespace

void driveDecoder(const std::function<std::unique_ptr<mci::Decoder>(int fd)>& open, const std::uint8_t* data,
                  std::size_t size)
{
    const int fd = memoryFileWith(data, size);
    {
        std::unique_ptr<mci::Decoder> decoder;
        try {
            decoder = open(fd);
        } catch (const mci::DeviceError&) {
            requireClosed(fd, "a decoder that refused the file");
            return;
        }
        TailBytes tail(data, size);
        exercise(*decoder, tail);
    }
    requireClosed(fd, "a closed decoder");
}

}  // namespace fuzz
