#!/usr/bin/env bash
# Runs a client of libpulse against the PipeWire lane's PulseAudio service, as on a PipeWire desktop, recording
# from its null sink's monitor: through_pipewire.sh COMMAND [ARG...]
set -euo pipefail
[[ -n ${TEMBROLO_PIPEWIRE_PULSE_SERVER:-} ]] ||
    { echo "FAIL: TEMBROLO_PIPEWIRE_PULSE_SERVER is not set: run the tests through scripts/test" >&2; exit 1; }
export PULSE_SERVER=$TEMBROLO_PIPEWIRE_PULSE_SERVER TEMBROLO_SINK_MONITOR=tembrolo-null.monitor
exec "$@"
