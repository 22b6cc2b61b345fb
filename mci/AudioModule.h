#pragma once

// What the audio module (the device with its decoders, outputs and libraries, loaded by the program once its
// window is up) exports: a function, by this name, that makes a device the caller owns, and one that makes ready
// in the background what its devices play through (returning at once).
namespace mci {
class MediaDevice;
}

#define TEMBROLO_MAKE_DEVICE_SYMBOL "tembrolo_make_device"
using MakeDeviceFunction = mci::MediaDevice* (*)();
#define TEMBROLO_PREPARE_DEVICES_SYMBOL "tembrolo_prepare_devices"
using PrepareDevicesFunction = void (*)();
