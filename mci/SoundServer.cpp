#include "SoundServer.h"

#include "DeviceError.h"
#include "PipeWireOutput.h"
#include "PulseOutput.h"

namespace mci {

std::shared_ptr<OutputBackend> connectToSoundServer()
{
    auto pulse = PulseBackend::connect();
    if (!pulse->servedByPipeWire())
        return pulse;
    try {
        return PipeWireBackend::connect();
    } catch (const OutputUnavailable&) {
        return pulse;  // its PulseAudio service plays as well, only at a higher cost
    }
}

}  // namespace mci
