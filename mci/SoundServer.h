#pragma once

#include "AudioOutput.h"

#include <memory>

namespace mci {

// The desktop's sound server, as outputs to play through: PipeWire's own where the PulseAudio server that
// answers is PipeWire's service (it costs the daemon half as much), PulseAudio otherwise. A PipeWire daemon
// that runs beside PulseAudio (for screen sharing, say) is never played through. Takes the connection made in
// advance where there is one, waiting for it if it is still being made; connects afresh where there is none, or
// where it had failed before this call. Throws OutputUnavailable; waits, bounded, on the servers: the feeder
// thread's call.
std::shared_ptr<OutputBackend> connectToSoundServer();

// Starts connecting on a thread of its own, once, so that the first open finds the connection made.
void connectToSoundServerInAdvance();

}  // namespace mci
