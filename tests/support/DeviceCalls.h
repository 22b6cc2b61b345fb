#pragma once
// Calls on the media device as the device tests make them: timed, and with a failure's text caught.

#include "mci/Device.h"
#include "mci/DeviceError.h"

#include <QString>

#include <chrono>
#include <functional>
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

}  // namespace tembrolo::test
