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
    readTags();
    seek(0);
}

// ID3v2 where the file has it (libmpg123 gives its text in UTF-8), else ID3v1's Latin-1 fields.
void Mpg123Decoder::readTags()
{
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (!(mpg123_meta_check(handle_.get()) & MPG123_ID3) || mpg123_id3(handle_.get(), &v1, &v2) != MPG123_OK)
        return;
    const auto text = [](const mpg123_string* field) {
        return field && field->fill > 1 ? std::string(field->p, field->fill - 1) : std::string();
    };
    const auto latin1 = [](const char* field, std::size_t size) {
        std::string utf8;
        for (std::size_t i = 0; i < size && field[i]; ++i) {
            const auto c = static_cast<unsigned char>(field[i]);
            if (c < 0x80) {
                utf8 += char(c);
            } else {
                utf8 += char(0xC0 | (c >> 6));
                utf8 += char(0x80 | (c & 0x3F));
            }
        }
        while (!utf8.empty() && utf8.back() == ' ')
            utf8.pop_back();  // ID3v1 pads with spaces
        return utf8;
    };
    if (v2)
        tags_ = {text(v2->title), text(v2->artist), text(v2->album)};
    if (v1) {
        if (tags_.title.empty())
            tags_.title = latin1(v1->title, sizeof v1->title);
        if (tags_.artist.empty())
            tags_.artist = latin1(v1->artist, sizeof v1->artist);
        if (tags_.album.empty())
            tags_.album = latin1(v1->album, sizeof v1->album);
    }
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
