#!/usr/bin/env bash
# The "Выход" button and the Операции → Выход menu item each end the program while a file plays:
# exit code 0, and the sound stops with it.
#   test_exit.sh TEMBROLO TONEDETECT
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_exit.sh TEMBROLO TONEDETECT}
TONEDETECT=${2:?usage: test_exit.sh TEMBROLO TONEDETECT}

# The "Выход" button's centre, in the main window's coordinates: 168 + 153/2 across, and 104 + 33/2 down
# from the top of the form's client area, which lies below the menu bar (about 20 px of it).
exit_button_x=244
exit_button_y=142

exit_by_button() { e2e_click "$1" "$exit_button_x" "$exit_button_y"; }
exit_by_menu() { e2e_choose_operation "$1" 3; }

e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru
tone="$E2E_DIR/тон 440.mp3"
e2e_make_tone_mp3 440 30 "$tone"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"

for way in button menu; do
    e2e_log "exit by the $way while playing"
    e2e_start_program "$program"
    main=$(e2e_find_window Tembrolo 10)
    opened_at=$(e2e_recorded_frames "$recording")
    e2e_open_file "$main" "$tone"
    e2e_wait_tone "$recording" "$opened_at" 440 5
    "exit_by_$way" "$main"
    e2e_wait_exit 10
    ((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS after the $way"
    e2e_wait_silence "$recording" 500 5
done
e2e_log "passed"
