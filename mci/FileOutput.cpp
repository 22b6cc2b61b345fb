#include "FileOutput.h"

#include "DeviceError.h"
#include "ErrorText.h"
#include "Wakeup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace mci {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds tick{10};

class FileOutput final : public AudioOutput {
public:
    FileOutput(AudioFormat format, std::FILE* file, FileBackend::Pace pace, OutputSource& source)
        : AudioOutput(format),
          channels_(static_cast<std::size_t>(format.channels)),
          bufferFrames_(std::max<std::int64_t>(1, std::int64_t(format.sampleRate) * pace.bufferMilliseconds / 1000)),
          framesPerTick_(std::max<std::int64_t>(
              1, std::int64_t(format.sampleRate) * pace.timesRealTime * tick.count() / 1000)),
          file_(file),
          source_(source),
          buffer_(static_cast<std::size_t>(bufferFrames_) * 2 * channels_)
    {
    }

    ~FileOutput() override
    {
        if (thread_.joinable()) {
            quit_.store(true);
            wakeup_.post();
            thread_.join();
        }
        std::fclose(file_);
    }

    void start() override { thread_ = std::thread([this] { run(); }); }
    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }
    std::int64_t renderedFrames() const override { return rendered_; }
    std::int64_t heardFrames() const override { return heard_; }
    // The file takes frames only between ticks, with the output held: nothing held is ever half heard.
    std::int64_t earliestRewrite() const override { return heard_; }

    void rewriteFrom(std::int64_t frame) override
    {
        end_ = begin_ + static_cast<std::size_t>(frame - heard_) * channels_;
        rendered_ = frame;
        topUp();
    }

private:
    std::int64_t heldFrames() const { return static_cast<std::int64_t>((end_ - begin_) / channels_); }

    // Held: renders until the buffer is full or the source has nothing more.
    void topUp()
    {
        while (heldFrames() < bufferFrames_) {
            const auto wanted = static_cast<std::size_t>(bufferFrames_ - heldFrames()) * channels_;
            if (buffer_.size() - end_ < wanted) {  // what is held moves to the front, once a buffer's worth
                std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                          buffer_.begin() + static_cast<std::ptrdiff_t>(end_), buffer_.begin());
                end_ -= begin_;
                begin_ = 0;
            }
            const auto got = source_.render(std::span(buffer_).subspan(end_, wanted));
            end_ += got;
            rendered_ += static_cast<std::int64_t>(got / channels_);
            if (got == 0)
                return;
        }
    }

    // Held: the file takes `frames` of what is held.
    void play(std::int64_t frames)
    {
        const auto samples = static_cast<std::size_t>(frames) * channels_;
        if (std::fwrite(buffer_.data() + begin_, sizeof(float), samples, file_) != samples && !lost_) {
            lost_ = true;
            source_.outputLost();
        }
        std::fflush(file_);
        begin_ += samples;
        heard_ += frames;
    }

    void run()
    {
        auto next = Clock::now();
        while (!quit_.load()) {
            {
                std::lock_guard lock(mutex_);
                for (auto budget = framesPerTick_; budget > 0;) {
                    topUp();
                    const auto frames = std::min(budget, heldFrames());
                    if (frames == 0)
                        break;
                    play(frames);
                    budget -= frames;
                }
            }
            next += tick;
            wakeup_.waitUntil(next);
        }
    }

    const std::size_t channels_;
    const std::int64_t bufferFrames_;
    const std::int64_t framesPerTick_;
    std::FILE* const file_;
    OutputSource& source_;
    Wakeup wakeup_;
    std::atomic<bool> quit_{false};

    // Under mutex_.
    std::mutex mutex_;
    std::vector<float> buffer_;  // what it holds is [begin_, end_)
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::int64_t heard_ = 0;
    std::int64_t rendered_ = 0;
    bool lost_ = false;

    std::thread thread_;
};

}  // namespace

FileBackend::FileBackend(std::string folder, Pace pace) : pace_(pace), folder_(std::move(folder)) {}

void FileBackend::setPace(Pace pace)
{
    std::lock_guard lock(mutex_);
    pace_ = pace;
}

std::unique_ptr<AudioOutput> FileBackend::open(AudioFormat format, const std::string&, OutputSource& source)
{
    std::lock_guard lock(mutex_);
    const auto path =
        folder_.empty() ? std::string("/dev/null") : folder_ + "/output-" + std::to_string(files_.size() + 1) + ".raw";
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (!file)
        throw OutputUnavailable(ErrorText::noAudioOutput(path + ": " + std::strerror(errno)));
    files_.push_back(path);
    return std::make_unique<FileOutput>(format, file, pace_, source);
}

std::vector<std::string> FileBackend::files() const
{
    std::lock_guard lock(mutex_);
    return files_;
}

void FileBackend::setFolder(std::string folder)
{
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
}

}  // namespace mci
