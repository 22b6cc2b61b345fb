# A private X server, a private PulseAudio server and a private PipeWire daemon, each sound server with a null sink,
# for the tests (sourced by scripts/test). Each start_* records what it started; stop_services ends exactly those.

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

# PipeWire with WirePlumber, configured by tests/pipewire: the null sink "tembrolo-null" (44.1 kHz stereo) is the
# default sink. Its clients find it through TEMBROLO_PIPEWIRE_REMOTE, the socket's path, which the PipeWire tests
# hand on as PIPEWIRE_REMOTE, and its PulseAudio service through TEMBROLO_PIPEWIRE_PULSE_SERVER, which they hand on
# as PULSE_SERVER; the tests that stop the daemon find it by TEMBROLO_PIPEWIRE_PID. Both sockets lie outside
# XDG_RUNTIME_DIR and PIPEWIRE_REMOTE stays unset, so every other client keeps to the PulseAudio server.
start_pipewire() {
    local dir="$1" configs remote
    configs="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/pipewire" && pwd)"
    mkdir -p "$dir/home" "$dir/runtime" "$dir/config/pipewire" "$dir/config/wireplumber" "$dir/state"
    chmod 700 "$dir/runtime"
    cp "$configs/pipewire.conf" "$dir/config/pipewire/"
    cp "$configs/wireplumber.conf" "$configs/session.lua" "$dir/config/wireplumber/"
    remote="$dir/runtime/tembrolo-pipewire"
    # Nor may a daemon that scripts/test's own environment names (a desktop's, say) answer the tests.
    unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PIPEWIRE_CORE
    # With no X display and no session bus, neither daemon can reach a desktop's D-Bus or start one; nor does the
    # PulseAudio service take the PulseAudio server's folders or socket.
    local environment=(env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SERVER -u PULSE_RUNTIME_PATH
        -u PULSE_STATE_PATH HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime"
        PIPEWIRE_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state"
        PIPEWIRE_CONFIG_DIR="$dir/config/pipewire" WIREPLUMBER_CONFIG_DIR="$dir/config/wireplumber")
    # Its PulseAudio service connects each of its clients back to the daemon by this name.
    setsid "${environment[@]}" PIPEWIRE_REMOTE="$remote" pipewire </dev/null >"$dir/pipewire.log" 2>&1 &
    SERVICE_PIDS+=($!)
    export TEMBROLO_PIPEWIRE_PID=$!
    # WirePlumber gives up at once when no daemon listens yet.
    local i
    for ((i = 0; i < 1000; i++)); do
        [[ -S $remote ]] && break
        sleep 0.01
    done
    setsid "${environment[@]}" PIPEWIRE_REMOTE="$remote" wireplumber </dev/null >"$dir/wireplumber.log" 2>&1 &
    SERVICE_PIDS+=($!)
    for ((i = 0; i < 100; i++)); do
        PIPEWIRE_REMOTE="$remote" wpctl inspect @DEFAULT_AUDIO_SINK@ 2>/dev/null |
            grep -q 'node.name = "tembrolo-null"' && [[ -S $dir/runtime/pulse/native ]] && {
            export TEMBROLO_PIPEWIRE_REMOTE="$remote" TEMBROLO_PIPEWIRE_PULSE_SERVER="unix:$dir/runtime/pulse/native"
            return 0
        }
        sleep 0.1
    done
    echo "PipeWire has no default sink tembrolo-null; see $dir/pipewire.log and $dir/wireplumber.log" >&2
    return 1
}

# Xvfb on the first free display from FIRST on (90 by default): start_xvfb [FIRST]
start_xvfb() {
    local display first=${1:-90}
    for ((display = first; display < first + 100; display++)); do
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
