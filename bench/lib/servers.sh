# The sound servers bench/compare runs its lanes on, each with a null sink (sourced by it, after probes.sh):
#   pulseaudio  PulseAudio itself
#   pipewire    PipeWire as a desktop offers it: its own socket (PIPEWIRE_REMOTE), which Tembrolo plays through
#               when the PulseAudio server is PipeWire's, and its PulseAudio service, the protocol-pulse module
#               inside the pipewire daemon as pipewire-pulse loads it; mpv plays both ways, as separate peers
#               ("mpv (pipewire)")
# Needs $work. start_sound_servers starts those named; use_server points the players and the capture at one of
# them and sets SERVER (its name, for the figures) and SERVER_PID (the process whose CPU is the sound server's).

SERVERS=(pulseaudio pipewire)
SERVER=
SERVER_PID=
PULSEAUDIO_PID=
PULSEAUDIO_SERVER=
PIPEWIRE_PID=
declare -A SERVER_NAMES=()

# PulseAudio runs on every lane: start_pulseaudio also makes the players' private home and runtime folders.
start_sound_servers() {  # NAME...
    start_pulseaudio "$work/pulse"
    PULSEAUDIO_PID=${SERVICE_PIDS[-1]}
    PULSEAUDIO_SERVER=$PULSE_SERVER
    if [[ " $* " == *" pipewire "* ]]; then
        local first=${#SERVICE_PIDS[@]}
        start_pipewire "$work/pipewire" || fail "PipeWire did not start: see $work/pipewire"
        PIPEWIRE_PID=${SERVICE_PIDS[first]}  # the daemon, before WirePlumber
    fi
}

# Makes NAME the players' server, its sink's monitor the default source that the capture records, and starts the
# capture on it.
use_server() {  # NAME
    SERVER=$1
    case $1 in
    pulseaudio)
        export PULSE_SERVER=$PULSEAUDIO_SERVER
        unset PIPEWIRE_REMOTE
        SERVER_PID=$PULSEAUDIO_PID
        pactl set-default-source nullsink.monitor
        ;;
    pipewire)
        export PULSE_SERVER=$TEMBROLO_PIPEWIRE_PULSE_SERVER PIPEWIRE_REMOTE=$TEMBROLO_PIPEWIRE_REMOTE
        SERVER_PID=$PIPEWIRE_PID
        pactl set-default-source tembrolo-null.monitor
        ;;
    *) fail "unknown sound server $1: pulseaudio or pipewire" ;;
    esac
    SERVER_NAMES[$1]=$(pactl info | sed -n 's/^Server Name: //p')
    start_capture "$work/onsets-$1.log"
}

# The players of a lane: those given, and on PipeWire mpv once more through its own PipeWire output.
lane_players() {  # SERVER PLAYER...
    local server=$1 player
    shift
    for player; do
        echo "$player"
        [[ $server == pipewire && $player == mpv ]] && mpv --ao=help 2>/dev/null | grep -q '^ *pipewire ' &&
            echo mpv-pipewire
    done
    return 0
}
