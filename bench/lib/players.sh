# How bench/compare starts, pauses, stops and ends each player (sourced by it, after probes.sh).
# Tembrolo is driven as a person would drive it, through its menu and its file dialog; the peers get the file on
# their command line, as a person would type it, each the way it plays audio alone:
#   mpg123 -q FILE
#   mpv FILE                           (no video, no window for an audio file)
#   ffplay -nodisp -autoexit FILE      (no window: without -nodisp it draws a waveform)
#   audacious FILE                     (its default GTK interface)
#   mpv --ao=pipewire FILE             ("mpv-pipewire": its own PipeWire output, on the PipeWire lane only)
# all on the private D-Bus session bus that bench/compare exports. Needs $probes, $work and $TEMBROLO.
#
# player_start NAME FILE [controllable] starts one and waits for its first sound. It sets
#   PLAYER_PID      the process
#   PLAYER_EXEC     stamp of the exec
#   PLAYER_PAINTED  stamp of its main window's first paint (empty without a window)
#   PLAYER_MENU     stamp of the Return that chose Операции → Открыть (Tembrolo only)
#   PLAYER_DIALOG   stamp of the file dialog's first paint (Tembrolo only)
#   PLAYER_CONFIRM  stamp of the Return that confirmed the file dialog (Tembrolo only)
#   PLAYER_SOUND    stamp of the first sound at the sink
# "controllable" starts mpg123 and mpv so that they can be paused (mpg123's remote mode, mpv's IPC socket).

ALL_PLAYERS=(tembrolo mpg123 mpv ffplay audacious)

player_label() {
    case $1 in
    tembrolo) echo Tembrolo ;;
    audacious) echo Audacious ;;
    mpv-pipewire) echo "mpv (pipewire)" ;;
    *) echo "$1" ;;
    esac
}

player_installed() {
    case $1 in
    tembrolo) [[ -x $TEMBROLO ]] ;;
    *) command -v "$1" >/dev/null ;;
    esac
}

# Whether the player can play the file: the mpg123 program plays MPEG audio only.
player_plays() {
    [[ $1 != mpg123 || $2 == *.mp3 ]]
}

# Where the Операции menu is, and the media bar's Pause button, in the main window's coordinates: the layout puts
# the bar of nine 28-pixel buttons at 40,48 under the 16-pixel menu bar.
TEMBROLO_MENU=(30 10)
TEMBROLO_PAUSE=(82 79)

player_start() {
    local name=$1 file=$2 controllable=${3:-}
    PLAYER_PAINTED= PLAYER_MENU= PLAYER_DIALOG= PLAYER_CONFIRM=
    local stamp="$work/exec.stamp" log="$work/$name.log"
    case $name in
    tembrolo)
        start_stamped "$stamp" "$log" "$TEMBROLO"
        PLAYER_PID=$STAMPED_PID
        tembrolo_open "$file"
        ;;
    mpg123)
        if [[ -n $controllable ]]; then
            rm -f "$work/mpg123.fifo"
            start_stamped "$stamp" "$log" mpg123 -R --fifo "$work/mpg123.fifo"
            PLAYER_PID=$STAMPED_PID
            wait_for_fifo "$work/mpg123.fifo"
            # SILENCE: no frame-by-frame progress lines on stdout while it plays.
            printf 'SILENCE\nLOAD %s\n' "$file" >"$work/mpg123.fifo"
        else
            start_stamped "$stamp" "$log" mpg123 -q "$file"
            PLAYER_PID=$STAMPED_PID
        fi
        ;;
    mpv | mpv-pipewire)
        local options=()
        [[ -n $controllable ]] && options+=(--input-ipc-server="$work/mpv.socket")
        if [[ $name == mpv-pipewire ]]; then
            PIPEWIRE_REMOTE=$TEMBROLO_PIPEWIRE_REMOTE start_stamped "$stamp" "$log" mpv --ao=pipewire \
                "${options[@]}" "$file"
        else
            start_stamped "$stamp" "$log" mpv "${options[@]}" "$file"
        fi
        PLAYER_PID=$STAMPED_PID
        ;;
    ffplay)
        start_stamped "$stamp" "$log" ffplay -nodisp -autoexit -loglevel error "$file"
        PLAYER_PID=$STAMPED_PID
        ;;
    audacious)
        start_stamped "$stamp" "$log" audacious "$file"
        PLAYER_PID=$STAMPED_PID
        ;;
    esac
    PLAYER_EXEC=$(<"$stamp")
    local since=${PLAYER_CONFIRM:-$PLAYER_EXEC}
    PLAYER_SOUND=$(wait_sound_after "$since" 20) || fail "no sound from $name playing $file within 20 s: $(tail -n 3 "$log")"
    if [[ $name == audacious ]]; then
        local painted
        painted=$(wait_painted_window 10 "$PLAYER_PID") || fail "Audacious painted no window within 10 s"
        PLAYER_PAINTED=${painted% *}
    fi
}

