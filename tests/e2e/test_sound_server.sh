#!/usr/bin/env bash
# The sound server dies while a file plays, and comes back: the program neither crashes nor freezes, the file
# plays on from where it was, the next Open works, and the program still ends with exit code 0. The program
# connects to its server in the background once its window is up: a server frozen at that moment leaves the
# window answering, a first Open while that connection still hangs ends in the error box within the open's
# bound, and a program started before its server plays once the server is up. A resume that needs a new output
# waits out a server frozen for 4 s, as one that restarts, and plays once it answers, with no box; frozen past the
# grace the device gives it, the box says so and the bar is Paused again; a server killed while playing and kept
# away past the grace brings the box that says it is gone, and the bar (and MPRIS) Paused; Play then plays once the
# server is back. The window answers throughout.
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

# The error box within `seconds` with exactly `text`, which Return closes; logs how long it took from `since`
# ($EPOCHREALTIME): expect_box SECONDS TEXT SINCE
expect_box() {
    local box actual took
    e2e_poll "$1" e2e_error_box >/dev/null || e2e_fail "no error box within $1 s"
    took=$(awk -v a="$3" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    box=$(e2e_error_box)
    actual=$(e2e_box_text "$box")
    [[ $actual == "$2" ]] || e2e_fail "the error box says \"$actual\"; wanted \"$2\""
    e2e_log "the box after $took s: $actual"
    e2e_keys Return
    e2e_poll 5 e2e_window_gone "$box" || e2e_fail "the error box did not close on Return"
}

expect_status() {
    e2e_poll 5 e2e_mpris_status_is "$1" || e2e_fail "PlaybackStatus is $(e2e_mpris_status), not $1"
}

# Pauses with the bar, and waits until the paused output has been closed (after 0.75 s).
pause_and_let_the_output_close() {
    e2e_press_bar "$main" Pause
    expect_status Paused
    e2e_wait_silence "$recording" 300 5
    sleep 1.2
}

quit_program() {
    e2e_choose_operation "$main" 3  # Операции → Выход
    e2e_wait_exit 10
    ((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS"
}

# The box's text is copied from its label, which Qt's default style lets a person select.
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
# The grace the device gives a sound server to answer again (mci::soundServerGrace).
grace=10

e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru
e2e_start_session_bus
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

e2e_log "a resume that needs a new output while the server is frozen for 4 s: it plays once the server answers"
pause_and_let_the_output_close
kill -STOP "$server_pid"
e2e_press_bar "$main" Pause
sleep 4
kill -CONT "$server_pid"
thawed_at=$(e2e_recorded_frames "$recording")
e2e_wait_tone "$recording" "$thawed_at" 440 5
e2e_error_box >/dev/null && e2e_fail "an error box came up though the server answered within the grace"
expect_status Playing

e2e_log "frozen past the grace: the box says so, and the bar is Paused again"
pause_and_let_the_output_close
kill -STOP "$server_pid"
e2e_press_bar "$main" Pause
pressed_at=$EPOCHREALTIME
close_dialog_at_once
expect_box $((grace + 10)) "Нет вывода звука: звуковой сервер не отвечает $grace с." "$pressed_at"
expect_status Paused
kill -CONT "$server_pid"

e2e_log "the server killed while playing and kept away past the grace: the box says it is gone, the bar is Paused"
e2e_press_bar "$main" Play
resumed_at=$(e2e_recorded_frames "$recording")
e2e_wait_tone "$recording" "$resumed_at" 440 5
kill -KILL "$server_pid"
killed_at=$EPOCHREALTIME
wait "$server_pid" 2>/dev/null || true
e2e_forget_pid "$server_pid"
close_dialog_at_once
expect_box $((grace + 10)) "Нет вывода звука: звуковой сервер пропал и не вернулся за $grace с." "$killed_at"
expect_status Paused
start_own_server
recording="$E2E_DIR/back.raw"
e2e_start_recording "$recording"
e2e_press_bar "$main" Play
e2e_wait_tone "$recording" 0 440 5
expect_status Playing
quit_program
e2e_log "passed"
