# Helpers for the end-to-end tests of the real binary, sourced by each test script.
# The X server ($DISPLAY) and the sound server with its null sink ($PULSE_SERVER) come from scripts/test;
# each test starts its own window manager, recorder and program, and e2e_begin's trap stops exactly those.

set -euo pipefail

E2E_PIDS=()
E2E_STALLFS_MOUNTS=()
E2E_STALLFS_CONTROLS=()
E2E_SOUND_MODULES=()
E2E_DIR=
E2E_RATE=44100
E2E_CHANNELS=2
E2E_FRAME_BYTES=4
# xdotool reads the text to type in the locale's encoding.
export LC_ALL=C.UTF-8

e2e_log() { echo "-- $*"; }

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Checks the servers and makes a private folder ($E2E_DIR); everything started later is stopped on exit.
e2e_begin() {
    [[ -n ${DISPLAY:-} ]] || e2e_fail "DISPLAY is not set: run the tests through scripts/test, which starts Xvfb"
    [[ -n ${PULSE_SERVER:-} ]] ||
        e2e_fail "PULSE_SERVER is not set: run the tests through scripts/test, which starts PulseAudio"
    xdpyinfo >/dev/null 2>&1 || e2e_fail "no X server answers on $DISPLAY"
    pactl info >/dev/null 2>&1 || e2e_fail "no sound server answers on $PULSE_SERVER"
    E2E_DIR=$(mktemp -d /tmp/tembrolo-e2e.XXXXXX)
    trap e2e_end EXIT
}

e2e_end() {
    local status=$? i
    # A key sent while its window closed can leave Alt held down for the next test on this display.
    xdotool keyup alt 2>/dev/null || true
    e2e_stop_stallfs_mounts
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${E2E_PIDS[i]}" 2>/dev/null || true
        # What ignores SIGTERM (or hangs) must not hold the suite up until CTest's timeout.
        e2e_poll 5 e2e_process_gone "${E2E_PIDS[i]}" || kill -KILL "${E2E_PIDS[i]}" 2>/dev/null || true
        wait "${E2E_PIDS[i]}" 2>/dev/null || true
    done
    E2E_PIDS=()
    for ((i = ${#E2E_SOUND_MODULES[@]} - 1; i >= 0; i--)); do
        pactl unload-module "${E2E_SOUND_MODULES[i]}" 2>/dev/null || true
    done
    E2E_SOUND_MODULES=()
    if ((status != 0)) && [[ -f $E2E_DIR/program.log ]]; then
        echo "== the program's output:" >&2
        cat "$E2E_DIR/program.log" >&2
    fi
    rm -rf "$E2E_DIR"
    exit "$status"
}

e2e_forget_pid() {
    local pid=$1 kept=() p
    for p in "${E2E_PIDS[@]}"; do
        [[ $p == "$pid" ]] || kept+=("$p")
    done
    E2E_PIDS=("${kept[@]}")
}

# Runs `command` every 0.1 s until it succeeds or `seconds` pass: e2e_poll SECONDS COMMAND...
e2e_poll() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# --- window manager and keyboard

e2e_wm_running() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*') || return 1
    # The root property outlives a window manager that has quit; its check window does not.
    xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}

# Openbox, with its defaults or with the configuration given: e2e_start_window_manager [RC_XML]
e2e_start_window_manager() {
    e2e_wm_running && e2e_fail "a window manager already runs on $DISPLAY"
    openbox --sm-disable ${1:+--config-file "$1"} >"$E2E_DIR/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_poll 10 e2e_wm_running || e2e_fail "openbox did not start on $DISPLAY: $(cat "$E2E_DIR/openbox.log")"
}

# A private D-Bus session bus for this test, exported as DBUS_SESSION_BUS_ADDRESS; its PID in E2E_SESSION_BUS_PID.
e2e_start_session_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$E2E_DIR/bus-address" >/dev/null 2>"$E2E_DIR/bus.log" &
    E2E_SESSION_BUS_PID=$!
    E2E_PIDS+=("$E2E_SESSION_BUS_PID")
    e2e_poll 5 test -s "$E2E_DIR/bus-address" || e2e_fail "the private session bus did not start: $(cat "$E2E_DIR/bus.log")"
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$E2E_DIR/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

# Whether a name has an owner on that session bus: e2e_bus_name_owned NAME
e2e_bus_name_owned() {
    [[ $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) == "(true,)" ]]
}

# The accessibility bus on that session bus, as where a screen reader runs; the toolkits are told to join it
# (nothing here asks for accessibility on the bus's behalf).
e2e_start_accessibility_bus() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$E2E_DIR/atspi.log" 2>&1 &
    E2E_PIDS+=($!)
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Without a Russian group in the keymap xdotool drops the Cyrillic letters it is asked to type.
e2e_keyboard_us_ru() {
    setxkbmap -layout us,ru || e2e_fail "setxkbmap -layout us,ru failed on $DISPLAY"
}

# --- the program

# Starts the program with its output in $E2E_DIR/program.log; sets E2E_PROGRAM_PID. As a desktop's launcher
# starts it, it gets the standard three descriptors only, whatever the test runner holds open.
e2e_start_program() {
    (
        e2e_close_inherited_descriptors
        exec "$@"
    ) >"$E2E_DIR/program.log" 2>&1 &
    E2E_PROGRAM_PID=$!
    E2E_PIDS+=("$E2E_PROGRAM_PID")
}

e2e_close_inherited_descriptors() {
    local path fd
    for path in /proc/self/fd/*; do
        fd=${path##*/}
        ((fd > 2)) && exec {fd}>&-
    done
    return 0
}

