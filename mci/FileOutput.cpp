/*
 * Plays outputs into files at a set pace. The backend opens a numbered file and hands it to an
 * output, whose thread fills a queue from the source at each tick and moves a tick's worth of
 * frames from it into the file. That thread and the callers share the queue, so callers take the
 * output's mutex through lock() and unlock() around a rewrite.
 */
#include "FileOutput.h"

#include "DeviceError.h"
#include "ErrorCodeText.h"
#include "ErrorText.h"
#include "RenderedQueue.h"
#include "Wakeup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace mci {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds tick{10};

class FileOutput final : public AudioOutput {
public:
    // At 44100 Hz and 50 times real time a tick takes 44100 * 50 * 10 / 1000 = 22050 frames. The
    // minimum of 1 matters: a budget of 0 would never move a frame.
    FileOutput(AudioFormat format, std::FILE* file, FileBackend::Pace pace, OutputSource& source)
        : AudioOutput(format),
          framesPerTick_(std::max<std::int64_t>(
              1, std::int64_t(format.sampleRate) * pace.timesRealTime * tick.count() / 1000)),
          file_(file),
          source_(source),
          held_(static_cast<std::size_t>(format.channels),
                std::max<std::int64_t>(1, std::int64_t(format.sampleRate) * pace.bufferMilliseconds / 1000))
    {
    }

    // An output never started has no thread to join. The join precedes fclose because the thread
    // writes to the file until it ends.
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
    std::int64_t renderedFrames() const override { return held_.rendered(); }
    // What the file has taken is what was heard.
    std::int64_t heardFrames() const override { return held_.passedOn(); }
    // The file takes frames only between ticks, with the output held: nothing held is ever half heard.
    std::int64_t earliestRewrite() const override { return held_.passedOn(); }

    // Held by the caller: the mutex is not recursive, so locking it again here would deadlock.
    void rewriteFrom(std::int64_t frame) override
    {
        held_.rewriteFrom(frame);
        held_.topUp(source_);
    }

private:
    // Held: the file takes `frames` of what is held.
    void play(std::int64_t frames)
    {
        const auto samples = held_.front(frames);
        // A failing file is reported once; its frames are popped all the same, so the pace holds.
        if (std::fwrite(samples.data(), sizeof(float), samples.size(), file_) != samples.size() && !lost_) {
            lost_ = true;
            source_.outputLost();
        }
        std::fflush(file_);
        held_.pop(frames);
    }

    void run()
    {
        auto next = Clock::now();
        while (!quit_.load()) {
            {
                std::lock_guard lock(mutex_);
                for (auto budget = framesPerTick_; budget > 0;) {
                    held_.topUp(source_);
                    const auto frames = std::min(budget, held_.frames());
                    // The source gave nothing: without the break this would spin with the mutex
                    // held. The unused budget is dropped.
                    if (frames == 0)
                        break;
                    play(frames);
                    budget -= frames;
                }
            }
            // Counted from the last deadline, not from now, so one late tick does not slow the
            // overall pace.
            next += tick;
            wakeup_.waitUntil(next);
        }
    }

    const std::int64_t framesPerTick_;
    std::FILE* const file_;
    OutputSource& source_;
    Wakeup wakeup_;
    std::atomic<bool> quit_{false};

    // Under mutex_.
    std::mutex mutex_;
    RenderedQueue held_;  // what it holds, as a server's stream holds it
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
    // Numbers count outputs, not files in the folder: after two opens, a new folder starts at
    // output-3.raw. The lock lasts past push_back, so two opens cannot take the same number.
    const auto path =
        folder_.empty() ? std::string("/dev/null") : folder_ + "/output-" + std::to_string(files_.size() + 1) + ".raw";
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (!file)
        throw OutputUnavailable(ErrorText::noAudioOutput(path + ": " + ErrorText::systemError(errno)));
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
