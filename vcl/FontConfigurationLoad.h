#pragma once

#include <pthread.h>

namespace vcl {

// Fontconfig reads the system's font configuration (milliseconds of XML) the first time anyone asks it for a
// font. It needs no display, so this reads it on a thread of its own while Qt connects to the display; whoever
// asks first, fontconfig makes one configuration for the process. Destroying the load waits for it: do that before
// Qt's first font. Where no thread can be started, Qt reads the configuration itself, as it would anyway.
class FontConfigurationLoad {
public:
    FontConfigurationLoad();
    ~FontConfigurationLoad();
    FontConfigurationLoad(const FontConfigurationLoad&) = delete;
    FontConfigurationLoad& operator=(const FontConfigurationLoad&) = delete;

private:
    pthread_t thread_{};
    bool started_ = false;
};

}  // namespace vcl
