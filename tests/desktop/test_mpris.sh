#!/usr/bin/env bash
# The desktop's media keys and media widget, through MPRIS 2 on a private session bus: the program offers itself
# once its window shows, PlayPause silences the sink and plays on, Metadata names the file (by its tags where it
# has them), the end of a file is told by PropertiesChanged, and Quit ends the program as Выход does. With no
# session bus there is no MPRIS and no bus gets started. Where the desktop offers a global menu, the window keeps
# its own menu bar, as its layout places it.
#   test_mpris.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/../e2e/lib.sh"
program=${1:?usage: test_mpris.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_mpris.sh TEMBROLO TONEDETECT}
service=org.mpris.MediaPlayer2.tembrolo

e2e_begin
e2e_start_window_manager
e2e_start_session_bus

mpris() { gdbus call --session --dest "$service" --object-path /org/mpris/MediaPlayer2 --method "$@"; }
player_property() { mpris org.freedesktop.DBus.Properties.Get org.mpris.MediaPlayer2.Player "$1"; }
offered() { e2e_bus_name_owned "$service"; }

# A global menu's registrar on the bus, as a desktop with one has: Qt would move the menu bar out of the window.
/usr/bin/python3 -c '
from gi.repository import Gio, GLib
Gio.bus_own_name(Gio.BusType.SESSION, "com.canonical.AppMenu.Registrar", Gio.BusNameOwnerFlags.NONE,
                 None, lambda *_: print("owned", flush=True), lambda *_: print("lost", flush=True))
GLib.MainLoop().run()' >"$E2E_DIR/registrar.txt" 2>&1 &
E2E_PIDS+=($!)
registrar_owned() { grep -q owned "$E2E_DIR/registrar.txt"; }
e2e_poll 5 registrar_owned || e2e_fail "the stand-in global menu registrar did not start: $(cat "$E2E_DIR/registrar.txt")"

tone="$E2E_DIR/тон 440.mp3"
e2e_make_tone_mp3 440 30 "$tone"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"

e2e_log "offered once the window shows"
from=$(e2e_recorded_frames "$recording")
e2e_start_program "$program" "$tone"
main=$(e2e_find_window Tembrolo 10)
e2e_poll 10 offered || e2e_fail "no $service on the session bus"
e2e_wait_tone "$recording" "$from" 440 5
e2e_mpris_status_is Playing || e2e_fail "PlaybackStatus is $(player_property PlaybackStatus)"

# The drop-down comes from the window's own menu bar, where the layout places it.
e2e_choose_operation "$main" 1
dialog=$(e2e_find_dialog 10)
e2e_keys Escape
e2e_poll 5 e2e_window_gone "$dialog" || e2e_fail "the open dialog stays open after Escape"

metadata=$(player_property Metadata)
[[ $metadata == *"'xesam:title': <'тон 440.mp3'>"* && $metadata == *"'mpris:length': <int64 30"* ]] ||
    e2e_fail "Metadata: $metadata"
# The file's URI as a URI is written: its space and Cyrillic letters percent-encoded.
[[ $metadata == *"'xesam:url': <'file://${E2E_DIR// /%20}/%D1%82%D0%BE%D0%BD%20440.mp3'>"* ]] ||
    e2e_fail "xesam:url is not the file's encoded URI: $metadata"
e2e_log "Metadata: $metadata"

e2e_log "PlayPause pauses and plays on"
mpris org.mpris.MediaPlayer2.Player.PlayPause >/dev/null
e2e_poll 5 e2e_mpris_status_is Paused || e2e_fail "PlaybackStatus after PlayPause is $(player_property PlaybackStatus)"
e2e_wait_silence "$recording" 300 5
from=$(e2e_recorded_frames "$recording")
mpris org.mpris.MediaPlayer2.Player.PlayPause >/dev/null
e2e_poll 5 e2e_mpris_status_is Playing || e2e_fail "PlaybackStatus after the second PlayPause is $(player_property PlaybackStatus)"
e2e_wait_tone "$recording" "$from" 440 5

e2e_log "Quit ends the program"
mpris org.mpris.MediaPlayer2.Quit >/dev/null
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS after Quit"

e2e_log "a tagged file's Metadata, and the end of the file told"
short="$E2E_DIR/short.mp3"
sox -V1 -R -D -n -r "$E2E_RATE" -c 2 -b 16 -e signed-integer -t wav - synth 2 sine 440 gain -6 |
    lame --quiet -b 128 --id3v2-only --id3v2-utf16 --tt "Песня" --ta "Автор" --tl "Альбом" - "$short" ||
    e2e_fail "cannot make the tagged file $short"
# Watched from before the program starts: however late it comes onto the bus, the end of the file is seen.
gdbus monitor --session --dest "$service" >"$E2E_DIR/signals.txt" 2>&1 &
E2E_PIDS+=($!)
e2e_start_program "$program" "$short"
e2e_poll 10 offered || e2e_fail "no $service on the session bus"
metadata=$(player_property Metadata)
[[ $metadata == *"'xesam:title': <'Песня'>"* && $metadata == *"'xesam:artist': <['Автор']>"* &&
    $metadata == *"'xesam:album': <'Альбом'>"* ]] || e2e_fail "Metadata of the tagged file: $metadata"
told_stopped() { grep -q "'PlaybackStatus': <'Stopped'>" "$E2E_DIR/signals.txt"; }
e2e_poll 10 told_stopped || e2e_fail "no PropertiesChanged with PlaybackStatus Stopped at the end: $(cat "$E2E_DIR/signals.txt")"
grep -q "org.freedesktop.DBus.Properties.PropertiesChanged ('org.mpris.MediaPlayer2.Player'" "$E2E_DIR/signals.txt" ||
    e2e_fail "the change was not told as the Player's PropertiesChanged: $(cat "$E2E_DIR/signals.txt")"
kill "$E2E_PROGRAM_PID"
e2e_wait_exit 5

e2e_log "no session bus, no MPRIS and no bus started"
# A bus the program started (X11's autolaunch) would have this display in its environment; the machine may run
# other buses, as another test's beside this one.
buses_on_this_display() {
    local pid
    for pid in $(pgrep -x dbus-daemon); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "DISPLAY=$DISPLAY" && echo "$pid" || true
    done | wc -l
}
before=$(buses_on_this_display)
e2e_start_program env -u DBUS_SESSION_BUS_ADDRESS "$program" "$tone"
e2e_find_window Tembrolo 10 >/dev/null
sleep 1
after=$(buses_on_this_display)
((after == before)) || e2e_fail "a session bus was started: $before dbus-daemon before, $after after"
e2e_process_gone "$E2E_PROGRAM_PID" && e2e_fail "the program ended without a session bus"
kill "$E2E_PROGRAM_PID"
e2e_wait_exit 5
e2e_log "passed"
