#pragma once

#include "DeviceError.h"
#include "ErrorText.h"

#include <new>
#include <string_view>
#include <system_error>

namespace mci {

// Runs `operation`; where memory or a thread runs out (a tight address-space or process limit), raises a
// DeviceError with the user's text instead of letting the program abort.
template <typename Operation>
auto translatingExhaustion(std::string_view path, Operation operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        throw DeviceError(ErrorText::outOfMemory(path));
    } catch (const std::system_error& failure) {
        throw DeviceError(ErrorText::noThread(path, failure.code().value()));
    }
}

}  // namespace mci
