#include "SndfileDecoder.h"

#include "DeviceError.h"
#include "ErrorText.h"
#include "MpegStreamFrames.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace mci {
namespace {

bool holds(SndfileDecoder::Container container, int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    switch (container) {
    case SndfileDecoder::Container::Wav:
        return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    case SndfileDecoder::Container::Flac:
        return major == SF_FORMAT_FLAC;
    case SndfileDecoder::Container::Ogg:
        return major == SF_FORMAT_OGG;
    case SndfileDecoder::Container::Aiff:
        return major == SF_FORMAT_AIFF;
    }
    return false;
}

// libsndfile's own texts mislead (an empty file is "not a regular file (possibly a pipe?)"), and most of its
// codes are finer kinds of a malformed file.
std::string openFailureText(int code, const std::string& path)
{
    switch (code) {
    case SF_ERR_UNSUPPORTED_ENCODING:
        return ErrorText::unsupportedType(path);
    case SF_ERR_SYSTEM:
        return ErrorText::unreadable(path, EIO);
    default:
        return ErrorText::damaged(path);
    }
}

bool isMpeg(int format)
{
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_MPEG_LAYER_I || subtype == SF_FORMAT_MPEG_LAYER_II ||
           subtype == SF_FORMAT_MPEG_LAYER_III;
}

}  // namespace

void SndfileDecoder::FileCloser::operator()(sf_private_tag* file) const noexcept { sf_close(file); }

SndfileDecoder::SndfileDecoder(int fd, std::string filePath, Container container)
    : Decoder(std::move(filePath)), fd_(fd)
{
    SF_INFO info{};
    file_.reset(sf_open_fd(fd_.get(), SFM_READ, &info, SF_FALSE));
    if (!file_)
        throw DeviceError(openFailureText(sf_error(nullptr), path()));
    if (!holds(container, info.format) || info.frames < 0)
        throw DeviceError(ErrorText::damaged(path()));
    format_ = {info.samplerate, info.channels};
    // Before anything is sized from the header.
    if (!isPlayable(format_))
        throw DeviceError(ErrorText::unsupportedType(path()));
    // A sound header with no audio behind it (libsndfile counts only the frames the file holds).
    if (info.frames == 0)
        throw DeviceError(ErrorText::empty(path()));
    formatCode_ = info.format;
    headerFrames_ = info.frames;
    const auto text = [this](int type) {
        const char* value = sf_get_string(file_.get(), type);
        return value ? std::string(value) : std::string();
    };
    tags_ = {text(SF_STR_TITLE), text(SF_STR_ARTIST), text(SF_STR_ALBUM)};
    setLength(info.frames);
    // For MPEG audio in a WAV, libsndfile takes libmpg123's length unscanned: without a LAME tag that is the
    // file's size over the first frame's, hundreds of frames off. It never reads past it, though. (Where a tagged
    // stream is cut off, it trims the encoder's delay that the scan cannot: reading finds that end.)
    if (isMpeg(info.format)) {
        if (const auto frames = mpegStreamFrames(fd_.get()); frames && *frames < info.frames)
            setLength(*frames);
    }
    // libsndfile reads GSM 6.10 only from its start.
    seekable_ = info.seekable;
    // libsndfile 1.2's Vorbis seek is exact from the start (bar the last few packets of a long stream), but a
    // seek from where reading left off often lands off by up to a block: it must start over.
    rewindBeforeSeek_ = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;

    // A header can be sound while the audio behind it cannot be decoded: find out now, not while playing.
    constexpr std::size_t probeFrames = 1024;
    std::vector<float> probe(probeFrames * info.channels);
    if (read(probe.data(), probeFrames) == 0)
        throw DeviceError(ErrorText::damaged(path()));
    // libsndfile's SF_COUNT_MAX means "length not known": a FLAC stream encoded to a pipe, an Ogg stream whose
    // last page is damaged. Decoding it once finds the length that playback will reach.
    if (info.frames == SF_COUNT_MAX) {
        seek(0);
        std::int64_t counted = 0;
        for (sf_count_t got; (got = sf_readf_float(file_.get(), probe.data(), probeFrames)) > 0;)
            counted += got;
        setLength(counted);
    }
    seek(0);
}

std::size_t SndfileDecoder::readFrames(float* interleaved, std::size_t frames)
{
    if (!file_)
        return 0;
    const sf_count_t got = sf_readf_float(file_.get(), interleaved, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void SndfileDecoder::seekTo(std::int64_t frame)
{
    if (!seekable_) {
        reopen();
        return;
    }
    if (rewindBeforeSeek_ && frame != 0 && sf_seek(file_.get(), 0, SEEK_SET) < 0)
        throw DeviceError(ErrorText::damaged(path()));
    if (sf_seek(file_.get(), frame, SEEK_SET) < 0)
        throw DeviceError(ErrorText::damaged(path()));
}

// Through the descriptor opened at first, so it is the same file even where it was renamed or deleted since.
void SndfileDecoder::reopen()
{
    file_.reset();
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0)
        throw DeviceError(ErrorText::unreadable(path(), errno));
    SF_INFO info{};
    file_.reset(sf_open_fd(fd_.get(), SFM_READ, &info, SF_FALSE));
    // It may have been rewritten in place meanwhile.
    if (!file_ || info.format != formatCode_ || info.samplerate != format_.sampleRate ||
        info.channels != format_.channels || info.frames != headerFrames_) {
        file_.reset();
        throw DeviceError(ErrorText::damaged(path()));
    }
}

}  // namespace mci
