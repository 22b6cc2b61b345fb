#pragma once

#include <string>

namespace mci {

// What a file says of itself, from its ID3 tag or its container's strings; empty where it says nothing.
struct Tags {
    std::string title;
    std::string artist;
    std::string album;
};

}  // namespace mci
