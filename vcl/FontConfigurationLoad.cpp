#include "FontConfigurationLoad.h"

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <cstddef>
#include <sched.h>

namespace vcl {
namespace {

// Reading the configuration takes 64 to 96 KB of stack (it crashed with 64); the default of 8 MB would be address
// space that a process under a limit of it misses at start-up.
constexpr std::size_t readingStackBytes = 1024 * 1024;

void* readFontConfiguration(void*)
{
    FcInit();
    return nullptr;
}

}  // namespace

FontConfigurationLoad::FontConfigurationLoad()
{
    // Qt's first step is to take the user's locale, and fontconfig reads the locale as it parses numbers: taken
    // here, before the thread starts, Qt's taking it again changes nothing under the thread.
    std::setlocale(LC_ALL, "");
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    // The kernel starts a new thread on its creator's processor and may hand it that processor at once (measured:
    // one 4 ms tick taken from Qt's start). Kept off the UI thread's processor, the two run side by side.
    cpu_set_t processors;
    if (sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) > 1) {
        if (const int current = sched_getcpu(); current >= 0)
            CPU_CLR(current, &processors);
        pthread_attr_setaffinity_np(&attributes, sizeof processors, &processors);
    }
    pthread_attr_setstacksize(&attributes, readingStackBytes);
    started_ = pthread_create(&thread_, &attributes, readFontConfiguration, nullptr) == 0;
    pthread_attr_destroy(&attributes);
}

FontConfigurationLoad::~FontConfigurationLoad()
{
    if (started_)
        pthread_join(thread_, nullptr);
}

}  // namespace vcl
