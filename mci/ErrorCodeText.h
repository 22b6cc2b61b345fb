#pragma once

#include <string>
#include <string_view>

// The libraries' error codes as short Russian phrases, for the texts of ErrorText.h to end with. A code that has
// none keeps the library's own words: English the user can still look up is better than a vague Russian.
namespace mci::ErrorText {

// A C library error: errno, or PipeWire's negative result of the same. `libraryWords` are the library's own for
// it (a daemon's message); strerror's where none are given.
std::string systemError(int code);
std::string systemError(int code, std::string_view libraryWords);

// One of libpulse's codes (pa_context_errno); `libraryWords` are pa_strerror's.
std::string soundServerError(int code, std::string_view libraryWords);

}  // namespace mci::ErrorText
