#pragma once

#include "Decoder.h"
#include "OwnedFd.h"

#include <memory>
#include <string>

struct sf_private_tag;

namespace mci {

// WAV, FLAC, Ogg (Vorbis, Opus) and AIFF over libsndfile, with exact frame counts and seeks. A length that the
// header does not give is counted at open, by decoding the file once. A stream that libsndfile cannot seek in
// (GSM 6.10) is opened again from its start to go back there.
class SndfileDecoder final : public Decoder {
public:
    // The container the file's name promises. libsndfile recognises files by their content and would also
    // read, say, an MP3 named .wav (cutting a VBR one short): the content must match the name.
    enum class Container { Wav, Flac, Ogg, Aiff };

    // Takes ownership of `fd`, also when it throws. `path` only names the file in error texts.
    SndfileDecoder(int fd, std::string path, Container container);

    AudioFormat format() const override { return format_; }
    Tags tags() const override { return tags_; }
    bool canSeek() const override { return seekable_; }

private:
    struct FileCloser {
        void operator()(sf_private_tag* file) const noexcept;
    };

    std::size_t readFrames(float* interleaved, std::size_t frames) override;
    void seekTo(std::int64_t frame) override;
    void reopen();

    OwnedFd fd_;  // libsndfile is told not to close it, so that the file can be opened again
    std::unique_ptr<sf_private_tag, FileCloser> file_;  // none only where opening it again failed
    AudioFormat format_;
    Tags tags_;  // as the file holds them: UTF-8 in FLAC and Ogg; a WAV's INFO chunk names no encoding
    // What the header said at open: opened again, the file must say the same.
    int formatCode_ = 0;
    std::int64_t headerFrames_ = 0;
    bool seekable_ = true;
    bool rewindBeforeSeek_ = false;
};

}  // namespace mci
