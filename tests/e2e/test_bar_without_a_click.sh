#!/usr/bin/env bash
# What the bar's own buttons ask of the device, heard as a listener hears it: a tone opened from the command
# line, then the bar's Play, Pause, Pause again to go on, and another file opened through the menu while it
# plays, then the menu's Stop. Every change fades, so what is heard never steps further from one frame to the next
# than the tone itself does.
#   test_bar_without_a_click.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_bar_without_a_click.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_bar_without_a_click.sh TEMBROLO TONEDETECT}


e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru
first="$E2E_DIR/first.wav"
second="$E2E_DIR/second.wav"
e2e_make_tone_wav 440 30 "$first"
e2e_make_tone_wav 440 30 "$second"
recording="$E2E_DIR/heard.raw"
e2e_start_listening "$recording"

e2e_start_program "$program" "$first"
main=$(e2e_find_window Tembrolo 10)
e2e_wait_tone "$recording" 0 440 10
e2e_press_bar "$main" Play
sleep 0.7
e2e_log "Pause"
e2e_press_bar "$main" Pause
e2e_wait_silence "$recording" 300 5
e2e_log "Pause again goes on"
from=$(e2e_recorded_frames "$recording")
e2e_press_bar "$main" Pause
e2e_wait_tone "$recording" "$from" 440 5
sleep 0.7
e2e_log "another file"
e2e_open_file "$main" "$second"
sleep 1
e2e_tone_now "$recording" 440 300 || e2e_fail "the second file is not heard"
e2e_log "Stop"
e2e_choose_operation "$main" 2
e2e_wait_silence "$recording" 300 5

sox "$first" -t raw "$E2E_DIR/first.raw"
tone_step=$("$TONEDETECT" --largest-step "$E2E_DIR/first.raw")
step=$("$TONEDETECT" --largest-step "$recording")
e2e_log "largest step $step, the tone's own $tone_step"
# A fade of a few milliseconds adds up to a tenth to the half-scale tone's own step; a cut mid-wave can step by up to
# the whole swing, thirty times as much.
((step <= tone_step * 115 / 100)) || e2e_fail "a step of $step, the tone's own $tone_step: a click was heard"
e2e_log "passed"
