// makeMediaDevice for whatever links the device itself: the tests, the tools, and the audio module.
#include "Device.h"
#include "SoundServer.h"

namespace mci {

std::unique_ptr<MediaDevice> makeMediaDevice() { return std::make_unique<Device>(); }

void prepareMediaDevices() { connectToSoundServerInAdvance(); }

}  // namespace mci
