// The audio module's two entry points; every other symbol of the device stays inside the module.
#include "AudioModule.h"
#include "MediaDevice.h"

extern "C" __attribute__((visibility("default"))) mci::MediaDevice* tembrolo_make_device()
{
    return mci::makeMediaDevice().release();
}

extern "C" __attribute__((visibility("default"))) void tembrolo_prepare_devices() { mci::prepareMediaDevices(); }
