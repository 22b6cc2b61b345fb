#!/usr/bin/env bash
# Runs a test of the device against the PipeWire lane's daemon as a PipeWire desktop offers it, both its native
# socket and its PulseAudio service: the device must choose its own PipeWire output. It records from the null
# sink's monitor through the PulseAudio service: native.sh COMMAND [ARG...]
set -euo pipefail
[[ -n ${TEMBROLO_PIPEWIRE_REMOTE:-} && -n ${TEMBROLO_PIPEWIRE_PULSE_SERVER:-} ]] ||
    { echo "FAIL: TEMBROLO_PIPEWIRE_REMOTE is not set: run the tests through scripts/test" >&2; exit 1; }
export PIPEWIRE_REMOTE=$TEMBROLO_PIPEWIRE_REMOTE TEMBROLO_EXPECTED_OUTPUT=pipewire
exec bash "$(dirname "${BASH_SOURCE[0]}")/through_pipewire.sh" "$@"
