#!/usr/bin/env bash
# A file that fails while it plays, one row a way: emptied, an MP3 rewritten in place with another tone, a read
# error on a share, a WAV overwritten in place. Each play ends in the error box that names the file and says what
# happened, the sink silent (nothing of the file as it is now is played) and the bar as at the end of the file
# (MPRIS says Stopped); the bar's Play then opens the file again, and plays what it is now or shows the box again.
#   test_file_fails.sh TEMBROLO TONEDETECT STALLFS
source "$(dirname "$0")/lib.sh"
program=${1:?usage: test_file_fails.sh TEMBROLO TONEDETECT STALLFS}
TONEDETECT=${2:?usage: test_file_fails.sh TEMBROLO TONEDETECT STALLFS}
STALLFS=${3:?usage: test_file_fails.sh TEMBROLO TONEDETECT STALLFS}
# The box's text is copied from its label, which Qt's default style lets a person select.
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE
command -v xclip >/dev/null || e2e_fail "xclip is missing (scripts/packages.txt lists it): it reads the error box's text"

# How long the played-out ring and the server's buffer may take, and the sanitizers' build.
box_within=10

changed() { echo "Файл «$1» изменился во время воспроизведения."; }

# --- the ways a file fails: fail_WAY PATH

fail_emptied() { truncate -s 0 "$1"; }
# In place: the same file, another tone.
fail_rewritten() { cat "$E2E_DIR/other.mp3" >"$1"; }
fail_read_error() { e2e_stallfs_say "$control" fail; }
fail_overwritten() { head -c "$(stat -c %s "$1")" /dev/urandom | dd of="$1" conv=notrunc status=none; }

# The error box with exactly `text` (the box ends it with a full stop), within box_within seconds, closed with Return: expect_box TEXT
expect_box() {
    local text=$1 box actual try
    e2e_poll "$box_within" e2e_error_box >/dev/null || e2e_fail "$row: no error box within $box_within s"
    box=$(e2e_error_box)
    for try in 1 2 3; do
        actual=$(e2e_box_text "$box")
        [[ $actual == "$text" ]] && break
    done
    [[ $actual == "$text" ]] || e2e_fail "$row: the error box says \"$actual\"; wanted \"$text\""
    e2e_keys Return
    e2e_poll 5 e2e_window_gone "$box" || e2e_fail "$row: the error box stays after Return"
}

# One row: plays `path`, fails it as `way`, expects the box `text`; then the bar's Play, which ends as `then`
# says: "tone FREQ" or "box TEXT". row WAY PATH TEXT THEN
row() {
    local way=$1 path=$2 text=$3 then=$4 from
    row="$way $(basename "$path")"
    e2e_log "$row"
    from=$(e2e_recorded_frames "$recording")
    e2e_open_file "$main" "$path"
    e2e_wait_tone "$recording" "$from" 440 10
    "fail_${way//-/_}" "$path"
    expect_box "$text"
    e2e_silent_now "$recording" 500 || e2e_fail "$row: the sink sounds after the box: $(cat "$E2E_DIR/silence.txt")"
    e2e_mpris_status_is Stopped || e2e_fail "$row: PlaybackStatus is $(e2e_mpris_status) after the box"
    [[ $way == read-error ]] && e2e_stallfs_say "$control" ""
    from=$(e2e_recorded_frames "$recording")
    e2e_press_bar "$main" Play
    if [[ $then == tone* ]]; then
        e2e_wait_tone "$recording" "$from" "${then#tone }" 10
        e2e_choose_operation "$main" 2  # Операции → Остановить
        e2e_wait_silence "$recording" 500 5
    else
        expect_box "${then#box }"
        e2e_silent_now "$recording" 1000 || e2e_fail "$row: the sink sounds after Play: $(cat "$E2E_DIR/silence.txt")"
    fi
}

e2e_begin
e2e_start_window_manager
e2e_keyboard_us_ru
e2e_start_session_bus
mkdir "$E2E_DIR/share"
for name in emptied rewritten read-error; do
    e2e_make_tone_mp3 440 30 "$E2E_DIR/share/$name.mp3"
done
e2e_make_tone_mp3 880 30 "$E2E_DIR/other.mp3"
e2e_make_tone_wav 440 30 "$E2E_DIR/share/overwritten.wav"
control="$E2E_DIR/stall"
e2e_start_stallfs "$E2E_DIR/share" "$E2E_DIR/mount" "$control"
recording="$E2E_DIR/sink.raw"
e2e_start_recording "$recording"
e2e_start_program "$program"
main=$(e2e_find_window Tembrolo 10)

row emptied "$E2E_DIR/share/emptied.mp3" "$(changed emptied.mp3)" "box Файл «emptied.mp3» пуст."
row rewritten "$E2E_DIR/share/rewritten.mp3" "$(changed rewritten.mp3)" "tone 880"
row read-error "$E2E_DIR/mount/read-error.mp3" "Не удалось прочитать файл «read-error.mp3»: ошибка ввода-вывода." "tone 440"
row overwritten "$E2E_DIR/share/overwritten.wav" "$(changed overwritten.wav)" \
    "box Файл «overwritten.wav» повреждён или не является файлом WAV."

e2e_choose_operation "$main" 3  # Операции → Выход
e2e_wait_exit 10
((E2E_EXIT_STATUS == 0)) || e2e_fail "the program exited with $E2E_EXIT_STATUS"
e2e_log "passed"
