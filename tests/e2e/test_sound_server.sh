#!/usr/bin/env bash
# The sound server dies while a file plays, and comes back: the program neither crashes nor freezes, the file
# plays on from where it was, the next Open works, and the program still ends with exit code 0. The program
# connects to its server in the background once its window is up: a server frozen at that moment leaves the
# window answering, a first Open while that connection still hangs ends in the error box within the open's
# bound, and a program started before its server plays once the server is up.
# The test runs a sound server of its own, since it stops and kills it.
#   test_sound_server.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/lib/services.sh"
program=${1:?usage: test_sound_server.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_sound_server.sh TEMBROLO TONEDETECT}

# Starts the test's own server in the same folder each time, so the program finds it at the same address.
start_own_server() {
    SERVICE_PIDS=()
    start_pulseaudio "$E2E_DIR/pulse"
    server_pid=${SERVICE_PIDS[0]}
    E2E_PIDS+=("$server_pid")
}

# The window answers: Операции → Открыть brings the dialog up, Escape cancels it.
close_dialog_at_once() {
    local dialog
    e2e_choose_operation "$main" 1
    dialog=$(e2e_find_dialog 10)
    e2e_keys Escape
    e2e_poll 5 e2e_window_gone "$dialog" || e2e_fail "the open-file dialog did not close on Escape"
}

quit_program() {
    e2e_choose_operation "$main" 3  # Операции → Выход
    e2e_wait_exit 10
    ((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS"
}

e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru
tone="$E2E_DIR/tone.mp3"
e2e_make_tone_mp3 440 30 "$tone"
start_own_server

e2e_log "the program starts while the sound server is frozen: its window answers"
kill -STOP "$server_pid"
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)
sleep 1  # its connection in the background is under way by now
close_dialog_at_once
kill -CONT "$server_pid"

recording="$E2E_DIR/before.raw"
e2e_start_recording "$recording"
e2e_open_file "$main" "$tone"
e2e_wait_tone "$recording" 0 440 5

e2e_log "the sound server dies while the file plays"
kill -KILL "$server_pid"
wait "$server_pid" 2>/dev/null || true
e2e_forget_pid "$server_pid"
sleep 2
e2e_process_gone "$E2E_PROGRAM_PID" && e2e_fail "the program died with the sound server: $(cat "$E2E_DIR/program.log")"
close_dialog_at_once

e2e_log "the sound server is back: the file plays on"
start_own_server
recording="$E2E_DIR/after.raw"
e2e_start_recording "$recording"
e2e_wait_tone "$recording" 0 440 10

e2e_log "the next Open works"
e2e_open_file "$main" "$tone"
opened_at=$(e2e_recorded_frames "$recording")
e2e_wait_tone "$recording" "$opened_at" 440 5

quit_program

e2e_log "a program started before its sound server plays once the server is up"
kill -KILL "$server_pid"
wait "$server_pid" 2>/dev/null || true
e2e_forget_pid "$server_pid"
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)
sleep 1  # its connection in the background has failed by now
start_own_server
recording="$E2E_DIR/late.raw"
e2e_start_recording "$recording"
e2e_open_file "$main" "$tone"
e2e_wait_tone "$recording" 0 440 5
quit_program

e2e_log "a first Open while the connection made in advance hangs on a frozen server: the box within the bound"
kill -STOP "$server_pid"
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)
e2e_open_file "$main" "$tone"
# The open waits 5 s at most; the sanitizers' build is slower.
box=$(e2e_find_dialog 10)
[[ $(xdotool getwindowname "$box" 2>/dev/null) == Tembrolo ]] || e2e_fail "the window after the Open is not the error box"
e2e_focus "$box"
e2e_keys Return
e2e_poll 5 e2e_window_gone "$box" || e2e_fail "the error box did not close on Return"
kill -CONT "$server_pid"
recording="$E2E_DIR/thawed.raw"
e2e_start_recording "$recording"
e2e_open_file "$main" "$tone"
e2e_wait_tone "$recording" 0 440 5
quit_program
e2e_log "passed"
