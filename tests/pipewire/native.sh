#!/usr/bin/env bash
# Runs a test of the device's own PipeWire output against the PipeWire lane's daemon, recording from its null
# sink's monitor through the daemon's PulseAudio service: native.sh COMMAND [ARG...]
set -euo pipefail
[[ -n ${TEMBROLO_PIPEWIRE_REMOTE:-} && -n ${TEMBROLO_PIPEWIRE_PULSE_SERVER:-} ]] ||
    { echo "FAIL: TEMBROLO_PIPEWIRE_REMOTE is not set: run the tests through scripts/test" >&2; exit 1; }
export PIPEWIRE_REMOTE=$TEMBROLO_PIPEWIRE_REMOTE TEMBROLO_TEST_OUTPUTS=pipewire
exec bash "$(dirname "${BASH_SOURCE[0]}")/through_pipewire.sh" "$@"
