#pragma once

#include "ErrorText.h"

#include <stdexcept>
#include <string>

namespace mci {

// The one failure type of the media device. Its text is for the user: short, in Russian,
// naming the file and what is wrong with it.
class DeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No audio output could be opened: no sound server, or none that answers.
class OutputUnavailable : public DeviceError {
public:
    using DeviceError::DeviceError;
};

// The sound server did not answer within `seconds`: it may be frozen, or busy restarting.
class SoundServerSilent : public OutputUnavailable {
public:
    explicit SoundServerSilent(int seconds)
        : OutputUnavailable(ErrorText::noAudioOutput(ErrorText::soundServerSilent(seconds)))
    {
    }
};

}  // namespace mci
