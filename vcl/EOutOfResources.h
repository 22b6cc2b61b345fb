#pragma once

#include <stdexcept>

// What the system gives a process ran short (descriptors, say) before a component could start. what() is UTF-8
// text for the error box.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
