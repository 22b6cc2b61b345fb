#!/usr/bin/env bash
# A session bus that has stopped answering, as in a session whose bus is frozen: the window comes up all the same,
# with a screen reader's accessibility bus on that session, and the program says once on standard error that it
# works without the bus. A file chosen through Операции → Открыть plays while the bus is stopped, and again once it
# goes on; the program stays off the bus. The GTK platform theme, whose start asks the bus too, comes up as well,
# its accessibility left out without a word.
#   test_stopped_session_bus.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/../e2e/lib.sh"
program=${1:?usage: test_stopped_session_bus.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_stopped_session_bus.sh TEMBROLO TONEDETECT}
# Far below the wait without end that a stopped bus made, and room for a loaded machine and the sanitizers.
window_seconds=5
notice="шина сеанса D-Bus не отвечает"

e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru
e2e_start_session_bus
e2e_start_accessibility_bus
accessibility_bus_up() { e2e_bus_name_owned org.a11y.Bus; }
e2e_poll 10 accessibility_bus_up || e2e_fail "no accessibility bus on the session bus: $(cat "$E2E_DIR/atspi.log")"
tone_a="$E2E_DIR/тон 440.mp3"
tone_b="$E2E_DIR/тон 660.mp3"
e2e_make_tone_mp3 440 30 "$tone_a"
e2e_make_tone_mp3 660 30 "$tone_b"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"

notices() { grep -c -F "$notice" "$E2E_DIR/program.log" || true; }

e2e_log "the window with the bus stopped"
kill -STOP "$E2E_SESSION_BUS_PID"
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo "$window_seconds")
e2e_log "$(cat "$E2E_DIR/program.log")"
(($(notices) == 1)) || e2e_fail "the program did not say once that the session bus does not answer"

e2e_log "a file plays while the bus is stopped"
from=$(e2e_recorded_frames "$recording")
e2e_open_file "$main" "$tone_a"
e2e_wait_tone "$recording" "$from" 440 5

e2e_log "and once it goes on"
kill -CONT "$E2E_SESSION_BUS_PID"
from=$(e2e_recorded_frames "$recording")
e2e_open_file "$main" "$tone_b"
e2e_wait_tone "$recording" "$from" 660 5
e2e_bus_name_owned org.mpris.MediaPlayer2.tembrolo && e2e_fail "the program went onto the bus it said it works without"
(($(notices) == 1)) || e2e_fail "the program said $(notices) times that the session bus does not answer"
kill "$E2E_PROGRAM_PID"
e2e_wait_exit 5

e2e_log "the GTK platform theme with the bus stopped"
kill -STOP "$E2E_SESSION_BUS_PID"
QT_QPA_PLATFORMTHEME=gtk3 GSETTINGS_BACKEND=memory e2e_start_program "$program"
e2e_find_window Tembrolo "$window_seconds" >/dev/null
(($(notices) == 1)) || e2e_fail "with the GTK theme the program did not say once that the session bus does not answer"
# Kept off the bus, GTK's accessibility is not loaded at all, rather than told of a bus it warns it cannot reach.
grep -i "accessibility bus" "$E2E_DIR/program.log" && e2e_fail "GTK warned of the accessibility bus"
kill "$E2E_PROGRAM_PID"
e2e_wait_exit 5
kill -CONT "$E2E_SESSION_BUS_PID"
e2e_log "passed"
