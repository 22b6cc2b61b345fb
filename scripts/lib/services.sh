# A private X server and a private PulseAudio server with a null sink, for the tests (sourced by scripts/test).
# Each start_* records what it started; stop_services ends exactly those processes.

SERVICE_PIDS=()

start_pulseaudio() {
    local dir="$1"
    mkdir -p "$dir/home" "$dir/runtime" "$dir/config" "$dir/state"
    chmod 700 "$dir/runtime"
    export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime" \
        XDG_CONFIG_HOME="$dir/config" PULSE_STATE_PATH="$dir/state"
    export PULSE_SERVER="unix:$dir/native"
    setsid pulseaudio -n --daemonize=no --system=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit=yes \
        --realtime=no --high-priority=no --log-target="file:$dir/pulse.log" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
        --load="module-null-sink sink_name=nullsink rate=44100 channels=2" \
        --load=module-always-sink </dev/null >/dev/null 2>&1 &
    SERVICE_PIDS+=($!)
    local i
    for ((i = 0; i < 100; i++)); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "PulseAudio did not start; see $dir/pulse.log" >&2
    return 1
}

start_xvfb() {
    local display
    for ((display = 90; display < 200; display++)); do
        [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]] || break
    done
    Xvfb ":$display" -screen 0 1280x1024x24 -noreset -nolisten tcp </dev/null >/dev/null 2>&1 &
    SERVICE_PIDS+=($!)
    export DISPLAY=":$display"
    local i
    for ((i = 0; i < 100; i++)); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb did not start on $DISPLAY" >&2
    return 1
}

# Last started, first ended: a client goes before its server. One that exits with an error status must not stop the
# loop (set -e holds in scripts/test's EXIT trap) and leave the others running.
stop_services() {
    local i
    for ((i = ${#SERVICE_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${SERVICE_PIDS[i]}" 2>/dev/null && wait "${SERVICE_PIDS[i]}" 2>/dev/null || true
    done
    SERVICE_PIDS=()
}
