#pragma once
// Calls on the media device as the device tests make them: timed, with a failure's text caught, and how each
// play ended.

#include "mci/Device.h"
#include "mci/DeviceError.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace tembrolo::test {

// How long `call` took.
inline std::chrono::milliseconds timed(const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// The device's text where opening `path` fails; empty where it opens.
inline QString openFailure(mci::Device& device, const std::string& path)
{
    try {
        device.open(path);
    } catch (const mci::DeviceError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// How the device's plays ended, in turn: completed (an empty text), or stopped with the failure handler's text.
class Endings {
public:
    explicit Endings(mci::Device& device)
    {
        device.setCompletionHandler([this] { add(QString()); });
        device.setFailureHandler([this](const std::string& text) { add(QString::fromStdString(text)); });
    }
    // The next ending; none where none came within `limit`.
    std::optional<QString> next(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, limit, [this] { return !endings_.empty(); }))
            return std::nullopt;
        auto ending = endings_.front();
        endings_.pop_front();
        return ending;
    }
    bool noneWaiting()
    {
        std::lock_guard lock(mutex_);
        return endings_.empty();
    }

private:
    void add(const QString& ending)
    {
        std::lock_guard lock(mutex_);
        endings_.push_back(ending);
        arrived_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<QString> endings_;
};

}  // namespace tembrolo::test
