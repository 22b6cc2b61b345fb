// The audio module's one entry point; every other symbol of the device stays inside the module.
#include "AudioModule.h"
#include "MediaDevice.h"

extern "C" __attribute__((visibility("default"))) mci::MediaDevice* tembrolo_make_device()
{
    return mci::makeMediaDevice().release();
}
