#!/usr/bin/env bash
# The program under a tight limit on open files: a tone given on its command line either plays or the error box
# says why not, never neither. Across the sweep, some limits must be too tight to play and some loose enough,
# so that the edge where the window comes up and the output does not is crossed. (The open is the one that
# Операции → Открыть makes; Qt's dialog would take more descriptors than the output and hide that edge, since
# the program connects to its sound server before any dialog.)
#   test_descriptor_limit.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_descriptor_limit.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_descriptor_limit.sh TEMBROLO TONEDETECT}
outcome_seconds=5

e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru
tone="$E2E_DIR/tone.mp3"
e2e_make_tone_mp3 440 3 "$tone"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"

# The error box bears the program's title, as the main window does.
error_box_shown() { (($(xdotool search --all --onlyvisible --pid "$E2E_PROGRAM_PID" --name '^Tembrolo$' 2>/dev/null | wc -l) > 1)); }
tone_since() {
    e2e_recording_since "$recording" "$1" "$E2E_DIR/since.raw"
    "$TONEDETECT" "$E2E_DIR/since.raw" 440 >/dev/null
}

# Descriptors go up one at a time, so the few limits where the window comes up and the output cannot are never
# stepped over.
played=0 refused=0
for limit in $(seq 10 24); do
    from=$(e2e_recorded_frames "$recording")
    e2e_start_program prlimit --nofile="$limit" "$program" "$tone"
    if ! main=$(e2e_find_window Tembrolo 10 2>/dev/null); then
        e2e_log "--nofile=$limit: too tight for the window to come up"
        kill "$E2E_PROGRAM_PID" 2>/dev/null || true
        e2e_wait_exit 5
        continue
    fi
    outcome=
    deadline=$((SECONDS + outcome_seconds))
    until [[ -n $outcome ]] || ((SECONDS > deadline)); do
        if error_box_shown; then
            outcome=box
        elif tone_since "$from"; then
            outcome=tone
        else
            sleep 0.2
        fi
    done
    [[ -n $outcome ]] ||
        e2e_fail "--nofile=$limit: neither the tone nor an error box within $outcome_seconds s of the open: the user learns nothing"
    e2e_log "--nofile=$limit: $outcome"
    [[ $outcome == tone ]] && played=$((played + 1)) || refused=$((refused + 1))
    kill "$E2E_PROGRAM_PID"
    e2e_wait_exit 5
    e2e_wait_silence "$recording" 300 5
done
((refused > 0)) || e2e_fail "no limit in the sweep was tight enough to keep the tone from playing"
((played > 0)) || e2e_fail "no limit in the sweep was loose enough to play the tone"
e2e_log "passed: $played played, $refused showed why not"
