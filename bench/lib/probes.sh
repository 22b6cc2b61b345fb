# The probes of bench/compare (bench/probes/), sourced by it: the sink's sound onsets, logged by a capture that
# runs through each server's lane, and the first paint of each new window, logged by a probe that runs through the
# whole comparison; and the stamps of exec and of the confirming key. Every stamp is nanoseconds on CLOCK_MONOTONIC.
# Needs $probes (the folder of the built probes) and $work (a private folder).

ONSETS_LOG=
ONSETS_PID=
WINDOWS_LOG=

# Starts window_painted, waiting until it is ready; its PID joins SERVICE_PIDS.
start_window_probe() {
    WINDOWS_LOG="$work/windows.log"
    "$probes/window_painted" >"$WINDOWS_LOG" 2>"$work/windows.err" &
    SERVICE_PIDS+=($!)
    wait_for_line "$WINDOWS_LOG" '^ready$' 10 || fail "window_painted is not ready: $(cat "$work/windows.err")"
}

# Starts sound_onsets on the default source into LOG, waiting until it is ready; its PID joins SERVICE_PIDS until
# stop_capture ends it. start_capture LOG
start_capture() {
    ONSETS_LOG=$1
    "$probes/sound_onsets" >"$ONSETS_LOG" 2>"$ONSETS_LOG.err" &
    ONSETS_PID=$!
    SERVICE_PIDS+=("$ONSETS_PID")
    wait_for_line "$ONSETS_LOG" '^ready$' 10 || fail "sound_onsets is not ready: $(cat "$ONSETS_LOG.err")"
}

stop_capture() {
    local kept=() pid
    kill "$ONSETS_PID"
    wait "$ONSETS_PID" 2>/dev/null || true
    for pid in "${SERVICE_PIDS[@]}"; do [[ $pid == "$ONSETS_PID" ]] || kept+=("$pid"); done
    SERVICE_PIDS=("${kept[@]}")
    ONSETS_PID=
}

fail() {
    echo "bench/compare: $*" >&2
    exit 1
}

# Polls every 20 ms until `file` has a line matching `regex`: wait_for_line FILE REGEX SECONDS
wait_for_line() {
    local file=$1 regex=$2 tries=$(($3 * 50))
    while ((tries-- > 0)); do
        grep -q -- "$regex" "$file" 2>/dev/null && return 0
        sleep 0.02
    done
    return 1
}

# Closes the capture while a player's costs are measured, and opens it again: while it is attached, the sink
# renders in blocks of a few ms, and the sound server and the player spend what they would not otherwise.
detach_capture() { signal_capture USR1 detached; }
attach_capture() { signal_capture USR2 attached; }

signal_capture() {  # SIGNAL ANSWER
    local before
    before=$(grep -c "^$2\$" "$ONSETS_LOG" || true)
    kill -"$1" "$ONSETS_PID"
    local tries=250
    until (($(grep -c "^$2\$" "$ONSETS_LOG" || true) > before)); do
        ((tries-- > 0)) || fail "sound_onsets did not answer SIG$1 with \"$2\": $(cat "$ONSETS_LOG.err")"
        sleep 0.02
    done
}

# The monotonic time of the first sound that began after `since`, or nothing: sound_after SINCE
sound_after() {
    awk -v since="$1" '$1 == "sound" && $2 > since { print $2; exit }' "$ONSETS_LOG"
}

# Waits for a sound that begins after `since` and prints its time: wait_sound_after SINCE SECONDS
wait_sound_after() {
    local since=$1 tries=$(($2 * 50)) at
    while ((tries-- > 0)); do
        at=$(sound_after "$since")
        [[ -n $at ]] && { echo "$at"; return 0; }
        sleep 0.02
    done
    return 1
}

# The last sound before the sink last fell silent, when that sound came after `since`: last_sound_after SINCE
last_sound_after() {
    awk -v since="$1" '$1 == "quiet" { last = $3 } END { if (last > since) print last }' "$ONSETS_LOG"
}

# Whether the sink is silent now: its last event is "quiet", or there was never a sound.
sink_quiet() {
    local last
    last=$(grep -E '^(sound|quiet) ' "$ONSETS_LOG" | tail -n 1 | cut -d' ' -f1)
    [[ $last != sound ]]
}

wait_sink_quiet() {
    local tries=$(($1 * 50))
    until sink_quiet; do
        ((tries-- > 0)) || return 1
        sleep 0.02
    done
}

# The first window of `pid` painted other than those listed, as "TIME WINDOW": painted_window PID [KNOWN...]
painted_window() {
    local pid=$1
    shift
    awk -v pid="$pid" -v known=" $* " '$1 == "painted" && $3 == pid && index(known, " " $4 " ") == 0 {
        print $2, $4; exit }' "$WINDOWS_LOG"
}

# Waits for such a window and prints "TIME WINDOW": wait_painted_window SECONDS PID [KNOWN...]
wait_painted_window() {
    local tries=$(($1 * 50)) found
    shift
    while ((tries-- > 0)); do
        found=$(painted_window "$@")
        [[ -n $found ]] && { echo "$found"; return 0; }
        sleep 0.02
    done
    return 1
}

# Runs a command in the background with the time of its exec in `stamp-file`; sets STAMPED_PID:
# start_stamped STAMP-FILE LOG COMMAND...
start_stamped() {
    local stamp=$1 log=$2 tries=500
    shift 2
    rm -f "$stamp"
    "$probes/exec_stamped" "$stamp" "$@" >"$log" 2>&1 &
    STAMPED_PID=$!
    until [[ $(cat "$stamp" 2>/dev/null) == *[0-9] ]]; do
        ((tries-- > 0)) || fail "no exec stamp from $1: $(cat "$log")"
        sleep 0.01
    done
}

# Milliseconds between two stamps, to 0.1 ms: ms_between FROM TO
ms_between() {
    awk -v from="$1" -v to="$2" 'BEGIN { printf "%.1f\n", (to - from) / 1e6 }'
}
