#pragma once

#include "mci/DeviceError.h"

#include <stdexcept>
#include <string>

// The media bar's failure. what() is UTF-8 text for the error box.
class EMCIDeviceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    static EMCIDeviceError notOpen() { return EMCIDeviceError("No MCI device open"); }

    // The device's own text for what went wrong, or a generic one when it gave none.
    static EMCIDeviceError fromDevice(const std::exception& failure)
    {
        const auto* deviceError = dynamic_cast<const mci::DeviceError*>(&failure);
        if (deviceError && *deviceError->what() != '\0')
            return EMCIDeviceError(deviceError->what());
        return EMCIDeviceError("Unknown error code");
    }
};
