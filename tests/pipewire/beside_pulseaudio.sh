#!/usr/bin/env bash
# Runs a client of libpulse against the PulseAudio server while the PipeWire lane's daemon answers on
# PIPEWIRE_REMOTE too, as on a PulseAudio desktop that runs PipeWire for screen sharing: beside_pulseaudio.sh
# COMMAND [ARG...]. The device must play through PulseAudio, whose sink the test records.
set -euo pipefail
[[ -n ${TEMBROLO_PIPEWIRE_REMOTE:-} && -n ${PULSE_SERVER:-} ]] ||
    { echo "FAIL: TEMBROLO_PIPEWIRE_REMOTE or PULSE_SERVER is not set: run the tests through scripts/test" >&2; exit 1; }
export PIPEWIRE_REMOTE=$TEMBROLO_PIPEWIRE_REMOTE
exec "$@"