# Waits for the program to end and sets E2E_EXIT_STATUS, or fails after `seconds`: e2e_wait_exit SECONDS
e2e_wait_exit() {
    local pid=$E2E_PROGRAM_PID
    e2e_poll "$1" e2e_process_gone "$pid" || e2e_fail "the program (PID $pid) still runs $1 s after it was closed"
    E2E_EXIT_STATUS=0
    wait "$pid" || E2E_EXIT_STATUS=$?
    e2e_forget_pid "$pid"
}

# A process that has ended but not been waited for is a zombie: gone for our purpose.
e2e_process_gone() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
    [[ $state == Z* ]]
}

# The visible windows of the program, one id a line.
e2e_program_windows() {
    xdotool search --onlyvisible --pid "$E2E_PROGRAM_PID" 2>/dev/null || true
}

e2e_more_windows_than() { (($(e2e_program_windows | wc -l) > $1)); }

# Prints the id of the program's visible window named exactly `title`: e2e_find_window TITLE SECONDS
e2e_find_window() {
    local title=$1 seconds=$2 id
    local deadline=$((SECONDS + seconds))
    while ((SECONDS <= deadline)); do
        e2e_process_gone "$E2E_PROGRAM_PID" && e2e_fail "the program ended before its window \"$title\" appeared"
        for id in $(e2e_program_windows); do
            if [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$title" ]]; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    e2e_fail "no window \"$title\" of the program appeared within $seconds s"
}

# Whether the window is typed as a dialog (a file dialog, a message box), as its drop-down menus and the name box's
# completer, which bear the program's title too, are not: e2e_is_dialog WINDOW
e2e_is_dialog() {
    xprop -id "$1" -notype _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG
}

# Prints the id of a visible dialog of the program: e2e_find_dialog SECONDS
e2e_find_dialog() {
    local seconds=$1 id
    local deadline=$((SECONDS + seconds))
    while ((SECONDS <= deadline)); do
        for id in $(e2e_program_windows); do
            if e2e_is_dialog "$id"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    e2e_fail "no dialog of the program appeared within $seconds s"
}

# The program's visible dialog windows, one "ID CAPTION" a line: the file dialog and the error box (the
# completer's popup and a menu's drop-down are no dialogs).
e2e_program_dialogs() {
    local id
    for id in $(e2e_program_windows); do
        e2e_is_dialog "$id" || continue
        echo "$id $(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

# Prints the id of the error box, which bears the program's title (the file dialog has a caption of its own).
e2e_error_box() {
    local id caption
    while read -r id caption; do
        [[ $caption == Tembrolo ]] && echo "$id" && return 0
    done < <(e2e_program_dialogs)
    return 1
}

e2e_clipboard() { timeout 2 xclip -o -selection clipboard 2>/dev/null || true; }

# Where a click lands in the error box's text, in the box's coordinates: the text sits right of the icon,
# its first line about 20 px down.
E2E_BOX_TEXT_Y=20

# The error box's text, copied as a person would: a click into the text, select all, copy. Qt's default style
# lets a person select it; a platform theme's may not (unset QT_QPA_PLATFORMTHEME): e2e_box_text BOX
e2e_box_text() {
    local box=$1 x y w h
    read -r x y w h <<<"$(e2e_geometry "$box")"
    e2e_click "$box" $((w / 2)) "$E2E_BOX_TEXT_Y"
    e2e_keys ctrl+a ctrl+c
    e2e_clipboard
}

e2e_window_visible() {
    local id
    for id in $(e2e_program_windows); do
        ((id == $1)) && return 0
    done
    return 1
}

e2e_window_gone() { ! e2e_window_visible "$1"; }

# The window asks the window manager for a frame with the close box only, through its Motif hints (functions:
# close 0x20, no minimise 0x08, no maximise 0x10): e2e_offers_close_box_only WINDOW
e2e_offers_close_box_only() {
    local hints flags functions
    hints=$(xprop -id "$1" -notype _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/^_MOTIF_WM_HINTS = //p')
    IFS=', ' read -r flags functions _ <<<"$hints"
    [[ -n $functions ]] && ((flags & 0x1 && functions & 0x20 && !(functions & 0x18)))
}

# --- geometry

e2e_root_window() { xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p'; }

# The window manager's frame around a client: the ancestor that is a child of the root.
e2e_frame_of() {
    local id=$1 root parent
    root=$(e2e_root_window)
    while :; do
        parent=$(xwininfo -tree -id "$id" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [[ -n $parent ]] || e2e_fail "cannot find the parent of window $id"
        ((parent == root)) && break
        id=$parent
    done
    printf '%d\n' "$id"
}

# Prints "X Y WIDTH HEIGHT" of a window on the screen (for a frame: its outer geometry).
e2e_geometry() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF }
        /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

e2e_screen_size() { xwininfo -root | awk '/^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print w, h }'; }

# --- driving

# A click at a point of a window, in that window's coordinates: e2e_click WINDOW X Y
e2e_click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Keys to whichever window has the focus, as a person at the keyboard sends them: e2e_keys KEY...
e2e_keys() {
    xdotool key --delay 60 "$@"
}

e2e_type() {
    xdotool type --delay 20 -- "$1"
}

e2e_focus() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
}

# --- the main window

# Where the menu bar's first item, "Операции", is, in the main window's coordinates.
E2E_MENU_X=30
E2E_MENU_Y=10
# And "Справка", its second: "Операции" takes the bar's first 79 px in the window font, "Справка" the 57 px after.
E2E_HELP_X=107
E2E_HELP_Y=10

# An item of the Операции menu by its place in the drop-down: 1 Открыть, 2 Остановить, 3 Выход.
e2e_choose_operation() {
    local main=$1 place=$2 keys=() windows
    e2e_focus "$main"
    windows=$(e2e_program_windows | wc -l)
    e2e_click "$main" "$E2E_MENU_X" "$E2E_MENU_Y"
    # Keys sent before the drop-down is up would go to the main window: a loaded machine can be slow to map it.
    e2e_poll 5 e2e_more_windows_than "$windows" || e2e_fail "the Операции menu did not drop down"
    for ((; place > 0; place--)); do keys+=(Down); done
    e2e_keys "${keys[@]}" Return
}

# Операции → Открыть, then the path typed into the dialog and confirmed.
e2e_open_file() {
    local main=$1 path=$2 dialog try
    e2e_choose_operation "$main" 1
    dialog=$(e2e_find_dialog 10)
    e2e_poll 5 e2e_active_window_is "$dialog" || e2e_fail "the open-file dialog did not take the focus"
    e2e_type "$path"
    # The completer's popup may take the first Return.
    for try in 1 2 3; do
        e2e_keys Return
        e2e_poll 2 e2e_window_gone "$dialog" && return 0
    done
    e2e_fail "the open-file dialog stays open after Return"
}

e2e_active_window_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

# --- the media bar: nine buttons of equal width, at 40,48 (253×30) in the form's client area, which lies below
# the menu bar (about 20 px of it)

E2E_BAR_BUTTONS=(Play Pause Stop Next Prev Step Back Record Eject)

# Clicks one of the bar's buttons by its name in E2E_BAR_BUTTONS: e2e_press_bar MAIN BUTTON
e2e_press_bar() {
    local main=$1 i
    for i in "${!E2E_BAR_BUTTONS[@]}"; do
        if [[ ${E2E_BAR_BUTTONS[i]} == "$2" ]]; then
            e2e_focus "$main"
            e2e_click "$main" $((40 + (2 * i + 1) * 253 / 18)) $((48 + 15 + 21))
            return 0
        fi
    done
    e2e_fail "the media bar has no button $2"
}

# --- MPRIS, on the session bus that e2e_start_session_bus started

e2e_mpris_status() {
    gdbus call --session --dest org.mpris.MediaPlayer2.tembrolo --object-path /org/mpris/MediaPlayer2 \
        --method org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player PlaybackStatus 2>/dev/null |
        sed -n "s/^(<'\(.*\)'>,)$/\1/p"
}

e2e_mpris_status_is() { [[ $(e2e_mpris_status) == "$1" ]]; }

# --- stalled files: stallfs (its path in $STALLFS) mirrors a folder whose reads block or slow down on command

# Mounts `source` on `mountpoint` (made if missing) and waits until it serves; what `control` says stalls its
# reads (e2e_stallfs_say). e2e_end releases and unmounts it: e2e_start_stallfs SOURCE MOUNTPOINT CONTROL
e2e_start_stallfs() {
    local source=$1 mount=$2 control=$3 log pid
    log="$E2E_DIR/stallfs-$(basename "$mount").log"
    mkdir -p "$mount"
    "$STALLFS" "$source" "$mount" "$control" >"$log" 2>&1 &
    pid=$!
    E2E_PIDS+=("$pid")
    E2E_STALLFS_MOUNTS+=("$mount")
    E2E_STALLFS_CONTROLS+=("$control")
    e2e_poll 10 e2e_stallfs_settled "$pid" "$mount"
    mountpoint -q "$mount" || e2e_fail "stallfs did not mount $source on $mount: $(cat "$log")"
}

e2e_stallfs_settled() { mountpoint -q "$2" || e2e_process_gone "$1"; }

# What the next reads do: "block", "delay MS", "fail" (EIO) or "" (served at once): e2e_stallfs_say CONTROL TEXT
e2e_stallfs_say() {
    e2e_stallfs_write_control "$1" "$2" || e2e_fail "cannot write the stallfs control file $1"
}

# Replaced whole, so stallfs never reads half a word.
e2e_stallfs_write_control() {
    printf '%s\n' "$2" >"$1.new" && mv -f "$1.new" "$1"
}

e2e_stallfs_blocked_reads() { cat "$1.waiting" 2>/dev/null || echo 0; }

e2e_stallfs_has_blocked_read() { (($(e2e_stallfs_blocked_reads "$1") > 0)); }

# Waits until a read waits at "block", so the reader is certainly stuck: e2e_stallfs_wait_blocked CONTROL SECONDS
e2e_stallfs_wait_blocked() {
    e2e_poll "$2" e2e_stallfs_has_blocked_read "$1" || e2e_fail "no read waits at block ($1) within $2 s"
}

# Releases every blocked reader, then unmounts (lazily while a file is still open); the processes end in e2e_end.
e2e_stop_stallfs_mounts() {
    local i
    for ((i = 0; i < ${#E2E_STALLFS_MOUNTS[@]}; i++)); do
        e2e_stallfs_write_control "${E2E_STALLFS_CONTROLS[i]}" "" || true
        fusermount3 -u -q "${E2E_STALLFS_MOUNTS[i]}" 2>/dev/null ||
            fusermount3 -u -z "${E2E_STALLFS_MOUNTS[i]}" 2>/dev/null || true
    done
    E2E_STALLFS_MOUNTS=()
    E2E_STALLFS_CONTROLS=()
}

# --- sound

# Records the null sink's monitor into `file` as raw s16le stereo 44.1 kHz: e2e_start_recording FILE
e2e_start_recording() {
    parec --latency-msec=20 -d nullsink.monitor --format=s16le --rate="$E2E_RATE" --channels="$E2E_CHANNELS" \
        --raw >"$1" 2>"$E2E_DIR/parec.log" &
    E2E_PIDS+=($!)
    # A fresh null sink renders 2-second blocks until a low-latency stream attaches: let that pass first.
    sleep 2.5
    [[ -s $1 ]] || e2e_fail "parec records nothing from nullsink.monitor: $(cat "$E2E_DIR/parec.log")"
}

# Records what a listener hears of the null sink into `file`, as e2e_start_recording does: through a loopback with
# a latency of 1.5 s into a second null sink, whose monitor is recorded. The sink's own monitor shows a rewind of
# the sink as a cut, though what was rewound was never played: e2e_start_listening FILE
e2e_start_listening() {
    local listener="tembrolo-listener-$$" module
    module=$(pactl load-module module-null-sink sink_name="$listener" rate="$E2E_RATE" channels="$E2E_CHANNELS") ||
        e2e_fail "cannot make the listener's null sink"
    E2E_SOUND_MODULES+=("$module")
    module=$(pactl load-module module-loopback source=nullsink.monitor sink="$listener" latency_msec=1500 \
        source_dont_move=true sink_dont_move=true) || e2e_fail "cannot loop nullsink.monitor back into $listener"
    E2E_SOUND_MODULES+=("$module")
    parec --latency-msec=20 -d "$listener.monitor" --format=s16le --rate="$E2E_RATE" --channels="$E2E_CHANNELS" \
        --raw >"$1" 2>"$E2E_DIR/parec.log" &
    E2E_PIDS+=($!)
    sleep 2.5
    [[ -s $1 ]] || e2e_fail "parec records nothing from $listener.monitor: $(cat "$E2E_DIR/parec.log")"
}

# The number of whole frames recorded so far.
e2e_recorded_frames() {
    echo $(($(stat -c %s "$1") / E2E_FRAME_BYTES))
}

# Copies the recording from frame `from` on into `out`: e2e_recording_since FILE FROM OUT
e2e_recording_since() {
    tail -c +$(($2 * E2E_FRAME_BYTES + 1)) "$1" >"$3"
}

# Waits for a tone in the recording after frame `from`: e2e_wait_tone FILE FROM FREQ SECONDS
e2e_wait_tone() {
    local file=$1 from=$2 freq=$3 seconds=$4 part="$E2E_DIR/since.raw"
    local deadline=$((SECONDS + seconds))
    while ((SECONDS <= deadline)); do
        e2e_recording_since "$file" "$from" "$part"
        if "$TONEDETECT" "$part" "$freq" >"$E2E_DIR/tone.txt"; then
            e2e_log "$(cat "$E2E_DIR/tone.txt")"
            return 0
        fi
        sleep 0.2
    done
    e2e_fail "no $freq Hz tone at the sink within $seconds s: $(cat "$E2E_DIR/tone.txt")"
}

# Whether the tone sounds in the last `ms` milliseconds: e2e_tone_now FILE FREQ MS
e2e_tone_now() {
    local file=$1 freq=$2 ms=$3 frames
    frames=$(e2e_recorded_frames "$file")
    e2e_recording_since "$file" $((frames > ms * E2E_RATE / 1000 ? frames - ms * E2E_RATE / 1000 : 0)) \
        "$E2E_DIR/now.raw"
    "$TONEDETECT" "$E2E_DIR/now.raw" "$freq" >/dev/null
}

# Whether the last `ms` milliseconds of the recording are silent, the level in $E2E_DIR/silence.txt:
# e2e_silent_now FILE MS
e2e_silent_now() {
    "$TONEDETECT" --silent "$2" "$1" >"$E2E_DIR/silence.txt"
}

# Waits until the last `ms` milliseconds of the recording are silent: e2e_wait_silence FILE MS SECONDS
e2e_wait_silence() {
    e2e_poll "$3" e2e_silent_now "$1" "$2" ||
        e2e_fail "the sink did not fall silent within $3 s: $(cat "$E2E_DIR/silence.txt")"
    e2e_log "$(cat "$E2E_DIR/silence.txt")"
}

# A tone as an MP3 file, made with sox and lame: e2e_make_tone_mp3 FREQ SECONDS OUT
e2e_make_tone_mp3() {
    sox -V1 -R -D -n -r "$E2E_RATE" -c 2 -b 16 -e signed-integer -t wav - synth "$2" sine "$1" gain -6 |
        lame --quiet -b 128 - "$3" || e2e_fail "cannot make the tone file $3"
}

# A tone as a WAV file, sample-exact: e2e_make_tone_wav FREQ SECONDS OUT
e2e_make_tone_wav() {
    sox -V1 -R -D -n -r "$E2E_RATE" -c 2 -b 16 -e signed-integer "$3" synth "$2" sine "$1" gain -6 ||
        e2e_fail "cannot make the tone file $3"
}

# --- sound through the private PipeWire daemon, which scripts/test starts beside PulseAudio

E2E_PIPEWIRE_SINK=tembrolo-null

# Points this test's PipeWire clients (PIPEWIRE_REMOTE) at the private daemon, and checks that it answers with its
# null sink as the default sink. The tests that do not call it keep to PulseAudio.
e2e_use_pipewire() {
    [[ -n ${TEMBROLO_PIPEWIRE_REMOTE:-} ]] ||
        e2e_fail "TEMBROLO_PIPEWIRE_REMOTE is not set: run the tests through scripts/test, which starts PipeWire"
    export PIPEWIRE_REMOTE=$TEMBROLO_PIPEWIRE_REMOTE
    wpctl inspect @DEFAULT_AUDIO_SINK@ 2>&1 | grep -q "node.name = \"$E2E_PIPEWIRE_SINK\"" ||
        e2e_fail "the PipeWire daemon at $PIPEWIRE_REMOTE has no default sink $E2E_PIPEWIRE_SINK"
}

# Records what the PipeWire null sink plays into `file`, as e2e_start_recording does from PulseAudio (raw s16le
# stereo 44.1 kHz), after e2e_use_pipewire: e2e_start_pipewire_recording FILE
e2e_start_pipewire_recording() {
    [[ -n ${PIPEWIRE_REMOTE:-} ]] || e2e_fail "e2e_start_pipewire_recording: call e2e_use_pipewire first"
    # A capture stream aimed at a sink records the sink's monitor.
    pw-record --target "$E2E_PIPEWIRE_SINK" -P '{ stream.capture.sink = true }' --rate "$E2E_RATE" \
        --channels "$E2E_CHANNELS" --format s16 - >"$1" 2>"$E2E_DIR/pw-record.log" &
    E2E_PIDS+=($!)
    # The sink wakes when the recorder is linked, and from then on renders (silence) in real time.
    e2e_poll 5 test -s "$1" ||
        e2e_fail "pw-record records nothing from $E2E_PIPEWIRE_SINK: $(cat "$E2E_DIR/pw-record.log")"
}