wait_for_fifo() {
    local tries=250
    until [[ -p $1 ]]; do
        ((tries-- > 0)) || fail "mpg123 made no command FIFO $1: $(cat "$work/mpg123.log")"
        sleep 0.02
    done
}

# Операции → Открыть, the path typed into the dialog, Return: sets PLAYER_PAINTED, PLAYER_MENU, PLAYER_DIALOG
# and PLAYER_CONFIRM.
tembrolo_open() {
    local file=$1 painted main dialog try
    painted=$(wait_painted_window 10 "$PLAYER_PID") || fail "Tembrolo painted no window within 10 s"
    PLAYER_PAINTED=${painted% *}
    main=$((${painted#* }))
    xdotool windowactivate --sync "$main" >/dev/null 2>&1 || xdotool windowfocus --sync "$main"
    PLAYER_MENU=$(tembrolo_menu "$main" 1)
    painted=$(wait_painted_window 10 "$PLAYER_PID" "$(printf '0x%x' "$main")") ||
        fail "Tembrolo's file dialog did not appear within 10 s"
    PLAYER_DIALOG=${painted% *}
    dialog=$((${painted#* }))
    for ((try = 0; try < 250; try++)); do
        [[ $(xdotool getactivewindow 2>/dev/null) == "$dialog" ]] && break
        sleep 0.02
    done
    xdotool type --delay 2 -- "$file"
    # A person's pause before Return: the dialog first catches up with the typed letters (each one updates its
    # completer), which the confirmation → sound figure is not about.
    sleep 0.3
    # The completer's popup may take the first Return: the one that counts is the one the dialog closed on.
    for try in 1 2 3; do
        PLAYER_CONFIRM=$("$probes/press_return")
        wait_sound_after "$PLAYER_CONFIRM" 2 >/dev/null && return 0
        xwininfo -id "$dialog" 2>/dev/null | grep -q 'IsViewable' || return 0
    done
    fail "Tembrolo's file dialog stays open after Return"
}

# An item of the Операции menu by its place: 1 Открыть, 2 Остановить, 3 Выход. Prints the stamp of the Return
# that chose it, which press_return sends 60 ms after the last Down, as xdotool's --delay did.
tembrolo_menu() {
    local main=$1 place=$2 keys=()
    xdotool mousemove --window "$main" "${TEMBROLO_MENU[@]}" click 1
    for (( ; place > 0; place--)); do keys+=(Down); done
    xdotool key --delay 60 "${keys[@]}"
    sleep 0.06
    "$probes/press_return"
}

tembrolo_main_window() {
    local painted
    painted=$(painted_window "$PLAYER_PID")
    echo $((${painted#* }))
}

# Whether the player can be paused, and stopped while it keeps running, from outside.
player_can_pause() { [[ $1 != ffplay ]]; }
player_can_stop() { [[ $1 == tembrolo || $1 == mpg123 || $1 == audacious ]]; }

# Pauses a player started "controllable" and waits for the sink to fall silent; sets PLAYER_PAUSED, the stamp of
# the command as it left: the click's press, the write into the FIFO or socket, or audtool's exec (its own start
# and bus connection are in Audacious's figure: a D-Bus call needs a client).
player_pause() {
    case $1 in
    tembrolo)
        xdotool mousemove --window "$(tembrolo_main_window)" "${TEMBROLO_PAUSE[@]}"
        PLAYER_PAUSED=$("$probes/click")
        ;;
    mpg123) PLAYER_PAUSED=$("$probes/fifo_send" "$work/mpg123.fifo" PAUSE) ;;
    mpv | mpv-pipewire)
        PLAYER_PAUSED=$("$probes/unix_send" "$work/mpv.socket" '{"command":["set_property","pause",true]}' |
            head -n 1)
        ;;
    audacious)
        "$probes/exec_stamped" "$work/pause.stamp" audtool playback-pause
        PLAYER_PAUSED=$(<"$work/pause.stamp")
        ;;
    esac
    wait_sink_quiet 5 || fail "$1 still sounds 5 s after it was paused"
}

player_stop() {
    case $1 in
    tembrolo) tembrolo_menu "$(tembrolo_main_window)" 2 >/dev/null ;;
    mpg123) echo STOP >"$work/mpg123.fifo" ;;
    audacious) audtool playback-stop ;;
    esac
}

# Ends the player and waits for the sink to fall silent.
player_end() {
    local tries=250
    kill "$PLAYER_PID" 2>/dev/null || true
    while kill -0 "$PLAYER_PID" 2>/dev/null && ((tries-- > 0)); do sleep 0.02; done
    kill -KILL "$PLAYER_PID" 2>/dev/null || true
    wait "$PLAYER_PID" 2>/dev/null || true
    # A key sent to a window that closed can leave Alt held down.
    xdotool keyup alt 2>/dev/null || true
    wait_sink_quiet 5 || fail "the sink still sounds 5 s after $1 ended"
}
