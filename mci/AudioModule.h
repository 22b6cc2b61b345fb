#pragma once

// What the audio module (the device with its decoders, outputs and libraries, loaded by the program once its
// window is up) exports: one function, by this name, that makes a device the caller owns.
namespace mci {
class MediaDevice;
}

#define TEMBROLO_MAKE_DEVICE_SYMBOL "tembrolo_make_device"
using MakeDeviceFunction = mci::MediaDevice* (*)();
