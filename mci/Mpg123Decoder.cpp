#include "Mpg123Decoder.h"

#include "DeviceError.h"
#include "ErrorText.h"
#include "Mp3InfoTag.h"

#include <mpg123.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace mci {

void Mpg123Decoder::HandleDeleter::operator()(mpg123_handle_struct* handle) const noexcept { mpg123_delete(handle); }

Mpg123Decoder::Mpg123Decoder(int fd, std::string filePath, std::int64_t fileBytes)
    : Decoder(std::move(filePath)), fd_(fd)
{
    handle_.reset(mpg123_new(nullptr, nullptr));
    if (!handle_)
        throw DeviceError(ErrorText::unreadable(path(), ENOMEM));
    mpg123_handle* h = handle_.get();

    // No Frankenstein streams: the format found at open holds to the end, and an Info tag's frame count is final.
    mpg123_param2(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN, 0.0);
    // Float at the stream's own rate and channel count: the sound server converts for its sink, far better
    // than libmpg123's own resampler.
    mpg123_format_none(h);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    if (mpg123_open_fd(h, fd_.get()) != MPG123_OK)
        throw DeviceError(ErrorText::unreadable(path(), EIO));

    // Finding the format needs a valid frame followed by a consistent next header: text, random bytes and
    // other formats fail here.
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || channels < 1)
        failDamaged();
    format_ = {static_cast<int>(rate), channels};
    if (!isPlayable(format_))
        throw DeviceError(ErrorText::unsupportedType(path()));

    // A Xing or Info tag gives the exact length at once; it is believed only where the file holds all the bytes
    // the tag records, which a truncated file does not. Otherwise the whole file is read for the length: without
    // the scan a VBR file with no tag reports its length from the first frame's bitrate.
    const auto tagStreamEnd = infoTagStreamEnd(fd_.get());
    const bool tagCoversFile = tagStreamEnd && *tagStreamEnd <= fileBytes;
    if (!tagCoversFile && mpg123_scan(h) != MPG123_OK)
        failDamaged();
    const off_t length = mpg123_length(h);
    if (length <= 0)
        failDamaged();
    setLength(length);

    constexpr std::size_t longestMpegFrame = 1152;  // samples: at least one whole frame is decoded here
    std::vector<float> firstFrame(longestMpegFrame * channels);
    if (read(firstFrame.data(), longestMpegFrame) == 0)
        failDamaged();
    seek(0);
}

std::size_t Mpg123Decoder::readFrames(float* interleaved, std::size_t frames)
{
    const std::size_t frameBytes = sizeof(float) * format_.channels;
    std::size_t filled = 0;
    while (filled < frames && !ended_) {
        std::size_t bytes = 0;
        const int result = mpg123_read(handle_.get(), interleaved + filled * format_.channels,
                                       (frames - filled) * frameBytes, &bytes);
        filled += bytes / frameBytes;
        if (result != MPG123_OK)
            ended_ = true;  // MPG123_DONE, or the error where a damaged stream breaks off
    }
    return filled;
}

void Mpg123Decoder::seekTo(std::int64_t frame)
{
    if (mpg123_seek(handle_.get(), static_cast<off_t>(frame), SEEK_SET) < 0)
        failDamaged();
    ended_ = false;
}

void Mpg123Decoder::failDamaged() const { throw DeviceError(ErrorText::damaged(path())); }

}  // namespace mci
