#pragma once

#include "AudioOutput.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mci {

// Outputs that write what the listener would hear to files, sample for sample, one file per output: for tests
// that check the device's output exactly, where no sound server is needed. Each output plays like a sound
// server's stream: it holds a buffer of rendered frames and passes them on to its file at a pace, in real time
// or a multiple of it, and a rewrite replaces what it still holds.
class FileBackend : public OutputBackend {
public:
    struct Pace {
        int timesRealTime = 50;
        int bufferMilliseconds = 500;  // what it holds, as a sound server's stream does
    };

    // Writes output-1.raw, output-2.raw, … into `folder`; an open fails where the folder takes no file. With no
    // folder, every output writes to /dev/null: a null output, paced as the others.
    explicit FileBackend(std::string folder, Pace pace);

    std::unique_ptr<AudioOutput> open(AudioFormat format, const std::string& mediaName, OutputSource& source) override;

    // The files of the outputs opened so far, in the order they opened.
    std::vector<std::string> files() const;
    // Outputs opened from now on write into `folder`, at `pace`.
    void setFolder(std::string folder);
    void setPace(Pace pace);

private:
    mutable std::mutex mutex_;
    Pace pace_;
    std::string folder_;
    std::vector<std::string> files_;
};

}  // namespace mci
