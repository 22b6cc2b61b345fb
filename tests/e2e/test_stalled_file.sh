#!/usr/bin/env bash
# A file on a share that stops answering while it plays: the window goes on answering (Операции → Остановить,
# then the menu again), and Выход ends the program within a second while a read of the file still hangs.
#   test_stalled_file.sh TEMBROLO TONEDETECT STALLFS
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_stalled_file.sh TEMBROLO TONEDETECT STALLFS}
TONEDETECT=${2:?usage: test_stalled_file.sh TEMBROLO TONEDETECT STALLFS}
STALLFS=${3:?usage: test_stalled_file.sh TEMBROLO TONEDETECT STALLFS}

e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru
mkdir "$E2E_DIR/share"
e2e_make_tone_mp3 440 30 "$E2E_DIR/share/tone.mp3"
control="$E2E_DIR/stall"
e2e_start_stallfs "$E2E_DIR/share" "$E2E_DIR/mount" "$control"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"

e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)
opened_at=$(e2e_recorded_frames "$recording")
e2e_open_file "$main" "$E2E_DIR/mount/tone.mp3"
# From before the menu: under the sanitizers the dialog alone takes over a second to come up.
e2e_wait_tone "$recording" "$opened_at" 440 10

e2e_log "the share stops answering"
e2e_stallfs_say "$control" block
e2e_stallfs_wait_blocked "$control" 5  # the player's next read hangs
e2e_choose_operation "$main" 2
e2e_log "Остановить chosen; the menu must drop down again for Выход"
closed_at=$EPOCHREALTIME
e2e_choose_operation "$main" 3
e2e_wait_exit 10
took_ms=$(awk -v a="$closed_at" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS"
e2e_log "the program ended $took_ms ms after Выход was chosen"
# LeakSanitizer checks the whole heap as the process exits: 250-350 ms more than the program's own exit.
within_ms=1000
[[ ${E2E_SANITIZED:-} == 1 ]] && within_ms=1500
((took_ms < within_ms)) ||
    e2e_fail "the program ended only $took_ms ms after Выход was chosen (wanted < $within_ms), while a read hung"
e2e_log "passed"
