#pragma once

#include "mci/AudioOutput.h"
#include "mci/FileOutput.h"

#include <memory>

namespace bench {

// The soaks need no sound server: they play into /dev/null, paced as a server's stream would be but at 200
// times real time (an hour in 18 s).
inline mci::OutputBackendFactory nullOutputs()
{
    return [] { return std::make_shared<mci::FileBackend>("", mci::FileBackend::Pace{.timesRealTime = 200}); };
}

}  // namespace bench
